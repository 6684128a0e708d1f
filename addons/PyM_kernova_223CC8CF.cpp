// tovrin.kernova: the cast functions over the wrapper types of every module.
// It needs tovrin.sweepa (whose cast results it recognises) and its own
// wrapper assembly, whose object host names managed types and compares them.
#include <Python.h>

#include "addons/py_cast_funcs.h"
#include "runtime/py_common_host.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_module_config.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_ref.h"
#include "runtime/py_version_attr.h"

extern const tovrin::ModuleConfig tovrin_module_config = {
    "tovrin.kernova",
    "kernova",
    "WrpInterop.Tovrin.Kernova",
    /*check_object_host=*/true,
};

namespace tovrin {
namespace {

constexpr const char kModuleName[] = "tovrin.kernova";
constexpr const char kSweepaName[] = "tovrin.sweepa";
constexpr const char kSweepaCapsule[] = "tovrin.sweepa._C_APIF";
constexpr RefVersion kSweepaReferenced{22, 12, 0, 0};

// The doc is set at start-up, not here.
PyModuleDef kernova_definition = {
    PyModuleDef_HEAD_INIT, kModuleName, nullptr, -1, kernova_methods, nullptr, nullptr, nullptr, nullptr,
};

PyObject* fail(int code) { return PyShlErr_ModulePyInitError(kModuleName, code); }

// Takes the cast-result test from sweepa's capsule; sweepa itself stays
// imported for the process. 0, or -1 with ImportError set.
int accept_sweepa_capsule() {
    PyRef sweepa(PyShImport_ImportRefModule(kModuleName, kSweepaName, &kSweepaReferenced));
    if (!sweepa) return -1;
    void* table = PyCapsule_Import(kSweepaCapsule, 0);
    if (table == nullptr) {
        sweepa.reset();
        PyShlErr_CapsuleImportError(kSweepaCapsule);
        return -1;
    }
    PyShAddOn_AcceptMaintCaps(static_cast<void**>(table));
    return 0;
}

PyObject* init_kernova() {
    if (fn_intern_identifiers() < 0) return nullptr;
    if (accept_sweepa_capsule() < 0) return fail(kCodeSweepaImport);
    if (initialize_clr_host("3.1", "WrpInterop.Tovrin.Kernova", false, "tovrin", "kernova") < 0) {
        return fail(kCodeClrHost);
    }

    PyRef module(PyModule_Create2(&kernova_definition, 1013));
    if (!module) return fail(kCodeAddOnModule);
    if (PyShAddOn_Init(module.get()) < 0) return nullptr;
    if (PyShModule_AddVersionAttrs(module.get(), kModuleName, {22, 12, 0, 0}, "22.12.0.0") < 0) return nullptr;
    return module.release();
}

}  // namespace
}  // namespace tovrin

TOVRIN_MODINIT PyInit_kernova() { return tovrin::init_kernova(); }
