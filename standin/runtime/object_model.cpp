/*
 * Keeps the types and objects that play managed ones and gives native code handles to them.
 * define_type enters a type name once into a registry; objects point at those types and hold
 * properties by name, or items when they are sequences. make_sequence fills test collections,
 * asking registered makers before its built-in rules. new_handle stores a shared reference in a
 * slot table until free_handle, and the read functions go from a handle back to the object.
 * Registry, maker list and handle table are process-wide, each with its own lock, and are never
 * destroyed.
 */
#include "tovrin_standin/object_model.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace tovrin_standin {

// ---- run-time types --------------------------------------------------------

RuntimeType::RuntimeType(std::string full_name, TypeKey key, const RuntimeType* base,
                         std::vector<std::string> interfaces, bool is_value_type)
    : m_full_name(std::move(full_name)), m_key(key), m_base(base),
      m_interfaces(std::move(interfaces)), m_is_value_type(is_value_type) {}

// Looks through the type's own list and those of its bases. Names must match exactly, and
// interfaces that a listed interface itself extends are not followed.
bool RuntimeType::implements(const std::string& interface_name) const {
    for (const RuntimeType* t = this; t; t = t->m_base) {
        const auto& list = t->m_interfaces;
        if (std::find(list.begin(), list.end(), interface_name) != list.end()) return true;
    }
    return false;
}

// Comparing addresses is enough for classes, as the registry holds one RuntimeType per name.
// Interfaces are not in the base chain, so they are then looked for by name.
bool RuntimeType::is_assignable_to(const RuntimeType& other) const {
    for (const RuntimeType* t = this; t; t = t->m_base) {
        if (t == &other) return true;
    }
    return implements(other.full_name());
}

// FNV-1a over the bytes of the name, so a name has the same key in every run. Reading them as
// unsigned char keeps bytes above 0x7F independent of the platform's char sign.
TypeKey type_key_of(const std::string& full_name) {
    TypeKey hash = 14695981039346656037ull;
    for (unsigned char c : full_name) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

namespace {

// Owns the types and finds them by name or key. Types are not removed or replaced, so references
// handed out stay valid for the life of the process.
class TypeRegistry {
public:
    // Goes from base to derived, since add_locked needs the base to exist already. No lock is
    // taken: nobody else can reach the registry while it is being built.
    TypeRegistry() {
        m_object = &add_locked({"System.Object", 0, {}, {}, false}, nullptr);
        m_value_type = &add_locked({"System.ValueType", 0, {}, {}, false}, m_object);
        m_type = &add_locked({"System.Type", 0, {}, {}, false}, m_object);
        // The run-time type of every type object, as the managed side has it.
        const RuntimeType* info = &add_locked({"System.Reflection.TypeInfo", 0, {}, {}, false}, m_type);
        m_runtime_type = &add_locked({"System.RuntimeType", 0, {}, {}, false}, info);
    }

    const RuntimeType& define(const TypeInfo& info) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return define_locked(info);
    }

    const RuntimeType* find(const std::string& name) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_by_name.find(name);
        return it == m_by_name.end() ? nullptr : it->second.get();
    }

    const RuntimeType* find(TypeKey key) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_by_key.find(key);
        return it == m_by_key.end() ? nullptr : it->second;
    }

    const RuntimeType& object() const { return *m_object; }
    const RuntimeType& value_type() const { return *m_value_type; }
    const RuntimeType& type() const { return *m_type; }
    const RuntimeType& runtime_type() const { return *m_runtime_type; }

private:
    // The caller holds the lock. The first definition of a name wins; a later one with another
    // base or other interfaces gets the existing type back unchanged.
    const RuntimeType& define_locked(const TypeInfo& info) {
        auto it = m_by_name.find(info.full_name);
        if (it != m_by_name.end()) return *it->second;
        const RuntimeType* base = nullptr;
        if (info.base_name.empty()) {
            base = info.is_value_type ? m_value_type : m_object;
        } else {
            auto b = m_by_name.find(info.base_name);
            // An unknown base is defined on the way as a plain class. Defining "A" with base "B",
            // neither known, adds "B" below System.Object and then "A" below "B".
            base = b != m_by_name.end() ? b->second.get()
                                        : &define_locked(TypeInfo{info.base_name, 0, {}, {}, false});
        }
        return add_locked(info, base);
    }

    const RuntimeType& add_locked(const TypeInfo& info, const RuntimeType* base) {
        // A key of 0 means none was given, and one is derived from the name.
        TypeKey key = info.key ? info.key : type_key_of(info.full_name);
        auto type = std::make_unique<RuntimeType>(info.full_name, key, base, info.interfaces, info.is_value_type);
        const RuntimeType& ref = *type;
        // The map holds the type through a pointer, so the reference taken above survives both the
        // move and any later rehash.
        m_by_name.emplace(info.full_name, std::move(type));
        // emplace keeps an existing entry: if two types share a key, the lookup by key finds the
        // one added first.
        m_by_key.emplace(key, &ref);
        return ref;
    }

    std::mutex m_mutex;
    std::unordered_map<std::string, std::unique_ptr<RuntimeType>> m_by_name;
    std::unordered_map<TypeKey, const RuntimeType*> m_by_key;
    const RuntimeType* m_object = nullptr;
    const RuntimeType* m_value_type = nullptr;
    const RuntimeType* m_type = nullptr;
    const RuntimeType* m_runtime_type = nullptr;
};

