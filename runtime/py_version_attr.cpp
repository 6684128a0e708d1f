/*
 * Builds, compares and recognises version objects, each of which holds four numbers and a separate
 * display text. Ordering and hashing use the numbers, while str, repr and the view attribute use
 * the text, so whoever creates an object must pass a matching pair. The type object is built on
 * first use and then shared by creation, comparison and the type check. At module start-up the
 * type is added first and the two version attributes after it, and the first failure ends the
 * sequence.
 */
#include "runtime/py_version_attr.h"

#include <cstddef>
#include <cstring>
#include <string>

#include "runtime/py_compat.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_import_once.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_module_config.h"
#include "runtime/py_module_protocol.h"
#include "runtime/py_type_protocol.h"

namespace tovrin {

namespace {

constexpr const char kTypeSuffix[] = "._ModuleVersionType";

PyShVersionObject* as_version(PyObject* object) { return reinterpret_cast<PyShVersionObject*>(object); }

int compare_parts(const int32_t (&left)[4], const int32_t (&right)[4]) {
    for (int i = 0; i < 4; ++i) {
        if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

// Casts without a check: the object must already be known to have the version layout.
void parts_of(PyObject* object, int32_t (&parts)[4]) {
    PyShVersionObject* v = as_version(object);
    parts[0] = v->major;
    parts[1] = v->minor;
    parts[2] = v->patch;
    parts[3] = v->sub;
}

void version_dealloc(PyObject* self) {
    Py_XDECREF(as_version(self)->view);
    Py_TYPE(self)->tp_free(self);
}

PyObject* version_repr(PyObject* self) {
    return PyUnicode_FromFormat("<%s: %U>", Py_TYPE(self)->tp_name, as_version(self)->view);
}

// Returns a new reference, as a str slot must; PyShVersionAttr_GetView lends the same object
// without one.
PyObject* version_str(PyObject* self) {
    PyObject* view = as_version(self)->view;
    Py_INCREF(view);
    return view;
}

// 32-bit FNV-1a over the four numbers as little-endian 32-bit words.
Py_hash_t version_hash(PyObject* self) {
    int32_t parts[4];
    parts_of(self, parts);
    uint32_t hash = 2166136261u;
    for (int32_t part : parts) {
        uint32_t word = static_cast<uint32_t>(part);
        for (int shift = 0; shift < 32; shift += 8) {
            hash ^= (word >> shift) & 0xffu;
            hash *= 16777619u;
        }
    }
    // Going through int32_t makes hashes from 0x80000000 up negative; 0xffffffff becomes -1 and is
    // then returned as -2.
    Py_hash_t result = static_cast<int32_t>(hash);
    // -1 is how a hash slot reports an error.
    return result == -1 ? -2 : result;
}

// Only two objects of this module's own type are compared. A version object of another module
// passes PyShVersionAttr_Check but gets NotImplemented here, so Python code cannot order the two;
// native code uses PyShVersionAttr_Compare for that.
PyObject* version_richcompare(PyObject* self, PyObject* other, int op) {
    PyTypeObject* type = PyShVersionAttr_Type();
    if (Py_TYPE(self) != type || Py_TYPE(other) != type) Py_RETURN_NOTIMPLEMENTED;
    int32_t left[4];
    int32_t right[4];
    parts_of(self, left);
    parts_of(other, right);
    int order = compare_parts(left, right);
    Py_RETURN_RICHCOMPARE(order, 0, op);
}

PyObject* get_major(PyObject* self, void*) { return PyLong_FromLong(as_version(self)->major); }
PyObject* get_minor(PyObject* self, void*) { return PyLong_FromLong(as_version(self)->minor); }
PyObject* get_patch(PyObject* self, void*) { return PyLong_FromLong(as_version(self)->patch); }
PyObject* get_sub(PyObject* self, void*) { return PyLong_FromLong(as_version(self)->sub); }
PyObject* get_view(PyObject* self, void*) { return version_str(self); }

// The setters are null, which makes the attributes read-only, in keeping with a hash computed from
// the numbers. The all-null entry ends the table.
PyGetSetDef version_getset[] = {
    {py_def_text("major"), get_major, nullptr, nullptr, nullptr},
    {py_def_text("minor"), get_minor, nullptr, nullptr, nullptr},
    {py_def_text("patch"), get_patch, nullptr, nullptr, nullptr},
    {py_def_text("sub"), get_sub, nullptr, nullptr, nullptr},
    {py_def_text("view"), get_view, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_version_type() {
    // Static, so that the name pointer given to the type stays valid after this function returns.
    static const std::string name = std::string(tovrin_module_config.package_name) + kTypeSuffix;
    PyTypeObject type = new_static_type(name.c_str(), sizeof(PyShVersionObject));
    type.tp_dealloc = version_dealloc;
    type.tp_repr = version_repr;
    type.tp_hash = version_hash;
    type.tp_str = version_str;
    type.tp_richcompare = version_richcompare;
    type.tp_getset = version_getset;
    return type;
}

}  // namespace

// Every call returns the same address, which the identity tests in version_richcompare and
// PyShVersionAttr_Check depend on.
PyTypeObject* PyShVersionAttr_Type() {
    static PyTypeObject type = make_version_type();
    return &type;
}

// The text is made first, so a failure there leaves no half-built object. PyObject_New does not
// clear the fields, so all five are set before the object is handed out; it takes over the
// reference to the text.
PyObject* PyShVersionAttr_Create(int32_t major, int32_t minor, int32_t patch, int32_t sub, const char* text) {
    PyObject* view = PyUnicode_FromString(text);
    if (view == nullptr) return nullptr;
    PyShVersionObject* self = PyObject_New(PyShVersionObject, PyShVersionAttr_Type());
    if (self == nullptr) {
        Py_DECREF(view);
        return nullptr;
    }
    self->major = major;
    self->minor = minor;
    self->patch = patch;
    self->sub = sub;
    self->view = view;
    return reinterpret_cast<PyObject*>(self);
}

// Here -1 means "lower", not an error. The version is read by layout alone, so it may come from
// another module but must have passed a check beforehand.
int PyShVersionAttr_Compare(const RefVersion* referenced, PyObject* version) {
    const int32_t left[4] = {referenced->major, referenced->minor, referenced->patch, referenced->sub};
    int32_t right[4];
    parts_of(version, right);
    return compare_parts(left, right);
}

PyObject* PyShVersionAttr_GetView(PyObject* version) { return as_version(version)->view; }

// Setting the attribute takes a reference of its own, so the local one is dropped on success as
// well as on failure.
TOVRIN_IMPORT_ONCE
int PyShModule_AddVersionAttr(PyObject* module, PyObject* name, const RefVersion& version, const char* text) {
    PyObject* object = PyShVersionAttr_Create(version.major, version.minor, version.patch, version.sub, text);
    if (object == nullptr) return -1;
    if (PyObject_SetAttr(module, name, object) < 0) {
        Py_DECREF(object);
        return -1;
    }
    Py_DECREF(object);
    return 0;
}

// The else-if chain runs a step only when the one before it succeeded, and the code left behind
// names the step that failed for the start-up report. The threshold is given twice, as numbers for
// comparing and as text for display, and the two must be changed together.
TOVRIN_IMPORT_ONCE
int PyShModule_AddVersionAttrs(PyObject* module, const char* module_name, const RefVersion& version,
                               const char* version_text) {
    int code = 0;
    if (PyShModule_AddType(module, PyShVersionAttr_Type(), "_ModuleVersionType") < 0) {
        code = kCodeVersionType;
    } else if (PyShModule_AddVersionAttr(module, PyWrpIdOwn_Version, version, version_text) < 0) {
        code = kCodeVersion;
    } else if (PyShModule_AddVersionAttr(module, PyWrpIdOwn_BackwardCompatibilityThreshold, {22, 6, 0, 0},
                                         "22.6.0.0") < 0) {
        code = kCodeThreshold;
    } else {
        return 0;
    }
    PyShlErr_ModulePyInitError(module_name, code);
    return -1;
}

bool PyShVersionAttr_Check(PyObject* object) {
    PyTypeObject* type = Py_TYPE(object);
    if (type == PyShVersionAttr_Type()) return true;
    // Another module's copy of the type: same name suffix, same layout, and
    // (like ours) not subclassable, so nothing can have widened it.
    const char* name = type->tp_name;
    // For "pkg._ModuleVersionType" the length is 22 and the suffix 19, so the comparison starts at
    // offset 3. A name that is only the suffix, with no package before it, is refused.
    size_t length = std::strlen(name);
    size_t suffix = sizeof(kTypeSuffix) - 1;
    // The order matters: the view field is read last, once the size test has shown that the object
    // is large enough to contain it.
    return length > suffix && std::strcmp(name + length - suffix, kTypeSuffix) == 0 &&
           type->tp_basicsize == static_cast<Py_ssize_t>(sizeof(PyShVersionObject)) &&
           (type->tp_flags & Py_TPFLAGS_BASETYPE) == 0 && type->tp_dealloc != nullptr &&
           PyUnicode_Check(as_version(object)->view);
}

}  // namespace tovrin
