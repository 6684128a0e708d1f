// conv_probe: a test-only module that reaches the scalar, string, bytes and
// Guid converters directly, and starts its own managed side (the assembly
// "Tovrin.Testing.Conv") so that tests can run values through the managed
// members and the callbacks those members call, the error bridge included.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "host/delegate_host.h"
#include "host/exchange_host.h"
#include "runtime/py_bool_convert.h"
#include "runtime/py_buffer_convert.h"
#include "runtime/py_bytes_arg_builder.h"
#include "runtime/py_char_convert.h"
#include "runtime/py_common_host.h"
#include "runtime/py_float_convert.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_long_convert.h"
#include "runtime/py_module_config.h"
#include "runtime/py_ref.h"
#include "runtime/py_str_convert.h"
#include "runtime/py_uuid_convert.h"

extern const tovrin::ModuleConfig tovrin_module_config = {
    "conv_probe",
    "conv",
    "Tovrin.Testing.Conv",
    /*check_object_host=*/true,
};

namespace tovrin {
namespace {

constexpr const char* kAssembly = "Tovrin.Testing.Conv";
constexpr const char* kType = "Tovrin.Testing.Conv.Scalars";

// ---- the callback tables, laid out as the module hands them over -----------
// Slots of value kinds converted elsewhere stay empty: the test assembly never
// calls them.

template <class F>
void* cb(F fn) {
    return reinterpret_cast<void*>(fn);
}

// The index is the contract: a callback is found by its position, so the unused kinds need their
// nulls to keep fn_read_py_guid at slot 10.
void* m_read_callbacks[11] = {
    cb(&fn_read_py_string), cb(&fn_read_py_bool), cb(&fn_read_py_vers_long), cb(&fn_read_py_double),
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, cb(&fn_read_py_guid),
};
// The numbering differs from the read table: bool is at 1 in both, but Guid sits at 11 here and at
// 10 there, with char after it at 12.
void* m_write_callbacks[13] = {
    nullptr, cb(&fn_write_py_bool), cb(&fn_write_py_long), cb(&fn_write_py_ulong), cb(&fn_write_py_longlong),
    cb(&fn_write_py_ulonglong), cb(&fn_write_py_double), nullptr, nullptr, nullptr, nullptr,
    cb(&fn_write_py_guid), cb(&fn_write_py_char),
};
void* m_buffer_callbacks[4] = {
    cb(&fn_get_sizeof_py_byffer), cb(&fn_create_py_byffer), cb(&fn_read_py_buffer_view),
    cb(&fn_release_py_buffer),
};
// Static storage keeps these arrays at fixed addresses after init_probe has passed m_tables on, so
// the receiver may hold the pointers.
void** m_tables[3] = {m_read_callbacks, m_write_callbacks, m_buffer_callbacks};

// ---- the members of the test assembly --------------------------------------

struct ConvHost {
    // The pointers stay null until bind fills them. Each call goes straight through its pointer,
    // so parameter and return types must agree with the managed method of the same name.
    void (*SetCallbackTables)(void***) = nullptr;
    PyObject* (*EchoString)(const PyStringArg*) = nullptr;
    int32_t (*Utf16Length)(const PyStringArg*) = nullptr;
    PyObject* (*EchoUnraisable)(const PyStringArg*) = nullptr;
    std::u16string* (*EchoU16Holder)(const PyStringArg*) = nullptr;
    PyObject* (*EchoBytes)(const PyBytesArg*) = nullptr;
    PyObject* (*EchoBool)(uint8_t) = nullptr;
    PyObject* (*EchoChar)(uint16_t) = nullptr;
    PyObject* (*EchoInt32)(int32_t) = nullptr;
    PyObject* (*EchoUInt32)(uint32_t) = nullptr;
    PyObject* (*EchoInt64)(int64_t) = nullptr;
    PyObject* (*EchoUInt64)(uint64_t) = nullptr;
    PyObject* (*EchoDouble)(double) = nullptr;
    PyObject* (*EchoSingle)(float) = nullptr;
    PyObject* (*EchoGuid)(const uint8_t*) = nullptr;
    PyObject* (*ReadString)(PyObject*) = nullptr;
    PyObject* (*ReadBool)(PyObject*) = nullptr;
    PyObject* (*ReadVersLong)(PyObject*, int32_t*) = nullptr;
    PyObject* (*ReadDouble)(PyObject*) = nullptr;
    PyObject* (*ReadGuid)(PyObject*) = nullptr;
    PyObject* (*ReadBuffer)(PyObject*) = nullptr;
    int32_t (*BufferViewSize)() = nullptr;
    void (*Raise)(const PyStringArg*, const PyStringArg*) = nullptr;
    PyObject* (*CatchAndClear)(int32_t*, uint8_t*) = nullptr;

