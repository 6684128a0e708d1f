/*
 * Wraps a managed stream as a Python file-like type and turns Python objects into managed stream
 * arguments. A typical method tests the wrapper's `closed` flag, calls the host with the object's
 * handle, and then looks at the Python error indicator, which is how a failed managed call shows.
 * Reads go through read_chunk, which bounds the request and verifies the count; the bytes reader
 * and the line reader build their results on it, and readline, readlines and iteration share the
 * line reader. The converter passes on either a managed handle or the Python file object itself.
 */
#include "runtime/py_stream_conv.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "runtime/py_arg_parsing.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_compat.h"
#include "runtime/py_exception_chaining.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_idisposable_conv.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_ref.h"
#include "runtime/py_stream_host.h"
#include "runtime/py_type_protocol.h"
#include "runtime/py_var_convert.h"

namespace tovrin {
namespace {

// One managed call moves at most this many bytes: counts cross as int32.
constexpr Py_ssize_t kMaxChunk = std::numeric_limits<int32_t>::max();

const PyHost_ph_Stream* host() { return PyHost_ph_Stream::get_instance(); }

PyShStreamObject* as_stream(PyObject* self) { return reinterpret_cast<PyShStreamObject*>(self); }
void* handle_of(PyObject* self) { return as_stream(self)->clr.handle; }

// ---- validity of the kind ----------------------------------------------------------

const PyHostState& wrpPye_tybm_get_aggregate_host_state() {
    // The list of further hosts is empty: the stream's own host alone decides whether the kind can
    // be used.
    static const PyHostState state = wrpPye_build_host_state(&wrpPye_own_host_failed<PyHost_ph_Stream>, {});
    return state;
}

// True means the host is unusable and an error is already set, so a caller only has to return its
// failure value.
bool wrpPye_tybm_invalidate() { return wrpPye_raise_host_state(wrpPye_tybm_get_aggregate_host_state()); }

void wrpPye_init_fields_stream(PyObject* self) { as_stream(self)->closed = 0; }

PyObject* wrpPye_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    PyObject* self = wrpPye_new_interop_object(type, wrpPye_tybm_get_aggregate_host_state());
    if (self != nullptr) wrpPye_init_fields_stream(self);
    return self;
}

// Traits for the cast functions generated further down: they reach the type, the host and the
// validity state of this kind through it.
struct StreamKind {
    static PyTypeObject* type() { return &wrpPye_tyds_StreamWrapper; }
    static const PyHostState& state() { return wrpPye_tybm_get_aggregate_host_state(); }
    static const PyHost_ph_Stream* host() { return PyHost_ph_Stream::get_instance(); }
    static constexpr bool kClassLike = true;
};

// ---- shared checks -------------------------------------------------------------------

// True (with ValueError raised) for a stream that was closed on this side.
bool closed_check(PyObject* self) {
    // Reads only this wrapper's flag. A stream that managed code closed passes here, and its state
    // can show only in the host call that follows.
    if (!as_stream(self)->closed) return false;
    PyErr_SetString(PyExc_ValueError, "I/O operation on closed stream");
    return true;
}

// Reading lines looks ahead and gives the surplus back with a relative seek,
// which only a seekable stream allows. True when the stream can seek.
bool seekable_check(void* handle) {
    uint8_t answer = host()->can_seek(handle);
    // The error is tested before the answer, because the value returned by a failed call means
    // nothing.
    if (PyErr_Occurred()) {
        PyShlErr_ChainFormat(PyExc_TypeError,
                             "the operation supported only for seekable inner streams. an exception was thrown "
                             "during 'CanSeek' check");
        return false;
    }
    if (answer == 0) {
        PyErr_SetString(PyExc_TypeError,
                        "the operation supported only for seekable inner streams. the inner stream is not seekable");
        return false;
    }
    return true;
}

// One "Read" of up to `want` bytes (cut to what one call can move) into `at`:
// the count, or -1 with the error set. A count outside what was asked would
// make the callers write past their buffer, so it is an error here.
Py_ssize_t read_chunk(void* handle, char* at, Py_ssize_t want) {
    // The cut makes the cast to int32 lossless: a request for 3,000,000,000 bytes asks for
    // 2,147,483,647. A caller that wants the rest has to call again.
    auto ask = static_cast<int32_t>(std::min(want, kMaxChunk));
    int32_t count = host()->read(handle, at, ask);
    if (PyErr_Occurred()) return -1;
    if (count < 0 || count > ask) {
        PyErr_Format(PyExc_OSError, "read returned invalid length %d (should have been between 0 and %d)", count, ask);
        return -1;
    }
    return count;
}

// The next capacity of a buffer that filled up while reading to the end:
// small buffers grow by a page, middle ones triple, large ones by an eighth.
Py_ssize_t grown_capacity(Py_ssize_t total) {
    // Starting from 1024, successive full buffers grow to 5120, 9216, 27648, 82944 and 148480. The
    // last step is 65536, since an eighth of 82944 is only 10368; the eighth takes over above
    // 524288.
    Py_ssize_t step = 0;
    if (total <= 8192) {
        step = 4096;
    } else if (total <= 65536) {
        step = 2 * total;
    } else {
        step = std::max<Py_ssize_t>(total / 8, 65536);
    }
    // The step is cut to the room that is left, so the sum cannot overflow. At PY_SSIZE_T_MAX the
    // result equals `total`, which is why the readers test for that value before they grow.
    return total + std::min(step, PY_SSIZE_T_MAX - total);
}

PyObject* unbounded_read_overflow() {
    PyErr_SetString(PyExc_OverflowError, "unbounded read returned more bytes than a Python bytes buffer can hold");
    return nullptr;
}

// The buffer cut to `length` bytes; frees it and returns null on failure.
PyObject* shrink(PyObject* buffer, Py_ssize_t length, Py_ssize_t capacity) {
    // On failure _PyBytes_Resize has already released the buffer, so there is nothing left to
    // free. When the lengths are equal no resize is tried, which also leaves the shared empty
    // bytes object of a zero-size read alone.
    if (length < capacity && _PyBytes_Resize(&buffer, length) < 0) return nullptr;
    return buffer;
}

const char* type_name_or_none(PyObject* object) { return object == Py_None ? "None" : Py_TYPE(object)->tp_name; }

// ---- methods -----------------------------------------------------------------------------

PyObject* wrpPye_bltp_stream_close(PyObject* self, PyObject*) noexcept {
    PyShStreamObject* stream = as_stream(self);
    // Closing again returns None without another call to the host.
    if (stream->closed) Py_RETURN_NONE;
    host()->close(stream->clr.handle);
    // A failed "Close" still ends the stream's life on this side.
    stream->closed = 1;
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

PyObject* wrpPye_bltp_stream_flush(PyObject* self, PyObject*) noexcept {
    if (closed_check(self)) return nullptr;
    host()->flush(handle_of(self));
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

// `query` selects one of the host's yes-or-no delegates, so the three capability methods share the
// closed check and the error test. Any nonzero answer becomes True.
PyObject* capability(PyObject* self, uint8_t (PyHost_ph_Stream::*query)(void*) const) {
    if (closed_check(self)) return nullptr;
    uint8_t answer = (host()->*query)(handle_of(self));
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(answer != 0);
}

PyObject* wrpPye_bltp_stream_readable(PyObject* self, PyObject*) noexcept {
    return capability(self, &PyHost_ph_Stream::can_read);
}
PyObject* wrpPye_bltp_stream_seekable(PyObject* self, PyObject*) noexcept {
    return capability(self, &PyHost_ph_Stream::can_seek);
}
PyObject* wrpPye_bltp_stream_writable(PyObject* self, PyObject*) noexcept {
    return capability(self, &PyHost_ph_Stream::can_write);
}

PyObject* wrpPye_bltp_stream_tell(PyObject* self, PyObject*) noexcept {
    if (closed_check(self)) return nullptr;
    int64_t position = host()->position(handle_of(self));
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLongLong(position);
}

PyObject* wrpPye_bltp_stream_seek(PyObject* self, PyObject* args) noexcept {
    Py_ssize_t offset = 0;
    int whence = 0;
    if (!PyArg_ParseTuple(args, "n|i", &offset, &whence)) return nullptr;
    if (whence > 2) {
        PyErr_Format(PyExc_ValueError, "invalid whence (%i, should be 0, 1 or 2)", whence);
        return nullptr;
    }
    // A negative offset has a meaning only relative to the current position or the end: seek(-10,
    // 2) passes, while seek(-10) raises here.
    if (whence == 0 && offset < 0) {
        PyErr_Format(PyExc_ValueError, "negative seek value %zd", offset);
        return nullptr;
    }
    // Tested after the arguments, so a malformed call on a closed stream reports the argument and
    // not the closed state.
    if (closed_check(self)) return nullptr;
    int64_t position = host()->seek(handle_of(self), offset, whence);
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLongLong(position);
}

PyObject* wrpPye_bltp_stream_truncate(PyObject* self, PyObject* args) noexcept {
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (fn_check_args_count_out_of_range(given, "truncate", 0, 1)) return nullptr;
    int32_t flag = 1;  // no size: cut at the current position
    Py_ssize_t size = 0;
    // None and a missing argument both leave `flag` at 1. An explicit size sets it to 0, so
    // truncate(0) is told apart from truncate() even though `size` is 0 in both.
    if (given == 1 && PyTuple_GET_ITEM(args, 0) != Py_None) {
        if (!fn_conv_py_obj_to_ssize_t(PyTuple_GET_ITEM(args, 0), &size)) return nullptr;
        flag = 0;
    }
    if (closed_check(self)) return nullptr;
    int64_t result = host()->set_length(handle_of(self), flag, size);
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLongLong(result);
}

PyObject* wrpPye_bltp_stream_write(PyObject* self, PyObject* data) noexcept {
    if (closed_check(self)) return nullptr;
    Py_buffer view;
    // Asking with strides lets an exporter hand over a non-contiguous buffer, which then gets its
    // own message below. The exporter's error is replaced, so the caller sees TypeError whatever
    // the exporter raised.
    if (PyObject_GetBuffer(data, &view, PyBUF_STRIDES) < 0) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "write argument must be bytes-like object, not '%s'", type_name_or_none(data));
        return nullptr;
    }
    if (!PyBuffer_IsContiguous(&view, 'C')) {
        PyBuffer_Release(&view);
        PyErr_Format(PyExc_TypeError, "write argument must be contiguous buffer, not '%s'", type_name_or_none(data));
        return nullptr;
    }
    void* handle = handle_of(self);
    const char* bytes = static_cast<const char*>(view.buf);
    Py_ssize_t done = 0;
    // An empty buffer still makes one call, so the managed side sees the write.
    do {
        // A buffer of 5,000,000,000 bytes goes out as two chunks of 2,147,483,647 and one of
        // 705,032,706.
        auto chunk = static_cast<int32_t>(std::min(view.len - done, kMaxChunk));
        host()->write(handle, bytes + done, chunk);
        // Chunks written before the failing one stay written, and the caller learns no count for
        // them.
        if (PyErr_Occurred()) {
            PyBuffer_Release(&view);
            return nullptr;
        }
        done += chunk;
    } while (done < view.len);
    // Taken before the release, after which the view is no longer ours to use.
    Py_ssize_t length = view.len;
    PyBuffer_Release(&view);
    return PyLong_FromSsize_t(length);
}

PyObject* wrpPye_bltp_stream_writelines(PyObject* self, PyObject* lines) noexcept {
    if (closed_check(self)) return nullptr;
    PyRef iterator(PyObject_GetIter(lines));
    if (!iterator) return nullptr;
    // PyIter_Next returns null both at the end and on an error; the test after the loop tells the
    // two apart. Lines written before a failure stay written, and no line ends are added.
    while (PyRef line{PyIter_Next(iterator.get())}) {
        PyRef written(wrpPye_bltp_stream_write(self, line.get()));
        if (!written) return nullptr;
    }
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

// Item 0 of the arguments as a size, -1 when absent or None; false on error.
bool optional_size(PyObject* args, const char* name, Py_ssize_t* size) {
    *size = -1;
    if (fn_check_args_count_out_of_range(PyTuple_GET_SIZE(args), name, 0, 1)) return false;
    return fn_conv_py_optional_to_ssize_t(args, size) == 1;
}

PyObject* wrpPye_bltp_stream_readline(PyObject* self, PyObject* args) noexcept {
    Py_ssize_t limit = -1;
    if (!optional_size(args, "readline", &limit)) return nullptr;
    // The order matters: a stream closed on this side is refused before the managed side is asked
    // whether it can seek.
    if (closed_check(self) || !seekable_check(handle_of(self))) return nullptr;
    return fn_stream_read_line_impl(handle_of(self), limit);
}

PyObject* wrpPye_bltp_stream_readlines(PyObject* self, PyObject* args) noexcept {
    Py_ssize_t hint = -1;
    if (!optional_size(args, "readlines", &hint)) return nullptr;
    if (closed_check(self) || !seekable_check(handle_of(self))) return nullptr;
    PyRef lines(PyList_New(0));
    if (!lines) return nullptr;
    // For the wrapper type itself this is the stream, with its own reference, so the lines are
    // taken from the stream's current position and move it forward.
    PyRef iterator(PyObject_GetIter(self));
    if (!iterator) return nullptr;
    Py_ssize_t total = 0;
    while (PyRef line{PyIter_Next(iterator.get())}) {
        if (PyList_Append(lines.get(), line.get()) < 0) return nullptr;
        // Without a positive hint all lines are collected. With a hint of 10 and lines of 6 bytes
        // the total runs 6, 12, so the list ends after the second line: lines are never split to
        // meet the hint.
        if (hint <= 0) continue;
        total += PyBytes_GET_SIZE(line.get());
        if (total >= hint) break;
    }
    if (PyErr_Occurred()) return nullptr;
    return lines.release();
}

PyObject* wrpPye_bltp_stream_readinto(PyObject* self, PyObject* target) noexcept {
    if (closed_check(self)) return nullptr;
    Py_buffer view;
    // Requesting a writable view makes a read-only target such as bytes fail here, before the
    // managed side reads anything and moves its position.
    if (PyObject_GetBuffer(target, &view, PyBUF_STRIDES | PyBUF_WRITABLE) < 0) {
        PyErr_Clear();
        PyErr_Format(PyExc_TypeError, "readinto argument must be read-write bytes-like object, not '%s'",
                     type_name_or_none(target));
        return nullptr;
    }
    if (!PyBuffer_IsContiguous(&view, 'C')) {
        PyBuffer_Release(&view);
        PyErr_Format(PyExc_TypeError, "readinto argument must be read-write contiguous buffer, not '%s'",
                     type_name_or_none(target));
        return nullptr;
    }
    void* handle = handle_of(self);
    char* bytes = static_cast<char*>(view.buf);
    Py_ssize_t done = 0;
    for (;;) {
        Py_ssize_t chunk = std::min(view.len - done, kMaxChunk);
        Py_ssize_t count = read_chunk(handle, bytes + done, chunk);
        if (count < 0) {
            PyBuffer_Release(&view);
            return nullptr;
        }
        done += count;
        // A short count ends the call even when data may follow: a 10-byte target that receives 4
        // bytes returns 4. The loop goes round again only for a target larger than one chunk whose
        // chunk came back full. An empty target makes one zero-byte call and stops.
        if (count < chunk || done == view.len) break;
    }
    PyBuffer_Release(&view);
    return PyLong_FromSsize_t(done);
}

PyObject* wrpPye_bltp_stream_read(PyObject* self, PyObject* args) noexcept {
    Py_ssize_t size = -1;
    if (!optional_size(args, "read", &size)) return nullptr;
    if (closed_check(self)) return nullptr;
    // A negative size reads to the end. A size beyond one call's reach also goes to the looping
    // reader, which keeps asking until it has the full size or meets the end of the data, unlike
    // the single call below.
    if (size < 0 || size > kMaxChunk) return fn_stream_read_bytes_impl(handle_of(self), size);
    // Within one call's reach: a single "Read", whatever it delivers.
    PyObject* buffer = PyBytes_FromStringAndSize(nullptr, size);
    if (buffer == nullptr) return nullptr;
    Py_ssize_t count = read_chunk(handle_of(self), PyBytes_AS_STRING(buffer), size);
    if (count < 0) {
        Py_DECREF(buffer);
        return nullptr;
    }
    return shrink(buffer, count, size);
}

PyObject* wrpPye_bltp_stream_readall(PyObject* self, PyObject*) noexcept {
    if (closed_check(self)) return nullptr;
    return fn_stream_read_bytes_impl(handle_of(self), -1);
}

PyObject* wrpPye_bltp_stream_fileno(PyObject*, PyObject*) noexcept {
    PyErr_SetString(PyExc_ValueError, "fileno method is not supported");
    return nullptr;
}

PyObject* wrpPye_bltp_stream_isatty(PyObject* self, PyObject*) noexcept {
    if (closed_check(self)) return nullptr;
    Py_RETURN_FALSE;
}

// Disposes of the managed object as every disposable wrapper does (the
// handle stays owned until the object goes away); the stream counts as closed
// afterwards even when the dispose raised.
PyObject* wrpPye_bltp_stream_exit(PyObject* self, PyObject* args) noexcept {
    PyObject* result = wrpPye_bltp_idisposable_exit(self, args);
    // Set after the call, whatever its outcome, and with no look at `result`, which may be null
    // with the error pending.
    as_stream(self)->closed = 1;
    return result;
}

PyObject* wrpPye_bltp_stream_get_closed(PyObject* self, void*) noexcept {
    return PyBool_FromLong(as_stream(self)->closed != 0);
}

// ---- iteration by lines ------------------------------------------------------------------

PyObject* wrpPye_bltp_stream_iter(PyObject* self) noexcept {
    if (closed_check(self) || !seekable_check(handle_of(self))) return nullptr;
    // The stream is its own iterator, so nested or repeated loops over it share one position
    // instead of starting afresh.
    Py_INCREF(self);
    return self;
}

// An empty line is the end of the data: null without an error ends the loop.
PyObject* wrpPye_bltp_stream_iternext(PyObject* self) noexcept {
    PyObject* line = fn_stream_read_line_impl(handle_of(self), -1);
    // A blank line in the data still carries its newline and has length 1, so only the end of the
    // data gives length 0. A null line passes through with its error set.
    if (line == nullptr || PyBytes_GET_SIZE(line) > 0) return line;
    Py_DECREF(line);
    return nullptr;
}

// ---- the type ---------------------------------------------------------------------------

TOVRIN_INTEROP_CAST_FUNCTIONS(stream, StreamKind)

PyMethodDef stream_methods[] = {
    {"close", wrpPye_bltp_stream_close, METH_NOARGS, nullptr},
    {"flush", wrpPye_bltp_stream_flush, METH_NOARGS, nullptr},
    {"readable", wrpPye_bltp_stream_readable, METH_NOARGS, nullptr},
    {"seekable", wrpPye_bltp_stream_seekable, METH_NOARGS, nullptr},
    {"writable", wrpPye_bltp_stream_writable, METH_NOARGS, nullptr},
    {"tell", wrpPye_bltp_stream_tell, METH_NOARGS, nullptr},
    {"seek", wrpPye_bltp_stream_seek, METH_VARARGS, nullptr},
    {"truncate", wrpPye_bltp_stream_truncate, METH_VARARGS, nullptr},
    {"write", wrpPye_bltp_stream_write, METH_O, nullptr},
    {"writelines", wrpPye_bltp_stream_writelines, METH_O, nullptr},
    {"readline", wrpPye_bltp_stream_readline, METH_VARARGS, nullptr},
    {"readlines", wrpPye_bltp_stream_readlines, METH_VARARGS, nullptr},
    {"readinto", wrpPye_bltp_stream_readinto, METH_O, nullptr},
    {"read", wrpPye_bltp_stream_read, METH_VARARGS, nullptr},
    {"readall", wrpPye_bltp_stream_readall, METH_NOARGS, nullptr},
    {"fileno", wrpPye_bltp_stream_fileno, METH_NOARGS, nullptr},
    {"isatty", wrpPye_bltp_stream_isatty, METH_NOARGS, nullptr},
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},
    {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},
    {"__exit__", wrpPye_bltp_stream_exit, METH_VARARGS, nullptr},
    {"_type_of", wrpPye_bltp_stream_type_of, METH_NOARGS | METH_STATIC, nullptr},
    {"_cast_to", wrpPye_bltp_stream_cast_to, METH_O | METH_STATIC, nullptr},
    {"_cast_from", wrpPye_bltp_stream_cast_from, METH_O, nullptr},
    {"_is_assignable", wrpPygn_bltp_stream_is_assignable, METH_O | METH_STATIC, nullptr},
    {"_reinterpret_obj", wrpPye_bltp_stream_reinterpret_obj, METH_O | METH_STATIC, nullptr},
    {"_cast_as", wrpPye_bltp_stream_cast_as, METH_O | METH_STATIC, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef stream_getset[] = {
    {py_def_text("closed"), wrpPye_bltp_stream_get_closed, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type =
        new_static_type(module_type_name("_wrpgen._interop._StreamWrapper"), sizeof(PyShStreamObject));
    // Called first, so that the assignments below win over anything it puts into the same slots.
    wrpPye_fill_interop_type_slots(&type);
    type.tp_new = wrpPye_tybm_tp_new;
    type.tp_iter = wrpPye_bltp_stream_iter;
    type.tp_iternext = wrpPye_bltp_stream_iternext;
    type.tp_methods = stream_methods;
    type.tp_getset = stream_getset;
    return type;
}

// ---- the stream converter --------------------------------------------------------------

// 1 when `object` is an instance of module.name, 0 when not, -1 with the error
// (the import's or the test's) set. Imported at every call: the file types may
// be replaced while the process runs, and a package that appears later counts.
int is_instance_of(const char* module, PyObject* name, PyObject* object) {
    // The holder drops the type reference on return, after the instance test has used it.
    PyRef type(PyShImport_ImportType(module, name));
    if (!type) return -1;
    return PyObject_IsInstance(object, type.get());
}

// Returns the converter's failure value, so callers can return its result directly.
int cannot_build(PyObject* object) {
    PyErr_Format(PyExc_TypeError, "can't build Stream from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

}  // namespace

PyTypeObject wrpPye_tyds_StreamWrapper = make_type();

bool wrpPye_is_not_valid_stream(std::string& message) {
    return wrpPye_read_host_state(wrpPye_tybm_get_aggregate_host_state(), message);
}

// Reads `size` bytes or, for a negative size, everything up to the end. A sized read allocates its
// exact capacity at once; an unbounded one starts at 1024 and grows. A stream of 1500 bytes fills
// 1024, grows to 5120, reads the other 476, and stops at the next call, which returns 0; the
// buffer is then cut to 1500.
PyObject* fn_stream_read_bytes_impl(void* handle, Py_ssize_t size) noexcept {
    Py_ssize_t capacity = size < 0 ? 1024 : size;
    PyObject* buffer = PyBytes_FromStringAndSize(nullptr, capacity);
    if (buffer == nullptr) return nullptr;
    Py_ssize_t total = 0;
    for (;;) {
        // The data address is fetched anew each round, because a resize may move the object.
        Py_ssize_t count = read_chunk(handle, PyBytes_AS_STRING(buffer) + total, capacity - total);
        if (count < 0) {
            Py_DECREF(buffer);
            return nullptr;
        }
        // `total` is advanced inside the condition, but only for a nonzero count. With a negative
        // `size` the comparison never holds, so only a count of 0 ends that read.
        if (count == 0 || (total += count) == size) break;
        if (total < capacity) continue;
        // Full, which only happens when reading to the end.
        if (total == PY_SSIZE_T_MAX) {
            Py_DECREF(buffer);
            return unbounded_read_overflow();
        }
        capacity = grown_capacity(total);
        // A failed resize has already freed the buffer and set the pointer to null, so a release
        // here would be one too many.
        if (_PyBytes_Resize(&buffer, capacity) < 0) return nullptr;
    }
    return shrink(buffer, total, capacity);
}

// Reads a block, looks for a newline in it and returns the bytes up to and including that newline.
// A limit caps the length, and the largest size counts as no limit. With a limit of 0 the capacity
// is 0, the read delivers nothing and the result is empty. The caller must have made sure that the
// stream can seek, since surplus bytes are handed back by seeking.
PyObject* fn_stream_read_line_impl(void* handle, Py_ssize_t limit) noexcept {
    bool unlimited = limit < 0 || limit == PY_SSIZE_T_MAX;
    Py_ssize_t max_length = unlimited ? PY_SSIZE_T_MAX : limit;
    Py_ssize_t capacity = unlimited ? 1024 : std::min<Py_ssize_t>(limit, 1024);
    PyObject* buffer = PyBytes_FromStringAndSize(nullptr, capacity);
    if (buffer == nullptr) return nullptr;
    Py_ssize_t scanned = 0;
    Py_ssize_t line_end = 0;
    for (;;) {
        char* data = PyBytes_AS_STRING(buffer);
        Py_ssize_t count = read_chunk(handle, data + scanned, capacity - scanned);
        if (count < 0) {
            Py_DECREF(buffer);
            return nullptr;
        }
        // End of the data: whatever was gathered is the last line, without a newline. If nothing
        // was gathered the result is empty, which iteration takes as its end.
        if (count == 0) {
            line_end = scanned;
            break;
        }
        // Only the new bytes are searched, because earlier rounds found no newline in what came
        // before.
        if (const void* feed = std::memchr(data + scanned, '\n', static_cast<size_t>(count))) {
            line_end = static_cast<const char*>(feed) - data + 1;
            // Give the bytes read beyond the line back to the stream.
            Py_ssize_t ahead = scanned + count - line_end;
            // For "ab\ncdef" delivered in one read, `count` is 7 and `line_end` 3, so `ahead` is 4
            // and the seek puts the stream back on the "c". Without it the next line would lose
            // those bytes.
            if (ahead > 0) {
                host()->seek(handle, -ahead, 1);
                // A failed seek drops the line that was already found: the stream's position is no
                // longer known to match it.
                if (PyErr_Occurred()) {
                    Py_DECREF(buffer);
                    return nullptr;
                }
            }
            break;
        }
        scanned += count;
        line_end = scanned;
        // The limit is reached with no newline seen. The capacity never exceeds the limit, so no
        // surplus was read and no seek is needed.
        if (line_end == max_length) break;
        if (scanned < capacity) continue;
        if (capacity == PY_SSIZE_T_MAX) {
            Py_DECREF(buffer);
            return unbounded_read_overflow();
        }
        // Capped so that no read goes past the limit: with a limit of 3000 a full buffer of 1024
        // grows to 3000, not to 5120.
        capacity = std::min(grown_capacity(scanned), max_length);
        if (_PyBytes_Resize(&buffer, capacity) < 0) return nullptr;
    }
    return shrink(buffer, line_end, capacity);
}

// Tries the cheapest answers first: None, then this wrapper type, then any other managed object,
// and only then the Python file types, which need imports. Returns 1 with `arg` filled, or 0 with
// an error set. The handle or object is stored without a new reference, so the caller must keep
// `object` alive for as long as `arg` is in use.
int wrpPye_conv_py_to_clr_stream(PyObject* object, VariantArg* arg) noexcept {
    if (object == Py_None) {
        arg->kind = 0;
        arg->value = nullptr;
        return 1;
    }
    if (PyObject_TypeCheck(object, &wrpPye_tyds_StreamWrapper)) {
        arg->kind = 0;
        // The wrapper type already vouches for the handle, so the managed side is not asked about
        // assignability.
        arg->value = as_stream(object)->clr.handle;
        return 1;
    }
    void* handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &handle)) {
        // The host must be known to be bound before its delegate is called on the next line.
        if (wrpPye_tybm_invalidate()) return 0;
        int32_t assignable = host()->btp_IsAssignable(handle);
        if (PyErr_Occurred()) return 0;
        // A managed object of an unsuitable type ends here and is never tried as a Python file
        // object.
        if (assignable == 0) return cannot_build(object);
        arg->kind = 0;
        arg->value = handle;
        return 1;
    }
    // The file types in order; the last comes from a package outside the
    // system, whose absence makes every object that gets this far fail with
    // the ImportError.
    const struct {
        const char* module;
        PyObject* name;
    } file_types[] = {
        {"io", PyWrpIdTypeName_RawIOBase},
        {"io", PyWrpIdTypeName_BufferedIOBase},
        {"tovrin.streva", PyWrpIdTypeName_BufferStream},
    };
    for (const auto& file_type : file_types) {
        int found = is_instance_of(file_type.module, file_type.name, object);
        // A failed import or instance test ends the search with that error rather than moving on
        // to the next entry. A match on an earlier entry returns before later modules are
        // imported.
        if (found < 0) return 0;
        if (found == 1) {
            arg->kind = 2;
            arg->value = object;
            return 1;
        }
    }
    return cannot_build(object);
}

}  // namespace tovrin
