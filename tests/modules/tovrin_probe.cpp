// tovrin_probe: a test-only module that carries its own copy of the runtime, so
// that tests can reach the start-up services directly and can show that two
// modules of one process keep separate runtime state.
#include <Python.h>

#include <exception>

#include "host/host_environment.h"
#include "runtime/py_common_host.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_module_config.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_version_attr.h"

extern const tovrin::ModuleConfig tovrin_module_config = {
    "tovrin_probe",
    "probe",
    "WrpInterop.Tovrin.Kernova",
    /*check_object_host=*/true,
};

namespace tovrin {
namespace {

// host_state() -> dict: this module's runtime host, without starting it.
PyObject* host_state(PyObject*, PyObject*) {
    const HostEnvironment* host = nullptr;
    try {
        host = HostEnvironment::instance();
    } catch (const std::exception&) {
        return Py_BuildValue("{s:O}", "started", Py_False);
    }
    return Py_BuildValue("{s:O,s:O,s:O,s:s,s:s,s:s}", "started", Py_True, "first_load",
                         host->is_first_load() ? Py_True : Py_False, "domain_ready",
                         host->is_domain_ready() ? Py_True : Py_False, "app_path", host->app_path().c_str(),
                         "netcore_dir", host->netcore_dir().c_str(), "assembly_dir",
                         host->product_assembly_dir().c_str());
}

// start(assembly): starts the managed side for this module.
PyObject* start(PyObject*, PyObject* args) {
    const char* assembly = nullptr;
    if (!PyArg_ParseTuple(args, "s", &assembly)) return nullptr;
    if (initialize_clr_host("3.1", assembly, false, "tovrin", "probe") < 0) return nullptr;
    Py_RETURN_NONE;
}

// import_ref_module(importer, dependency, (major, minor, patch, sub))
PyObject* import_ref_module(PyObject*, PyObject* args) {
    const char* importer = nullptr;
    const char* dependency = nullptr;
    RefVersion version{};
    if (!PyArg_ParseTuple(args, "ss(iiii)", &importer, &dependency, &version.major, &version.minor,
                          &version.patch, &version.sub)) {
        return nullptr;
    }
    return PyShImport_ImportRefModule(importer, dependency, &version);
}

// make_version(major, minor, patch, sub, text): a version of this module's type.
PyObject* make_version(PyObject*, PyObject* args) {
    int major = 0, minor = 0, patch = 0, sub = 0;
    const char* text = nullptr;
    if (!PyArg_ParseTuple(args, "iiiis", &major, &minor, &patch, &sub, &text)) return nullptr;
    return PyShVersionAttr_Create(major, minor, patch, sub, text);
}

// fail_start(module_name, code): the start-up report, chained to any pending error.
PyObject* fail_start(PyObject*, PyObject* args) {
    const char* module_name = nullptr;
    int code = 0;
    PyObject* cause = nullptr;
    if (!PyArg_ParseTuple(args, "si|O", &module_name, &code, &cause)) return nullptr;
    if (cause != nullptr) PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(cause)), cause);
    return PyShlErr_ModulePyInitError(module_name, code);
}

PyMethodDef probe_methods[] = {
    {"host_state", host_state, METH_NOARGS, nullptr},
    {"start", start, METH_VARARGS, nullptr},
    {"import_ref_module", import_ref_module, METH_VARARGS, nullptr},
    {"make_version", make_version, METH_VARARGS, nullptr},
    {"fail_start", fail_start, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_definition = {
    PyModuleDef_HEAD_INIT, "tovrin_probe", nullptr, -1, probe_methods, nullptr, nullptr, nullptr, nullptr,
};

PyObject* init_probe() {
    if (fn_intern_identifiers() < 0) return nullptr;
    PyObject* module = PyModule_Create2(&probe_definition, 1013);
    if (module == nullptr) return nullptr;
    if (PyShModule_AddType(module, PyShVersionAttr_Type(), "_ModuleVersionType") < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}

}  // namespace
}  // namespace tovrin

TOVRIN_MODINIT PyInit_tovrin_probe() { return tovrin::init_probe(); }
