#include "runtime/py_rawio_clbk.h"

#include "runtime/py_bool_convert.h"
#include "runtime/py_exception_chaining.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_lent_buffer.h"
#include "runtime/py_long_convert.h"
#include "runtime/py_ref.h"

namespace tovrin {
namespace {

// Calls `method` of the file object with the loan's view and ends the loan as
// soon as it returns. The result, or null with the error set: the method's
// own error wins over a loan that could not be ended cleanly.
PyRef call_with_loan(PyObject* file, PyObject* method, BufferLoan& loan) {
    PyRef result(PyObject_CallMethodObjArgs(file, method, loan.view(), nullptr));
    if (!result) {
        PyErrorState raised;
        PyErr_Fetch(&raised.type, &raised.value, &raised.traceback);
        if (loan.end() < 0) PyErr_Clear();
        raised.restore();
        return result;
    }
    if (loan.end() < 0) return PyRef();
    return result;
}

// A count the file object reported: None stands for 0; anything else must be
// an Int32 between 0 and the bytes it was given. -1 with the error set.
int32_t reported_count(PyObject* result, const char* method, int32_t limit) {
    if (result == Py_None) return 0;
    int32_t count = 0;
    if (!fn_conv_py_long_to_clr_int32(result, &count)) return -1;
    // A count beyond the bytes lent would make the managed side read or
    // trust bytes that were never written.
    if (count < 0 || count > limit) {
        PyErr_Format(PyExc_OSError, "%s() returned invalid length %d (should have been between 0 and %d)", method,
                     count, limit);
        return -1;
    }
    return count;
}

// A position; a negative one would read as the failure code. -1 with the error set.
int64_t position_of(PyObject* result, const char* method) {
    int64_t position = 0;
    if (!fn_conv_py_long_to_clr_int64(result, &position)) return -1;
    if (position < 0) {
        PyErr_Format(PyExc_ValueError, "%s() gave a negative position (%lld)", method,
                     static_cast<long long>(position));
        return -1;
    }
    return position;
}

int32_t ask(PyObject* file, PyObject* method) {
    int closed = is_closed(file);
    if (closed != 0) return closed > 0 ? 0 : -1;
    PyRef answer(PyObject_CallMethodObjArgs(file, method, nullptr));
    if (!answer) return -1;
    bool value = false;
    if (!fn_conv_py_bool_to_clr_bool(answer.get(), &value)) return -1;
    return value ? 1 : 0;
}

// The length by seeking to the end and back; -1 with the error set, -2 when
// the file object cannot seek.
int64_t measure(PyObject* file) {
    PyRef seekable(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seekable, nullptr));
    if (!seekable) return -1;
    bool can_seek = false;
    if (!fn_conv_py_bool_to_clr_bool(seekable.get(), &can_seek)) return -1;
    if (!can_seek) return -2;
    PyRef zero(PyLong_FromLong(0));
    PyRef from_current(PyLong_FromLong(1));
    PyRef from_end(PyLong_FromLong(2));
    if (!zero || !from_current || !from_end) return -1;
    PyRef current(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seek, zero.get(), from_current.get(), nullptr));
    if (!current) return -1;
    PyRef end(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seek, zero.get(), from_end.get(), nullptr));
    if (!end) return -1;
    PyRef back(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seek, current.get(), nullptr));
    if (!back) return -1;
    return position_of(end.get(), "seek");
}

}  // namespace

int is_closed(PyObject* file) noexcept {
    PyRef closed(PyObject_GetAttr(file, PyWrpIdRawIo_Closed));
    bool value = false;
    if (!closed || !fn_conv_py_bool_to_clr_bool(closed.get(), &value)) {
        PyShlErr_ChainFormat(PyExc_TypeError, "An error occurred while checking if the stream is closed");
        return -1;
    }
    return value ? 1 : 0;
}

int32_t fn_clbk_rawio_write(PyObject* file, const void* data, int32_t count) noexcept {
    BufferLoan loan;
    if (!loan.open(data, count, /*read_only=*/true)) return -1;
    PyRef result = call_with_loan(file, PyWrpIdRawIo_Write, loan);
    if (!result) return -1;
    return reported_count(result.get(), "write", count);
}

int32_t fn_clbk_rawio_write_byte(PyObject* file, int32_t value) noexcept {
    const uint8_t byte = static_cast<uint8_t>(value & 0xff);
    return fn_clbk_rawio_write(file, &byte, 1);
}

int32_t fn_clbk_rawio_read(PyObject* file, void* buffer, int32_t count) noexcept {
    BufferLoan loan;
    if (!loan.open(nullptr, count, /*read_only=*/false)) return -1;
    PyRef result = call_with_loan(file, PyWrpIdRawIo_ReadInto, loan);
    if (!result) return -1;
    int32_t done = reported_count(result.get(), "readinto", count);
    if (done > 0) loan.copy_to(buffer, done);
    return done;
}

int32_t fn_clbk_rawio_readbyte(PyObject* file) noexcept {
    BufferLoan loan;
    if (!loan.open(nullptr, 1, /*read_only=*/false)) return -2;
    PyRef result = call_with_loan(file, PyWrpIdRawIo_ReadInto, loan);
    if (!result) return -2;
    if (result.get() == Py_None) {
        PyErr_SetString(PyExc_OSError, "no bytes are available for reading");
        return -2;
    }
    int32_t done = reported_count(result.get(), "readinto", 1);
    if (done < 0) return -2;
    if (done == 0) return -1;
    uint8_t byte = 0;
    loan.copy_to(&byte, 1);
    return byte;
}

int64_t fn_clbk_rawio_seek(PyObject* file, int64_t offset, int32_t origin) noexcept {
    PyRef where(PyLong_FromLongLong(offset));
    PyRef whence(PyLong_FromLong(origin));
    if (!where || !whence) return -1;
    PyRef result(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Seek, where.get(), whence.get(), nullptr));
    return result ? position_of(result.get(), "seek") : -1;
}

int32_t fn_clbk_rawio_flush(PyObject* file) noexcept {
    PyRef result(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Flush, nullptr));
    return result ? 0 : -1;
}

void fn_clbk_rawio_close(PyObject* file) noexcept {
    PyErrorState pending;
    PyErr_Fetch(&pending.type, &pending.value, &pending.traceback);
    PyRef result(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Close, nullptr));
    if (!result) PyErr_WriteUnraisable(file);
    pending.restore();
}

int32_t fn_clbk_rawio_readable(PyObject* file) noexcept { return ask(file, PyWrpIdRawIo_Readable); }
int32_t fn_clbk_rawio_writable(PyObject* file) noexcept { return ask(file, PyWrpIdRawIo_Writable); }
int32_t fn_clbk_rawio_seekable(PyObject* file) noexcept { return ask(file, PyWrpIdRawIo_Seekable); }

int64_t fn_clbk_rawio_tell(PyObject* file) noexcept {
    PyRef result(PyObject_CallMethodObjArgs(file, PyWrpIdRawIo_Tell, nullptr));
    return result ? position_of(result.get(), "tell") : -1;
}

int64_t fn_clbk_rawio_length(PyObject* file) noexcept {
    int closed = is_closed(file);
    if (closed != 0) return closed > 0 ? -3 : -1;
    int64_t length = measure(file);
    if (length == -1) {
        PyShlErr_ChainFormat(PyExc_TypeError, "While calculating the length of the stream, an error occurred.");
    }
    return length;
}

}  // namespace tovrin
