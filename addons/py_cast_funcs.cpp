#include "addons/py_cast_funcs.h"

#include <cstdint>

#include "host/object_host.h"
// Only for the record layout of a cast result, which every module shares;
// results are recognised through the test taken from the sweepa capsule.
#include "addons/py_cast_op_result.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_ref.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {

namespace {

// The cast method names that the runtime's identifier set does not hold;
// created once and kept for the life of the process.
PyObject* PyWrpIdCastMeth_CastTo = nullptr;
PyObject* PyWrpIdCastMeth_CastFrom = nullptr;
PyObject* PyWrpIdCastMeth_CastAs = nullptr;
PyObject* PyWrpIdCastMeth_ReinterpretObj = nullptr;
PyObject* PyWrpIdCastMeth_AsUniObj = nullptr;
PyObject* PyWrpIdCastMeth_IsAssignable = nullptr;

// Slot 1 of "tovrin.sweepa._C_APIF": the results come from sweepa's type,
// which this module cannot name itself.
using CastResultTest = int32_t (*)(PyObject*);
CastResultTest m_is_cast_op_result = nullptr;

constexpr const char kModuleDoc[] =
    "This module contains the functions for wrapper-type-casting,\n"
    "wrapper-type conversions and wrapper-type-testing";

constexpr const char kTypeCheckA[] = "Argument 'type' must be %.200s object, not '%.200s'";
constexpr const char kTypeCheckB[] = "Argument type must be %.200s object, not '%.200s'";

const char* type_name(PyObject* object) { return Py_TYPE(object)->tp_name; }

bool check_count(PyObject* args, const char* format) {
    Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (given == 2) return true;
    PyErr_Format(PyExc_TypeError, format, static_cast<int>(given));
    return false;
}

bool check_type_arg(PyObject* arg, const char* format) {
    if (PyType_Check(arg)) return true;
    PyErr_Format(PyExc_TypeError, format, PyType_Type.tp_name, type_name(arg));
    return false;
}

// Looked up as an ordinary attribute, so inherited and metaclass marks count.
// New reference, or null with the lookup error pending.
PyObject* castable_mark(PyObject* type) { return PyObject_GetAttr(type, PyWrpIdMarkattr_TovrinClrCastableObj); }

bool has_castable_mark(PyObject* type) {
    PyRef mark(castable_mark(type));
    if (!mark) PyErr_Clear();
    return static_cast<bool>(mark);
}

bool check_wrapper_type(PyObject* type) {
    if (has_castable_mark(type)) return true;
    PyErr_Format(PyExc_ValueError, "Argument 'type' must be wrapper-type, not '%.200s' type",
                 reinterpret_cast<PyTypeObject*>(type)->tp_name);
    return false;
}

// What the managed side is shown for a wrapper object: enumeration members and
// value structures are not wrappers of managed objects themselves.
PyObject* universal_form(PyObject* obj, PyObject* mark) {
    if (mark == Py_Ellipsis) return PyObject_CallMethodObjArgs(obj, PyWrpIdCastMeth_AsUniEnum, nullptr);
    if (mark == Py_True) return PyObject_CallMethodObjArgs(obj, PyWrpIdCastMeth_AsUniObj, nullptr);
    Py_INCREF(obj);
    return obj;
}

// cast and as_of accept only wrapper objects (or None); whatever went wrong on
// the way is reported as the object not being one.
PyObject* universal_form_of_wrapper(PyObject* obj) {
    if (obj == Py_None) {
        Py_INCREF(obj);
        return obj;
    }
    PyRef mark(castable_mark(reinterpret_cast<PyObject*>(Py_TYPE(obj))));
    PyObject* form = mark ? universal_form(obj, mark.get()) : nullptr;
    if (form != nullptr) return form;
    PyErr_Clear();
    PyErr_Format(PyExc_ValueError, "Argument must be a wrapper-type object, not '%.200s'", type_name(obj));
    return nullptr;
}

// Takes over `returned`: it comes back when it is a cast result, else it is
// released and TypeError names what it was.
PyObject* checked_cast_result(PyObject* returned, PyObject* method) {
    if (returned == nullptr) return nullptr;
    if (m_is_cast_op_result(returned)) return returned;
    PyErr_Format(PyExc_TypeError, "The %U method is expected to return a 'cast' operation result , not '%.200s'",
                 method, type_name(returned));
    Py_DECREF(returned);
    return nullptr;
}

bool cast_succeeded(PyObject* result) { return reinterpret_cast<PyShCastOpResult*>(result)->success == Py_True; }

PyObject* cast_item(PyObject* result) {
    PyObject* item = reinterpret_cast<PyShCastOpResult*>(result)->item;
    Py_INCREF(item);
    return item;
}

PyObject* call_cast_method(PyObject* target, PyObject* method, PyObject* arg) {
    return checked_cast_result(PyObject_CallMethodObjArgs(target, method, arg, nullptr), method);
}

// The managed type name of a wrapper, or null (nothing pending) when the
// object holds no handle or the managed side cannot name it.
PyObject* managed_type_name(PyObject* obj) {
    VariantArg variant{};
    if (!fn_conv_py_obj_to_clr_gen_handle(obj, &variant)) return nullptr;
    void* out = nullptr;
    int32_t found = ObjectHost::get_instance()->get_type_name(&variant, &out);
    PyRef name(static_cast<PyObject*>(out));
    // The name only decorates an error message: a failed lookup is dropped.
    if (PyErr_Occurred() || found == 0 || !name || !PyUnicode_Check(name.get())) {
        PyErr_Clear();
        return nullptr;
    }
    return name.release();
}

PyObject* raise_unable_to_cast(PyObject* u, PyObject* dst_type) {
    const char* dst_name = reinterpret_cast<PyTypeObject*>(dst_type)->tp_name;
    if (u == Py_None) return PyErr_Format(PyExc_ValueError, "Unable to cast %S to %.200s type", u, dst_name);
    PyRef name(managed_type_name(u));
    PyRef description(name ? PyUnicode_FromFormat("a '%U' .Net object", name.get())
                           : PyUnicode_FromFormat("a %s object", type_name(u)));
    if (!description) return nullptr;
    return PyErr_Format(PyExc_ValueError, "Unable to cast %U to %.200s type", description.get(), dst_name);
}

PyObject* bool_of_isinstance(PyObject* obj, PyObject* type) {
    int result = PyObject_IsInstance(obj, type);
    if (result < 0) return nullptr;
    return PyBool_FromLong(result);
}

PyObject* raise_not_a_type_object(PyObject* type_object) {
    return PyErr_Format(PyExc_TypeError,
                        "The %U method is expected to return an object of the wrapper-type of .Net System.Type, "
                        "not '%.200s'",
                        PyWrpIdCastMeth_TypeOf, type_name(type_object));
}

// Whether the managed run-time type of `u` is exactly the managed type behind
// `origin_type`.
PyObject* managed_type_identity(PyObject* origin_type, PyObject* u) {
    PyRef type_object(PyObject_CallMethodObjArgs(origin_type, PyWrpIdCastMeth_TypeOf, nullptr));
    if (!type_object) return nullptr;
    void* type_handle = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(type_object.get(), &type_handle)) {
        return raise_not_a_type_object(type_object.get());
    }
    VariantArg variant{};
    if (!fn_conv_py_obj_to_clr_gen_handle(u, &variant)) {
        return PyErr_Format(PyExc_ValueError, "Argument type must be a wrapper-type object, not '%.200s'",
                            type_name(u));
    }
    int32_t status = ObjectHost::get_instance()->is_type_of(type_handle, &variant);
    if (PyErr_Occurred()) return nullptr;
    if (status == -2) return raise_not_a_type_object(type_object.get());
    if (status < 0) {
        PyErr_SetString(PyExc_SystemError, "ObjectHost.IsTypeOf failed without raising an exception");
        return nullptr;
    }
    return PyBool_FromLong(status != 0);
}