    // Binds the members one after another and returns the error text, empty on success. The &&
    // chain stops at the first name that fails, so that error is the one reported and the later
    // pointers stay null. A new member needs its own link in the chain.
    std::string bind() {
        DelegateBinder binder(kAssembly, kType);
        binder.bind("SetCallbackTables", SetCallbackTables) && binder.bind("EchoString", EchoString) &&
            binder.bind("Utf16Length", Utf16Length) && binder.bind("EchoUnraisable", EchoUnraisable) &&
            binder.bind("EchoU16Holder", EchoU16Holder) && binder.bind("EchoBytes", EchoBytes) &&
            binder.bind("EchoBool", EchoBool) && binder.bind("EchoChar", EchoChar) &&
            binder.bind("EchoInt32", EchoInt32) && binder.bind("EchoUInt32", EchoUInt32) &&
            binder.bind("EchoInt64", EchoInt64) && binder.bind("EchoUInt64", EchoUInt64) &&
            binder.bind("EchoDouble", EchoDouble) && binder.bind("EchoSingle", EchoSingle) &&
            binder.bind("EchoGuid", EchoGuid) && binder.bind("ReadString", ReadString) &&
            binder.bind("ReadBool", ReadBool) && binder.bind("ReadVersLong", ReadVersLong) &&
            binder.bind("ReadDouble", ReadDouble) && binder.bind("ReadGuid", ReadGuid) &&
            binder.bind("ReadBuffer", ReadBuffer) && binder.bind("BufferViewSize", BufferViewSize) &&
            binder.bind("Raise", Raise) && binder.bind("CatchAndClear", CatchAndClear);
        return binder.take_error_msg();
    }
};

// Filled by init_probe before the module object exists, so the functions called from Python can
// use its members without a null check.
ConvHost m_host;

// What only a real runtime answers (the type "Tovrin.Testing.Conv.Managed",
// which the stand-in lacks): bound on first use, so that the module imports
// on both platforms.
struct ManagedHost {
    PyObject* (*EchoSByte)(int8_t) = nullptr;
    PyObject* (*EchoByte)(uint8_t) = nullptr;
    PyObject* (*EchoInt16)(int16_t) = nullptr;
    PyObject* (*EchoUInt16)(uint16_t) = nullptr;
    PyObject* (*Narrow)(int32_t, int64_t) = nullptr;
    PyObject* (*Divide)(int64_t, int64_t) = nullptr;
    PyObject* (*FirstUnit)(const PyStringArg*) = nullptr;
    PyObject* (*DoubleBits)(double) = nullptr;
    PyObject* (*SingleBits)(float) = nullptr;
    PyObject* (*GuidText)(const uint8_t*) = nullptr;
    PyObject* (*ParseGuid)(const PyStringArg*) = nullptr;
    PyObject* (*Utf8)(const PyStringArg*) = nullptr;
    bool bound = false;

