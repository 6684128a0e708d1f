// The reflection module's converters that the drawing module calls through
// module-wide pointers, filled by its start-up from the capsules of
// tovrin.mirrox. Two of the six live in the runtime, which the interop types
// share (`wrpPyl_convcaps_clr_to_py_C08ECFAB_Type` in py_get_type_meth.h,
// `wrpPyl_trancaps_py_to_clr_359C4ED8_Object` in py_common_wrappers.h); the
// others are the drawing module's own.
#pragma once

#include <Python.h>

#include "runtime/py_common_wrappers.h"
#include "runtime/py_get_type_meth.h"
#include "runtime/py_interim_arg_builder.h"

namespace tovrin {

// Slot 0 of "tovrin.mirrox._C_APIT_Type": the `System.Type` argument converter.
extern int (*wrpPyl_convcaps_py_to_clr_C08ECFAB_Type)(PyObject* object, PyInterimArgBuilder* target);
// Slot 2 of "tovrin.mirrox._C_APIT_Type": None or exactly a `Type`, as a handle.
extern int (*wrpPyl_trancaps_py_to_clr_C08ECFAB_Type)(PyObject* object, void** handle);
// Slot 1 of "tovrin.mirrox._C_APIT_Object": a managed object handle as an `Object`.
extern PyObject* (*wrpPyl_convcaps_clr_to_py_359C4ED8_Object)(void* handle);
// Slot 1 of "tovrin.mirrox._C_APIT_Enum": a boxed enumeration handle as an `Enum`.
extern PyObject* (*wrpPyl_convcaps_clr_to_py_738AFABA_Enum)(void* handle);

}  // namespace tovrin
