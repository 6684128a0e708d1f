// Wrapper objects: the Python objects that stand for managed objects, the slots
// that every wrapper type shares and the converters that take the managed
// handle back out of a wrapper.
#pragma once

#include <Python.h>

namespace tovrin {

struct VariantArg;

// The instance layout of every wrapper type: the header and one managed
// handle, owned by the object. The handle is null only while the object is
// being made or after it was released.
struct PyClrObject {
    PyObject_HEAD
    void* handle;
};

// ---- slots shared by the wrapper types -------------------------------------

void wrapClrObject_tp_dealloc(PyObject* self) noexcept;
void wrapClrStruct_tp_dealloc(PyObject* self) noexcept;
PyObject* wrapClrObject_tp_richcompare(PyObject* self, PyObject* other, int op) noexcept;
PyObject* wrapClrStruct_tp_richcompare(PyObject* self, PyObject* other, int op) noexcept;
Py_hash_t wrapClrObject_hash(PyObject* self) noexcept;
Py_hash_t wrapClrStruct_hash(PyObject* self) noexcept;
PyObject* wrapClrObject_str(PyObject* self) noexcept;
PyObject* wrapClrStruct_str(PyObject* self) noexcept;
// The init slot of every wrapper type without a public constructor.
int wrapClrObject_tp_init_fault(PyObject* self, PyObject* args, PyObject* kwargs) noexcept;

// ---- identity tests (they never raise) -------------------------------------

// True for a wrapper made by this module's runtime; writes 0 (class) or 1
// (structure). Wrappers of other modules fail this test.
bool fn_is_this_module_clr_instance(PyObject* object, int* kind) noexcept;
// True for a wrapper of this module whose type lists `ifc` among its
// additional interfaces: it stands for the interface, and its kind and
// handle are written into `arg`.
bool fn_take_marked_instance(PyObject* object, PyTypeObject* ifc, VariantArg* arg) noexcept;
bool fn_is_this_module_clr_object(PyObject* object) noexcept;
int PyShlObject_HasLength(PyObject* object) noexcept;
int PyShlObject_HasIter(PyObject* object) noexcept;

// Whether a type can be a wrapper type of the system at all: a static type
// whose instances hold a handle where a wrapper keeps it. Python classes are
// heap types, so a class that merely copies the marks is refused: reading a
// "handle" out of its instances would hand arbitrary memory to the managed
// side.
bool fn_is_clr_wrapper_layout(PyTypeObject* type) noexcept;

// ---- handle converters -----------------------------------------------------
// 1 on success, 0 (without an error) when the object is refused.

// A class wrapper of any module holding a handle.
int fn_conv_py_obj_to_clr_refobj_not_null_handle(PyObject* object, void** handle) noexcept;
// A class (kind 0) or structure (kind 1) wrapper of any module holding a handle.
int fn_conv_py_obj_to_clr_gen_not_null_handle(PyObject* object, VariantArg* arg) noexcept;
// As above; None also passes, as a null value with the kind left as it was.
int fn_conv_py_obj_to_clr_gen_handle(PyObject* object, VariantArg* arg) noexcept;

}  // namespace tovrin
