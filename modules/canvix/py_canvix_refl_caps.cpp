/*
 * Defines the drawing module's own converter pointers, which are null until start-up fills them;
 * they must not be called before that.
 */
#include "modules/canvix/py_canvix_refl_caps.h"

namespace tovrin {

int (*wrpPyl_convcaps_py_to_clr_C08ECFAB_Type)(PyObject* object, PyInterimArgBuilder* target) = nullptr;
int (*wrpPyl_trancaps_py_to_clr_C08ECFAB_Type)(PyObject* object, void** handle) = nullptr;
PyObject* (*wrpPyl_convcaps_clr_to_py_359C4ED8_Object)(void* handle) = nullptr;
PyObject* (*wrpPyl_convcaps_clr_to_py_738AFABA_Enum)(void* handle) = nullptr;

}  // namespace tovrin
