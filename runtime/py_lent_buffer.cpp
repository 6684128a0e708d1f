/*
 * Lends a block of bytes to Python code through a memoryview and finds out afterwards whether
 * anything still holds it. open() allocates an exporter object with its own storage and takes a
 * view of it, end() revokes the exporter and releases the view, and copy_to() reads the storage
 * back. The exporter outlives the view, so copying works after end().
 */
#include "runtime/py_lent_buffer.h"

#include <cstring>

#include "runtime/py_ref.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {
namespace {

// The exporter behind the view: owns the storage and counts its exports, so
// that the end of a loan can tell whether anything still holds the bytes.
struct LentBytes {
    PyObject_HEAD
    char* storage;
    Py_ssize_t size;
    int read_only;
    Py_ssize_t exports;
    int revoked;
};

// Runs when the last reference is gone. Every export holds one, so the storage lives as long as a
// kept slice does. The storage is null when open() failed to allocate it, which PyMem_Free
// accepts.
void lent_bytes_dealloc(PyObject* self) noexcept {
    PyMem_Free(reinterpret_cast<LentBytes*>(self)->storage);
    Py_TYPE(self)->tp_free(self);
}

int lent_bytes_getbuffer(PyObject* self, Py_buffer* view, int flags) noexcept {
    auto* lent = reinterpret_cast<LentBytes*>(self);
    if (lent->revoked) {
        view->obj = nullptr;
        PyErr_SetString(PyExc_ValueError, "the buffer was lent for a call that has returned");
        return -1;
    }
    if (PyBuffer_FillInfo(view, self, lent->storage, lent->size, lent->read_only, flags) < 0) return -1;
    // Counted only after success, because a failed request is never followed by a release.
    ++lent->exports;
    return 0;
}

void lent_bytes_releasebuffer(PyObject* self, Py_buffer*) noexcept { --reinterpret_cast<LentBytes*>(self)->exports; }

PyBufferProcs m_lent_bytes_buffer = {lent_bytes_getbuffer, lent_bytes_releasebuffer};

PyTypeObject m_lent_bytes_type = new_static_type(nullptr, sizeof(LentBytes));

PyTypeObject* lent_bytes_type() {
    // The null name marks a record not yet filled in, which puts that work off until the first
    // loan.
    if (m_lent_bytes_type.tp_name == nullptr) {
        m_lent_bytes_type.tp_name = module_type_name("_LentBytes");
        m_lent_bytes_type.tp_dealloc = lent_bytes_dealloc;
        m_lent_bytes_type.tp_as_buffer = &m_lent_bytes_buffer;
    }
    return ensure_type_ready(&m_lent_bytes_type) == 0 ? &m_lent_bytes_type : nullptr;
}

}  // namespace

bool BufferLoan::open(const void* data, Py_ssize_t size, bool read_only) noexcept {
    PyTypeObject* type = lent_bytes_type();
    if (type == nullptr) return false;
    if (size < 0) {
        PyErr_Format(PyExc_ValueError, "negative byte count %zd", size);
        return false;
    }
    PyRef exporter(PyType_GenericAlloc(type, 0));
    if (!exporter) return false;
    auto* lent = reinterpret_cast<LentBytes*>(exporter.get());
    lent->storage = static_cast<char*>(PyMem_Calloc(size > 0 ? static_cast<size_t>(size) : 1, 1));
    if (lent->storage == nullptr) {
        PyErr_NoMemory();
        return false;
    }
    lent->size = size;
    lent->read_only = read_only ? 1 : 0;
    if (read_only && size > 0) std::memcpy(lent->storage, data, static_cast<size_t>(size));
    PyRef view(PyMemoryView_FromObject(exporter.get()));
    if (!view) return false;
    m_exporter = exporter.release();
    m_view = view.release();
    return true;
}

int BufferLoan::end() noexcept {
    if (m_view == nullptr) return 0;
    PyRef view(m_view);
    m_view = nullptr;
    auto* lent = reinterpret_cast<LentBytes*>(m_exporter);
    // Set before the release, so that no new export can be taken from here on.
    lent->revoked = 1;
    // Refused while something holds an export of the view itself.
    PyRef released(PyObject_CallMethod(view.get(), "release", nullptr));
    // Normally the release brings the count from 1 to 0. A kept slice shares the view's export, so
    // the release succeeds but the count stays at 1.
    if (!released || lent->exports > 0) {
        PyErr_Clear();
        PyErr_SetString(PyExc_BufferError, "the file object kept the buffer lent to it beyond the call");
        return -1;
    }
    return 0;
}

void BufferLoan::copy_to(void* destination, Py_ssize_t count) const noexcept {
    // `count` must not exceed the size given to open().
    if (m_exporter == nullptr || count <= 0) return;
    std::memcpy(destination, reinterpret_cast<LentBytes*>(m_exporter)->storage, static_cast<size_t>(count));
}

BufferLoan::~BufferLoan() {
    if (m_view != nullptr) {
        // end() needs a clean error state, so the pending error is set aside, a BufferError from
        // end() is dropped, and the first error is put back.
        PyErrorState pending;
        PyErr_Fetch(&pending.type, &pending.value, &pending.traceback);
        if (end() < 0) PyErr_Clear();
        pending.restore();
    }
    Py_XDECREF(m_exporter);
}

}  // namespace tovrin
