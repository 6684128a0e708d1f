/*
 * Turns start-up failures into ImportErrors. The reporters mostly just supply a format and its
 * arguments to one variadic helper, which checks for a pending error at the moment of the call and
 * chains to it if there is one. The enum reporter bypasses the helper, because it creates the
 * cause itself.
 */
#include "runtime/py_exception_extensions.h"

#include <cstdarg>

#include "runtime/py_exception_chaining.h"

namespace tovrin {

namespace {

// The format follows PyErr_FormatV: %s takes a C string and %U a Python str object.
PyObject* raise_import_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // A va_list can be walked once, so exactly one branch may consume it.
    if (PyErr_Occurred()) {
        PyShlErr_ChainFormatV(PyExc_ImportError, format, args);
    } else {
        PyErr_FormatV(PyExc_ImportError, format, args);
    }
    va_end(args);
    return nullptr;
}

}  // namespace

PyObject* PyShlErr_ModuleInitializationInternalError(int code) {
    return raise_import_error("Module initialization internal error (%i)", code);
}

PyObject* PyShlErr_ModuleInitializationInternalError(int code, const char* name) {
    return raise_import_error("Module initialization internal error (%i) <%s>", code, name);
}

PyObject* PyShlErr_ModuleInitializationInternalError(int code, const char* name, const char* other) {
    return raise_import_error("Module initialization internal error (%i) <%s,%s>", code, name, other);
}

PyObject* PyShlErr_ModulePyInitError(const char* module_name, int code) {
    return raise_import_error("One or more errors occurred while loading the module '%s' (%i)", module_name,
                              code);
}

PyObject* PyShlErr_DependencyImportError(const char* module_name) {
    return raise_import_error(
        "Unable to import module dependencies. Cannot import the %s module. The module not found or errors "
        "occurred while initializing it.",
        module_name);
}

PyObject* PyShlErr_UnableToImportModule(const char* module_name) {
    return raise_import_error(
        "Unable to import the specified module %s. The module not found or errors occurred while "
        "initializing it.",
        module_name);
}

// The attribute is printed with %U and so must be a str object, unlike the module name, which is a
// C string.
PyObject* PyShlErr_UnableToImportType(PyObject* attribute, const char* module_name) {
    return raise_import_error(
        "Unable to import the specified type %U from the module %s. The type not found or errors occurred "
        "while initializing it.",
        attribute, module_name);
}

PyObject* PyShlErr_CapsuleImportError(const char* capsule_name) {
    return raise_import_error("can't import capsule '%s'", capsule_name);
}

PyObject* PyShlErr_TypeInitializationInternalError(int code, const char* type_name) {
    return raise_import_error("Type initialization internal error (%i) <%s>", code, type_name);
}

PyObject* PyShlErr_TypeInitializationInternalError(int code, const char* name, const char* other) {
    return raise_import_error("Type initialization internal error (%i) <%s,%s>", code, name, other);
}

PyObject* PyShlErr_EnumTypeInitialization(const char* message, const char* type_name) {
    // Must come first, since PyShlErr_ChainFormat needs a pending error. It replaces any error
    // that was pending before, so the cause shown is this message.
    PyErr_SetString(PyExc_TypeError, message);
    return PyShlErr_ChainFormat(PyExc_ImportError, "enum type '%s' is not initialized", type_name);
}

}  // namespace tovrin