TypeRegistry& types() {
    // Types are referenced by objects that may outlive the static destructors.
    static TypeRegistry* registry = new TypeRegistry;
    return *registry;
}

// Mixes the upper half into the lower before cutting to 32 bits: 0x0000000100000003 gives 2, where
// a plain cut would give 3.
std::int32_t fold_hash(std::uint64_t h) { return static_cast<std::int32_t>(h ^ (h >> 32)); }

// Must agree with values_equal: equal values need equal hashes, which is why a held object is
// asked for its own hash rather than hashed by address.
std::uint64_t value_hash(const Value& value) {
    struct Visitor {
        std::uint64_t operator()(std::monostate) const { return 0; }
        std::uint64_t operator()(bool v) const { return v ? 1 : 2; }
        std::uint64_t operator()(std::int64_t v) const { return std::hash<std::int64_t>{}(v); }
        std::uint64_t operator()(double v) const { return std::hash<double>{}(v); }
        std::uint64_t operator()(const std::u16string& v) const { return std::hash<std::u16string>{}(v); }
        std::uint64_t operator()(const ObjectRef& v) const {
            return v ? static_cast<std::uint64_t>(v->hash_code()) : 0;
        }
    };
    return std::visit(Visitor{}, value);
}

// Values of different kinds are never equal, so the integer 1 and the double 1.0 differ. Objects
// are compared through equals, not by reference.
bool values_equal(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (auto pa = std::get_if<ObjectRef>(&a)) {
        const ObjectRef& pb = std::get<ObjectRef>(b);
        // With a null on either side, equals cannot be called; the two are then equal only if both
        // are null.
        if (!*pa || !pb) return *pa == pb;
        return (*pa)->equals(*pb);
    }
    return a == b;
}

} // namespace

const RuntimeType& define_type(const TypeInfo& info) { return types().define(info); }
const RuntimeType* find_type(const std::string& full_name) { return types().find(full_name); }
const RuntimeType* find_type(TypeKey key) { return types().find(key); }
const RuntimeType& object_type() { return types().object(); }
const RuntimeType& value_type_type() { return types().value_type(); }
const RuntimeType& system_type_type() { return types().type(); }

// ---- objects ---------------------------------------------------------------

Object::Object(const RuntimeType& type) : m_type(&type) {}
Object::~Object() = default;

void Object::set(const std::string& name, Value value) { m_properties[name] = std::move(value); }

bool Object::has(const std::string& name) const { return m_properties.count(name) != 0; }

// The pointer leads into the object's own store, so a later set of the same name changes what it
// shows.
const Value* Object::find(const std::string& name) const {
    auto it = m_properties.find(name);
    return it == m_properties.end() ? nullptr : &it->second;
}

std::u16string Object::to_string() const { return utf8_to_utf16(m_type->full_name()); }

// Follows equals: a reference type hashes by address, a value type by its type key and properties.
// Changing a property of a value-type object therefore changes its hash.
std::int32_t Object::hash_code() const {
    if (!m_type->is_value_type()) return fold_hash(reinterpret_cast<std::uintptr_t>(this));
    // Order-independent, since the store is unordered.
    std::uint64_t h = m_type->key();
    for (const auto& [name, value] : m_properties)
        h += std::hash<std::string>{}(name) * 31 + value_hash(value);
    return fold_hash(h);
}

bool Object::equals(const Object& other) const {
    if (!m_type->is_value_type()) return this == &other;
    // With equal sizes, finding each property of this object in the other one is enough; the other
    // can then hold no extra ones.
    if (&other.type() != m_type || other.m_properties.size() != m_properties.size()) return false;
    for (const auto& [name, value] : m_properties) {
        const Value* v = other.find(name);
        if (!v || !values_equal(value, *v)) return false;
    }
    return true;
}

