// Test-only module `canvix_values_probe`: the drawing value structures with
// their converters, hosts and capsules, registered as the drawing module's
// root builder registers them, over the drawing module's wrapper assembly "WrpInterop.Tovrin.Canvix".
// The reflection converters come from tovrin.mirrox's capsules, as at the
// drawing module's start-up.
//
// It carries its own copy of the value-structure sources, as every module
// carries its own copy of the runtime. Beyond the types and capsules it
// offers what the tests need to use the capsules the way another module does:
//   record_of(S, value) -> bytes        slot 0 of "_C_APITV1_<S>" (a copy)
//   value_of(S, bytes) -> value         slot 1 of "_C_APITV1_<S>" and "_C_APIT_<S>"
//   write_through(S, value, bytes)      slot 0 of "_C_APIT_<S>", then a write through the pointer
//   address_of(S, value) -> int         that pointer
//   pin_stack(handle, handed_over)      a PyTrPinHandleStack<1> over a live handle
//   is_not_valid(S) -> (bool, str)      the structure's exported validity query

#include "modules/canvix/py_canvix_refl_caps.cpp"
#include "modules/canvix/py_canvix_values.cpp"
#include "modules/canvix/py_color_convert.cpp"
#include "modules/canvix/py_named_colors.cpp"
#include "modules/canvix/py_point_convert.cpp"
#include "modules/canvix/py_pointf_convert.cpp"
#include "modules/canvix/py_rectangle_convert.cpp"
#include "modules/canvix/py_rectanglef_convert.cpp"
#include "modules/canvix/py_size_convert.cpp"
#include "modules/canvix/py_sizef_convert.cpp"
#include "modules/canvix/py_trpin_handle_stack.h"
#include "modules/canvix/py_value_struct.cpp"
#include "runtime/py_common_host.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_mixed_method_descr.h"
#include "runtime/py_module_config.h"
#include "runtime/py_static_field_descr.h"
#include "tests/modules/probe_support.h"

#include <cstring>
#include <string>

// extern matters here: a const object at namespace scope otherwise defaults to internal linkage,
// and other translation units could not link to the configuration.
extern const tovrin::ModuleConfig tovrin_module_config = {
    "canvix_values_probe",
    "canvixv",
    "WrpInterop.Tovrin.Canvix",
    /*check_object_host=*/true,
};

namespace tovrin {
namespace {

// Releases a buffer filled by PyArg_ParseTuple on each way out of the function. Create it only
// after parsing has succeeded, because a failed parse leaves nothing to release.
struct BufferGuard {
    Py_buffer* view;
    ~BufferGuard() { PyBuffer_Release(view); }
};

// Ties a structure's public name to the size of its native record and to its validity query. The
// size bounds the copies below, so it must come from the same type the converters use.
struct StructFacts {
    const char* name;
    size_t record_size;
    bool (*is_not_valid)(std::string& message);
};

// The array length is kValueStructCount, so a missing row would leave a null name for find_facts
// to pass to strcmp. Add a row here whenever that count grows.
const StructFacts facts[kValueStructCount] = {
    {"Point", sizeof(ShlPointObject), &wrpPy_is_not_valid_A31206A9_Point},
    {"PointF", sizeof(ShlPointFObject), &wrpPy_is_not_valid_EDE1485C_PointF},
    {"Rectangle", sizeof(ShlRectangleObject), &wrpPy_is_not_valid_56D518C3_Rectangle},
    {"RectangleF", sizeof(ShlRectangleFObject), &wrpPy_is_not_valid_9003D9E4_RectangleF},
    {"Size", sizeof(ShlSizeObject), &wrpPy_is_not_valid_9AEB81BC_Size},
    {"SizeF", sizeof(ShlSizeFObject), &wrpPy_is_not_valid_3C9568BB_SizeF},
    {"Color", sizeof(ShlColorObject), &wrpPy_is_not_valid_52DA2AC5_Color},
};

// Matches the name exactly, including case. A miss sets KeyError, so callers return null without
// raising anything themselves.
const StructFacts* find_facts(const char* name) {
    for (const StructFacts& f : facts) {
        if (std::strcmp(f.name, name) == 0) return &f;
    }
    PyErr_Format(PyExc_KeyError, "no value structure %s", name);
    return nullptr;
}

// The capsule's table, imported by its full name as an importing module would.
void** capsule_table(const char* prefix, const char* name) {
    std::string full = std::string("canvix_values_probe.") + prefix + name;
    return static_cast<void**>(PyCapsule_Import(full.c_str(), 0));
}

using CopyConverter = int (*)(PyObject*, void*);
using PointerConverter = int (*)(PyObject*, void**);
using Builder = PyObject* (*)(const void*);

PyObject* record_of(PyObject*, PyObject* args) {
    const char* name = nullptr;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &name, &value)) return nullptr;
    const StructFacts* f = find_facts(name);
    void** table = f ? capsule_table("_C_APITV1_", name) : nullptr;
    if (table == nullptr) return nullptr;
    // Filled with a pattern so a conversion that writes nothing shows.
    unsigned char record[32];
    std::memset(record, 0xA5, sizeof(record));
    if (!reinterpret_cast<CopyConverter>(table[0])(value, record)) return nullptr;
    // The bytes come from a 32-byte buffer, so no structure in facts may have a record_size above
    // 32. Bytes that the converter left alone come out as the 0xA5 pattern.
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(record), static_cast<Py_ssize_t>(f->record_size));
}

