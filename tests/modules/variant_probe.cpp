// variant_probe: a test-only module over the open-typed, nullable and
// by-reference argument machinery. Its members parse their arguments with the
// runtime's converters exactly as generated wrappers do and hand the records
// to the assembly "Tovrin.Testing.Variant", whose members read them as the
// managed side does.
#include <Python.h>

#include <cstdint>
#include <string_view>

#include "host/delegate_host.h"
#include "host/exchange_host.h"
#include "runtime/py_arg_parsing.h"
#include "runtime/py_bool_convert.h"
#include "runtime/py_buffer_convert.h"
#include "runtime/py_char_convert.h"
#include "runtime/py_common_host.h"
#include "runtime/py_date_convert.h"
#include "runtime/py_dec_convert.h"
#include "runtime/py_float_convert.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_long_convert.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_module_config.h"
#include "runtime/py_nullable_conv.h"
#include "runtime/py_output_params.h"
#include "runtime/py_ref.h"
#include "runtime/py_str_convert.h"
#include "runtime/py_type_protocol.h"
#include "runtime/py_uuid_convert.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"
#include "tests/modules/probe_support.h"

extern const tovrin::ModuleConfig tovrin_module_config = {
    "variant_probe",
    "varprobe",
    "Tovrin.Testing.Variant",
    /*check_object_host=*/true,
};

