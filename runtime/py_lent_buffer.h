// Managed memory lent to a Python file object for the length of one call.
//
// The file object sees a memoryview over bytes of its own: a copy of the
// managed bytes for "write", zeroed bytes that are copied into the managed
// buffer afterwards for "readinto". When the call returns the view is
// released, so a file object that keeps it gets ValueError on any later use,
// and nothing it could have kept (a slice, a second view, an export) ever
// points into managed memory, which the managed side reuses or moves as soon
// as the callback returns.
#pragma once

#include <Python.h>

namespace tovrin {

class BufferLoan {
public:
    BufferLoan() = default;
    BufferLoan(const BufferLoan&) = delete;
    BufferLoan& operator=(const BufferLoan&) = delete;
    // A loan that was not ended is ended here, keeping any pending error.
    ~BufferLoan();

    // Read-only: the view shows a copy of `data`. Writable: `data` is ignored
    // and the view shows `size` zero bytes. false with the error set.
    bool open(const void* data, Py_ssize_t size, bool read_only) noexcept;

    // The view to hand to the file object (borrowed; the loan keeps it).
    PyObject* view() const { return m_view; }

    // Releases the view. 0, or -1 with BufferError set when the file object
    // still holds the bytes: whatever it wrote into them must not be trusted.
    // Call with no error pending.
    int end() noexcept;

    // Copies the first `count` bytes of the storage out (also after end()).
    void copy_to(void* destination, Py_ssize_t count) const noexcept;

private:
    PyObject* m_exporter = nullptr;  // owns the storage
    PyObject* m_view = nullptr;
};

}  // namespace tovrin
