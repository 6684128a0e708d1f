#include "runtime/py_char_convert.h"

#include <cstring>

#include "runtime/py_ref.h"
#include "runtime/py_str_convert.h"

namespace tovrin {

PyObject* fn_conv_py_string_to_utf16_bytes(PyObject* object) noexcept {
    if (!PyUnicode_Check(object)) {
        PyErr_Format(PyExc_TypeError, "can't build Char from '%s'", Py_TYPE(object)->tp_name);
        return nullptr;
    }
    if (PyUnicode_READY(object) < 0) {
        PyErr_Clear();
        PyErr_SetString(PyExc_TypeError, "unicode object is not ready");
        return nullptr;
    }
    PyRef encoded(PyUnicode_AsUTF16String(object));
    if (!encoded) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "cannot convert unicode object to byte string");
        return nullptr;
    }
    if (!PyBytes_Check(encoded.get())) {
        PyErr_Format(PyExc_TypeError, "converted string must be bytes-like object, not '%s'",
                     Py_TYPE(encoded.get())->tp_name);
        return nullptr;
    }
    return encoded.release();
}

int fn_conv_py_string_to_clr_char(PyObject* object, uint16_t* unit) noexcept {
    // The encoder counts UTF-16 units for us: a character above U+FFFF becomes
    // a surrogate pair and is refused like any longer string.
    PyRef encoded(fn_conv_py_string_to_utf16_bytes(object));
    if (!encoded) return 0;
    // Byte-order mark and one code unit, both in native (little-endian) order.
    if (PyBytes_GET_SIZE(encoded.get()) != 4) {
        PyErr_SetString(PyExc_TypeError, "string must contain one UTF-16 code unit");
        return 0;
    }
    std::memcpy(unit, PyBytes_AS_STRING(encoded.get()) + 2, sizeof(uint16_t));
    return 1;
}

PyObject* fn_conv_clr_char_to_py_string(uint16_t unit) noexcept {
    char16_t text = static_cast<char16_t>(unit);
    return fn_conv_clr_string_to_py_string(&text, 1);
}

PyObject* fn_write_py_char(uint16_t unit) noexcept { return fn_conv_clr_char_to_py_string(unit); }

}  // namespace tovrin