    // Null with ImportError when the type or a member is missing.
    const ManagedHost* get() {
        // Only a complete bind is remembered. After a failure bound stays false, and the next call
        // tries the list again from the start.
        if (bound) return this;
        DelegateBinder binder(kAssembly, "Tovrin.Testing.Conv.Managed");
        binder.bind("EchoSByte", EchoSByte) && binder.bind("EchoByte", EchoByte) &&
            binder.bind("EchoInt16", EchoInt16) && binder.bind("EchoUInt16", EchoUInt16) &&
            binder.bind("Narrow", Narrow) && binder.bind("Divide", Divide) && binder.bind("FirstUnit", FirstUnit) &&
            binder.bind("DoubleBits", DoubleBits) && binder.bind("SingleBits", SingleBits) &&
            binder.bind("GuidText", GuidText) && binder.bind("ParseGuid", ParseGuid) && binder.bind("Utf8", Utf8);
        if (!binder.ok()) {
            PyErr_SetString(PyExc_ImportError, binder.take_error_msg().c_str());
            return nullptr;
        }
        bound = true;
        return this;
    }
};

ManagedHost m_managed;

// A delegate result: a pending error wins (the managed side reported an
// exception); no object without an error is a fault of the member.
PyObject* finish(PyObject* result, const char* member) {
    // Takes over the reference in result. With an error pending the object must be dropped,
    // because the interpreter rejects a call that returns a value with an exception set.
    if (PyErr_Occurred()) {
        Py_XDECREF(result);
        return nullptr;
    }
    if (result == nullptr) PyErr_Format(PyExc_SystemError, "%s returned no object and set no error", member);
    return result;
}

// The counterpart of finish for a member that returns nothing: the error indicator is then the
// sole sign of failure and must be read straight after the call.
PyObject* finish_none() {
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

// ---- converters, called directly -------------------------------------------

template <class T, auto Convert>
PyObject* to_integer(PyObject*, PyObject* object) {
    // Convert is a template argument, so each instance has the plain signature that a method table
    // requires, without carrying a converter pointer.
    T value = 0;
    if (!Convert(object, &value)) return nullptr;
    // Signed and unsigned types need separate builders: the uint64 maximum 18446744073709551615
    // would come out as -1 through PyLong_FromLongLong. The narrower types widen without loss.
    if constexpr (std::is_signed<T>::value) return PyLong_FromLongLong(value);
    else return PyLong_FromUnsignedLongLong(value);
}

template <class T>
PyObject* to_floating(PyObject*, PyObject* object) {
    T value = 0;
    if (!fn_conv_py_float_to_clr_float<T>(object, &value)) return nullptr;
    // Widening a float to double is exact, so the caller sees the rounding of the narrow type: a
    // float made from 0.1 shows as 0.10000000149011612.
    return PyFloat_FromDouble(static_cast<double>(value));
}

PyObject* to_bool(PyObject*, PyObject* object) {
    bool value = false;
    if (!fn_conv_py_bool_to_clr_bool(object, &value)) return nullptr;
    return PyBool_FromLong(value);
}

PyObject* to_char(PyObject*, PyObject* object) {
    uint16_t unit = 0;
    if (!fn_conv_py_string_to_clr_char(object, &unit)) return nullptr;
    // The code unit is returned as a number, so a lone surrogate can be inspected without building
    // a string from it.
    return PyLong_FromLong(unit);
}

// (length, width, the storage bytes the view covers, or None for None)
PyObject* describe_string(const PyStringArg& arg) {
    if (arg.length < 0) return Py_BuildValue("(iiO)", arg.length, arg.width, Py_None);
    // Py_BuildValue turns a null y# pointer into None, which would look the same as the None case,
    // so a view without data is reported as an error first.
    if (arg.data == nullptr) {
        PyErr_SetString(PyExc_AssertionError, "a string view without data");
        return nullptr;
    }
    // The byte count is length times width: three units of width 2 give 6 bytes. The cast comes
    // before the multiplication so that the product is formed in Py_ssize_t, the type that #
    // expects here.
    return Py_BuildValue("(iiy#)", arg.length, arg.width, static_cast<const char*>(arg.data),
                         static_cast<Py_ssize_t>(arg.length) * arg.width);
}

PyObject* to_string(PyObject*, PyObject* object) {
    PyStringArg arg;
    if (!fn_conv_py_string_to_clr_string(object, &arg)) return nullptr;
    return describe_string(arg);
}

// Raises the converter's error, or gives (buffer held, length, bytes or None).
// On failure the builder still releases a view it acquired.
PyObject* to_bytes(PyObject*, PyObject* object) {
    PyBytesArgBuilder builder;
    if (!fn_conv_py_bytes_to_clr_bytes(object, &builder)) return nullptr;
    // The record belongs to the builder, so it is read before the builder goes out of scope;
    // Py_BuildValue copies the bytes into a new object.
    const PyBytesArg* info = builder.get_info();
    if (info->length < 0) return Py_BuildValue("(iiO)", info->buffer_held, info->length, Py_None);
    return Py_BuildValue("(iiy#)", info->buffer_held, info->length, static_cast<const char*>(info->data),
                         static_cast<Py_ssize_t>(info->length));
}

// Whether the record points into the object's own memory (no copy was made).
PyObject* bytes_in_place(PyObject*, PyObject* args) {
    PyObject* object = nullptr;
    PyObject* reference = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &object, &reference)) return nullptr;
    PyBytesArgBuilder builder;
    if (!fn_conv_py_bytes_to_clr_bytes(object, &builder)) return nullptr;
    Py_buffer ref_view;
    if (PyObject_GetBuffer(reference, &ref_view, PyBUF_SIMPLE) < 0) return nullptr;
    // The addresses are compared while the reference's view is held, which stops an exporter such
    // as a bytearray from resizing and moving its storage.
    bool same = builder.get_info()->data == ref_view.buf;
    PyBuffer_Release(&ref_view);
    return PyBool_FromLong(same);
}

// Shared by the two Guid converters: sixteen raw bytes go back in the order the converter wrote
// them, so a test can check the layout. noexcept is part of the function pointer's type.
PyObject* guid_bytes(int (*convert)(PyObject*, uint8_t*) noexcept, PyObject* object) {
    uint8_t guid[16] = {};
    if (!convert(object, guid)) return nullptr;
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(guid), sizeof guid);
}