namespace tovrin {
namespace {

constexpr const char* kAssembly = "Tovrin.Testing.Variant";
constexpr const char* kReceiver = "Tovrin.Testing.Variant.Receiver";

template <class Fn>
void* as_callback(Fn fn) {
    return reinterpret_cast<void*>(fn);
}

// The read, write and buffer tables in the order the managed side reads them;
// the tables this module does not use stay empty.
void* m_read_callbacks[] = {
    as_callback(&fn_read_py_string),        as_callback(&fn_read_py_bool),
    as_callback(&fn_read_py_vers_long),     as_callback(&fn_read_py_double),
    as_callback(&fn_read_py_decimal),       as_callback(&fn_read_py_decimal_tuple),
    as_callback(&fn_read_py_vers_datetime), as_callback(&fn_read_py_vers_date),
    as_callback(&fn_read_py_vers_time),     as_callback(&fn_read_py_datetimedelta),
    as_callback(&fn_read_py_guid),
};
void* m_write_callbacks[] = {
    nullptr,  // wrapper objects from type keys: no wrapper-type table here
    as_callback(&fn_write_py_bool),
    as_callback(&fn_write_py_long),
    as_callback(&fn_write_py_ulong),
    as_callback(&fn_write_py_longlong),
    as_callback(&fn_write_py_ulonglong),
    as_callback(&fn_write_py_double),
    as_callback(&fn_write_py_decimal),
    as_callback(&fn_write_py_date_time),
    as_callback(&fn_write_py_date_time_offset),
    as_callback(&fn_write_py_datetimedelta),
    as_callback(&fn_write_py_guid),
    as_callback(&fn_write_py_char),
};
void* m_buffer_callbacks[] = {
    as_callback(&fn_get_sizeof_py_byffer),
    as_callback(&fn_create_py_byffer),
    as_callback(&fn_read_py_buffer_view),
    as_callback(&fn_release_py_buffer),
};
void** m_static_callbacks[9] = {m_read_callbacks, m_write_callbacks, m_buffer_callbacks};

// The receiver's members, bound once after start().
struct Receiver {
    int32_t (*decode)(const VariantArg*, PyObject**, PyObject**) = nullptr;
    void (*set_nullable_int32)(int32_t, int32_t) = nullptr;
    int32_t (*get_nullable_int32)(int32_t*) = nullptr;
    uint8_t (*get_value)(const PyStringArg*, const VariantArg*, PyObject**) = nullptr;
    bool bound = false;
};

Receiver g_receiver;

const Receiver* receiver() {
    if (!g_receiver.bound) {
        PyErr_SetString(PyExc_RuntimeError, "variant_probe.start() was not called");
        return nullptr;
    }
    return &g_receiver;
}

// A status that says failure must come with an error; a delegate that reports
// one without it gets a SystemError naming the member.
PyObject* failure(const char* member) {
    if (!PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "%s failed without an error", member);
    return nullptr;
}

// ---- wrappers of this module ------------------------------------------------

PyTypeObject g_class_wrapper_type = new_static_type("variant_probe.ClassWrapper", sizeof(PyClrObject));
PyTypeObject g_struct_wrapper_type = new_static_type("variant_probe.StructWrapper", sizeof(PyClrObject));

bool ready_wrapper_types() {
    g_class_wrapper_type.tp_dealloc = wrapClrObject_tp_dealloc;
    g_class_wrapper_type.tp_init = wrapClrObject_tp_init_fault;
    g_struct_wrapper_type.tp_dealloc = wrapClrStruct_tp_dealloc;
    g_struct_wrapper_type.tp_init = wrapClrObject_tp_init_fault;
    return PyType_Ready(&g_class_wrapper_type) == 0 && PyType_Ready(&g_struct_wrapper_type) == 0 &&
           fn_set_obj_type_host_markattr(&g_class_wrapper_type) &&
           fn_set_stc_type_host_markattr(&g_struct_wrapper_type);
}

// wrap(handle, structure=False): a wrapper of this module that owns the handle.
PyObject* wrap(PyObject*, PyObject* args) {
    unsigned long long handle = 0;
    int structure = 0;
    if (!PyArg_ParseTuple(args, "K|p", &handle, &structure)) return nullptr;
    PyTypeObject* type = structure ? &g_struct_wrapper_type : &g_class_wrapper_type;
    PyObject* object = type->tp_alloc(type, 0);
    if (object == nullptr) return nullptr;
    reinterpret_cast<PyClrObject*>(object)->handle = reinterpret_cast<void*>(static_cast<uintptr_t>(handle));
    return object;
}

// ---- members -------------------------------------------------------------

// start(): starts the managed side for this module and binds the receiver.
PyObject* start(PyObject*, PyObject*) {
    if (initialize_clr_host("3.1", kAssembly, false, "tovrin", "varprobe") < 0) return nullptr;
    ExchangeHost* exchange = ExchangeHost::get_instance();
    exchange->set_py_bytes_builder_callback(as_callback(&fn_conv_clr_bytes_to_py_bytes));
    exchange->set_py_static_callbacks(m_static_callbacks);
    if (!g_receiver.bound) {
        DelegateBinder binder(kAssembly, kReceiver);
        binder.bind("Decode", g_receiver.decode) && binder.bind("SetNullableInt32", g_receiver.set_nullable_int32) &&
            binder.bind("GetNullableInt32", g_receiver.get_nullable_int32) &&
            binder.bind("GetValue", g_receiver.get_value);
        if (!binder.ok()) {
            PyErr_SetString(PyExc_TypeError, binder.take_error_msg().c_str());
            return nullptr;
        }
        g_receiver.bound = true;
    }
    Py_RETURN_NONE;
}

// classify(value) -> (kind, value field): the value field is the object the
// record points to, or the managed handle (int) for kinds 1 and 2.
PyObject* classify(PyObject*, PyObject* args) {
    VariantArg arg;
    if (!PyArg_ParseTuple(args, "O&:classify", fn_conv_py_variant_to_clr_variant, &arg)) return nullptr;
    if (arg.kind == kVariantClass || arg.kind == kVariantStructure) {
        return Py_BuildValue("(iK)", arg.kind, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(arg.value)));
    }
    return Py_BuildValue("(iO)", arg.kind, static_cast<PyObject*>(arg.value));
}

// decode(value) -> (kind, text, value): what the managed side read and rebuilt.
PyObject* decode(PyObject*, PyObject* args) {
    const Receiver* r = receiver();
    if (r == nullptr) return nullptr;
    VariantArg arg;
    if (!PyArg_ParseTuple(args, "O&:decode", fn_conv_py_variant_to_clr_variant, &arg)) return nullptr;
    PyObject* text = nullptr;
    PyObject* value = nullptr;
    int32_t status = r->decode(&arg, &text, &value);
    PyRef owned_text(text);
    PyRef owned_value(value);
    if (PyErr_Occurred() || status != 1) return failure("Decode");
    return Py_BuildValue("(iOO)", arg.kind, text, value);
}

// Element types of the nullable and by-reference probes.
struct Element {
    const char* name;
    PyArgConverter converter;
    PyObject* (*build)(const void* target);
};

// Each element type's target lies at the start of its own member, all zeroed
// (a variant: kind 0, null value), as the callers of the converters preset them.
struct ElementValue {
    union {
        int32_t int32;
        double real;
        bool boolean;
        int64_t ticks;
        uint8_t guid[16];
    } scalar{};
    VariantArg variant;
};

PyObject* build_variant(const void* target) {
    const auto* arg = static_cast<const VariantArg*>(target);
    if (arg->value == nullptr) return Py_BuildValue("(iO)", arg->kind, Py_None);
    return Py_BuildValue("(iO)", arg->kind, static_cast<PyObject*>(arg->value));
}

const Element m_elements[] = {
    {"Int32", fn_conv_element<&fn_conv_py_long_to_clr_int32>,
     [](const void* t) { return PyLong_FromLong(*static_cast<const int32_t*>(t)); }},
    {"Double", fn_conv_element<&fn_conv_py_float_to_clr_float<double>>,
     [](const void* t) { return PyFloat_FromDouble(*static_cast<const double*>(t)); }},
    {"Boolean", fn_conv_element<&fn_conv_py_bool_to_clr_bool>,
     [](const void* t) { return PyBool_FromLong(*static_cast<const bool*>(t)); }},
    {"DateTime", fn_conv_element<&fn_conv_py_datetime_to_clr_datetime>,
     [](const void* t) { return PyLong_FromLongLong(*static_cast<const int64_t*>(t)); }},
    {"Guid", fn_conv_element<&fn_conv_py_uuid_to_clr_guid>,
     [](const void* t) { return PyBytes_FromStringAndSize(static_cast<const char*>(t), 16); }},
    {"Object", fn_conv_element<&fn_conv_py_variant_to_clr_variant>, build_variant},
};

void* target_of(const Element* element, ElementValue* value) {
    if (element->build == build_variant) return &value->variant;
    return &value->scalar;
}

const Element* find_element(const char* name) {
    for (const Element& element : m_elements) {
        if (std::string_view(element.name) == name) return &element;
    }
    PyErr_Format(PyExc_ValueError, "no element type '%s'", name);
    return nullptr;
}

// nullable(element, value) -> (has_value, element value or None)
PyObject* nullable(PyObject*, PyObject* args) {
    const char* name = nullptr;
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &name, &object)) return nullptr;
    const Element* element = find_element(name);
    if (element == nullptr) return nullptr;
    ElementValue target;
    PyNullableArg arg(element->converter, target_of(element, &target));
    if (!fn_conv_py_nullable_to_clr_nullable(object, &arg)) return nullptr;
    if (!arg.has_value) return Py_BuildValue("(iO)", 0, Py_None);
    PyRef value(element->build(target_of(element, &target)));
    if (!value) return nullptr;
    return Py_BuildValue("(iO)", arg.has_value, value.get());
}

