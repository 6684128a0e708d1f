// "Tovrin.Testing.Conv": members that take every scalar, string, bytes and
// Guid exchange form and hand the values back through the module's builders
// and write callbacks, and members that read Python objects through its read
// and buffer callbacks, as a wrapper assembly's managed side does.
//
// A Python failure inside a callback is taken off the interpreter through the
// catch-and-clear callback and raised again as a managed exception carrying
// its text, which is what the managed side does with such failures.

#include "../../../interop/callbacks.h"
#include "tovrin_standin/interop.h"
#include "tovrin_standin/records.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace tovrin_standin::interop;
using tovrin_standin::BytesArg;

constexpr const char* kType = "Tovrin.Testing.Conv.Scalars";
constexpr const char* kPythonError = "Tovrin.Testing.PythonError";


// The slots of the read, write and buffer tables this assembly uses, by their
// position in the tables the module hands over.
enum ReadSlot { kReadString = 0, kReadBool = 1, kReadVersLong = 2, kReadDouble = 3, kReadGuid = 10 };
enum WriteSlot {
    kWriteBool = 1, kWriteLong = 2, kWriteULong = 3, kWriteLongLong = 4, kWriteULongLong = 5,
    kWriteDouble = 6, kWriteGuid = 11, kWriteChar = 12,
};
enum BufferSlot { kSizeofView = 0, kCreateView = 1, kReadView = 2, kReleaseView = 3 };

std::atomic<void***> g_tables{nullptr};

template <class F>
F slot(int table, int index) {
    void*** tables = g_tables.load();
    return tables && tables[table] ? reinterpret_cast<F>(tables[table][index]) : nullptr;
}

template <class F>
F read_slot(ReadSlot index) { return slot<F>(0, index); }
template <class F>
F write_slot(WriteSlot index) { return slot<F>(1, index); }
template <class F>
F buffer_slot(BufferSlot index) { return slot<F>(2, index); }

void raise_missing_callback() { raise_managed("System.InvalidOperationException", "callback table not handed over"); }

// Takes the pending Python error as text and raises it as a managed exception.
void raise_python_error() {
    using CatchAndClear = std::int32_t (*)(PyObj* holder, StringArg* view);
    auto catch_and_clear = reinterpret_cast<CatchAndClear>(handed_over().catch_and_clear.load());
    if (!catch_and_clear) {
        raise_missing_callback();
        return;
    }
    PyObj holder = nullptr;
    StringArg view{-1, 0, nullptr};
    if (catch_and_clear(&holder, &view) != 0) {
        raise_managed(kPythonError, nullptr);
        return;
    }
    std::string text = to_utf8(&view);  // the view lives as long as the holder
    py_decref(holder);
    raise_managed(kPythonError, text.c_str());
}

// ---- test-only hand-over ---------------------------------------------------

void SetCallbackTables(void*** tables) noexcept {
    if (enter(kType, "SetCallbackTables", Fn{tables}).raised) return;
    g_tables.store(tables);
}

// ---- values handed back through the builders and write callbacks ----------

PyObj EchoString(const StringArg* text) noexcept {
    if (enter(kType, "EchoString", text).raised) return nullptr;
    if (text->length < 0) return py_none();
    return build_str(to_utf16(text));  // width 4 code points become surrogate pairs here
}

std::int32_t Utf16Length(const StringArg* text) noexcept {
    if (enter(kType, "Utf16Length", text).raised) return 0;
    return text->length < 0 ? -1 : static_cast<std::int32_t>(to_utf16(text).size());
}

PyObj EchoUnraisable(const StringArg* text) noexcept {
    if (enter(kType, "EchoUnraisable", text).raised) return nullptr;
    return build_unraisable_str(to_utf16(text));
}

void* EchoU16Holder(const StringArg* text) noexcept {
    if (enter(kType, "EchoU16Holder", text).raised) return nullptr;
    return build_u16_holder(to_utf16(text));
}

PyObj EchoBytes(const BytesArg* bytes) noexcept {
    if (enter(kType, "EchoBytes", Opaque{bytes}).raised) return nullptr;
    if (bytes->length < 0) return py_none();
    return build_bytearray(static_cast<const std::uint8_t*>(bytes->data), static_cast<std::size_t>(bytes->length));
}

template <class F, class... A>
PyObj write_back(WriteSlot index, A... values) {
    auto fn = write_slot<F>(index);
    if (!fn) {
        raise_missing_callback();
        return nullptr;
    }
    return fn(values...);
}

PyObj EchoBool(std::uint8_t value) noexcept {
    if (enter(kType, "EchoBool", value).raised) return nullptr;
    // Whatever sits above the low byte must not count.
    return write_back<PyObj (*)(std::int32_t)>(kWriteBool, static_cast<std::int32_t>(0x7700 | value));
}