// The common opening of is_typeof_eq and is_assignable: `u` receives the
// universal form of `obj`, or stays empty when `obj` is no wrapper object (the
// plain Python test then decides). False with an error pending on failure.
bool universal_form_for_test(PyObject* obj, PyObject* type_arg, PyRef& u) {
    if (obj != Py_None) {
        PyRef mark(castable_mark(reinterpret_cast<PyObject*>(Py_TYPE(obj))));
        if (!mark) {
            PyErr_Clear();
        } else {
            u.reset(universal_form(obj, mark.get()));
            if (!u) return false;
        }
    } else {
        u = PyRef::borrow(Py_None);
    }
    return check_type_arg(type_arg, kTypeCheckB);
}

int intern(PyObject*& slot, const char* text) {
    if (slot == nullptr) slot = PyUnicode_InternFromString(text);
    return slot != nullptr ? 0 : -1;
}

}  // namespace

PyObject* fn_cast(PyObject*, PyObject* args) noexcept {
    if (!check_count(args, "cast() takes exactly 2 positional arguments (%i given)")) return nullptr;
    PyObject* dst_type = PyTuple_GET_ITEM(args, 0);
    PyObject* obj = PyTuple_GET_ITEM(args, 1);
    if (!check_type_arg(dst_type, kTypeCheckA) || !check_wrapper_type(dst_type)) return nullptr;
    PyRef u(universal_form_of_wrapper(obj));
    if (!u) return nullptr;

    PyRef first(call_cast_method(dst_type, PyWrpIdCastMeth_CastTo, u.get()));
    if (!first) return nullptr;
    if (cast_succeeded(first.get())) return cast_item(first.get());
    first.reset();
    if (u.get() == Py_None) return raise_unable_to_cast(u.get(), dst_type);

    // The explicit conversions the object's own type defines towards dst_type.
    PyRef type_object(PyObject_CallMethodObjArgs(dst_type, PyWrpIdCastMeth_TypeOf, nullptr));
    if (!type_object) return nullptr;
    PyRef second(call_cast_method(u.get(), PyWrpIdCastMeth_CastFrom, type_object.get()));
    type_object.reset();
    if (!second) return nullptr;
    if (cast_succeeded(second.get())) {
        PyRef item(cast_item(second.get()));
        return PyObject_CallMethodObjArgs(dst_type, PyWrpIdCastMeth_ReinterpretObj, item.get(), nullptr);
    }
    second.reset();
    return raise_unable_to_cast(u.get(), dst_type);
}

