// Results: turning a handle that the managed side returned into a wrapper
// object of the right wrapper type.
#pragma once

#include <Python.h>

#include <cstdint>

namespace tovrin {

struct VariantArg;

// A returned object handle together with the managed type key of the object's
// run-time type.
struct PyObjectOutArg {
    void* handle = nullptr;
    uint64_t type_key = 0;
};

// A returned value of open kind: 0 a class handle, 1 a structure handle,
// 2 a Python object the managed side hands back (borrowed); with the type key.
struct PyCollectionArg {
    int32_t kind = 0;
    void* value = nullptr;
    uint64_t type_key = 0;
};

// Each builder returns a new reference, or null with a Python error. Every one
// takes over the handle it is given: on failure the handle is already released.

// A new wrapper of `type` owning `handle`, made through the type's creation
// slot so that the type's binding check runs.
PyObject* fn_py_clr_type_generic_new(void* handle, PyTypeObject* type) noexcept;
// None for a null handle, else a wrapper of the declared type.
PyObject* fn_conv_clr_clsobj_to_py_clsobj(void* handle, PyTypeObject* type) noexcept;
// None for a null value; kind 0 wraps with `first`, any other kind with `second`.
PyObject* fn_conv_clr_vlarr_to_py_vlarr(const VariantArg* arg, PyTypeObject* first, PyTypeObject* second) noexcept;
// Interface results: the registered run-time type when it lists the interface
// in its implicit interfaces, else the declared interface type.
PyObject* fn_conv_clr_ifcimpl_to_py_ifcimpl(const PyObjectOutArg* arg, PyTypeObject* ifc) noexcept;
PyObject* fn_conv_clr_ifcimpl_to_py_ifcimpl_wps(const PyCollectionArg* arg, PyTypeObject* ifc) noexcept;
// Abstract-class and System.Object results: the registered run-time type, else
// the declared type.
PyObject* fn_conv_clr_absobj_to_py_absobj(const PyCollectionArg* arg, PyTypeObject* type) noexcept;
// Results of the built-in cast operations.
PyObject* fn_conv_clr_btpobj_to_py_btpobj(const PyCollectionArg* arg, PyTypeObject* type) noexcept;

// The wrapper type registered for the handle's run-time type, or null (no
// error set, except what asking the managed side for the name left pending).
PyTypeObject* get_py_type_object_by_obj(void* handle, uint64_t type_key) noexcept;

// The type-object callbacks the managed side calls.
// A new wrapper, or null with an error; "unknown wrapper type" when no type
// is registered. The handle is released on failure.
PyObject* fn_write_py_tpo(void* handle, uint64_t type_key) noexcept;
// 1 with the wrapper in `out`; 0 when no type is registered (handle released,
// no error, `out` untouched); -1 when creating it failed (handle released,
// `out` null, error pending).
int32_t fn_try_write_py_tpo(void* handle, uint64_t type_key, PyObject** out) noexcept;

}  // namespace tovrin
