// interop_probe: a test-only module that builds `_wrpgen` (with `_interop`)
// under itself over the assembly "Tovrin.Testing.Interop", with the full
// callback hand-over, and reaches the managed test factories of that assembly.
//
// Layout, so that the kinds' tests can each add what they need on their own:
//   - the common part: `Type` and `Object` in place of the reflection
//     module's, handles in and out (new_sequence, new_object, describe, wrap,
//     handle_of), the kinds' converters (`convert`) and validity queries
//     (`is_not_valid`) by name;
//   - one section per kind family, each with its own PyMethodDef array listed
//     in `method_sections` and its own lines in `converters` / `validity`.
// Managed members are bound on first use through `probe_delegate`.
#include <Python.h>

#include <cstring>
#include <string>

#include "host/exchange_host.h"
#include "host/host_environment.h"
#include "runtime/py_array_conv.h"
#include "runtime/py_arrlist_conv.h"
#include "runtime/py_colbase_conv.h"
#include "runtime/py_common_host.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_icol_conv.h"
#include "runtime/py_ilist_conv.h"
#include "runtime/py_icol_host.h"
#include "runtime/py_ilist_host.h"
#include "runtime/py_idisposable_conv.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_iter_conv.h"
#include "runtime/py_iterable_conv.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_module_config.h"
#include "runtime/py_ref.h"
#include "runtime/py_shlbuffer_view.h"
#include "runtime/py_stream_conv.h"
#include "runtime/py_rocolbase_conv.h"
#include "runtime/py_str_convert.h"
#include "runtime/py_type_protocol.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_callbacks.h"
#include "runtime/py_wrapper_convert.h"
#include "tests/modules/probe_support.h"

extern const tovrin::ModuleConfig tovrin_module_config = {
    "interop_probe",
    "interop",
    "Tovrin.Testing.Interop",
    /*check_object_host=*/true,
    &tovrin::m_py_wrapper_callback_tables,
};

