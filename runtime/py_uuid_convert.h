// Guid between Python's uuid.UUID and the managed side (16 bytes in the
// managed memory order, which is the layout of UUID.bytes_le).
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

// A Guid's 16 bytes as one record: what a delegate fills for a Guid element.
struct PyGuidRecord {
    uint8_t bytes[16];
};

// An instance of uuid.UUID (subclasses included).
int fn_conv_py_uuid_to_clr_guid(PyObject* object, uint8_t* guid) noexcept;
// The same without the type test.
int fn_conv_py_uuid_to_clr_guid_value(PyObject* object, uint8_t* guid) noexcept;
// Read-table callback.
int fn_read_py_guid(PyObject* object, uint8_t* guid) noexcept;

// uuid.UUID(bytes_le=...) of the 16 bytes; new reference or null.
PyObject* fn_conv_clr_guid_to_py_uuid(const uint8_t* guid) noexcept;
// Write-table callback.
PyObject* fn_write_py_guid(const uint8_t* guid) noexcept;

}  // namespace tovrin