PyObject* to_guid(PyObject*, PyObject* object) { return guid_bytes(&fn_conv_py_uuid_to_clr_guid, object); }
PyObject* to_guid_value(PyObject*, PyObject* object) {
    return guid_bytes(&fn_conv_py_uuid_to_clr_guid_value, object);
}

PyObject* is_non_convertable(PyObject*, PyObject* args) {
    PyObject* exponent = nullptr;
    const char* name = nullptr;
    if (!PyArg_ParseTuple(args, "Os", &exponent, &name)) return nullptr;
    // A true result must come with an exception already set, because it is turned into a null
    // return; the only object given back is False.
    if (is_non_convertable_py_decimal(exponent, name)) return nullptr;
    Py_RETURN_FALSE;
}

// ---- values through the managed side ---------------------------------------

PyObject* echo_string(PyObject*, PyObject* args) {
    PyStringArg text;
    // O& calls the converter with the argument and &text and fails the parse when it returns 0.
    // The argument tuple keeps the string alive during the managed call, so a view into it is
    // enough.
    if (!PyArg_ParseTuple(args, "O&", fn_conv_py_string_to_clr_string, &text)) return nullptr;
    return finish(m_host.EchoString(&text), "EchoString");
}

PyObject* utf16_length(PyObject*, PyObject* args) {
    PyStringArg text;
    if (!PyArg_ParseTuple(args, "O&", fn_conv_py_string_to_clr_string, &text)) return nullptr;
    // An int32 result has no value reserved for failure, so the error indicator must be checked
    // before the length is used.
    int32_t length = m_host.Utf16Length(&text);
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(length);
}

