/*
 * Wraps managed handles in Python objects. The converters choose between the wrapper type the
 * caller expects and the one registered for the handle's run-time type, then pass the handle to
 * the generic constructor, which stores it in the new object. A handle given to these functions is
 * used up on failure too, so a caller must not free it afterwards. Type lookups go through the
 * shared types map, by type key first and by managed type name on a miss.
 */
#include "runtime/py_genesis_conv.h"

#include "host/exchange_host.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_types_map.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {

namespace {

// With this kind the value is a PyObject pointer, not a managed handle, and must not reach
// release().
constexpr int32_t kKindPyObject = 2;
constexpr int32_t kKindStruct = 1;

void release(void* handle) {
    if (handle != nullptr) ExchangeHost::get_instance()->free_instance(handle);
}

// Adds a reference for the caller; the one behind the incoming pointer is left as it was.
PyObject* python_object(void* value) {
    auto* object = static_cast<PyObject*>(value);
    Py_INCREF(object);
    return object;
}

// The registered wrapper type of the handle's run-time type, looked up by name
// once per type key; unregistered types are remembered as null. `failed` is
// set when asking the managed side for the name raised: such an answer is not
// remembered, and the error stays pending.
PyTypeObject* weak_lookup(void* handle, uint64_t key, bool* failed) {
    PyWrpTypesMap& map = PyWrpTypesMap::get_instance();
    PyTypeObject* type = nullptr;
    // A hit may carry a null type, the remembered answer for an unregistered type, which spares
    // asking the managed side again.
    if (map.find_weak(key, &type)) return type;
    std::unique_ptr<std::u16string> name = ExchangeHost::get_instance()->get_type_name(handle);
    if (name == nullptr && PyErr_Occurred()) {
        *failed = true;
        return nullptr;
    }
    // A missing name without a pending error counts as unregistered and is remembered as null too.
    if (name == nullptr || !map.find(*name, &type)) type = nullptr;
    map.add_weak(key, type);
    return type;
}

}  // namespace

PyObject* fn_py_clr_type_generic_new(void* handle, PyTypeObject* type) noexcept {
    // The layout is checked because the handle is later written through a PyClrObject cast, which
    // would corrupt an object of another layout.
    if (type->tp_new == nullptr || !fn_is_clr_wrapper_layout(type)) {
        release(handle);
        PyErr_Format(PyExc_TypeError, "cannot create '%.100s' instances", type->tp_name);
        return nullptr;
    }
    PyObject* object = type->tp_new(type, nullptr, nullptr);
    if (object == nullptr) {
        release(handle);
        return nullptr;
    }
    // From here the object holds the handle, so no path after this releases it.
    reinterpret_cast<PyClrObject*>(object)->handle = handle;
    return object;
}

PyObject* fn_conv_clr_clsobj_to_py_clsobj(void* handle, PyTypeObject* type) noexcept {
    if (handle == nullptr) Py_RETURN_NONE;
    return fn_py_clr_type_generic_new(handle, type);
}

PyObject* fn_conv_clr_vlarr_to_py_vlarr(const VariantArg* arg, PyTypeObject* first, PyTypeObject* second) noexcept {
    if (arg->value == nullptr) Py_RETURN_NONE;
    return fn_py_clr_type_generic_new(arg->value, arg->kind == 0 ? first : second);
}

PyObject* fn_conv_clr_ifcimpl_to_py_ifcimpl(const PyObjectOutArg* arg, PyTypeObject* ifc) noexcept {
    if (arg->handle == nullptr) Py_RETURN_NONE;
    bool failed = false;
    PyTypeObject* found = weak_lookup(arg->handle, arg->type_key, &failed);
    if (failed) {
        release(arg->handle);
        return nullptr;
    }
    // The more specific wrapper is used just when it lists the expected interface; otherwise the
    // object is wrapped as the interface itself.
    bool lists = found != nullptr && fn_contains_implicit_ifc_markattr(found, ifc);
    return fn_py_clr_type_generic_new(arg->handle, lists ? found : ifc);
}