PyObject* value_of(PyObject*, PyObject* args) {
    const char* name = nullptr;
    Py_buffer bytes;
    if (!PyArg_ParseTuple(args, "sy*", &name, &bytes)) return nullptr;
    BufferGuard guard{&bytes};
    const StructFacts* f = find_facts(name);
    if (f == nullptr) return nullptr;
    // The builder receives only an address, so the length must be checked before the call; a
    // shorter input would be read past its end.
    if (static_cast<size_t>(bytes.len) != f->record_size) {
        return PyErr_Format(PyExc_ValueError, "a %s record has %zu bytes", name, f->record_size);
    }
    void** v1 = capsule_table("_C_APITV1_", name);
    void** v0 = v1 ? capsule_table("_C_APIT_", name) : nullptr;
    if (v0 == nullptr) return nullptr;
    // Slot 1 of the two capsules must hold the same function; comparing the pointers lets one call
    // stand for both.
    if (v0[1] != v1[1]) return PyErr_Format(PyExc_AssertionError, "the two capsules of %s build differently", name);
    return reinterpret_cast<Builder>(v1[1])(bytes.buf);
}

// Returns the address of a variable holding the record pointer, or null with an exception set. The
// extra level keeps the failure result apart from the pointer that the converter delivered.
void** pointer_into(const char* name, PyObject* value) {
    if (find_facts(name) == nullptr) return nullptr;
    void** table = capsule_table("_C_APIT_", name);
    if (table == nullptr) return nullptr;
    void* record = nullptr;
    if (!reinterpret_cast<PointerConverter>(table[0])(value, &record)) return nullptr;
    // The variable is static, so its address outlives the call, but its content is replaced by the
    // next one; callers must use it before converting again.
    static void* slot;
    slot = record;
    return &slot;
}

PyObject* write_through(PyObject*, PyObject* args) {
    const char* name = nullptr;
    PyObject* value = nullptr;
    Py_buffer bytes;
    if (!PyArg_ParseTuple(args, "sOy*", &name, &value, &bytes)) return nullptr;
    BufferGuard guard{&bytes};
    void** record = pointer_into(name, value);
    if (record == nullptr) return nullptr;
    // find_facts cannot miss here, as pointer_into has already looked up the same name. The size
    // is compared before memcpy so that the write stays within the record.
    if (static_cast<size_t>(bytes.len) != find_facts(name)->record_size) {
        return PyErr_Format(PyExc_ValueError, "wrong record size for %s", name);
    }
    std::memcpy(*record, bytes.buf, static_cast<size_t>(bytes.len));
    Py_RETURN_NONE;
}

PyObject* address_of(PyObject*, PyObject* args) {
    const char* name = nullptr;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &name, &value)) return nullptr;
    void** record = pointer_into(name, value);
    if (record == nullptr) return nullptr;
    return PyLong_FromVoidPtr(*record);
}

PyObject* pin_stack(PyObject*, PyObject* args) {
    unsigned long long handle = 0;
    int handed_over = 0;
    if (!PyArg_ParseTuple(args, "Kp", &handle, &handed_over)) return nullptr;
    {
        PyTrPinHandleStack<1> stack;
        if (*stack[0] != nullptr || stack.get_buffer() != stack[0]) {
            return PyErr_Format(PyExc_AssertionError, "a new stack starts with one null slot");
        }
        *stack.get_buffer() = reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
        // The increment comes after the handle is stored and before the stack is destroyed at the
        // end of this block, so the two values of handed_over exercise both ways its life can end.
        if (handed_over) ++stack;
    }
    Py_RETURN_NONE;
}

