#pragma once

// The managed object model of the stand-in runtime: run-time types, objects
// with a property store, handles and boxed structures. It lives in
// libcoreclr.so, so every assembly of the process sees the same types and the
// same handle table, as managed code of one app domain would.
//
// Objects are touched only from delegate calls, which run under the Python
// interpreter lock; the type registry and the handle table lock themselves
// because handles may also be released from other threads.

#include "tovrin_standin/export.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tovrin_standin {

using TypeKey = std::uint64_t;

class TVS_API RuntimeType {
public:
    RuntimeType(std::string full_name, TypeKey key, const RuntimeType* base,
                std::vector<std::string> interfaces, bool is_value_type);

    const std::string& full_name() const { return m_full_name; }
    TypeKey key() const { return m_key; }
    const RuntimeType* base() const { return m_base; }
    const std::vector<std::string>& interfaces() const { return m_interfaces; }
    bool is_value_type() const { return m_is_value_type; }

    // This type, one of its bases, or an interface that it or a base lists.
    bool is_assignable_to(const RuntimeType& other) const;
    bool implements(const std::string& interface_name) const;

private:
    std::string m_full_name;
    TypeKey m_key;
    const RuntimeType* m_base;
    std::vector<std::string> m_interfaces;
    bool m_is_value_type;
};

struct TypeInfo {
    std::string full_name;
    TypeKey key = 0;          // 0: derived from the full name (type_key_of)
    std::string base_name;    // empty: System.Object, or System.ValueType for structures
    std::vector<std::string> interfaces;
    bool is_value_type = false;
};

// Type keys only need to be stable and distinct per name: 64-bit FNV-1a.
TVS_API TypeKey type_key_of(const std::string& full_name);

// Types live until the process ends, so the references stay valid. Defining a
// name a second time returns the type defined first. An unknown base name is
// defined on the fly as a plain class.
TVS_API const RuntimeType& define_type(const TypeInfo& info);
TVS_API const RuntimeType* find_type(const std::string& full_name);
TVS_API const RuntimeType* find_type(TypeKey key);

TVS_API const RuntimeType& object_type();      // "System.Object"
TVS_API const RuntimeType& value_type_type();  // "System.ValueType"
TVS_API const RuntimeType& system_type_type(); // "System.Type"

class Object;
class ItemsObject;
using ObjectRef = std::shared_ptr<Object>;

// A managed value as the property store keeps it. Strings are UTF-16, as the
// managed side holds them.
using Value = std::variant<std::monostate, bool, std::int64_t, double, std::u16string, ObjectRef>;

class TVS_API Object : public std::enable_shared_from_this<Object> {
public:
    explicit Object(const RuntimeType& type);
    virtual ~Object();

    Object(const Object&) = default;
    Object& operator=(const Object&) = delete;

    const RuntimeType& type() const { return *m_type; }

    void set(const std::string& name, Value value);
    bool has(const std::string& name) const;
    const Value* find(const std::string& name) const;

    // What the setter stored when it is of kind T, else T's default
    // (false, 0, 0.0, empty string, null object).
    template <class T>
    T get(const std::string& name) const {
        if (const Value* v = find(name)) {
            if (const T* p = std::get_if<T>(v)) return *p;
        }
        return T{};
    }

    // The managed Object members the object host answers. Structures compare
    // and hash by value, classes by identity.
    virtual std::u16string to_string() const;
    virtual std::int32_t hash_code() const;
    virtual bool equals(const Object& other) const;
    // A copy of type and properties: what boxing a structure makes.
    virtual ObjectRef clone() const;
    virtual void dispose();
    bool is_disposed() const { return m_disposed; }
    // The object as an item collection, or null: what a cast to ItemsObject
    // answers, without a run-time type search on every item access.
    virtual ItemsObject* as_items() { return nullptr; }

protected:
    const std::unordered_map<std::string, Value>& properties() const { return m_properties; }

private:
    const RuntimeType* m_type;
    std::unordered_map<std::string, Value> m_properties;
    bool m_disposed = false;
};

// The System.Type object that describes a run-time type; its own run-time
// type is System.RuntimeType (derived from System.Type), as on the managed side.
class TVS_API TypeObject : public Object {
public:
    explicit TypeObject(const RuntimeType& represented);
    const RuntimeType& represented() const { return *m_represented; }
    std::u16string to_string() const override;
    bool equals(const Object& other) const override;
    std::int32_t hash_code() const override;
    ObjectRef clone() const override;

private:
    const RuntimeType* m_represented;
};

// An object that holds items: a managed array, a generic list or collection,
// or an object of a class whose objects hold items (a node container, a
// collection of styles...). Every assembly of the process reads the same
// items, so a collection made by one member is usable by all of them.
// `version` changes with every change of length or order, so enumerators
// notice a collection that changed under them.
class TVS_API ItemsObject : public Object {
public:
    ItemsObject(const RuntimeType& type, std::vector<Value> items);
    std::vector<Value>& items() { return m_items; }
    const std::vector<Value>& items() const { return m_items; }
    std::uint64_t version = 0;
    ObjectRef clone() const override;
    ItemsObject* as_items() override { return this; }

private:
    std::vector<Value> m_items;
};

TVS_API ObjectRef make_object(const RuntimeType& type);
TVS_API ObjectRef make_type_object(const RuntimeType& represented);

// Handles are what native code holds: opaque, one per hand-out, released once.
// A handle that is not live (never handed out, or already released) is
// answered with null / false rather than touched.
TVS_API void* new_handle(ObjectRef object);
TVS_API ObjectRef object_of(const void* handle);
TVS_API bool free_handle(void* handle);
TVS_API long long live_handle_count();
// The item collection behind a handle, held for the caller: one look-up and
// one reference where object_of and a cast would take two of each. Null when
// the handle is not live (`*live` false) or names an object without items.
TVS_API std::shared_ptr<ItemsObject> items_object_of(const void* handle, bool* live);
// Reads of the item collection behind a handle made under the handle
// table's lock, so that they take no reference: its number of items, and a
// copy of the item at a position (out_of_range for one outside it).
enum class ItemRead { done, not_live, no_items, out_of_range };
TVS_API ItemRead read_item_count(const void* handle, std::size_t* count);
TVS_API ItemRead read_item(const void* handle, std::int64_t index, Value* out);
// A new handle to a boxed copy; null when the handle is not live.
TVS_API void* box_handle(const void* handle);

// What an assembly knows of its own types for test collections (tvs_new_sequence):
// the type of a managed name (null when it is none of its types), and the
// element `index` of a collection of elements named `element` (false when
// it does not make such elements). Registered once per assembly at load.
struct SequenceMaker {
    const RuntimeType* (*type_named)(const std::string& full_name);
    bool (*element)(const std::string& element, std::size_t index, Value* out);
};
TVS_API void register_sequence_maker(const SequenceMaker* maker);
// A new collection of `count` elements, made as tvs_new_sequence describes;
// null for a name neither the runtime nor an assembly can make.
TVS_API ObjectRef make_sequence(const std::string& type_name, const std::string& element, std::size_t count);

// UTF-8 <-> UTF-16 for names and texts; malformed input becomes U+FFFD.
TVS_API std::u16string utf8_to_utf16(const std::string& text);
TVS_API std::string utf16_to_utf8(const std::u16string& text);

} // namespace tovrin_standin