// The unraisable builder reports its failure itself: None then.
PyObject* echo_unraisable(PyObject*, PyObject* args) {
    PyStringArg text;
    if (!PyArg_ParseTuple(args, "O&", fn_conv_py_string_to_clr_string, &text)) return nullptr;
    PyObject* result = m_host.EchoUnraisable(&text);
    // Null without an error is an expected outcome here, so it must be handled before finish,
    // which would turn it into SystemError.
    if (result == nullptr && !PyErr_Occurred()) Py_RETURN_NONE;
    return finish(result, "EchoUnraisable");
}

// The holder passes to the receiver, which decodes and destroys it.
PyObject* echo_u16_holder(PyObject*, PyObject* args) {
    PyStringArg text;
    if (!PyArg_ParseTuple(args, "O&", fn_conv_py_string_to_clr_string, &text)) return nullptr;
    // The unique_ptr takes the holder before the error check, so it is deleted on each return
    // path, including the one with a pending exception.
    std::unique_ptr<std::u16string> holder(m_host.EchoU16Holder(&text));
    if (PyErr_Occurred()) return nullptr;
    if (!holder) {
        PyErr_SetString(PyExc_SystemError, "EchoU16Holder returned no holder");
        return nullptr;
    }
    // Index size() is a valid read on std::u16string and refers to the terminator, so this looks
    // at the character after the text without leaving the string.
    if ((*holder)[holder->size()] != u'\0') {
        PyErr_SetString(PyExc_AssertionError, "the holder's string is not terminated");
        return nullptr;
    }
    // -1 fixes little-endian order, so a leading U+FEFF stays in the text instead of being
    // consumed as a byte order mark. The length is in bytes, two per unit, and surrogatepass lets
    // lone surrogates through.
    int byte_order = -1;
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(holder->data()),
                                 static_cast<Py_ssize_t>(holder->size()) * 2, "surrogatepass", &byte_order);
}

PyObject* echo_bytes(PyObject*, PyObject* args) {
    // The builder must outlive EchoBytes, since the record from get_info belongs to it; a view it
    // holds is released by its destructor, after the call.
    PyBytesArgBuilder bytes;
    if (!PyArg_ParseTuple(args, "O&", fn_conv_py_bytes_to_clr_bytes, &bytes)) return nullptr;
    return finish(m_host.EchoBytes(bytes.get_info()), "EchoBytes");
}

PyObject* echo_bool(PyObject*, PyObject* args) {
    bool value = false;
    if (!PyArg_ParseTuple(args, "O&", fn_conv_py_bool_to_clr_bool, &value)) return nullptr;
    return finish(m_host.EchoBool(value ? 1 : 0), "EchoBool");
}

PyObject* echo_char(PyObject*, PyObject* args) {
    uint16_t unit = 0;
    if (!PyArg_ParseTuple(args, "O&", fn_conv_py_string_to_clr_char, &unit)) return nullptr;
    return finish(m_host.EchoChar(unit), "EchoChar");
}

// Writes a raw code unit back, lone surrogates included.
PyObject* echo_char_unit(PyObject*, PyObject* args) {
    unsigned int unit = 0;
    if (!PyArg_ParseTuple(args, "I", &unit)) return nullptr;
    return finish(m_host.EchoChar(static_cast<uint16_t>(unit)), "EchoChar");
}

template <class T, auto Convert, auto Member>
PyObject* echo_value(PyObject*, PyObject* args) {
    T value = 0;
    if (!PyArg_ParseTuple(args, "O&", Convert, &value)) return nullptr;
    // The parentheses are needed because a call binds tighter than .*. The label Echo is shared by
    // the instances, so the message for a missing result does not name the member.
    return finish((m_host.*Member)(value), "Echo");
}

PyObject* echo_guid(PyObject*, PyObject* args) {
    uint8_t guid[16] = {};
    if (!PyArg_ParseTuple(args, "O&", fn_conv_py_uuid_to_clr_guid, guid)) return nullptr;
    return finish(m_host.EchoGuid(guid), "EchoGuid");
}

// Passes the Python object itself without converting it here, so reading it is left to the managed
// member and the callbacks it uses. METH_O gives a borrowed reference, which stays valid for the
// call.
template <auto Member>
PyObject* read_through(PyObject*, PyObject* object) {
    return finish((m_host.*Member)(object), "Read");
}

