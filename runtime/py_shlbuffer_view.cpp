/*
 * Lends a block of managed memory to Python through the buffer protocol and takes it back
 * afterwards. Creation records the address and length, a granted request raises `exports`, a
 * release lowers it, and revoking blanks the view and tells whether a buffer is still out. The
 * counter is a plain integer, so these calls rely on the interpreter lock.
 */
#include "runtime/py_shlbuffer_view.h"

#include "runtime/py_type_protocol.h"

namespace tovrin {
namespace {

void bf_releasebuffer(PyObject* self, Py_buffer*) noexcept { --reinterpret_cast<PyShlBufferView*>(self)->exports; }

PyBufferProcs m_shlbuffer_view_buffer = {wrpPye_tybm_bf_getbuffer, bf_releasebuffer};

// Only the buffer slot: no creation slot, so Python cannot make one.
PyTypeObject make_type() {
    PyTypeObject type = new_static_type(module_type_name("_wrpgen._interop._ShlBufferView"), sizeof(PyShlBufferView));
    type.tp_as_buffer = &m_shlbuffer_view_buffer;
    return type;
}

}  // namespace

PyTypeObject wrpPye_tyds_ShlBufferView = make_type();

int wrpPye_tybm_bf_getbuffer(PyObject* self, Py_buffer* view, int flags) noexcept {
    auto* lent = reinterpret_cast<PyShlBufferView*>(self);
    if (lent->revoked) {
        // The buffer protocol requires a null `obj` on failure, which marks the buffer as never
        // granted.
        view->obj = nullptr;
        PyErr_SetString(PyExc_ValueError, "the managed memory of this buffer view is no longer available");
        return -1;
    }
    // Refuses a writable request on a read-only view with BufferError.
    if (PyBuffer_FillInfo(view, self, lent->data, lent->length, lent->read_only, flags) < 0) return -1;
    // Counted only after the fill succeeded, because a refused request is never followed by a
    // release.
    ++lent->exports;
    return 0;
}

PyObject* fn_create_shlbuffer_view(void* data, Py_ssize_t length, int32_t read_only) noexcept {
    if (ensure_type_ready(&wrpPye_tyds_ShlBufferView) < 0) return nullptr;
    PyObject* self = PyType_GenericAlloc(&wrpPye_tyds_ShlBufferView, 0);
    if (self == nullptr) return nullptr;
    auto* view = reinterpret_cast<PyShlBufferView*>(self);
    view->data = data;
    view->length = length;
    view->read_only = read_only;
    view->exports = 0;
    view->revoked = 0;
    return self;
}

int fn_revoke_shlbuffer_view(PyObject* self) noexcept {
    auto* view = reinterpret_cast<PyShlBufferView*>(self);
    // The view is blanked before the count is tested, so even a failing revoke leaves it closed to
    // new requests.
    view->revoked = 1;
    view->data = nullptr;
    view->length = 0;
    if (view->exports > 0) {
        PyErr_SetString(PyExc_BufferError, "a buffer of the managed memory was kept beyond the call that lent it");
        return -1;
    }
    return 0;
}

}  // namespace tovrin