// Makes a plain Object, so a derived class has to override this to keep its own kind, as
// TypeObject and ItemsObject do. Objects held as property values are shared with the copy, not
// cloned.
ObjectRef Object::clone() const { return std::make_shared<Object>(*this); }

void Object::dispose() { m_disposed = true; }

// The object's own type is System.RuntimeType; the type it stands for is kept separately.
TypeObject::TypeObject(const RuntimeType& represented)
    : Object(types().runtime_type()), m_represented(&represented) {}

std::u16string TypeObject::to_string() const { return utf8_to_utf16(m_represented->full_name()); }

// Several objects may stand for one type, so equality goes by the represented type, and hash_code
// uses that type's key to match.
bool TypeObject::equals(const Object& other) const {
    auto t = dynamic_cast<const TypeObject*>(&other);
    return t && t->m_represented == m_represented;
}

std::int32_t TypeObject::hash_code() const { return fold_hash(m_represented->key()); }

ObjectRef TypeObject::clone() const { return std::make_shared<TypeObject>(*this); }

ItemsObject::ItemsObject(const RuntimeType& type, std::vector<Value> items) : Object(type), m_items(std::move(items)) {}

ObjectRef ItemsObject::clone() const { return std::make_shared<ItemsObject>(*this); }

ObjectRef make_object(const RuntimeType& type) { return std::make_shared<Object>(type); }

// ---- test collections --------------------------------------------------------

namespace {

struct Makers {
    std::mutex mutex;
    std::vector<const SequenceMaker*> list;
};

Makers& makers() {
    static Makers* all = new Makers;
    return *all;
}

// Returns a copy so that the lock is not held while makers run; a maker may then call
// make_sequence or register another maker.
std::vector<const SequenceMaker*> maker_list() {
    std::lock_guard<std::mutex> lock(makers().mutex);
    return makers().list;
}

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Makers are asked first, so they can supply types with more detail. Otherwise the name is defined
// here, with System.Array as base if it ends in "[]"; a type already known under that name is
// returned as it is.
const RuntimeType& type_for(const std::string& full_name) {
    for (const SequenceMaker* maker : maker_list()) {
        if (const RuntimeType* type = maker->type_named(full_name)) return *type;
    }
    TypeInfo info;
    info.full_name = full_name;
    if (ends_with(full_name, "[]")) info.base_name = "System.Array";
    return define_type(info);
}

// The value depends only on the element type and index, so tests can work out what to expect. The
// first maker that accepts the element decides; the rules below serve the rest.
Value element_value(const std::string& element, std::size_t index) {
    Value out;
    for (const SequenceMaker* maker : maker_list()) {
        if (maker->element(element, index, &out)) return out;
    }
    auto i = static_cast<std::int64_t>(index);
    if (element == "System.Int32" || element == "System.Int64" || element == "System.Int16" ||
        element == "System.Byte" || element == "System.DateTime") {
        return Value{i};  // date-times as ticks
    }
    // The half makes a lost fraction visible: index 2 gives 2.5.
    if (element == "System.Double" || element == "System.Single") return Value{static_cast<double>(i) + 0.5};
    if (element == "System.Boolean") return Value{index % 2 == 1};
    if (element == "System.String") return Value{utf8_to_utf16("s" + std::to_string(index))};
    // Gives each index a type of its own, defined on first use: index 0 stands for
    // Tovrin.Testing.Kind0.
    if (element == "System.Type") {
        TypeInfo info;
        info.full_name = "Tovrin.Testing.Kind" + std::to_string(index);
        return Value{make_type_object(define_type(info))};
    }
    // An array element becomes an array of two. Each level strips one "[]", so "System.Int32[][]"
    // ends at integers. A bare "[]" leaves an empty element name and yields a null reference.
    if (ends_with(element, "[]")) return Value{make_sequence(element, element.substr(0, element.size() - 2), 2)};
    return Value{make_object(type_for(element))};
}

} // namespace

// Only the pointer is kept, so the maker must live as long as sequences are made. Makers are asked
// in the order of registration.
void register_sequence_maker(const SequenceMaker* maker) {
    std::lock_guard<std::mutex> lock(makers().mutex);
    makers().list.push_back(maker);
}

// Null if either name is empty. The element name alone decides the contents; it is not checked
// against the type name.
ObjectRef make_sequence(const std::string& type_name, const std::string& element, std::size_t count) {
    if (type_name.empty() || element.empty()) return nullptr;
    const RuntimeType& type = type_for(type_name);
    std::vector<Value> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) items.push_back(element_value(element, i));
    return std::make_shared<ItemsObject>(type, std::move(items));
}
ObjectRef make_type_object(const RuntimeType& represented) { return std::make_shared<TypeObject>(represented); }