PyObject* read_vers_long(PyObject*, PyObject* object) {
    // Starts at -1 so that a member that does not write the output shows in the result.
    int32_t kind = -1;
    PyRef value(finish(m_host.ReadVersLong(object, &kind), "ReadVersLong"));
    if (!value) return nullptr;
    return Py_BuildValue("(iO)", kind, value.get());
}

PyObject* buffer_view_size(PyObject*, PyObject*) {
    int32_t size = m_host.BufferViewSize();
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(size);
}

// raise_managed(type_name, message, pending=None): a pending error, if given,
// is set first; the managed exception must replace it.
PyObject* raise_managed(PyObject*, PyObject* args) {
    PyStringArg type_name;
    PyStringArg message;
    PyObject* pending = nullptr;
    if (!PyArg_ParseTuple(args, "O&O&|O", fn_conv_py_string_to_clr_string, &type_name,
                          fn_conv_py_string_to_clr_string, &message, &pending)) {
        return nullptr;
    }
    if (pending != nullptr && pending != Py_None) {
        // The exception is set under its own class, and the managed call follows directly, so
        // Raise starts with this error pending.
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(pending)), pending);
    }
    m_host.Raise(&type_name, &message);
    return finish_none();
}

// catch_and_clear(error=None) -> (result, text or None, outputs untouched).
// The error, if given, is set as native code sets one: without a traceback.
PyObject* catch_and_clear(PyObject*, PyObject* args) {
    PyObject* error = nullptr;
    if (!PyArg_ParseTuple(args, "|O", &error)) return nullptr;
    if (error != nullptr && error != Py_None) {
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error)), error);
    }
    // Both outputs start with values that make a write, or the lack of one, visible: result stays
    // -2 if nothing is stored, and untouched stays 0 and is then reported as False.
    int32_t result = -2;
    uint8_t untouched = 0;
    // Wrapped at once so that the text is released if an error is found pending. A None text is
    // still an object and passes the null check below.
    PyRef text(m_host.CatchAndClear(&result, &untouched));
    if (PyErr_Occurred()) return nullptr;
    if (!text) {
        PyErr_SetString(PyExc_SystemError, "CatchAndClear returned no object and set no error");
        return nullptr;
    }
    return Py_BuildValue("(iOO)", result, text.get(), untouched ? Py_True : Py_False);
}

// ---- what the runtime itself does with the values -----------------------------

template <class T, auto Convert, auto Member>
PyObject* managed_echo(PyObject*, PyObject* args) {
    T value = 0;
    // Arguments are converted before the bind is tried, so a bad value raises the converter's
    // error even where the managed type is missing.
    if (!PyArg_ParseTuple(args, "O&", Convert, &value)) return nullptr;
    const ManagedHost* host = m_managed.get();
    if (host == nullptr) return nullptr;
    return finish((host->*Member)(value), "Managed");
}

template <auto Member>
PyObject* managed_text(PyObject*, PyObject* args) {
    PyStringArg text;
    if (!PyArg_ParseTuple(args, "O&", fn_conv_py_string_to_clr_string, &text)) return nullptr;
    const ManagedHost* host = m_managed.get();
    if (host == nullptr) return nullptr;
    return finish((host->*Member)(&text), "Managed");
}

// narrow(type_code, value): a checked conversion to the type of a System.TypeCode.
PyObject* narrow(PyObject*, PyObject* args) {
    int type_code = 0;
    int64_t value = 0;
    if (!PyArg_ParseTuple(args, "iO&", &type_code, fn_conv_py_long_to_clr_int64, &value)) return nullptr;
    const ManagedHost* host = m_managed.get();
    if (host == nullptr) return nullptr;
    return finish(host->Narrow(type_code, value), "Narrow");
}

