// tovrin.sweepa: the first module of the system that a process imports. It
// starts the runtime, owns the cast-operation result type, hands managed
// threads the interpreter-lock callbacks and joins the managed collector at
// interpreter exit.
#include <Python.h>

#include "addons/py_cast_op_result.h"
#include "addons/py_maintenance_host.h"
#include "runtime/py_common_host.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_module_config.h"
#include "runtime/py_ref.h"
#include "runtime/py_version_attr.h"

extern const tovrin::ModuleConfig tovrin_module_config = {
    "tovrin.sweepa",
    "sweepa",
    "Tovrin.Sweepa",
    /*check_object_host=*/false,
};

namespace tovrin {
namespace {

constexpr const char kModuleName[] = "tovrin.sweepa";

PyMethodDef sweepa_methods[] = {{nullptr, nullptr, 0, nullptr}};

PyModuleDef sweepa_definition = {
    PyModuleDef_HEAD_INIT, kModuleName, nullptr, -1, sweepa_methods, nullptr, nullptr, nullptr, nullptr,
};

PyObject* fail(int code) { return PyShlErr_ModulePyInitError(kModuleName, code); }

PyObject* init_sweepa() {
    if (fn_intern_identifiers() < 0) return nullptr;
    if (initialize_clr_host("3.1", "Tovrin.Sweepa", false, "tovrin", "sweepa") < 0) return fail(kCodeClrHost);

    PyRef module(PyModule_Create2(&sweepa_definition, 1013));
    if (!module) return fail(kCodeAddOnModule);
    if (initialize_maintenance_host(module.get()) < 0) return fail(kCodeMaintenanceHost);
    // Its failures carry their own codes and are reported as they are.
    if (PyShAddOn_Init(module.get()) < 0) return nullptr;
    if (PyShModule_AddVersionAttrs(module.get(), kModuleName, {22, 12, 0, 0}, "22.12.0.0") < 0) return nullptr;
    return module.release();
}

}  // namespace
}  // namespace tovrin

TOVRIN_MODINIT PyInit_sweepa() { return tovrin::init_sweepa(); }