PyObject* fn_as_of(PyObject*, PyObject* args) noexcept {
    if (!check_count(args, "as_of() takes exactly 2 positional arguments (%i given)")) return nullptr;
    PyObject* obj = PyTuple_GET_ITEM(args, 0);
    PyObject* dst_type = PyTuple_GET_ITEM(args, 1);
    // The object is checked first: a non-wrapper object is reported even when
    // the type is wrong too.
    PyRef u(universal_form_of_wrapper(obj));
    if (!u) return nullptr;
    if (!check_type_arg(dst_type, kTypeCheckA) || !check_wrapper_type(dst_type)) return nullptr;

    PyRef result(call_cast_method(dst_type, PyWrpIdCastMeth_CastAs, u.get()));
    if (!result) return nullptr;
    if (cast_succeeded(result.get())) return cast_item(result.get());
    result.reset();
    return raise_unable_to_cast(u.get(), dst_type);
}

PyObject* fn_is_typeof_eq(PyObject*, PyObject* args) noexcept {
    if (!check_count(args, "is_typeof_eq() takes exactly 2 positional arguments (%i given)")) return nullptr;
    PyObject* obj = PyTuple_GET_ITEM(args, 0);
    PyObject* origin_type = PyTuple_GET_ITEM(args, 1);
    PyRef u;
    if (!universal_form_for_test(obj, origin_type, u)) return nullptr;
    // Identity of types, not subclassing: a plain object is of its own type only.
    if (!u || !has_castable_mark(origin_type)) {
        return PyBool_FromLong(reinterpret_cast<PyObject*>(Py_TYPE(obj)) == origin_type);
    }
    return managed_type_identity(origin_type, u.get());
}