PyObject* divide(PyObject*, PyObject* args) {
    int64_t dividend = 0, divisor = 0;
    if (!PyArg_ParseTuple(args, "O&O&", fn_conv_py_long_to_clr_int64, &dividend, fn_conv_py_long_to_clr_int64,
                          &divisor)) {
        return nullptr;
    }
    const ManagedHost* host = m_managed.get();
    if (host == nullptr) return nullptr;
    return finish(host->Divide(dividend, divisor), "Divide");
}

PyObject* guid_text(PyObject*, PyObject* args) {
    uint8_t guid[16] = {};
    if (!PyArg_ParseTuple(args, "O&", fn_conv_py_uuid_to_clr_guid, guid)) return nullptr;
    const ManagedHost* host = m_managed.get();
    if (host == nullptr) return nullptr;
    return finish(host->GuidText(guid), "GuidText");
}

#define TO_INT(name, T, fn) {name, to_integer<T, &fn>, METH_O, nullptr}
// T must be the type the converter writes. PyArg_ParseTuple receives the address through variadic
// arguments, so the compiler cannot report a mismatch, and a wider write would run over
// neighbouring memory. The same holds for MANAGED rows.
#define ECHO(name, T, conv, member) {name, echo_value<T, &conv, &ConvHost::member>, METH_VARARGS, nullptr}
#define READ(name, member) {name, read_through<&ConvHost::member>, METH_O, nullptr}
#define MANAGED(name, T, conv, member) {name, managed_echo<T, &conv, &ManagedHost::member>, METH_VARARGS, nullptr}