// byref(element, value) -> element value: the target starts at its default
// (Int32 -7, others zero), which an empty list or [None] leaves unchanged.
PyObject* byref(PyObject*, PyObject* args) {
    const char* name = nullptr;
    PyObject* object = nullptr;
    if (!PyArg_ParseTuple(args, "sO", &name, &object)) return nullptr;
    const Element* element = find_element(name);
    if (element == nullptr) return nullptr;
    ElementValue target;
    if (std::string_view(name) == "Int32") target.scalar.int32 = -7;
    PyParamByRef arg(element->converter, target_of(element, &target));
    if (!fn_conv_py_parbyref_to_clr_parbyref(object, &arg)) return nullptr;
    if (arg.list != object) {
        PyErr_SetString(PyExc_AssertionError, "the list was not recorded");
        return nullptr;
    }
    return element->build(target_of(element, &target));
}

// The nullable Int32 property of the receiver.
PyObject* set_nullable_int32(PyObject*, PyObject* args) {
    const Receiver* r = receiver();
    if (r == nullptr) return nullptr;
    int32_t value = 0;
    PyNullableArg arg(fn_conv_element<&fn_conv_py_long_to_clr_int32>, &value);
    if (!PyArg_ParseTuple(args, "O&:set_nullable_int32", fn_conv_py_nullable_to_clr_nullable, &arg)) return nullptr;
    r->set_nullable_int32(arg.has_value, value);
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
}

PyObject* get_nullable_int32(PyObject*, PyObject*) {
    const Receiver* r = receiver();
    if (r == nullptr) return nullptr;
    int32_t has_value = 0;
    int32_t value = r->get_nullable_int32(&has_value);
    if (PyErr_Occurred()) return nullptr;
    if (!has_value) return fn_py_return_none();
    return PyLong_FromLong(value);
}

// get_value(field_name, field_value) -> bool: a method with an open-typed out
// value carried by a list, in the order generated methods follow.
PyObject* get_value(PyObject*, PyObject* args, PyObject* kwargs) {
    const Receiver* r = receiver();
    if (r == nullptr) return nullptr;
    static const char* keywords[] = {"field_name", "field_value", nullptr};
    PyStringArg field_name;
    VariantArg field_value;
    PyParamByRef field_value_ref(fn_conv_element<&fn_conv_py_variant_to_clr_variant>, &field_value);
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&:get_value", const_cast<char**>(keywords),
                                     fn_conv_py_string_to_clr_string, &field_name,
                                     fn_conv_py_parbyref_to_clr_parbyref, &field_value_ref)) {
        return nullptr;
    }
    PyTrPyObjStack<2> out;
    uint8_t found = r->get_value(&field_name, &field_value, out[0]);
    if (PyErr_Occurred()) return nullptr;
    *out[1] = PyBool_FromLong(found);
    if (*out[0] == nullptr) return failure("GetValue");
    if (fn_push_parbyref_outvalue(field_value_ref.list, *out[0]) < 0) return nullptr;
    ++out;
    ++out;
    return *out[1];
}