namespace tovrin {

// The module's generic builder: this module has no generic instantiations.
PyObject* wrpPygn_mlit_FFFFFFFF_generic_wrappers() noexcept {
    static PyModuleDef definition = {
        PyModuleDef_HEAD_INIT, "interop_probe._wrpgen._generic", nullptr, -1, nullptr,
        nullptr,               nullptr,                          nullptr, nullptr,
    };
    return PyModule_Create2(&definition, 1013);
}

namespace {

// ---- common: binding managed members of the test assembly -------------------

// Binds `method` of `type` on first use; false with RuntimeError when missing.
template <class Fn>
bool probe_delegate(const char* type, const char* method, Fn& slot) {
    if (slot != nullptr) return true;
    void* target = nullptr;
    int status = -1;
    try {
        status = HostEnvironment::instance()->try_create_delegate("Tovrin.Testing.Interop", type, method, &target);
    } catch (...) {
    }
    if (status != 0 || target == nullptr) {
        PyErr_Format(PyExc_RuntimeError, "cannot bind %s::%s (%d)", type, method, status);
        return false;
    }
    slot = reinterpret_cast<Fn>(target);
    return true;
}

constexpr const char* kFactory = "Tovrin.Testing.Interop.Factory";

bool as_string_arg(PyObject* object, PyStringArg* arg) {
    if (!PyUnicode_Check(object)) {
        PyErr_Format(PyExc_TypeError, "expected str, got %.100s", Py_TYPE(object)->tp_name);
        return false;
    }
    return fn_conv_py_string_to_clr_string_value(object, arg) == 1;
}

PyObject* handle_value(void* handle) {
    return PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

// A handle from an int, or from a wrapper (borrowed from it).
bool handle_arg(PyObject* object, void** handle) {
    if (PyLong_Check(object)) {
        unsigned long long value = PyLong_AsUnsignedLongLong(object);
        if (PyErr_Occurred()) return false;
        *handle = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
        return true;
    }
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(object, handle)) return true;
    PyErr_Format(PyExc_TypeError, "expected a handle or a wrapper, got %.100s", Py_TYPE(object)->tp_name);
    return false;
}

// A handle result: the new handle as an int, or the managed exception.
PyObject* handle_result(void* handle, const char* member) {
    if (PyErr_Occurred()) {
        if (handle != nullptr) ExchangeHost::get_instance()->free_instance(handle);
        return nullptr;
    }
    if (handle == nullptr) {
        PyErr_Format(PyExc_SystemError, "%s returned no object", member);
        return nullptr;
    }
    return handle_value(handle);
}

// ---- common: Type and Object in place of the reflection module's -------------

PyObject* probe_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return PyType_GenericNew(type, nullptr, nullptr);
}

PyMethodDef plain_methods[] = {
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyTypeObject make_plain_type(const char* name) {
    PyTypeObject type = new_static_type(name, sizeof(PyClrObject));
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_hash;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    type.tp_repr = wrapClrObject_str;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_new = probe_tp_new;
    type.tp_methods = plain_methods;
    return type;
}

PyTypeObject probe_Type = make_plain_type("interop_probe.Type");
PyTypeObject probe_Object = make_plain_type("interop_probe.Object");

PyObject* convert_type(void* handle) { return fn_conv_clr_clsobj_to_py_clsobj(handle, &probe_Type); }

// The strict extraction of the reflection module's Object: None or exactly Object.
int strict_object(PyObject* object, void** handle) {
    if (object == Py_None) {
        *handle = nullptr;
        return 1;
    }
    if (Py_TYPE(object) == &probe_Object) {
        *handle = reinterpret_cast<PyClrObject*>(object)->handle;
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build Object value from '%s'", Py_TYPE(object)->tp_name);
    return 0;
}

// ---- common: module functions ----------------------------------------------------

// new_sequence(type_name, items) -> handle of a new managed collection.
PyObject* new_sequence(PyObject*, PyObject* args) {
    static void* (*fn)(const PyStringArg*, const PyStringArg*) = nullptr;
    PyObject *type_name = nullptr, *items = nullptr;
    if (!PyArg_ParseTuple(args, "UU", &type_name, &items)) return nullptr;
    PyStringArg type_arg, items_arg;
    if (!as_string_arg(type_name, &type_arg) || !as_string_arg(items, &items_arg)) return nullptr;
    if (!probe_delegate(kFactory, "NewSequence", fn)) return nullptr;
    return handle_result(fn(&type_arg, &items_arg), "NewSequence");
}

// new_object(type_name, wrap=False): a new plain managed object, as a handle or as an Object.
PyObject* new_object(PyObject*, PyObject* args) {
    static void* (*fn)(const PyStringArg*) = nullptr;
    PyObject* type_name = nullptr;
    int wrap = 0;
    if (!PyArg_ParseTuple(args, "U|p", &type_name, &wrap)) return nullptr;
    PyStringArg type_arg;
    if (!as_string_arg(type_name, &type_arg)) return nullptr;
    if (!probe_delegate(kFactory, "NewObject", fn)) return nullptr;
    void* handle = fn(&type_arg);
    if (wrap && !PyErr_Occurred()) return fn_conv_clr_clsobj_to_py_clsobj(handle, &probe_Object);
    return handle_result(handle, "NewObject");
}

// describe(handle or wrapper) -> the managed collection's items as text.
PyObject* describe(PyObject*, PyObject* object) {
    static PyObject* (*fn)(void*) = nullptr;
    void* handle = nullptr;
    if (!handle_arg(object, &handle) || !probe_delegate(kFactory, "Describe", fn)) return nullptr;
    PyObject* text = fn(handle);
    if (PyErr_Occurred()) {
        Py_XDECREF(text);
        return nullptr;
    }
    return text;
}

// wrap(type, handle): a wrapper of the given wrapper type taking the handle over.
PyObject* wrap(PyObject*, PyObject* args) {
    PyObject* type = nullptr;
    unsigned long long handle = 0;
    if (!PyArg_ParseTuple(args, "O!K", &PyType_Type, &type, &handle)) return nullptr;
    auto* wrapper_type = reinterpret_cast<PyTypeObject*>(type);
    if (!fn_is_clr_wrapper_layout(wrapper_type)) {
        PyErr_SetString(PyExc_TypeError, "not a wrapper type");
        return nullptr;
    }
    return fn_conv_clr_clsobj_to_py_clsobj(reinterpret_cast<void*>(static_cast<uintptr_t>(handle)), wrapper_type);
}

PyObject* handle_of(PyObject*, PyObject* object) {
    void* handle = nullptr;
    if (!handle_arg(object, &handle)) return nullptr;
    return handle_value(handle);
}

// ---- common: converters and validity queries by name --------------------------------

struct ProbeConverter {
    const char* name;
    int (*convert)(PyObject*, VariantArg*) noexcept;
};

// One line per interop converter.
const ProbeConverter converters[] = {
    {"idisposable", wrpPye_conv_py_to_clr_idisposable},
    {"iter", wrpPye_conv_py_to_clr_iter},
    {"iterable", wrpPye_conv_py_to_clr_iterable},
    {"icollection", wrpPye_conv_py_to_clr_icollection},
    {"ilist", wrpPye_conv_py_to_clr_ilist},
    {"stream", wrpPye_conv_py_to_clr_stream},
    {"array", wrpPye_conv_py_to_clr_array},
    {"arrlist", wrpPye_conv_py_to_clr_arrlist},
    {"colbase", wrpPye_conv_py_to_clr_colbase},
    {"rocolbase", wrpPye_conv_py_to_clr_rocolbase},
};

// convert(name, obj) -> (kind, value): value is the handle as an int for
// kinds 0 and 1, the object itself for the Python kinds.
PyObject* convert(PyObject*, PyObject* args) {
    const char* name = nullptr;
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &name, &object)) return nullptr;
    for (const ProbeConverter& c : converters) {
        if (std::strcmp(c.name, name) != 0) continue;
        VariantArg arg{};
        arg.kind = -1;
        if (!c.convert(object, &arg)) return nullptr;
        if (arg.kind == 0 || arg.kind == 1) return Py_BuildValue("(iN)", arg.kind, handle_value(arg.value));
        return Py_BuildValue("(iO)", arg.kind, static_cast<PyObject*>(arg.value));
    }
    PyErr_Format(PyExc_ValueError, "unknown converter %s", name);
    return nullptr;
}

struct ProbeValidity {
    const char* name;
    bool (*is_not_valid)(std::string&);
};

// One line per `wrpPye_is_not_valid_<kind>`.
const ProbeValidity validity[] = {
    {"idisposable", wrpPye_is_not_valid_idisposable},
    {"iter", wrpPye_is_not_valid_iter},
    {"iterable", wrpPye_is_not_valid_iterable},
    {"icollection", wrpPye_is_not_valid_icollection},
    {"ilist", wrpPye_is_not_valid_ilist},
    {"stream", wrpPye_is_not_valid_stream},
    {"array", wrpPye_is_not_valid_array},
    {"arrlist", wrpPye_is_not_valid_arrlist},
    {"colbase", wrpPye_is_not_valid_colbase},
    {"rocolbase", wrpPye_is_not_valid_rocolbase},
};

// is_not_valid(name) -> None for a usable kind, else its binding message.
PyObject* is_not_valid(PyObject*, PyObject* name) {
    const char* text = PyUnicode_AsUTF8(name);
    if (text == nullptr) return nullptr;
    for (const ProbeValidity& v : validity) {
        if (std::strcmp(v.name, text) != 0) continue;
        std::string message = "untouched";
        if (!v.is_not_valid(message)) {
            if (message != "untouched") {
                PyErr_SetString(PyExc_AssertionError, "a usable kind wrote the message");
                return nullptr;
            }
            Py_RETURN_NONE;
        }
        return PyUnicode_FromString(message.c_str());
    }
    PyErr_Format(PyExc_ValueError, "unknown kind %s", text);
    return nullptr;
}

PyMethodDef common_methods[] = {
    {"new_sequence", new_sequence, METH_VARARGS, nullptr},
    {"new_object", new_object, METH_VARARGS, nullptr},
    {"describe", describe, METH_O, nullptr},
    {"wrap", wrap, METH_VARARGS, nullptr},
    {"handle_of", handle_of, METH_O, nullptr},
    {"convert", convert, METH_VARARGS, nullptr},
    {"is_not_valid", is_not_valid, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// ---- section: disposables, enumerators, enumerables -----------------------------------

constexpr const char* kEnumerables = "Tovrin.Testing.Interop.Enumerables";

// new_resource() -> handle of a managed IDisposable that counts disposals.
PyObject* new_resource(PyObject*, PyObject*) {
    static void* (*fn)() = nullptr;
    if (!probe_delegate(kEnumerables, "NewResource", fn)) return nullptr;
    return handle_result(fn(), "NewResource");
}

PyObject* disposals(PyObject*, PyObject* object) {
    static int32_t (*fn)(void*) = nullptr;
    void* handle = nullptr;
    if (!handle_arg(object, &handle) || !probe_delegate(kEnumerables, "Disposals", fn)) return nullptr;
    int32_t count = fn(handle);
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(count);
}

// new_null_bag() -> handle of an enumerable whose enumerator is null.
PyObject* new_null_bag(PyObject*, PyObject*) {
    static void* (*fn)() = nullptr;
    if (!probe_delegate(kEnumerables, "NewNullBag", fn)) return nullptr;
    return handle_result(fn(), "NewNullBag");
}

// new_enumerator(collection) -> handle of a new enumerator over it.
PyObject* new_enumerator(PyObject*, PyObject* object) {
    static void* (*fn)(void*) = nullptr;
    void* handle = nullptr;
    if (!handle_arg(object, &handle) || !probe_delegate(kEnumerables, "NewEnumerator", fn)) return nullptr;
    return handle_result(fn(handle), "NewEnumerator");
}

// append(collection, items): changes the collection under its enumerators.
PyObject* append(PyObject*, PyObject* args) {
    static void (*fn)(void*, const PyStringArg*) = nullptr;
    PyObject *object = nullptr, *items = nullptr;
    if (!PyArg_ParseTuple(args, "OU", &object, &items)) return nullptr;
    void* handle = nullptr;
    PyStringArg items_arg;
    if (!handle_arg(object, &handle) || !as_string_arg(items, &items_arg)) return nullptr;
    if (!probe_delegate(kEnumerables, "Append", fn)) return nullptr;
    fn(handle, &items_arg);
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

PyMethodDef enumerable_methods[] = {
    {"new_resource", new_resource, METH_NOARGS, nullptr},
    {"disposals", disposals, METH_O, nullptr},
    {"new_null_bag", new_null_bag, METH_NOARGS, nullptr},
    {"new_enumerator", new_enumerator, METH_O, nullptr},
    {"append", append, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// ---- section: collections and lists ---------------------------------------------------

// A managed list or collection made by the managed side from a Python object,
// read through the module's callback tables (lists through the list table,
// other iterables through the collection enumerator and the iterator
// callback); wrapped as the given interop type.
template <const char* const* Type, const char* const* Method>
PyObject* new_from_python(PyObject* object, PyTypeObject* wrapper_type) {
    static void* (*fn)(PyObject*) = nullptr;
    if (!probe_delegate(*Type, *Method, fn)) return nullptr;
    void* handle = fn(object);
    if (PyErr_Occurred()) {
        if (handle != nullptr) ExchangeHost::get_instance()->free_instance(handle);
        return nullptr;
    }
    return fn_conv_clr_clsobj_to_py_clsobj(handle, wrapper_type);
}

constexpr const char* kSiList = "Tovrin.WrpGen.Interop.SiApiCntList";
constexpr const char* kSiCollection = "Tovrin.WrpGen.Interop.SiApiCntCollection";
constexpr const char* kFromList = "CreateInstanceFromPyList";
constexpr const char* kFromSequence = "CreateInstanceFromPySequence";
constexpr const char* kFromIterable = "CreateInstanceFromPyIterable";

// new_ilist(list) -> _IListWrapper over a new managed list of the items.
PyObject* new_ilist(PyObject*, PyObject* object) {
    if (!PyList_Check(object)) return new_from_python<&kSiList, &kFromSequence>(object, &wrpPye_tyds_IListWrapper);
    return new_from_python<&kSiList, &kFromList>(object, &wrpPye_tyds_IListWrapper);
}

// new_icol(iterable) -> _IColWrapper over a new managed counted collection.
PyObject* new_icol(PyObject*, PyObject* object) {
    return new_from_python<&kSiCollection, &kFromIterable>(object, &wrpPye_tyds_IColWrapper);
}

// write_ilist(handle): what the Python-list write callback makes of a handle
// it takes over.
PyObject* write_ilist(PyObject*, PyObject* object) {
    unsigned long long value = PyLong_AsUnsignedLongLong(object);
    if (PyErr_Occurred()) return nullptr;
    return fn_clbk_olist_write_clr_ilist(reinterpret_cast<void*>(static_cast<uintptr_t>(value)));
}

PyMethodDef list_methods[] = {
    {"new_ilist", new_ilist, METH_O, nullptr},
    {"new_icol", new_icol, METH_O, nullptr},
    {"write_ilist", write_ilist, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// ---- section: streams and the buffer view ---------------------------------------------

constexpr const char* kStreams = "Tovrin.Testing.Interop.Streams";

// new_stream(data, flags, max_read) -> a `_StreamWrapper` over a new managed
// in-memory stream (flags: 1 read, 2 write, 4 seek; max_read caps one "Read").
PyObject* new_stream(PyObject*, PyObject* args) {
    static void* (*fn)(const void*, int32_t, int32_t, int32_t) = nullptr;
    Py_buffer data;
    int flags = 0, max_read = 0;
    if (!PyArg_ParseTuple(args, "y*ii", &data, &flags, &max_read)) return nullptr;
    if (data.len > INT32_MAX || !probe_delegate(kStreams, "NewStream", fn)) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_OverflowError, "too much data");
        PyBuffer_Release(&data);
        return nullptr;
    }
    void* handle = fn(data.buf, static_cast<int32_t>(data.len), flags, max_read);
    PyBuffer_Release(&data);
    if (PyErr_Occurred()) {
        if (handle != nullptr) ExchangeHost::get_instance()->free_instance(handle);
        return nullptr;
    }
    return fn_conv_clr_clsobj_to_py_clsobj(handle, &wrpPye_tyds_StreamWrapper);
}

// stream_contents(stream) -> the bytes the managed stream holds, wherever its position.
PyObject* stream_contents(PyObject*, PyObject* object) {
    static PyObject* (*fn)(void*) = nullptr;
    void* handle = nullptr;
    if (!handle_arg(object, &handle) || !probe_delegate(kStreams, "Contents", fn)) return nullptr;
    PyRef contents(fn(handle));
    if (PyErr_Occurred()) return nullptr;
    return PyBytes_FromObject(contents.get());
}

// stream_round_trip(obj): obj through the stream converter to a managed member
// that hands it back as a stream result.
PyObject* stream_round_trip(PyObject*, PyObject* object) {
    static void (*fn)(const VariantArg*, PyCollectionArg*) = nullptr;
    VariantArg arg{};
    if (!wrpPye_conv_py_to_clr_stream(object, &arg) || !probe_delegate(kStreams, "Echo", fn)) return nullptr;
    PyCollectionArg out;
    fn(&arg, &out);
    if (PyErr_Occurred()) {
        if (out.kind != 2 && out.value != nullptr) ExchangeHost::get_instance()->free_instance(out.value);
        return nullptr;
    }
    return fn_conv_clr_absobj_to_py_absobj(&out, &wrpPye_tyds_StreamWrapper);
}

// Memory that stands for a managed buffer lent to Python: it outlives every
// view, so the tests cannot make a view reach freed memory.
unsigned char m_lent_memory[16];

PyObject* lent_fill(PyObject*, PyObject* data) {
    if (!PyBytes_Check(data) || PyBytes_GET_SIZE(data) != sizeof m_lent_memory) {
        PyErr_SetString(PyExc_ValueError, "expected 16 bytes");
        return nullptr;
    }
    std::memcpy(m_lent_memory, PyBytes_AS_STRING(data), sizeof m_lent_memory);
    Py_RETURN_NONE;
}

PyObject* lent_bytes(PyObject*, PyObject*) {
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(m_lent_memory), sizeof m_lent_memory);
}

// lend_view(read_only) -> a `_ShlBufferView` over the 16 bytes.
PyObject* lend_view(PyObject*, PyObject* read_only) {
    long flag = PyLong_AsLong(read_only);
    if (flag == -1 && PyErr_Occurred()) return nullptr;
    return fn_create_shlbuffer_view(m_lent_memory, sizeof m_lent_memory, flag != 0 ? 1 : 0);
}

// revoke_view(view): ends the loan as a callback does when its call returns.
PyObject* revoke_view(PyObject*, PyObject* view) {
    if (Py_TYPE(view) != &wrpPye_tyds_ShlBufferView) {
        PyErr_SetString(PyExc_TypeError, "expected a _ShlBufferView");
        return nullptr;
    }
    if (fn_revoke_shlbuffer_view(view) < 0) return nullptr;
    Py_RETURN_NONE;
}

// request_buffer(obj, writable): asks for a simple buffer as C code does and
// gives it back at once; the exporter's own error propagates unchanged.
PyObject* request_buffer(PyObject*, PyObject* args) {
    PyObject* object = nullptr;
    int writable = 0;
    if (!PyArg_ParseTuple(args, "Op", &object, &writable)) return nullptr;
    Py_buffer view;
    if (PyObject_GetBuffer(object, &view, writable ? PyBUF_WRITABLE : PyBUF_SIMPLE) < 0) return nullptr;
    Py_ssize_t length = view.len;
    PyBuffer_Release(&view);
    return PyLong_FromSsize_t(length);
}

PyMethodDef stream_methods[] = {
    {"request_buffer", request_buffer, METH_VARARGS, nullptr},
    {"new_stream", new_stream, METH_VARARGS, nullptr},
    {"stream_contents", stream_contents, METH_O, nullptr},
    {"stream_round_trip", stream_round_trip, METH_O, nullptr},
    {"lent_fill", lent_fill, METH_O, nullptr},
    {"lent_bytes", lent_bytes, METH_NOARGS, nullptr},
    {"lend_view", lend_view, METH_O, nullptr},
    {"revoke_view", revoke_view, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// ---- start-up ----------------------------------------------------------------------------

// One line per section.
PyMethodDef* const method_sections[] = {
    common_methods,
    enumerable_methods,
    stream_methods,
    list_methods,
};

PyModuleDef probe_definition = {
    PyModuleDef_HEAD_INIT, "interop_probe", nullptr, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
};

int add_plain_types(PyObject* module) {
    for (PyTypeObject* type : {&probe_Type, &probe_Object}) {
        if (PyType_Ready(type) < 0 || !fn_set_obj_type_host_markattr(type) ||
            !fn_set_castable_type_markattr(type, Py_None)) {
            return -1;
        }
        if (probe_add_type(module, std::strrchr(type->tp_name, '.') + 1, type) < 0) return -1;
    }
    return 0;
}

PyObject* init_probe() {
    if (fn_intern_identifiers() < 0) return nullptr;
    if (probe_import_cast_results(PyShCastOpResult_New) < 0) return nullptr;
    if (initialize_clr_host("3.1", "Tovrin.Testing.Interop", false, "tovrin", "interop") < 0) return nullptr;
    // The reflection module is not part of this test: its Type and Object are played here.
    wrpPyl_convcaps_clr_to_py_C08ECFAB_Type = &convert_type;
    wrpPyl_trancaps_py_to_clr_359C4ED8_Object = &strict_object;
    PyRef module(PyModule_Create2(&probe_definition, 1013));
    if (!module) return nullptr;
    for (PyMethodDef* section : method_sections) {
        if (PyModule_AddFunctions(module.get(), section) < 0) return nullptr;
    }
    if (add_plain_types(module.get()) < 0) return nullptr;
    if (wrpPye_mlit_FFFFFFFF_common_wrappers(module.get()) == nullptr) return nullptr;
    return module.release();
}

}  // namespace
}  // namespace tovrin

TOVRIN_MODINIT PyInit_interop_probe() { return tovrin::init_probe(); }
