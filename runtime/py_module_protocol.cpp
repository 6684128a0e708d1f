/*
 * Imports the modules and types an extension module depends on and adds its own types to it,
 * turning failures into Python errors. For a dependency, PyShImport_ImportRefModule imports the
 * module, reads two version attributes through version_attribute and compares the referenced
 * version with each before handing the module out. Local PyRef holders release what was acquired
 * when a later step fails.
 */
#include "runtime/py_module_protocol.h"

#include "runtime/py_exception_extensions.h"
#include "runtime/py_import_once.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_ref.h"

namespace tovrin {

namespace {


// A version attribute of the dependency, or null with ImportError set when it is
// missing or not a version object.
TOVRIN_IMPORT_ONCE
PyObject* version_attribute(PyObject* module, PyObject* name, const char* dependency, const char* shown_name) {
    PyObject* value = PyObject_GetAttr(module, name);
    // The new reference from the lookup passes to the caller; a value of the wrong type is
    // released below instead.
    if (value != nullptr && PyShVersionAttr_Check(value)) return value;
    if (value == nullptr) {
        // Whatever the lookup raised is dropped, so the caller sees ImportError and not, say,
        // AttributeError.
        PyErr_Clear();
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The %s module found does "
                     "not have '%s' attribute to check version compatibility.",
                     dependency, dependency, shown_name);
    } else {
        Py_DECREF(value);
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The %s module found has a "
                     "'%s' attribute that is not a version object.",
                     dependency, dependency, shown_name);
    }
    return nullptr;
}

}  // namespace

TOVRIN_IMPORT_ONCE
PyObject* PyShImport_ImportRefModule(const char* importer, const char* dependency, const RefVersion* referenced) {
    PyRef module(PyImport_ImportModule(dependency));
    if (!module) return PyShlErr_DependencyImportError(dependency);

    PyRef version(version_attribute(module.get(), PyWrpIdOwn_Version, dependency, "VERSION"));
    if (!version) return nullptr;
    if (PyShVersionAttr_Compare(referenced, version.get()) > 0) {
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The %s module found has a "
                     "version ('%U') that is lower than the referenced version of that module ('%i.%i.%i.%i').",
                     dependency, dependency, PyShVersionAttr_GetView(version.get()), referenced->major,
                     referenced->minor, referenced->patch, referenced->sub);
        return nullptr;
    }

    // The message names the attribute without its leading underscore.
    PyRef threshold(version_attribute(module.get(), PyWrpIdOwn_BackwardCompatibilityThreshold, dependency,
                                      "BACKWARD_COMPATIBILITY_THRESHOLD"));
    if (!threshold) return nullptr;
    if (PyShVersionAttr_Compare(referenced, threshold.get()) < 0) {
        PyErr_Format(PyExc_ImportError,
                     "Unable to import module dependencies. Cannot import the %s module. The installed version of "
                     "the module ('%U') is not compatible with the referenced vesion of the module "
                     "('%i.%i.%i.%i'). The installed version of the module is not compatible with the module "
                     "versions < '%U'. Update dendend module '%s' to a latest version.",
                     dependency, PyShVersionAttr_GetView(version.get()), referenced->major, referenced->minor,
                     referenced->patch, referenced->sub, PyShVersionAttr_GetView(threshold.get()), importer);
        return nullptr;
    }
    // Gives the import's reference to the caller; the early returns above let PyRef drop it.
    return module.release();
}

// Makes no version check. The module reference is dropped on return, and the caller owns only the
// attribute's.
PyObject* PyShImport_ImportType(const char* module_name, PyObject* attribute) {
    PyRef module(PyImport_ImportModule(module_name));
    if (!module) return PyShlErr_UnableToImportModule(module_name);
    PyObject* type = PyObject_GetAttr(module.get(), attribute);
    if (type == nullptr) return PyShlErr_UnableToImportType(attribute, module_name);
    return type;
}

TOVRIN_IMPORT_ONCE
int PyShModule_AddType(PyObject* module, PyTypeObject* type, const char* attribute_name) {
    if (PyType_Ready(type) < 0) {
        PyShlErr_TypeInitializationInternalError(kCodeReadyType, type->tp_name);
        return -1;
    }
    // PyModule_AddObject takes over a reference only when it succeeds, so one is added for it here
    // and given back by hand on failure.
    Py_INCREF(type);
    if (PyModule_AddObject(module, attribute_name, reinterpret_cast<PyObject*>(type)) < 0) {
        PyModuleDef* definition = PyModule_GetDef(module);
        // A module not created from a PyModuleDef has no definition, and the message then shows
        // "?" for its name.
        const char* module_name = definition != nullptr ? definition->m_name : "?";
        PyShlErr_TypeInitializationInternalError(kCodeAddType, module_name, type->tp_name);
        Py_DECREF(type);
        return -1;
    }
    return 0;
}

}  // namespace tovrin
