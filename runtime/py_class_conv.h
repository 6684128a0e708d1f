// The argument converters of generated wrapper classes: what a parameter of a
// class type accepts, described by a small record of the type.
#pragma once

#include <Python.h>

#include <cstdint>

#include "runtime/py_interim_arg_builder.h"
#include "runtime/py_var_convert.h"

namespace tovrin {

struct PyClassConvInfo {
    PyTypeObject* type;
    const char* name;              // <C> for "can't build <C> value from '%s'"
    bool (*invalidate)();          // true with the validity error raised
    int32_t (*is_assignable)(void* handle);
    int32_t (*is_assignable_variant)(const VariantArg* arg);  // for variant converters
};

// None, the type or a subtype, or an assignable class wrapper: a handle.
int fn_conv_py_to_clr_class_handle(PyObject* object, void** handle, const PyClassConvInfo& info) noexcept;
// As the handle form; a class that carries the castable mark first becomes
// its _type_of() (the Type converter).
int fn_conv_py_to_clr_class_type_of(PyObject* object, PyInterimArgBuilder* target,
                                    const PyClassConvInfo& info) noexcept;
// As the handle form; an instance whose type carries the castable mark
// Ellipsis first becomes its _as_uni_enum() (the Enum converter).
int fn_conv_py_to_clr_class_uni_enum(PyObject* object, PyInterimArgBuilder* target,
                                     const PyClassConvInfo& info) noexcept;
// None, the type or a subtype, or any class or structure wrapper the managed
// side finds assignable: a VariantArg (the Object converter).
int fn_conv_py_to_clr_class_variant(PyObject* object, VariantArg* arg, const PyClassConvInfo& info) noexcept;
// A structure's converter: an object of exactly the structure's type gives
// kind 1 and the handle of its boxed value, with no managed call; any other
// wrapper the managed side finds assignable gives its own kind and handle;
// anything else, None included, raises TypeError.
int fn_conv_py_to_clr_struct_variant(PyObject* object, VariantArg* arg, const PyClassConvInfo& info) noexcept;
// None, or exactly the type: its handle (the strict capsule converters).
int fn_tran_py_to_clr_class_strict(PyObject* object, void** handle, PyTypeObject* type, const char* name) noexcept;

}  // namespace tovrin
