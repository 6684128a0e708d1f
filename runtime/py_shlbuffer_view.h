// `_ShlBufferView`: managed memory seen through the buffer protocol, so that a
// Python file object can write from or read into it without a copy.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

// The memory belongs to the managed side and is valid only while the managed
// call that lent it runs; the view neither owns nor frees it. `exports`
// counts the buffers handed out and not yet released, so that the lender can
// tell at the end of the call whether anything still reaches the memory.
struct PyShlBufferView {
    PyObject_HEAD
    void* data;
    Py_ssize_t length;
    int32_t read_only;  // 1 read-only, 0 writable
    Py_ssize_t exports;
    int32_t revoked;  // 1 once the lender took the memory back
};

// The static type, readied by the `_interop` builder (and on first use).
extern PyTypeObject wrpPye_tyds_ShlBufferView;

// A new view over `length` bytes at `data`, or null with the memory error.
PyObject* fn_create_shlbuffer_view(void* data, Py_ssize_t length, int32_t read_only) noexcept;

// Buffer slot: the view as a one-dimensional array of unsigned bytes.
int wrpPye_tybm_bf_getbuffer(PyObject* self, Py_buffer* view, int flags) noexcept;

// Ends the loan: the view forgets the memory, and a later buffer request on it
// raises ValueError. 0; or -1 with BufferError set when a buffer obtained from
// the view is still held, since its holder can still reach the memory.
int fn_revoke_shlbuffer_view(PyObject* self) noexcept;

}  // namespace tovrin