// ---- handles ---------------------------------------------------------------

namespace {

// Every item read takes the table's lock about three times for a few
// instructions each: a spin lock costs one atomic exchange where a mutex
// costs two. A waiter yields, as the holder may be descheduled.
class SpinLock {
public:
    void lock() {
        // The acquire here pairs with the release in unlock, so a new holder sees all that the
        // previous one wrote. The inner loop only reads, which spares the cache line while
        // waiting.
        while (m_held.exchange(true, std::memory_order_acquire)) {
            while (m_held.load(std::memory_order_relaxed)) std::this_thread::yield();
        }
    }
    void unlock() { m_held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_held{false};
};

// Handles index a table of slots, so that handing one out, reading it and
// releasing it cost a slot each rather than a hash-table node. A released
// slot is used again, a handle not (for the first 2^32 hand-outs): every
// handle carries the serial number of its hand-out next to its slot, so a
// stale handle names a slot that now holds another handle (or none) and is
// told from a live one.
class HandleTable {
public:
    void* add(ObjectRef object) {
        if (!object) return nullptr;
        std::lock_guard<SpinLock> lock(m_lock);
        std::size_t slot;
        if (!m_free.empty()) {
            // The slot released last is taken first; the table grows only when no slot is free.
            slot = m_free.back();
            m_free.pop_back();
        } else {
            slot = m_slots.size();
            // A slot number must fit its 28 bits, so the table ends at 2^28 slots and then returns
            // null.
            if (slot > kSlotMask) return nullptr;
            m_slots.emplace_back();
        }
        // Raised before use, so the first serial is 1 and no early handle is 0, the mark of a free
        // slot.
        ++m_serial;
        // Serial 1 in slot 0 gives 0x100000000, serial 2 in slot 1 gives 0x200000010. With 64-bit
        // pointers 32 bits are left for the serial.
        std::uintptr_t handle = ((m_serial << kSlotBits) | slot) << kAlignBits;
        m_slots[slot].handle = handle;
        m_slots[slot].object = std::move(object);
        ++m_live;
        return reinterpret_cast<void*>(handle);
    }

    // Returns a shared reference, so the object outlives a release of the handle by another
    // thread.
    ObjectRef get(const void* handle) {
        std::lock_guard<SpinLock> lock(m_lock);
        Slot* slot = find(handle);
        return slot ? slot->object : nullptr;
    }

    // Tells a dead handle from a live one without items: both return null, but only the latter
    // sets *live.
    std::shared_ptr<ItemsObject> get_items(const void* handle, bool* live) {
        std::lock_guard<SpinLock> lock(m_lock);
        Slot* slot = find(handle);
        *live = slot != nullptr;
        ItemsObject* items = slot ? slot->object->as_items() : nullptr;
        // Shares ownership with the stored reference while pointing at the items part, so no
        // second owner is created.
        return items ? std::shared_ptr<ItemsObject>(slot->object, items) : nullptr;
    }

    // Runs read under the lock and so spares a reference count change per item. read must not call
    // back into the table: the lock is not recursive, and the thread would wait for itself.
    template <class Read>
    ItemRead read_items(const void* handle, Read read) {
        std::lock_guard<SpinLock> lock(m_lock);
        Slot* slot = find(handle);
        if (!slot) return ItemRead::not_live;
        ItemsObject* items = slot->object->as_items();
        return items ? read(items->items()) : ItemRead::no_items;
    }

    bool remove(void* handle) {
        ObjectRef released;  // dropped after the lock: a destructor may free handles
        std::lock_guard<SpinLock> lock(m_lock);
        Slot* slot = find(handle);
        if (!slot) return false;
        released = std::move(slot->object);
        // With 0 here the old handle no longer matches, so a second release returns false and
        // cannot free the slot twice.
        slot->handle = 0;
        m_free.push_back(static_cast<std::uint32_t>(slot - m_slots.data()));
        --m_live;
        return true;
    }

    long long count() {
        std::lock_guard<SpinLock> lock(m_lock);
        return m_live;
    }

private:
    struct Slot {
        std::uintptr_t handle = 0;  // 0 while the slot is free
        ObjectRef object;
    };

    // Low bits stay clear, as in a pointer; then the slot; the serial above.
    static constexpr unsigned kAlignBits = 4;
    static constexpr unsigned kSlotBits = 28;
    static constexpr std::uintptr_t kSlotMask = (std::uintptr_t{1} << kSlotBits) - 1;