PyObject* fn_conv_clr_ifcimpl_to_py_ifcimpl_wps(const PyCollectionArg* arg, PyTypeObject* ifc) noexcept {
    if (arg->value == nullptr) Py_RETURN_NONE;
    if (arg->kind == kKindPyObject) return python_object(arg->value);
    bool failed = false;
    PyTypeObject* found = weak_lookup(arg->value, arg->type_key, &failed);
    if (failed) {
        release(arg->value);
        return nullptr;
    }
    if (found != nullptr && fn_contains_implicit_ifc_markattr(found, ifc)) {
        return fn_py_clr_type_generic_new(arg->value, found);
    }
    if (arg->kind != kKindStruct) return fn_py_clr_type_generic_new(arg->value, ifc);

    // The interface wrapper holds an object handle: a structure is boxed, and
    // the structure handle itself is no longer needed by anyone.
    const ExchangeHost* exchange = ExchangeHost::get_instance();
    void* boxed = exchange->box_stc_target(arg->value);
    // Freed before the null check, so the structure handle is given up whether or not boxing
    // worked.
    exchange->free_struct(arg->value);
    if (boxed == nullptr) {
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_SystemError, "BoxStcTarget returned no object");
        return nullptr;
    }
    return fn_py_clr_type_generic_new(boxed, ifc);
}

PyObject* fn_conv_clr_absobj_to_py_absobj(const PyCollectionArg* arg, PyTypeObject* type) noexcept {
    if (arg->value == nullptr) Py_RETURN_NONE;
    if (arg->kind == kKindPyObject) return python_object(arg->value);
    bool failed = false;
    PyTypeObject* found = weak_lookup(arg->value, arg->type_key, &failed);
    if (failed) {
        release(arg->value);
        return nullptr;
    }
    // Unlike the interface converters, this one takes a registered run-time type without checking
    // how it relates to the expected type.
    return fn_py_clr_type_generic_new(arg->value, found != nullptr ? found : type);
}

PyObject* fn_conv_clr_btpobj_to_py_btpobj(const PyCollectionArg* arg, PyTypeObject* type) noexcept {
    if (arg->value == nullptr) Py_RETURN_NONE;
    // A Python object handed back is no handle: wrapping it would later
    // release a Python pointer as a managed handle.
    if (arg->kind == kKindPyObject) return python_object(arg->value);
    // Other kinds take the expected type directly; the run-time type is looked up for structures
    // alone.
    if (arg->kind != kKindStruct) return fn_py_clr_type_generic_new(arg->value, type);
    bool failed = false;
    PyTypeObject* found = weak_lookup(arg->value, arg->type_key, &failed);
    if (failed) {
        release(arg->value);
        return nullptr;
    }
    return fn_py_clr_type_generic_new(arg->value, found != nullptr ? found : type);
}

// Uses the map's other table, where a hit is returned as a type without a null meaning. The handle
// is just asked for its name and stays with the caller.
PyTypeObject* get_py_type_object_by_obj(void* handle, uint64_t type_key) noexcept {
    PyWrpTypesMap& map = PyWrpTypesMap::get_instance();
    PyTypeObject* type = nullptr;
    if (map.find(type_key, &type)) return type;
    std::unique_ptr<std::u16string> name = ExchangeHost::get_instance()->get_type_name(handle);
    // An unregistered name is not remembered: it is asked for again next time.
    if (name == nullptr || !map.find(*name, &type)) return nullptr;
    map.add(type_key, type);
    return type;
}

PyObject* fn_write_py_tpo(void* handle, uint64_t type_key) noexcept {
    PyTypeObject* type = get_py_type_object_by_obj(handle, type_key);
    if (type == nullptr) {
        release(handle);
        // A managed error while naming the type is the better report.
        if (!PyErr_Occurred()) PyErr_SetString(PyExc_TypeError, "unknown wrapper type");
        return nullptr;
    }
    return fn_py_clr_type_generic_new(handle, type);
}

int32_t fn_try_write_py_tpo(void* handle, uint64_t type_key, PyObject** out) noexcept {
    PyTypeObject* type = get_py_type_object_by_obj(handle, type_key);
    if (type == nullptr) {
        // The handle is released even when the result is 0, so the caller cannot try another
        // conversion with it. In that case out is left unwritten and no error is pending.
        release(handle);
        if (!PyErr_Occurred()) return 0;
        *out = nullptr;
        return -1;
    }
    PyObject* object = fn_py_clr_type_generic_new(handle, type);
    *out = object;
    // Gives 1 for a new object and -1 with an error pending, which keeps a failed construction
    // apart from the 0 of an unknown type.
    return object != nullptr ? 1 : -1;
}

}  // namespace tovrin
