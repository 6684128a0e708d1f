// Callbacks through which the managed side drives a Python file object (an
// io.RawIOBase, io.BufferedIOBase or BufferStream) passed to it as a stream.
//
// Method and attribute names are looked up on the object at every call, so
// subclasses and duck-typed file objects take part.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

// The count "write" reports (0 when it returns None), or -1.
int32_t fn_clbk_rawio_write(PyObject* file, const void* data, int32_t count) noexcept;
// Writes the low byte of `value`; as fn_clbk_rawio_write.
int32_t fn_clbk_rawio_write_byte(PyObject* file, int32_t value) noexcept;
// The count "readinto" reports (0 when it returns None), or -1.
int32_t fn_clbk_rawio_read(PyObject* file, void* buffer, int32_t count) noexcept;
// One byte (0 to 255); -1 at the end of data; -2 on error.
int32_t fn_clbk_rawio_readbyte(PyObject* file) noexcept;
// The new position, or -1.
int64_t fn_clbk_rawio_seek(PyObject* file, int64_t offset, int32_t origin) noexcept;
// 0, or -1.
int32_t fn_clbk_rawio_flush(PyObject* file) noexcept;
// Calls "close"; its failure is reported as unraisable. A pending error stays pending.
void fn_clbk_rawio_close(PyObject* file) noexcept;
// 0 for a closed file; else the answer of "readable" / "writable" / "seekable"
// as 1 or 0; -1 on error or for an answer that is not a bool.
int32_t fn_clbk_rawio_readable(PyObject* file) noexcept;
int32_t fn_clbk_rawio_writable(PyObject* file) noexcept;
int32_t fn_clbk_rawio_seekable(PyObject* file) noexcept;
// The position, or -1.
int64_t fn_clbk_rawio_tell(PyObject* file) noexcept;
// The length; -1 error, -2 not seekable, -3 closed.
int64_t fn_clbk_rawio_length(PyObject* file) noexcept;

// 1 closed, 0 open, -1 with TypeError (chained to the cause) when "closed"
// cannot be read or is not a bool.
int is_closed(PyObject* file) noexcept;

}  // namespace tovrin
