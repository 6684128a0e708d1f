/*
 * Moves a Guid between uuid.UUID objects and a 16-byte buffer, using bytes_le both ways so that
 * the bytes are copied without reordering. Both readers end in one routine: the checked entry
 * tests the type first, the table callback goes straight to it. Writing calls the UUID class with
 * those bytes.
 */
#include "runtime/py_uuid_convert.h"

#include <cstring>

#include "runtime/py_intern_id.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_ref.h"

namespace tovrin {

namespace {

constexpr Py_ssize_t kGuidSize = 16;

// Returns 0 so that a caller can set the TypeError and leave in one statement.
int cannot_build(PyObject* object) {
    PyErr_Format(PyExc_TypeError, "can't build Guid from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

}  // namespace

int fn_conv_py_uuid_to_clr_guid(PyObject* object, uint8_t* guid) noexcept {
    PyRef uuid_type(PyShImport_ImportType("uuid", PyWrpIdTypeName_Uuid));
    if (!uuid_type) return 0;
    int is_uuid = PyObject_IsInstance(object, uuid_type.get());
    if (is_uuid < 0) return 0;
    if (!is_uuid) return cannot_build(object);
    return fn_conv_py_uuid_to_clr_guid_value(object, guid);
}

int fn_conv_py_uuid_to_clr_guid_value(PyObject* object, uint8_t* guid) noexcept {
    PyRef bytes_le(PyObject_GetAttr(object, PyWrpIdUuid_BytesLe));
    if (!bytes_le) return 0;
    // A subclass may override the attribute: copy only a real 16-byte value.
    if (!PyBytes_Check(bytes_le.get()) || PyBytes_GET_SIZE(bytes_le.get()) != kGuidSize) return cannot_build(object);
    std::memcpy(guid, PyBytes_AS_STRING(bytes_le.get()), kGuidSize);
    return 1;
}

// With no type test, an object that lacks bytes_le fails with the attribute lookup's own error,
// not the TypeError.
int fn_read_py_guid(PyObject* object, uint8_t* guid) noexcept {
    return fn_conv_py_uuid_to_clr_guid_value(object, guid);
}

PyObject* fn_conv_clr_guid_to_py_uuid(const uint8_t* guid) noexcept {
    PyRef uuid_type(PyShImport_ImportType("uuid", PyWrpIdTypeName_Uuid));
    if (!uuid_type) return nullptr;
    PyRef bytes_le(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(guid), kGuidSize));
    if (!bytes_le) return nullptr;
    // The first positional parameter of uuid.UUID is the hex string, so the bytes go by keyword,
    // beside an empty tuple.
    PyRef no_args(PyTuple_New(0));
    PyRef keywords(PyDict_New());
    if (!no_args || !keywords) return nullptr;
    if (PyDict_SetItem(keywords.get(), PyWrpIdUuid_BytesLe, bytes_le.get()) < 0) return nullptr;
    return PyObject_Call(uuid_type.get(), no_args.get(), keywords.get());
}

PyObject* fn_write_py_guid(const uint8_t* guid) noexcept { return fn_conv_clr_guid_to_py_uuid(guid); }

}  // namespace tovrin
