/*
 * Lends the memory of Python buffers to the managed side without a copy, and copies managed bytes
 * into new bytearrays. The argument converter and the buffer callback both end in
 * fn_read_py_buffer, which fills a Py_buffer and a small record of pointer and length.
 */
#include "runtime/py_buffer_convert.h"

#include <cstring>

namespace tovrin {

int fn_conv_py_bytes_to_clr_bytes(PyObject* object, PyBytesArgBuilder* builder) noexcept {
    return fn_conv_py_bytes_to_clr_bytes_value(object, builder->get_view(), builder->get_info());
}

int fn_conv_py_bytes_to_clr_bytes_value(PyObject* object, Py_buffer* view, PyBytesArg* arg) noexcept {
    // None acquires no view, so there is nothing to release. Length -1 keeps it apart from an
    // empty buffer, which gives 0.
    if (object == Py_None) {
        arg->length = -1;
        return 1;
    }
    if (PyObject_CheckBuffer(object)) return fn_read_py_buffer(object, view, arg);
    PyErr_Format(PyExc_TypeError, "can't build byte[] from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

int fn_read_py_buffer(PyObject* object, Py_buffer* view, PyBytesArg* arg) noexcept {
    if (PyObject_GetBuffer(object, view, PyBUF_SIMPLE) < 0) {
        // The exporter's own error is replaced, so callers see one BufferError whatever the cause.
        PyErr_Clear();
        PyErr_SetString(PyExc_BufferError, "can't get internal buffer");
        return 0;
    }
    // Set before the checks below, since they can fail with the view already acquired and the
    // builder releases it by this flag.
    arg->buffer_held = 1;
    if (!PyBuffer_IsContiguous(view, 'C')) {
        PyErr_SetString(PyExc_BufferError, "buffer is not contiguous");
        return 0;
    }
    // Managed arrays are indexed by 32-bit integers.
    if (view->len > INT32_MAX) {
        PyErr_SetString(PyExc_BufferError, "buffer is too long");
        return 0;
    }
    arg->length = static_cast<int32_t>(view->len);
    arg->data = view->buf;
    return 1;
}

PyObject* fn_conv_clr_bytes_to_py_bytes(const uint8_t* bytes, int32_t count) noexcept {
    // Null bytes give an empty bytearray, not None.
    if (count <= 0 || bytes == nullptr) return PyByteArray_FromStringAndSize(nullptr, 0);
    return PyByteArray_FromStringAndSize(reinterpret_cast<const char*>(bytes), count);
}

int32_t fn_get_sizeof_py_byffer() noexcept { return static_cast<int32_t>(sizeof(Py_buffer)); }

void fn_create_py_byffer(Py_buffer* view) noexcept { std::memset(view, 0, sizeof(Py_buffer)); }

int fn_read_py_buffer_view(PyObject* object, Py_buffer* view, PyBytesArg* arg) noexcept {
    return fn_read_py_buffer(object, view, arg);
}

void fn_release_py_buffer(Py_buffer* view) noexcept { PyBuffer_Release(view); }

}  // namespace tovrin