PyObj EchoChar(std::uint16_t unit) noexcept {
    if (enter(kType, "EchoChar", static_cast<std::int32_t>(unit)).raised) return nullptr;
    return write_back<PyObj (*)(std::uint16_t)>(kWriteChar, unit);
}

PyObj EchoInt32(std::int32_t value) noexcept {
    if (enter(kType, "EchoInt32", value).raised) return nullptr;
    return write_back<PyObj (*)(std::int32_t)>(kWriteLong, value);
}

PyObj EchoUInt32(std::uint32_t value) noexcept {
    if (enter(kType, "EchoUInt32", static_cast<std::int64_t>(value)).raised) return nullptr;
    return write_back<PyObj (*)(std::uint32_t)>(kWriteULong, value);
}

PyObj EchoInt64(std::int64_t value) noexcept {
    if (enter(kType, "EchoInt64", value).raised) return nullptr;
    return write_back<PyObj (*)(std::int64_t)>(kWriteLongLong, value);
}

PyObj EchoUInt64(std::uint64_t value) noexcept {
    if (enter(kType, "EchoUInt64", Opaque{&value}).raised) return nullptr;
    return write_back<PyObj (*)(std::uint64_t)>(kWriteULongLong, value);
}

PyObj EchoDouble(double value) noexcept {
    if (enter(kType, "EchoDouble", value).raised) return nullptr;
    return write_back<PyObj (*)(double)>(kWriteDouble, value);
}

PyObj EchoSingle(float value) noexcept {
    if (enter(kType, "EchoSingle", static_cast<double>(value)).raised) return nullptr;
    return write_back<PyObj (*)(double)>(kWriteDouble, static_cast<double>(value));
}

PyObj EchoGuid(const std::uint8_t* guid) noexcept {
    if (enter(kType, "EchoGuid", Opaque{guid}).raised) return nullptr;
    return write_back<PyObj (*)(const std::uint8_t*)>(kWriteGuid, guid);
}

// ---- Python objects read through the read and buffer callbacks -------------

PyObj ReadString(PyObj object) noexcept {
    if (enter(kType, "ReadString", Obj{object}).raised) return nullptr;
    auto read = read_slot<int (*)(PyObj, StringArg*)>(kReadString);
    if (!read) return raise_missing_callback(), nullptr;
    StringArg text{-1, 0, nullptr};
    if (!read(object, &text)) return raise_python_error(), nullptr;
    return build_str(to_utf16(&text));
}

PyObj ReadBool(PyObj object) noexcept {
    if (enter(kType, "ReadBool", Obj{object}).raised) return nullptr;
    auto read = read_slot<std::uint8_t (*)(PyObj)>(kReadBool);
    if (!read) return raise_missing_callback(), nullptr;
    return write_back<PyObj (*)(std::int32_t)>(kWriteBool, static_cast<std::int32_t>(read(object)));
}

// The value comes back through the write callback of the managed type that
// the read callback chose; that choice is also reported.
PyObj ReadVersLong(PyObj object, std::int32_t* kind) noexcept {
    if (enter(kType, "ReadVersLong", Obj{object}).raised) return nullptr;
    auto read = read_slot<std::int32_t (*)(PyObj, std::int64_t*)>(kReadVersLong);
    if (!read) return raise_missing_callback(), nullptr;
    std::int64_t value = 0;
    *kind = read(object, &value);
    switch (*kind) {
    case 1: return write_back<PyObj (*)(std::int32_t)>(kWriteLong, static_cast<std::int32_t>(value));
    case 2: return write_back<PyObj (*)(std::int64_t)>(kWriteLongLong, value);
    case 3: return write_back<PyObj (*)(std::uint64_t)>(kWriteULongLong, static_cast<std::uint64_t>(value));
    default: return raise_python_error(), nullptr;
    }
}

PyObj ReadDouble(PyObj object) noexcept {
    if (enter(kType, "ReadDouble", Obj{object}).raised) return nullptr;
    auto read = read_slot<int (*)(PyObj, double*)>(kReadDouble);
    if (!read) return raise_missing_callback(), nullptr;
    double value = 0.0;
    if (!read(object, &value)) return raise_python_error(), nullptr;
    return write_back<PyObj (*)(double)>(kWriteDouble, value);
}

PyObj ReadGuid(PyObj object) noexcept {
    if (enter(kType, "ReadGuid", Obj{object}).raised) return nullptr;
    auto read = read_slot<int (*)(PyObj, std::uint8_t*)>(kReadGuid);
    if (!read) return raise_missing_callback(), nullptr;
    std::uint8_t guid[16] = {};
    if (!read(object, guid)) return raise_python_error(), nullptr;
    return write_back<PyObj (*)(const std::uint8_t*)>(kWriteGuid, guid);
}

