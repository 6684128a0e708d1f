#include "runtime/py_interop_wrappers.h"

#include <cstring>

#include "runtime/py_exception_extensions.h"
#include "runtime/py_import_once.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {
namespace {

// The eleven types in the order in which they are readied and added; the
// interface sets below name them by this position.
enum InteropTypeId : int {
    kIDisposableWrapper,
    kIterWrapper,
    kIterableWrapper,
    kIColWrapper,
    kIListWrapper,
    kRoColBaseWrapper,
    kColBaseWrapper,
    kArrayWrapper,
    kArrListWrapper,
    kShlBufferView,
    kStreamWrapper,
    kInteropTypeCount,
};

constexpr int kNoInterface = -1;

struct InteropTypeMarks {
    bool host_marks;       // "_tovrin_clr_host" and "_tovrin_clr_castable_obj" = None
    int interfaces[3];     // "_additional_interfaces" = "_implicit_interfaces"; none when all are absent
};

constexpr InteropTypeMarks kMarks[kInteropTypeCount] = {
    {true, {kNoInterface, kNoInterface, kNoInterface}},
    {true, {kNoInterface, kNoInterface, kNoInterface}},
    {true, {kNoInterface, kNoInterface, kNoInterface}},
    {true, {kIterableWrapper, kNoInterface, kNoInterface}},
    {true, {kIterableWrapper, kIColWrapper, kNoInterface}},
    {true, {kIterableWrapper, kIColWrapper, kNoInterface}},
    {true, {kIterableWrapper, kIColWrapper, kIListWrapper}},
    {true, {kIterableWrapper, kIColWrapper, kIListWrapper}},
    {true, {kIterableWrapper, kIColWrapper, kIListWrapper}},
    {false, {kNoInterface, kNoInterface, kNoInterface}},
    {true, {kIDisposableWrapper, kNoInterface, kNoInterface}},
};

// The records come from a table that each kind's file contributes one line
// to (py_interop_types.def), rather than from eleven fixed extern names: the
// kinds are written and land separately, and a build must link at every
// stage. A position without a line is skipped here (and left out of the
// interface sets); the module's tests insist on all eleven, so a missing
// line cannot go unnoticed.
TOVRIN_IMPORT_ONCE
PyTypeObject* record_of(int id) {
    switch (id) {
#define TOVRIN_INTEROP_TYPE(name) \
    case k##name:                 \
        return &wrpPye_tyds_##name;
#include "runtime/py_interop_types.def"
#undef TOVRIN_INTEROP_TYPE
        default:
            return nullptr;
    }
}

// The attribute name: the type's name after the module's.
TOVRIN_IMPORT_ONCE
const char* attribute_of(PyTypeObject* type) {
    const char* dot = std::strrchr(type->tp_name, '.');
    return dot != nullptr ? dot + 1 : type->tp_name;
}

TOVRIN_IMPORT_ONCE
bool set_interface_marks(PyTypeObject* type, const InteropTypeMarks& marks, int code) {
    PyTypeObject* members[3] = {};
    int count = 0;
    for (int id : marks.interfaces) {
        if (id == kNoInterface) continue;
        if (PyTypeObject* member = record_of(id)) members[count++] = member;
    }
    if (code == kCodeAdditionalInterfacesMark) {
        return fn_set_additional_ifcs_markattr(type, count, members[0], members[1], members[2]);
    }
    return fn_set_implicit_ifcs_markattr(type, count, members[0], members[1], members[2]);
}

TOVRIN_IMPORT_ONCE
bool has_interfaces(const InteropTypeMarks& marks) { return marks.interfaces[0] != kNoInterface; }

// 0, or the start-up code of the step that failed (its error pending).
TOVRIN_IMPORT_ONCE
int prepare_type(PyTypeObject* type, const InteropTypeMarks& marks) {
    if (PyType_Ready(type) < 0) return kCodeReadyType;
    if (has_interfaces(marks)) {
        if (!set_interface_marks(type, marks, kCodeAdditionalInterfacesMark)) return kCodeAdditionalInterfacesMark;
        if (!set_interface_marks(type, marks, kCodeImplicitInterfacesMark)) return kCodeImplicitInterfacesMark;
    }
    if (marks.host_marks) {
        if (!fn_set_obj_type_host_markattr(type)) return kCodeHostMark;
        if (!fn_set_castable_type_markattr(type, Py_None)) return kCodeCastableMark;
    }
    return 0;
}

PyModuleDef interop_definition = {
    PyModuleDef_HEAD_INIT, nullptr, nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

TOVRIN_IMPORT_ONCE
PyObject* wrpPye_mlit_FFFFFFFF_interop_wrappers() noexcept {
    static const char* const interop_name = module_type_name("_wrpgen._interop");
    interop_definition.m_name = interop_name;
    PyObject* module = PyModule_Create2(&interop_definition, 1013);
    if (module == nullptr) return PyShlErr_ModuleInitializationInternalError(kCodeCreateModule, interop_name);
    for (int id = 0; id < kInteropTypeCount; ++id) {
        PyTypeObject* type = record_of(id);
        if (type == nullptr) continue;
        if (int code = prepare_type(type, kMarks[id])) {
            PyShlErr_TypeInitializationInternalError(code, type->tp_name);
            Py_DECREF(module);
            return nullptr;
        }
        Py_INCREF(type);
        if (PyModule_AddObject(module, attribute_of(type), reinterpret_cast<PyObject*>(type)) < 0) {
            Py_DECREF(type);
            PyShlErr_TypeInitializationInternalError(kCodeAddType, interop_name, type->tp_name);
            Py_DECREF(module);
            return nullptr;
        }
    }
    return module;
}

}  // namespace tovrin
