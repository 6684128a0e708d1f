// The stand-in side of generated wrapper assemblies: the records as the
// managed side declares them, a managed array for the generic instantiations,
// and the cast members every wrapper type has. Included by the generated
// members and by the hand-written behaviour of an assembly.
#pragma once

#include <new>
#include <string>
#include <type_traits>

#include "tovrin_standin/interop.h"
#include "tovrin_standin/cast_members.h"
#include "tovrin_standin/records.h"
#include "tovrin_standin/object_model.h"
#include "standin/interop/callbacks.h"
#include "standin/interop/si_array.h"
#include "standin/interop/si_stream.h"
#include "tovrin_standin/sequences.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrin_standin::generated {

using namespace tovrin_standin::interop;

// A managed array: a fixed number of elements of one element type. Lists and
// item-holding classes are the same object model collection.
using ArrayObject = ItemsObject;

// "<element>[]" derived from System.Array.
inline const RuntimeType& array_type_of(const std::string& element) {
    TypeInfo info;
    info.full_name = element + "[]";
    info.base_name = "System.Array";
    return define_type(info);
}

inline void* new_array(const std::string& element, std::vector<Value> items) {
    return new_handle(std::make_shared<ArrayObject>(array_type_of(element), std::move(items)));
}

// A value-structure record kept in the property store: one code unit per byte.
inline std::u16string record_text(const void* record, std::size_t size) {
    std::u16string text;
    if (record == nullptr) return text;
    const auto* bytes = static_cast<const unsigned char*>(record);
    text.assign(bytes, bytes + size);
    return text;
}

// Writes a kept record back; a property never set leaves the zero record.
inline void record_from_text(const std::u16string& text, void* record, std::size_t size) {
    if (record == nullptr || text.size() != size) return;
    auto* bytes = static_cast<unsigned char*>(record);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(text[i]);
}

// A Python object the managed side keeps past a call (a file object given to a
// stream property): one reference held for as long as the property keeps it.
class KeptPythonObject : public Object {
public:
    explicit KeptPythonObject(PyObj object) : Object(type()), m_object(object) { py_incref(m_object); }
    ~KeptPythonObject() override { py_decref(m_object); }
    KeptPythonObject(const KeptPythonObject&) = delete;
    PyObj get() const { return m_object; }

    static const RuntimeType& type() {
        TypeInfo info;
        info.full_name = "Tovrin.Standin.KeptPythonObject";
        return define_type(info);
    }

private:
    PyObj m_object;
};

// What a stream property keeps of its record: a managed stream (kind 0), or a
// reference to the Python file object (kind 2).
inline Value kept_stream(const VariantArg* arg) {
    if (!arg) return Value{};
    if (arg->kind == 2 && arg->value) return Value(ObjectRef(std::make_shared<KeptPythonObject>(arg->value)));
    if (arg->kind == 0) return Value(object_of(arg->value));
    return Value{};
}

// What an open-typed property keeps of its variant: None (kind 0) as nothing,
// a managed class or structure (kinds 1 and 2) as that object, any other
// Python value as a reference to it.
inline Value kept_open_value(const VariantArg* arg) {
    if (!arg || arg->kind == 0) return Value{};
    if (arg->kind == 1 || arg->kind == 2) return Value(object_of(arg->value));
    return Value(ObjectRef(std::make_shared<KeptPythonObject>(arg->value)));
}

// Fills a collection record from what a property keeps: kind 2 lends the
// Python object back, any other object goes out as a new handle.
inline void collection_from_kept(const ObjectRef& kept, PyCollectionArg* out) {
    if (!kept) return;
    if (auto* python = dynamic_cast<KeptPythonObject*>(kept.get())) {
        out->kind = 2;
        out->value = python->get();
        return;
    }
    out->kind = 0;
    out->value = new_handle(kept);
    out->type_key = kept->type().key();
}

// An open-typed property read back: the Python object it keeps (a new
// reference), else None.
inline PyObj object_from_kept(const ObjectRef& kept) {
    if (auto* python = dynamic_cast<KeptPythonObject*>(kept.get())) {
        py_incref(python->get());
        return python->get();
    }
    return py_none();
}

// The bytes a kept record or byte string holds.
inline std::string kept_bytes(const std::u16string& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char16_t unit : text) bytes.push_back(static_cast<char>(unit));
    return bytes;
}

// ---- reading Python lists, sequences and iterators ------------------------------
//
// A Python list (record kind 2) or other sized sequence (kind 3) passed for a
// generic parameter is read through the module's generic item readers, one
// item at a time until a reader reports the end. A sequence reader hands the
// item over with status 0: it is released here once `take` has copied what it
// needs, before any further Python code runs. A list reader lends the item.