// Flags and handlers must agree: METH_O passes the object itself, METH_VARARGS an argument tuple,
// and METH_NOARGS null as the second parameter. The all-null row ends the list. The functions keep
// pointers to their rows, so the array needs static storage.
PyMethodDef probe_methods[] = {
    TO_INT("to_int8", int8_t, fn_conv_py_long_to_clr_int8),
    TO_INT("to_uint8", uint8_t, fn_conv_py_ulong_to_clr_uint8),
    TO_INT("to_int16", int16_t, fn_conv_py_long_to_clr_int16),
    TO_INT("to_uint16", uint16_t, fn_conv_py_ulong_to_clr_uint16),
    TO_INT("to_int32", int32_t, fn_conv_py_long_to_clr_int32),
    TO_INT("to_uint32", uint32_t, fn_conv_py_ulong_to_clr_uint32),
    TO_INT("to_int64", int64_t, fn_conv_py_long_to_clr_int64),
    TO_INT("to_uint64", uint64_t, fn_conv_py_ulong_to_clr_uint64),
    {"to_single", to_floating<float>, METH_O, nullptr},
    {"to_double", to_floating<double>, METH_O, nullptr},
    {"to_bool", to_bool, METH_O, nullptr},
    {"to_char", to_char, METH_O, nullptr},
    {"to_string", to_string, METH_O, nullptr},
    {"to_bytes", to_bytes, METH_O, nullptr},
    {"bytes_in_place", bytes_in_place, METH_VARARGS, nullptr},
    {"to_guid", to_guid, METH_O, nullptr},
    {"to_guid_value", to_guid_value, METH_O, nullptr},
    {"is_non_convertable", is_non_convertable, METH_VARARGS, nullptr},
    {"echo_string", echo_string, METH_VARARGS, nullptr},
    {"utf16_length", utf16_length, METH_VARARGS, nullptr},
    {"echo_unraisable", echo_unraisable, METH_VARARGS, nullptr},
    {"echo_u16_holder", echo_u16_holder, METH_VARARGS, nullptr},
    {"echo_bytes", echo_bytes, METH_VARARGS, nullptr},
    {"echo_bool", echo_bool, METH_VARARGS, nullptr},
    {"echo_char", echo_char, METH_VARARGS, nullptr},
    {"echo_char_unit", echo_char_unit, METH_VARARGS, nullptr},
    ECHO("echo_int32", int32_t, fn_conv_py_long_to_clr_int32, EchoInt32),
    ECHO("echo_uint32", uint32_t, fn_conv_py_ulong_to_clr_uint32, EchoUInt32),
    ECHO("echo_int64", int64_t, fn_conv_py_long_to_clr_int64, EchoInt64),
    ECHO("echo_uint64", uint64_t, fn_conv_py_ulong_to_clr_uint64, EchoUInt64),
    ECHO("echo_double", double, fn_conv_py_float_to_clr_float<double>, EchoDouble),
    ECHO("echo_single", float, fn_conv_py_float_to_clr_float<float>, EchoSingle),
    {"echo_guid", echo_guid, METH_VARARGS, nullptr},
    READ("read_string", ReadString),
    READ("read_bool", ReadBool),
    {"read_vers_long", read_vers_long, METH_O, nullptr},
    READ("read_double", ReadDouble),
    READ("read_guid", ReadGuid),
    READ("read_buffer", ReadBuffer),
    {"buffer_view_size", buffer_view_size, METH_NOARGS, nullptr},
    MANAGED("echo_int8", int8_t, fn_conv_py_long_to_clr_int8, EchoSByte),
    MANAGED("echo_uint8", uint8_t, fn_conv_py_ulong_to_clr_uint8, EchoByte),
    MANAGED("echo_int16", int16_t, fn_conv_py_long_to_clr_int16, EchoInt16),
    MANAGED("echo_uint16", uint16_t, fn_conv_py_ulong_to_clr_uint16, EchoUInt16),
    MANAGED("double_bits", double, fn_conv_py_float_to_clr_float<double>, DoubleBits),
    MANAGED("single_bits", float, fn_conv_py_float_to_clr_float<float>, SingleBits),
    {"narrow", narrow, METH_VARARGS, nullptr},
    {"divide", divide, METH_VARARGS, nullptr},
    {"first_unit", managed_text<&ManagedHost::FirstUnit>, METH_VARARGS, nullptr},
    {"guid_text", guid_text, METH_VARARGS, nullptr},
    {"parse_guid", managed_text<&ManagedHost::ParseGuid>, METH_VARARGS, nullptr},
    {"utf8", managed_text<&ManagedHost::Utf8>, METH_VARARGS, nullptr},
    {"raise_managed", raise_managed, METH_VARARGS, nullptr},
    {"catch_and_clear", catch_and_clear, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

#undef TO_INT
#undef ECHO
#undef READ
#undef MANAGED

// The size -1 says that the module keeps its state in globals, here m_host and m_managed, and so
// does not support separate copies of itself in sub-interpreters.
PyModuleDef probe_definition = {
    PyModuleDef_HEAD_INIT, "conv_probe", nullptr, -1, probe_methods, nullptr, nullptr, nullptr, nullptr,
};

// The order matters. The managed host must be started before the exchange host gets its callback
// and before bind looks up members, and the tables can go over only after bind because
// SetCallbackTables is itself one of the bound members. A failed step leaves its exception for the
// importer.
PyObject* init_probe() {
    if (fn_intern_identifiers() < 0) return nullptr;
    if (initialize_clr_host("3.1", kAssembly, false, "tovrin", "conv") < 0) return nullptr;
    // The bytes builder is the last of the single callbacks a module hands over.
    ExchangeHost::get_instance()->set_py_bytes_builder_callback(cb(&fn_conv_clr_bytes_to_py_bytes));
    std::string error = m_host.bind();
    if (!error.empty()) {
        PyErr_SetString(PyExc_ImportError, error.c_str());
        return nullptr;
    }
    // Only the test assembly takes the tables this way; a module hands them
    // over through its exchange host.
    m_host.SetCallbackTables(m_tables);
    if (PyErr_Occurred()) return nullptr;
    // Created last, so the failures above have no module object to release.
    return PyModule_Create2(&probe_definition, 1013);
}

}  // namespace
}  // namespace tovrin

// The import system looks this symbol up by name; the part after PyInit_ must equal the module
// name conv_probe.
TOVRIN_MODINIT PyInit_conv_probe() { return tovrin::init_probe(); }
