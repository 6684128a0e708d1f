// The ImportError reporters of module start-up and the table of start-up codes.
//
// Each reporter raises its message directly, or chained to the error that is
// pending (which then shows as its cause). They all return null so a caller can
// `return PyShlErr_...(...)`.
#pragma once

#include <Python.h>

namespace tovrin {

enum StartupCode : int {
    kCodeVersion = -1001,
    kCodeAddSubModule = -1002,
    kCodeCreateModule = -1003,
    kCodeVersionType = -1004,
    kCodeWrpgenModules = -1005,
    kCodeRootBuilder = -1006,
    kCodeClrHost = -1007,
    kCodeSweepaImport = -1008,
    kCodeCapsuleImports = -1009,
    kCodeAddOnModule = -1010,
    kCodeMaintenanceHost = -1011,
    kCodeAddCapsule = -1012,
    kCodeEnumType = -1013,
    kCodeAddType = -1014,
    kCodeReadyType = -1015,
    kCodeHostMark = -1016,
    kCodeAdditionalInterfacesMark = -1017,
    kCodeImplicitInterfacesMark = -1018,
    kCodeThreshold = -1019,
    kCodeAddMember = -1020,
    kCodeCastableMark = -1021,
};

PyObject* PyShlErr_ModuleInitializationInternalError(int code);
PyObject* PyShlErr_ModuleInitializationInternalError(int code, const char* name);
PyObject* PyShlErr_ModuleInitializationInternalError(int code, const char* name, const char* other);
PyObject* PyShlErr_ModulePyInitError(const char* module_name, int code);
PyObject* PyShlErr_DependencyImportError(const char* module_name);
PyObject* PyShlErr_UnableToImportModule(const char* module_name);
PyObject* PyShlErr_UnableToImportType(PyObject* attribute, const char* module_name);
PyObject* PyShlErr_CapsuleImportError(const char* capsule_name);
PyObject* PyShlErr_TypeInitializationInternalError(int code, const char* type_name);
PyObject* PyShlErr_TypeInitializationInternalError(int code, const char* name, const char* other);
PyObject* PyShlErr_EnumTypeInitialization(const char* message, const char* type_name);

}  // namespace tovrin