    // The caller holds the lock and must not keep the pointer beyond it, as adding a slot can move
    // the vector. Null has to be turned away beforehand: its value 0 would match slot 0 while that
    // is free.
    Slot* find(const void* handle) {
        auto value = reinterpret_cast<std::uintptr_t>(handle);
        std::size_t slot = (value >> kAlignBits) & kSlotMask;
        // Compares the whole handle, serial included. 0x200000010 leads to slot 1; once that slot
        // is reused with serial 3 it holds 0x300000010, and the old handle is not found.
        if (slot >= m_slots.size() || m_slots[slot].handle != value) return nullptr;
        return &m_slots[slot];
    }

    SpinLock m_lock;
    std::uintptr_t m_serial = 0;
    long long m_live = 0;
    // Does not shrink; released slots stay and are listed in m_free.
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
};

HandleTable& handles() {
    // Native holders release handles from their own static destructors.
    static HandleTable* table = new HandleTable;
    return *table;
}

} // namespace

void* new_handle(ObjectRef object) { return handles().add(std::move(object)); }
ObjectRef object_of(const void* handle) { return handle ? handles().get(handle) : nullptr; }
bool free_handle(void* handle) { return handle && handles().remove(handle); }
long long live_handle_count() { return handles().count(); }
std::shared_ptr<ItemsObject> items_object_of(const void* handle, bool* live) {
    *live = false;
    return handle ? handles().get_items(handle, live) : nullptr;
}
// *count is written only with ItemRead::done; a dead handle and an object without items leave it
// alone.
ItemRead read_item_count(const void* handle, std::size_t* count) {
    if (!handle) return ItemRead::not_live;
    return handles().read_items(handle, [count](const std::vector<Value>& items) {
        *count = items.size();
        return ItemRead::done;
    });
}
ItemRead read_item(const void* handle, std::int64_t index, Value* out) {
    if (!handle) return ItemRead::not_live;
    return handles().read_items(handle, [index, out](const std::vector<Value>& items) {
        // The sign is tested first, since a negative index would turn into a huge unsigned number
        // in the cast.
        if (index < 0 || static_cast<std::uint64_t>(index) >= items.size()) return ItemRead::out_of_range;
        *out = items[static_cast<std::size_t>(index)];
        return ItemRead::done;
    });
}

// The new handle refers to a clone, so setting a property on one object does not show in the
// other. Both handles must be released; a dead one gives null.
void* box_handle(const void* handle) {
    ObjectRef object = object_of(handle);
    return object ? new_handle(object->clone()) : nullptr;
}

// ---- text ------------------------------------------------------------------

std::u16string utf8_to_utf16(const std::string& text) {
    // Does not fail on malformed input: each byte that starts no valid sequence becomes U+FFFD and
    // decoding goes on with the next byte.
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        std::uint32_t cp = 0xFFFD;
        // The leading byte tells the length: 0xE2 has the upper half 0xE and means 3. Continuation
        // bytes and 0xF8 upwards give 0, meaning no valid start.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Also catches a sequence cut off by the end of the text, before any byte beyond it is
        // read.
        if (len == 0 || i + len > n) {
            ++i;
        } else {
            // The mask keeps the payload bits of the leading byte, 0x0F for length 3. E2 82 AC
            // starts with 2, grows to 0x82 and ends as 0x20AC.
            std::uint32_t v = len == 1 ? c : c & (0x7F >> len);
            bool ok = true;
            for (std::size_t k = 1; k < len; ++k) {
                if ((s[i + k] & 0xC0) != 0x80) { ok = false; break; }
                v = (v << 6) | (s[i + k] & 0x3F);
            }
            // Smallest code point allowed per length. It rejects overlong forms: C0 80 decodes to
            // 0, which is below 0x80.
            static const std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
            if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
                i += len;
            } else {
                // Steps over one byte only, so the bytes after it are judged afresh; C0 80
                // therefore gives two U+FFFD.
                ++i;
            }
        }
        // Beyond 16 bits a surrogate pair is needed: 0x1F600 less 0x10000 is 0xF600, which splits
        // into D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// Reverses utf8_to_utf16 for well-formed text. Replaced bytes do not come back, as they were
// already turned into U+FFFD.
std::string utf16_to_utf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // falls through to the unpaired case.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The low half has been used up; without this step it would be met again as an
            // unpaired surrogate.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // unpaired surrogate
        }
        // The ranges choose the shortest form, one to four bytes. 0x20AC takes the third branch
        // and gives E2 82 AC.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

} // namespace tovrin_standin
