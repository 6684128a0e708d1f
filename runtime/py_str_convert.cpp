#include "runtime/py_str_convert.h"

#include <cstring>
#include <new>

#include "runtime/py_intern_id.h"

namespace tovrin {

namespace {

// A managed string holds at most 2^31 - 1 UTF-16 code units; a character
// beyond the basic plane takes two of them.
bool utf16_length_exceeds_int32(PyObject* object, int kind, Py_ssize_t length) {
    if (length > INT32_MAX) return true;
    if (kind != 4 || length <= INT32_MAX / 2) return false;
    const Py_UCS4* chars = PyUnicode_4BYTE_DATA(object);
    Py_ssize_t units = length;
    for (Py_ssize_t i = 0; i < length; ++i) {
        if (chars[i] > 0xFFFF && ++units > INT32_MAX) return true;
    }
    return false;
}

}  // namespace

int fn_conv_py_string_to_clr_string(PyObject* object, PyStringArg* arg) noexcept {
    if (fn_refuses_string(object)) {
        PyErr_Format(PyExc_TypeError, "can't build String from '%s'", Py_TYPE(object)->tp_name);
        return 0;
    }
    if (object == Py_None) {
        arg->length = -1;
        return 1;
    }
    return fn_conv_py_string_to_clr_string_value(object, arg);
}

int fn_conv_py_string_to_clr_string_value(PyObject* object, PyStringArg* arg) noexcept {
    // Legacy (wide-char) strings have no compact storage until made ready.
    if (PyUnicode_READY(object) < 0) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return 0;
    }
    int kind = PyUnicode_KIND(object);
    if (kind != 1 && kind != 2 && kind != 4) {
        PyErr_Format(PyExc_TypeError, "unknown unicode encoding '%i'", kind);
        return 0;
    }
    Py_ssize_t length = PyUnicode_GET_LENGTH(object);
    if (utf16_length_exceeds_int32(object, kind, length)) {
        PyErr_SetString(PyExc_OverflowError, "string too long for a .Net String");
        return 0;
    }
    arg->width = kind;
    arg->data = PyUnicode_DATA(object);
    arg->length = static_cast<int32_t>(length);
    return 1;
}

int fn_read_py_string(PyObject* object, PyStringArg* arg) noexcept {
    return fn_conv_py_string_to_clr_string_value(object, arg);
}

std::u16string* fn_create_u16_buffer(const char16_t* units, int32_t count) noexcept {
    try {
        // The managed side never passes a negative count or a null pointer with
        // units to copy; should it, an empty string is safer than a wild read.
        if (count <= 0 || units == nullptr) return new std::u16string();
        return new std::u16string(units, static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        // The managed side receives no holder and reports its own failure.
        return nullptr;
    }
}

namespace {

// Text without surrogates, nearly every text, is copied straight into a str
// of the narrowest kind, without the decoder's general machinery: the same
// str the decoder makes of it. Null (nothing raised) for text with a
// surrogate, which the decoder must pair or refuse.
PyObject* copy_plain_text(const char16_t* units, Py_ssize_t count) {
    // Every unit is below a power of two exactly when their union is, so the
    // union picks the kind.
    char16_t all = 0;
    for (Py_ssize_t i = 0; i < count; ++i) all |= units[i];
    if (all >= 0xD800) {
        for (Py_ssize_t i = 0; i < count; ++i) {
            if (units[i] >= 0xD800 && units[i] <= 0xDFFF) return nullptr;
        }
    }
    PyObject* text = PyUnicode_New(count, all);
    if (text == nullptr) return nullptr;
    if (all < 0x100) {
        Py_UCS1* out = PyUnicode_1BYTE_DATA(text);
        for (Py_ssize_t i = 0; i < count; ++i) out[i] = static_cast<Py_UCS1>(units[i]);
    } else {
        static_assert(sizeof(Py_UCS2) == sizeof(char16_t), "UTF-16 code units are UCS-2 units");
        std::memcpy(PyUnicode_2BYTE_DATA(text), units, static_cast<size_t>(count) * sizeof(char16_t));
    }
    return text;
}

}  // namespace

PyObject* fn_conv_clr_string_to_py_string(const char16_t* units, int32_t count) noexcept {
    if (count <= 0) return PyUnicode_New(0, 0);
    if (PyObject* text = copy_plain_text(units, count)) return text;
    if (PyErr_Occurred()) return nullptr;
    // Fixed little-endian order: a leading U+FEFF is a character, not a mark.
    // The empty error-handler name makes malformed input fail rather than be
    // replaced.
    int byte_order = -1;
    return PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(units), static_cast<Py_ssize_t>(count) * 2, "",
                                 &byte_order);
}

PyObject* fn_conv_clr_string_to_py_unraisable(const char16_t* units, int32_t count) noexcept {
    PyObject* text = fn_conv_clr_string_to_py_string(units, count);
    if (text == nullptr && PyErr_Occurred()) PyErr_WriteUnraisable(PyWrpIdTraceBack_FormatExceptionWarning);
    return text;
}

}  // namespace tovrin