PyObject* fn_is_assignable(PyObject*, PyObject* args) noexcept {
    if (!check_count(args, "is_assignable() takes exactly 2 positional arguments (%i given)")) return nullptr;
    PyObject* obj = PyTuple_GET_ITEM(args, 0);
    PyObject* dst_type = PyTuple_GET_ITEM(args, 1);
    PyRef u;
    if (!universal_form_for_test(obj, dst_type, u)) return nullptr;
    if (!u || !has_castable_mark(dst_type)) {
        u.reset();
        return bool_of_isinstance(obj, dst_type);
    }

    PyRef answer(PyObject_CallMethodObjArgs(dst_type, PyWrpIdCastMeth_IsAssignable, u.get(), nullptr));
    if (!answer) return nullptr;
    if (!PyBool_Check(answer.get())) {
        return PyErr_Format(PyExc_TypeError, "The %U method is expected to return a bool, not '%.200s'",
                            PyWrpIdCastMeth_IsAssignable, type_name(answer.get()));
    }
    return answer.release();
}

PyObject* fn_type_of(PyObject*, PyObject* ptype) noexcept {
    if (!check_type_arg(ptype, kTypeCheckB) || !check_wrapper_type(ptype)) return nullptr;
    return PyObject_CallMethodObjArgs(ptype, PyWrpIdCastMeth_TypeOf, nullptr);
}

PyMethodDef kernova_methods[] = {
    {"cast", fn_cast, METH_VARARGS,
     "cast(dst_type, obj)\n"
     "--\n"
     "\n"
     "Casts or converts a wrapper-object to a type\n"
     "\n"
     "The function returns a new wrapper-object of 'dst_type' created for the\n"
     "underlying .Net object of the Python object 'obj'. If 'obj' cannot be\n"
     "cast to 'dst_type', an error occurs. Unlike the 'as_of' function, this\n"
     "function converts 'obj' to 'dst_type' with respect to internal methods\n"
     "possibly defined in 'dst_type' for explicit conversions between\n"
     "'dst_type' and the original'obj' type\n"
     "\n"},
    {"as_of", fn_as_of, METH_VARARGS,
     "as_of(obj, dst_type)\n"
     "--\n"
     "\n"
     "Reinterprets 'obj' as an object of 'dst_type'\n"
     "\n"
     "The function returns a new wrapper-object of 'dst_type' created for the\n"
     "underlying .Net object of the Python object 'obj'. If 'obj' cannot be\n"
     "cast to 'dst_type', an error occurs. Unlike the ':func:`cast`' function\n"
     ", this function converts 'obj' to 'dst_type' without regard to internal\n"
     "methods possibly defined in 'dst_type' for explicit conversions between\n"
     "'dst_type'and the original type of 'obj'\n"
     "\n"},
    {"is_assignable", fn_is_assignable, METH_VARARGS,
     "is_assignable(obj, dst_type)\n"
     "--\n"
     "\n"
     "Returns True if 'obj' can be cast to 'dst_type' with the 'as_of'\n"
     "function, otherwise False\n"
     "\n"},
    {"is_typeof_eq", fn_is_typeof_eq, METH_VARARGS,
     "is_typeof_eq(obj, origin_type)\n"
     "--\n"
     "\n"
     "Returns True if the original wrapper-type of the underlying .Net object\n"
     "of the Python object 'obj' is 'origin_type' otherwise False\n"
     "\n"},
    {"type_of", fn_type_of, METH_O,
     "type_of(ptype)\n"
     "--\n"
     "\n"
     "Returns a wrapper-object representing the underlying .Net type for\n"
     "a ptype\n"
     "\n"},
    {nullptr, nullptr, 0, nullptr},
};

int PyShAddOn_Init(PyObject* module) {
    if (intern(PyWrpIdCastMeth_CastTo, "_cast_to") < 0 || intern(PyWrpIdCastMeth_CastFrom, "_cast_from") < 0 ||
        intern(PyWrpIdCastMeth_CastAs, "_cast_as") < 0 ||
        intern(PyWrpIdCastMeth_ReinterpretObj, "_reinterpret_obj") < 0 ||
        intern(PyWrpIdCastMeth_AsUniObj, "_as_uni_obj") < 0 ||
        intern(PyWrpIdCastMeth_IsAssignable, "_is_assignable") < 0) {
        return -1;
    }
    return PyModule_SetDocString(module, kModuleDoc);
}

void PyShAddOn_AcceptMaintCaps(void** table) { m_is_cast_op_result = reinterpret_cast<CastResultTest>(table[1]); }

}  // namespace tovrin