// push_out(list, value) -> result of the push; the value is passed as a new
// reference, which the probe releases itself when the push did not take it.
PyObject* push_out(PyObject*, PyObject* args) {
    PyObject* list = nullptr;
    PyObject* value = nullptr;
    if (!PyArg_ParseTuple(args, "OO", &list, &value)) return nullptr;
    Py_INCREF(value);
    if (fn_push_parbyref_outvalue(list, value) < 0) {
        Py_DECREF(value);
        return nullptr;
    }
    Py_RETURN_NONE;
}

// objstack(objects, handed) -> list of the first `handed` objects: the guard
// receives a new reference to every object, hands the first `handed` over
// (into the returned list) and must release the rest.
PyObject* objstack(PyObject*, PyObject* args) {
    PyObject* a = nullptr;
    PyObject* b = nullptr;
    PyObject* c = nullptr;
    int handed = 0;
    if (!PyArg_ParseTuple(args, "(OOO)i", &a, &b, &c, &handed)) return nullptr;
    PyRef result(PyList_New(0));
    if (!result) return nullptr;
    PyTrPyObjStack<3> guard;
    PyObject* objects[] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        Py_INCREF(objects[i]);
        guard.get_buffer()[i] = objects[i];
    }
    for (int i = 0; i < handed && i < 3; ++i) {
        PyObject* item = *guard[static_cast<std::size_t>(i)];
        if (PyList_Append(result.get(), item) < 0) return nullptr;
        Py_DECREF(item);  // the list holds it now
        ++guard;
    }
    return result.release();
}

// args_count(given, name or None, minimum, maximum) -> bool
PyObject* args_count(PyObject*, PyObject* args) {
    Py_ssize_t given = 0;
    const char* name = nullptr;
    int minimum = 0, maximum = 0;
    if (!PyArg_ParseTuple(args, "nzii", &given, &name, &minimum, &maximum)) return nullptr;
    if (fn_check_args_count_out_of_range(given, name, minimum, maximum)) return nullptr;
    Py_RETURN_FALSE;
}

// optional_ssize(arguments tuple, default) -> value
PyObject* optional_ssize(PyObject*, PyObject* args) {
    PyObject* arguments = nullptr;
    Py_ssize_t value = 0;
    if (!PyArg_ParseTuple(args, "O!n", &PyTuple_Type, &arguments, &value)) return nullptr;
    if (!fn_conv_py_optional_to_ssize_t(arguments, &value)) return nullptr;
    return PyLong_FromSsize_t(value);
}

PyMethodDef probe_methods[] = {
    {"start", start, METH_NOARGS, nullptr},
    {"wrap", wrap, METH_VARARGS, nullptr},
    {"classify", classify, METH_VARARGS, nullptr},
    {"decode", decode, METH_VARARGS, nullptr},
    {"nullable", nullable, METH_VARARGS, nullptr},
    {"byref", byref, METH_VARARGS, nullptr},
    {"set_nullable_int32", set_nullable_int32, METH_VARARGS, nullptr},
    {"get_nullable_int32", get_nullable_int32, METH_NOARGS, nullptr},
    {"get_value", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(get_value)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"push_out", push_out, METH_VARARGS, nullptr},
    {"objstack", objstack, METH_VARARGS, nullptr},
    {"args_count", args_count, METH_VARARGS, nullptr},
    {"optional_ssize", optional_ssize, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef probe_definition = {
    PyModuleDef_HEAD_INIT, "variant_probe", nullptr, -1, probe_methods, nullptr, nullptr, nullptr, nullptr,
};

PyObject* init_probe() {
    if (fn_intern_identifiers() < 0) return nullptr;
    if (!ready_wrapper_types()) return nullptr;
    PyRef module(PyModule_Create2(&probe_definition, 1013));
    if (!module) return nullptr;
    if (probe_add_type(module.get(), "ClassWrapper", &g_class_wrapper_type) < 0) return nullptr;
    if (probe_add_type(module.get(), "StructWrapper", &g_struct_wrapper_type) < 0) return nullptr;
    return module.release();
}

}  // namespace
}  // namespace tovrin

TOVRIN_MODINIT PyInit_variant_probe() { return tovrin::init_probe(); }