// The reader's IndexError ends the reading; the managed side forgets it.
inline void forget_python_error() {
    using CatchAndClear = std::int32_t (*)(PyObj*, StringArg*);
    auto catch_and_clear = reinterpret_cast<CatchAndClear>(handed_over().catch_and_clear.load());
    if (!catch_and_clear) return;
    PyObj holder = nullptr;
    StringArg view{-1, 0, nullptr};
    if (catch_and_clear(&holder, &view) == 0) py_decref(holder);
}

template <class F>
F generic_reader(int slot) {
    void*** tables = generic_callbacks();
    return slot >= 0 && tables && tables[slot] ? reinterpret_cast<F>(tables[slot][0]) : nullptr;
}

// Reads every item; false with the reader's Python error pending or a managed
// exception reported.
// The stand-in keeps at most 2^24 items of an array read from Python (a
// managed array may hold 2^31 - 1, but the stand-in's memory is the test
// machine's): one more, or one the memory cannot hold, fails as the managed
// side fails for an array too large, for a sequence or iterator that never
// ends too.
constexpr std::size_t kMaxReadItems = std::size_t{1} << 24;

inline bool keep_item(std::vector<Value>* out, Value value) {
    if (out->size() >= kMaxReadItems) {
        raise_managed("System.OutOfMemoryException", "Array dimensions exceeded supported range.");
        return false;
    }
    try {
        out->push_back(std::move(value));
    } catch (const std::bad_alloc&) {
        raise_managed("System.OutOfMemoryException", "Insufficient memory to continue the execution of the program.");
        return false;
    }
    return true;
}

template <class Record>
bool read_python_items(const VariantArg* arg, int list_slot, int seq_slot, bool (*take)(const Record&, Value*),
                       std::vector<Value>* out) {
    bool list = arg->kind == 2;
    if (!list && arg->kind != 3) {
        raise_managed("System.ArgumentException", "a Python list or sequence was expected");
        return false;
    }
    auto read_list = generic_reader<std::int32_t (*)(void*, std::int32_t, Record*)>(list_slot);
    auto read_seq = generic_reader<std::int32_t (*)(void*, std::int32_t, PyObj*, Record*)>(seq_slot);
    if (list ? !read_list : !read_seq) {
        raise_managed("System.InvalidOperationException", "generic callback table not handed over");
        return false;
    }
    for (std::int32_t index = 0;; ++index) {
        Record record{};
        PyObj item = nullptr;
        std::int32_t status = list ? read_list(arg->value, index, &record) : read_seq(arg->value, index, &item, &record);
        if (status == -2) {
            forget_python_error();
            return true;
        }
        if (status != 0) return false;  // the reader's error stays pending
        Value value;
        bool taken = take(record, &value);
        py_decref(item);
        if (!taken) return false;
        if (!keep_item(out, std::move(value))) return false;
    }
}

// The string iterator reader: 0 an item (handed over), 1 the end, 2 failure
// with the Python error pending.
template <class Record>
bool read_python_iterator(PyObj iterator, int slot, bool (*take)(const Record&, Value*), std::vector<Value>* out) {
    auto next = generic_reader<std::int32_t (*)(PyObj, PyObj*, Record*)>(slot);
    if (!next) {
        raise_managed("System.InvalidOperationException", "generic callback table not handed over");
        return false;
    }
    for (;;) {
        Record record{};
        PyObj item = nullptr;
        std::int32_t status = next(iterator, &item, &record);
        if (status == 1) return true;
        if (status != 0) return false;
        Value value;
        bool taken = take(record, &value);
        py_decref(item);
        if (!taken) return false;
        if (!keep_item(out, std::move(value))) return false;
    }
}

// A handle record of a class element: null, or the object it names.
inline bool handle_item_value(void* const& record, Value* out) {
    if (!record) {
        *out = Value{ObjectRef{}};
        return true;
    }
    ObjectRef object = object_of(record);
    if (!object) {
        raise_null_reference();
        return false;
    }
    *out = Value{object};
    return true;
}

// The bytes of a value record of `N` bytes, as an item reader fills them.
template <std::size_t N>
struct RecordBytes {
    unsigned char bytes[N];
};

// A record of a boxed structure (kind 0): null, or the object it names.
inline bool variant_handle_item_value(const VariantArg& record, Value* out) {
    return handle_item_value(record.value, out);
}

// A string record, copied at once: it points into a Python string.
inline bool string_item_value(const StringArg& record, Value* out) {
    *out = record.length < 0 ? Value{} : Value{to_utf16(&record)};
    return true;
}


// A member whose managed behaviour the stand-in does not model yet: it is
// bound like any other and answers with a managed NotSupportedException.
template <const char* const* Host, class R, class... A>
R not_modelled(A...) noexcept {
    raise_managed("System.NotSupportedException", (std::string(*Host) + ": not modelled by the stand-in.").c_str());
    if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace tovrin_standin::generated