// Reads a buffer in place through a view record of the size the module gives,
// copies it into a new bytearray and releases the view on every path.
PyObj ReadBuffer(PyObj object) noexcept {
    if (enter(kType, "ReadBuffer", Obj{object}).raised) return nullptr;
    auto sizeof_view = buffer_slot<std::int32_t (*)()>(kSizeofView);
    auto create_view = buffer_slot<void (*)(void*)>(kCreateView);
    auto read_view = buffer_slot<int (*)(PyObj, void*, BytesArg*)>(kReadView);
    auto release_view = buffer_slot<void (*)(void*)>(kReleaseView);
    if (!sizeof_view || !create_view || !read_view || !release_view) return raise_missing_callback(), nullptr;
    std::vector<unsigned char> view(static_cast<std::size_t>(sizeof_view()), 0xCD);
    create_view(view.data());
    BytesArg bytes{0, -1, nullptr};
    PyObj result = nullptr;
    if (read_view(object, view.data(), &bytes)) {
        result = build_bytearray(static_cast<const std::uint8_t*>(bytes.data), static_cast<std::size_t>(bytes.length));
    } else {
        raise_python_error();
    }
    if (bytes.buffer_held) release_view(view.data());
    return result;
}

std::int32_t BufferViewSize() noexcept {
    if (enter(kType, "BufferViewSize").raised) return 0;
    auto sizeof_view = buffer_slot<std::int32_t (*)()>(kSizeofView);
    if (!sizeof_view) return raise_missing_callback(), 0;
    return sizeof_view();
}

// ---- the error bridge ------------------------------------------------------

// Raises a managed exception; None for either text passes a null object.
void Raise(const StringArg* exc_type, const StringArg* message) noexcept {
    if (enter(kType, "Raise", exc_type, message).raised) return;
    std::string type_text = to_utf8(exc_type);
    std::string message_text = to_utf8(message);
    raise_managed(exc_type->length < 0 ? nullptr : type_text.c_str(),
                  message->length < 0 ? nullptr : message_text.c_str());
}

// Calls catch-and-clear once: the text it delivered (or None), its result,
// and whether the outputs were left alone.
PyObj CatchAndClear(std::int32_t* result, std::uint8_t* outputs_untouched) noexcept {
    if (enter(kType, "CatchAndClear").raised) return nullptr;
    using CatchAndClearFn = std::int32_t (*)(PyObj* holder, StringArg* view);
    auto catch_and_clear = reinterpret_cast<CatchAndClearFn>(handed_over().catch_and_clear.load());
    if (!catch_and_clear) return raise_missing_callback(), nullptr;
    static int sentinel;
    PyObj holder = &sentinel;
    StringArg view{-7, -7, &sentinel};
    *result = catch_and_clear(&holder, &view);
    *outputs_untouched = holder == &sentinel && view.length == -7 && view.width == -7 && view.data == &sentinel;
    if (*result != 0) return py_none();
    PyObj text = build_str(to_utf16(&view));
    py_decref(holder);
    return text;
}

template <class F>
void* fn(F* f) {
    return reinterpret_cast<void*>(f);
}

const MemberTable members{
    {kType, "SetCallbackTables", fn(&SetCallbackTables)},
    {kType, "EchoString", fn(&EchoString)},
    {kType, "Utf16Length", fn(&Utf16Length)},
    {kType, "EchoUnraisable", fn(&EchoUnraisable)},
    {kType, "EchoU16Holder", fn(&EchoU16Holder)},
    {kType, "EchoBytes", fn(&EchoBytes)},
    {kType, "EchoBool", fn(&EchoBool)},
    {kType, "EchoChar", fn(&EchoChar)},
    {kType, "EchoInt32", fn(&EchoInt32)},
    {kType, "EchoUInt32", fn(&EchoUInt32)},
    {kType, "EchoInt64", fn(&EchoInt64)},
    {kType, "EchoUInt64", fn(&EchoUInt64)},
    {kType, "EchoDouble", fn(&EchoDouble)},
    {kType, "EchoSingle", fn(&EchoSingle)},
    {kType, "EchoGuid", fn(&EchoGuid)},
    {kType, "ReadString", fn(&ReadString)},
    {kType, "ReadBool", fn(&ReadBool)},
    {kType, "ReadVersLong", fn(&ReadVersLong)},
    {kType, "ReadDouble", fn(&ReadDouble)},
    {kType, "ReadGuid", fn(&ReadGuid)},
    {kType, "ReadBuffer", fn(&ReadBuffer)},
    {kType, "BufferViewSize", fn(&BufferViewSize)},
    {kType, "Raise", fn(&Raise)},
    {kType, "CatchAndClear", fn(&CatchAndClear)},
};

} // namespace