PyObject* is_not_valid(PyObject*, PyObject* arg) {
    const char* name = PyUnicode_AsUTF8(arg);
    if (name == nullptr) return nullptr;
    const StructFacts* f = find_facts(name);
    if (f == nullptr) return nullptr;
    std::string message;
    bool failed = f->is_not_valid(message);
    // N hands the new bool reference to the tuple, so it needs no release here; s copies the
    // message before the string is destroyed.
    return Py_BuildValue("(Ns)", PyBool_FromLong(failed), message.c_str());
}

PyMethodDef probe_methods[] = {
    {"record_of", record_of, METH_VARARGS, nullptr},
    {"value_of", value_of, METH_VARARGS, nullptr},
    {"write_through", write_through, METH_VARARGS, nullptr},
    {"address_of", address_of, METH_VARARGS, nullptr},
    {"pin_stack", pin_stack, METH_VARARGS, nullptr},
    {"is_not_valid", is_not_valid, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_definition = {
    PyModuleDef_HEAD_INIT, "canvix_values_probe", nullptr, -1, probe_methods, nullptr, nullptr, nullptr, nullptr,
};

// The reflection module's converters, taken from its capsules as the drawing
// module's start-up takes them.
int import_reflection() {
    // PyCapsule_Import imports just the first name of a dotted path and reads the rest as
    // attributes, so tovrin.mirrox has to be imported beforehand for the lookups below to find it.
    // sys.modules keeps the module after this reference is dropped.
    PyRef mirrox(PyImport_ImportModule("tovrin.mirrox"));
    if (!mirrox) return -1;
    // Each later lookup runs only if the one before it succeeded, so the last pointer is null
    // after a failure in the chain and the first exception stays set.
    auto* type = static_cast<void**>(PyCapsule_Import("tovrin.mirrox._C_APIT_Type", 0));
    auto* object = type ? static_cast<void**>(PyCapsule_Import("tovrin.mirrox._C_APIT_Object", 0)) : nullptr;
    auto* enumeration = object ? static_cast<void**>(PyCapsule_Import("tovrin.mirrox._C_APIT_Enum", 0)) : nullptr;
    if (enumeration == nullptr) return -1;
    // The slot numbers must follow the tables of the exporting module, because the entries are
    // untyped pointers and the casts cannot detect a wrong index.
    wrpPyl_convcaps_py_to_clr_C08ECFAB_Type = reinterpret_cast<int (*)(PyObject*, PyInterimArgBuilder*)>(type[0]);
    wrpPyl_convcaps_clr_to_py_C08ECFAB_Type = reinterpret_cast<PyObject* (*)(void*)>(type[1]);
    wrpPyl_trancaps_py_to_clr_C08ECFAB_Type = reinterpret_cast<int (*)(PyObject*, void**)>(type[2]);
    wrpPyl_convcaps_clr_to_py_359C4ED8_Object = reinterpret_cast<PyObject* (*)(void*)>(object[1]);
    wrpPyl_trancaps_py_to_clr_359C4ED8_Object = reinterpret_cast<int (*)(PyObject*, void**)>(object[2]);
    wrpPyl_convcaps_clr_to_py_738AFABA_Enum = reinterpret_cast<PyObject* (*)(void*)>(enumeration[1]);
    return 0;
}

int register_values(PyObject* module) {
    for (PyTypeObject* type : {PyShFieldDescr_Type(), PyShMixMethodDescr_Type()}) {
        if (PyType_Ready(type) < 0) return -1;
    }
    if (wrpPy_ready_value_structs() < 0) return -1;
    const PyShValueStructInfo* entries = wrpPy_value_structs();
    for (int i = 0; i < kValueStructCount; ++i) {
        if (wrpPy_register_value_struct(module, entries[i]) < 0) return -1;
    }
    return 0;
}

// Start-up order: interned names, cast results, reflection converters, the managed host, and then
// the module with its value types. The first step that fails ends the import and leaves its
// exception for the importer.
PyObject* init_probe() {
    if (fn_intern_identifiers() < 0) return nullptr;
    if (probe_import_cast_results(PyShCastOpResult_New) < 0) return nullptr;
    if (import_reflection() < 0) return nullptr;
    if (initialize_clr_host("3.1", "WrpInterop.Tovrin.Canvix", false, "tovrin", "canvixv") < 0) return nullptr;
    PyRef module(PyModule_Create2(&probe_definition, 1013));
    if (!module) return nullptr;
    if (register_values(module.get()) < 0) return nullptr;
    // Ownership passes to the importer; if registration fails above, the PyRef drops the partly
    // filled module instead.
    return module.release();
}

}  // namespace
}  // namespace tovrin

// The import system finds this function by its name, so the part after PyInit_ must equal the
// module's name.
TOVRIN_MODINIT PyInit_canvix_values_probe() { return tovrin::init_probe(); }
