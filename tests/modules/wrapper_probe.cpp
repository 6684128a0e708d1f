// wrapper_probe: a test-only module over the assembly "Tovrin.Testing.Wrappers".
//
// `Sample` is written in the shape that every generated class wrapper has: a
// delegate host bound on first use, a creation slot with the class's binding
// check, the shared wrapper slots, its constructor group, a property, static
// members installed as descriptors, `get_type` and the cast protocol. Around
// it: a derived class and an interface (for the result-wrapping rules), a class
// that implements the interface without listing it, a wrapped structure, and a
// `Type` class standing in for the reflection module's. Module functions reach
// the result builders, the wrapper-type table and the handle converters
// directly.
#include <Python.h>

#include <cstring>
#include <string>

#include "host/delegate_host.h"
#include "host/exchange_host.h"
#include "runtime/py_cmethod_type.h"
#include "runtime/py_common_host.h"
#include "runtime/py_exception_chaining.h"
#include "runtime/py_genesis_conv.h"
#include "runtime/py_get_type_meth.h"
#include "runtime/py_instance_method_descr.h"
#include "runtime/py_intern_id.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_mixed_method_descr.h"
#include "runtime/py_module_config.h"
#include "runtime/py_ref.h"
#include "runtime/py_static_field_descr.h"
#include "runtime/py_static_method_descr.h"
#include "runtime/py_str_convert.h"
#include "runtime/py_type_protocol.h"
#include "runtime/py_types_map.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"
#include "tests/modules/probe_support.h"

// Readies a set of static wrapper types over managed handles, then gives Python functions that
// feed raw handles and type keys to the converters and report the outcome. Start-up comes first:
// `init_probe` starts the managed host, creates the module, and has `build_types` fill, ready,
// register and mark the types. A delegate host is built once, on first use, and its binding
// outcome is cached in a validity state that the creation slots and cast functions consult before
// they go on. Handles travel through Python as plain integers, so a value from `produce` can be
// passed on to `build`, `wrap` or `type_object`.
extern const tovrin::ModuleConfig tovrin_module_config = {
    "wrapper_probe",
    "wrappers",
    "Tovrin.Testing.Wrappers",
    /*check_object_host=*/true,
};

namespace tovrin {
namespace {

// Slot 0 of "tovrin.sweepa._C_APIF".
PyObject* (*PyShCastOpResult_New)(int32_t success, PyObject* item) = nullptr;

// ---- delegate hosts ------------------------------------------------------------

// The cast members every wrapper type binds.
struct CastSlots {
    // `out` receives a handle, which `type_of` turns into a Python object through the Type
    // converter. A return of 0 is an error only if a Python exception is also pending.
    int32_t (*btp_TypeOf)(void** out) = nullptr;
    // A return of 0 means the cast does not apply, and -1 with a pending exception means an error.
    // Otherwise `out` holds the handle of the result. `btp_CastAs` is read the same way.
    int32_t (*btp_CastTo)(const VariantArg* arg, void** out) = nullptr;
    int32_t (*btp_CastAs)(const VariantArg* arg, void** out) = nullptr;
    // Takes a bare handle rather than a variant. The answer is any non-zero value for yes, and an
    // error shows only as a pending Python exception.
    int32_t (*btp_IsAssignable)(void* handle) = nullptr;
    int32_t (*btp_ReInterpretObj)(void* handle, void** out) = nullptr;

    // The binder fills the slot passed beside each name, so the string and the member must stay
    // paired. Errors are not looked at here: the host that owns the slots asks the binder once,
    // after its last bind.
    void bind(DelegateBinder& binder) {
        binder.bind("btp_TypeOf", btp_TypeOf);
        binder.bind("btp_CastTo", btp_CastTo);
        binder.bind("btp_CastAs", btp_CastAs);
        binder.bind("btp_IsAssignable", btp_IsAssignable);
        binder.bind("btp_ReInterpretObj", btp_ReInterpretObj);
    }
};

// Holds the delegates behind Sample's constructor, members and casts. The slots start as null and
// are filled only by the private constructor. A failed binding raises nothing there; it is kept as
// a flag and a message for `host_failed` to read later.
class PyHost_cs_5A3C17E2_Sample {
public:
    static const PyHost_cs_5A3C17E2_Sample* get_instance() {
        // The function-local static delays binding until the first call, when the exchange host
        // can already supply the assembly name. It also makes the outcome final: a failed binding
        // is not tried again by later calls.
        static const PyHost_cs_5A3C17E2_Sample instance;
        return &instance;
    }
    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }

    // Read from the exchange host in the initializer list, because the constructor body passes it
    // to the binder as its first step.
    const char* m_assembly_name;
    bool m_not_valid = false;
    std::string m_error_msg;
    // Returns the handle of a new managed object that the caller owns. `sample_init` either stores
    // it in the wrapper or frees it.
    void* (*ctor_000_Sample)(const PyStringArg* name) = nullptr;
    PyObject* (*get_Name)(void* handle) = nullptr;
    void (*set_Name)(void* handle, const PyStringArg* value) = nullptr;
    void* (*call_000_Same)(void* handle) = nullptr;
    void* (*call_000_Create)(const PyStringArg* type_name) = nullptr;
    void (*call_000_CreateShape)(const PyStringArg* type_name, PyObjectOutArg* out) = nullptr;
    void (*call_000_Produce)(const PyStringArg* type_name, PyCollectionArg* out) = nullptr;
    int32_t (*getsa_Count)() = nullptr;
    CastSlots casts;

private:
    PyHost_cs_5A3C17E2_Sample() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
        DelegateBinder binder(m_assembly_name, "WrpNs_Tovrin.WrpNs_Testing.WrpNs_Wrappers.WrpCs_Sample_5A3C17E2");
        binder.bind("ctor_000_Sample", ctor_000_Sample);
        binder.bind("get_Name", get_Name);
        binder.bind("set_Name", set_Name);
        binder.bind("call_000_Same", call_000_Same);
        binder.bind("call_000_Create", call_000_Create);
        binder.bind("call_000_CreateShape", call_000_CreateShape);
        binder.bind("call_000_Produce", call_000_Produce);
        binder.bind("getsa_Count", getsa_Count);
        casts.bind(binder);
        // Asked after the last bind, including those in `casts`, so one flag covers the whole
        // host. An earlier call would miss the later slots.
        m_not_valid = !binder.ok();
        m_error_msg = binder.take_error_msg();
    }
};

// Hosts that bind the cast members only.
template <const char* const* ManagedType>
class PyHost_casts {
public:
    // Each template argument gives a separate class and so a separate static instance. The derived
    // class and the interface therefore bind, and can fail, independently of each other.
    static const PyHost_casts* get_instance() {
        static const PyHost_casts instance;
        return &instance;
    }
    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }

    const char* m_assembly_name;
    bool m_not_valid = false;
    std::string m_error_msg;
    CastSlots casts;

private:
    PyHost_casts() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {
        DelegateBinder binder(m_assembly_name, *ManagedType);
        casts.bind(binder);
        m_not_valid = !binder.ok();
        m_error_msg = binder.take_error_msg();
    }
};

// The name is a named object because a string literal cannot be a template argument. The host
// template takes the address of this pointer and dereferences it when it creates its binder.
constexpr const char* kDerivedManaged = "WrpNs_Tovrin.WrpNs_Testing.WrpNs_Wrappers.WrpCs_SampleDerived_9B04D6F1";
constexpr const char* kShapeManaged = "WrpNs_Tovrin.WrpNs_Testing.WrpNs_Wrappers.WrpCs_ISampleShape_C3F1825D";
using PyHost_cs_9B04D6F1_SampleDerived = PyHost_casts<&kDerivedManaged>;
using PyHost_cs_C3F1825D_ISampleShape = PyHost_casts<&kShapeManaged>;

// ---- validity: each class checks its own host, then the types it refers to --

struct ValidityState {
    // The default state is a usable type, which is what `always_valid` relies on.
    bool not_valid = false;
    // Set when the failure lies in a type this one refers to and not in its own host. It makes
    // `invalidate` add a second error on top of the first.
    bool inherited = false;
    std::string message;
};

// Forces the host to be built if this is its first use. The message is written only on failure, so
// several calls can share one string and it keeps the text of the first host that failed, provided
// the caller stops there.
template <class Host>
bool host_failed(std::string* message) {
    const Host* host = Host::get_instance();
    if (!host->is_not_valid()) return false;
    *message = host->error_msg();
    return true;
}

const ValidityState& sample_state() {
    // The lambda runs once and its result is kept, so later creations and casts pay only for
    // reading a flag. The same pattern serves the other two state functions.
    static const ValidityState state = [] {
        ValidityState s;
        s.not_valid = host_failed<PyHost_cs_5A3C17E2_Sample>(&s.message);
        return s;
    }();
    return state;
}

const ValidityState& shape_state() {
    static const ValidityState state = [] {
        ValidityState s;
        s.not_valid = host_failed<PyHost_cs_C3F1825D_ISampleShape>(&s.message);
        return s;
    }();
    return state;
}

// Own host, then the wrapped base type, then each additional interface.
const ValidityState& derived_state() {
    static const ValidityState state = [] {
        ValidityState s;
        // A failure of the type's own host is reported alone, without the `inherited` mark. The
        // hosts of the base and the interface are not examined in that case.
        if (host_failed<PyHost_cs_9B04D6F1_SampleDerived>(&s.message)) {
            // Here `inherited` stays false, so the user sees a single TypeError with the binding
            // message.
            s.not_valid = true;
        } else if (host_failed<PyHost_cs_5A3C17E2_Sample>(&s.message) ||
                   host_failed<PyHost_cs_C3F1825D_ISampleShape>(&s.message)) {
            // The `||` above stops at the first failing host, so `message` describes the base if
            // both the base and the interface failed.
            s.not_valid = s.inherited = true;
        }
        return s;
    }();
    return state;
}

// True when the type is unusable, with the TypeError raised.
bool invalidate(const ValidityState& state) {
    if (!state.not_valid) return false;
    PyErr_SetString(PyExc_TypeError, state.message.c_str());
    // The first TypeError carries the binding message of the referenced type, and this one is
    // chained to it to tell that the fault was inherited. The order matters, as the chaining needs
    // the first error to be pending.
    if (state.inherited) PyShlErr_ChainFormat(PyExc_TypeError, "one or more refereced type is not initialized");
    return true;
}

// The creation slot of a class: the binding check, then an empty wrapper whose
// handle the caller fills.
template <const ValidityState& (*State)()>
PyObject* wrpPy_tybm_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    // The state is a template argument because `tp_new` has a fixed signature with no room for it.
    // Each state thus gets its own function that can be put in a slot.
    if (invalidate(State())) return nullptr;
    // The constructor arguments are not passed on; `tp_init` receives them separately. The generic
    // allocator zeroes the object, so `handle` is null until it is filled, and `sample_init`
    // depends on that to tell a first call from a repeated one.
    return PyType_GenericNew(type, nullptr, nullptr);
}

const ValidityState& always_valid() {
    // Types without a delegate host use this state, so they can share the same creation template
    // while their check always passes.
    static const ValidityState state;
    return state;
}

// ---- type records ----------------------------------------------------------------

PyTypeObject wrpPy_tyds_5A3C17E2_Sample = new_static_type("wrapper_probe.Sample", sizeof(PyClrObject));
PyTypeObject wrpPy_tyds_9B04D6F1_SampleDerived = new_static_type("wrapper_probe.SampleDerived", sizeof(PyClrObject));
PyTypeObject wrpPy_tyds_C3F1825D_ISampleShape = new_static_type("wrapper_probe.ISampleShape", sizeof(PyClrObject));
PyTypeObject wrpPy_tyds_2E7A90C4_SampleOther = new_static_type("wrapper_probe.SampleOther", sizeof(PyClrObject));
PyTypeObject wrpPy_tyds_71D4E0AB_SamplePoint = new_static_type("wrapper_probe.SamplePoint", sizeof(PyClrObject));
PyTypeObject wrpPy_tyds_C08ECFAB_Type = new_static_type("wrapper_probe.Type", sizeof(PyClrObject));

// An unchecked cast: `self` must be an object with the PyClrObject layout. The getters and methods
// of Sample meet this because Python's own descriptors reject a `self` of another type before
// calling them.
void* handle_of(PyObject* self) { return reinterpret_cast<PyClrObject*>(self)->handle; }

// The type is tested first so that the error names what was passed, for example "expected str, got
// int". The converter reports success as 1, hence the comparison.
bool as_string_arg(PyObject* object, PyStringArg* arg) {
    if (!PyUnicode_Check(object)) {
        PyErr_Format(PyExc_TypeError, "expected str, got %.100s", Py_TYPE(object)->tp_name);
        return false;
    }
    return fn_conv_py_string_to_clr_string_value(object, arg) == 1;
}

// Keeps an error that is already pending and raises SystemError only when a delegate failed
// silently, since returning null without an exception is itself an error in Python. The null
// result lets callers return the call directly.
PyObject* no_result(const char* member) {
    if (!PyErr_Occurred()) PyErr_Format(PyExc_SystemError, "%s reported a failure without an error", member);
    return nullptr;
}

// ---- the cast protocol (one set per class) ------------------------------------

template <PyTypeObject* Type, class Host, const ValidityState& (*State)()>
struct CastProtocol {
    // Goes to the host singleton each time, which binds it on first use. The slots may be null
    // after a failed binding, so the functions below check the state before they call one.
    static const CastSlots& slots() { return Host::get_instance()->casts; }

    static PyObject* type_of(PyObject*, PyObject*) noexcept {
        if (invalidate(State())) return nullptr;
        void* out = nullptr;
        if (slots().btp_TypeOf(&out) == 0 && PyErr_Occurred()) return nullptr;
        // Calls through a function pointer that `init_probe` sets to `convert_type`, so the
        // managed type comes back as this module's own Type wrapper.
        return wrpPyl_convcaps_clr_to_py_C08ECFAB_Type(out);
    }

    // Shared body of `cast_to` and `cast_as`, which differ only in the delegate they pass. They
    // read the slot before the validity check here, which does no harm because the pointer is not
    // called until the check has passed.
    static PyObject* cast(int32_t (*delegate)(const VariantArg*, void**), PyObject* object) {
        if (invalidate(State())) return nullptr;
        VariantArg arg{};
        // An object with no managed form is an unsuccessful cast and not an exception, so the
        // caller gets the result (0, None).
        if (!fn_conv_py_obj_to_clr_gen_handle(object, &arg)) return PyShCastOpResult_New(0, Py_None);
        void* out = nullptr;
        int32_t status = delegate(&arg, &out);
        if (status == 0) return PyShCastOpResult_New(0, Py_None);
        // -1 counts as an error only with an exception pending. The test for 0 has already dealt
        // with the plain refusal.
        if (status == -1 && PyErr_Occurred()) return nullptr;
        // The PyRef owns the new wrapper until the function returns, which also releases it if
        // building the result record fails.
        PyRef item(fn_conv_clr_clsobj_to_py_clsobj(out, Type));
        if (!item) return nullptr;
        return PyShCastOpResult_New(1, item.get());
    }

    static PyObject* cast_to(PyObject*, PyObject* object) noexcept { return cast(slots().btp_CastTo, object); }
    static PyObject* cast_as(PyObject*, PyObject* object) noexcept { return cast(slots().btp_CastAs, object); }
    // Reports no success for every argument and calls no delegate, so it needs no validity check.
    static PyObject* cast_from(PyObject*, PyObject*) noexcept { return PyShCastOpResult_New(0, Py_None); }

    static PyObject* is_assignable(PyObject*, PyObject* object) noexcept {
        if (invalidate(State())) return nullptr;
        VariantArg arg{};
        // An object that gives no non-null handle is answered with False, not with an exception,
        // and the delegate is not called.
        if (!fn_conv_py_obj_to_clr_gen_not_null_handle(object, &arg)) Py_RETURN_FALSE;
        int32_t answer = slots().btp_IsAssignable(arg.value);
        // The integer answer has no value reserved for failure, so the exception state must be
        // read before the answer is used.
        if (PyErr_Occurred()) return nullptr;
        return PyBool_FromLong(answer != 0);
    }

    // Without the reflection module any class wrapper stands for a managed
    // Object here.
    static PyObject* reinterpret_obj(PyObject*, PyObject* object) noexcept {
        if (invalidate(State())) return nullptr;
        void* handle = nullptr;
        // None skips the conversion and goes to the delegate as a null handle. For anything else a
        // failed conversion is a TypeError, unlike in `cast`, where it gives an unsuccessful
        // result.
        if (object != Py_None && !fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &handle)) {
            PyErr_Format(PyExc_TypeError, "_reinterpret_obj() expects a .Net Object argument, got a %.100s object",
                         Py_TYPE(object)->tp_name);
            return nullptr;
        }
        void* out = nullptr;
        if (slots().btp_ReInterpretObj(handle, &out) == 0 && PyErr_Occurred()) return nullptr;
        return fn_conv_clr_clsobj_to_py_clsobj(out, Type);
    }
};

// Expands to table rows without a trailing comma, so the user of the macro writes the comma and
// the terminating row. The static rows are called on the class, while `get_type` and `_cast_from`
// need an instance.
#define PROBE_CAST_METHODS(P)                                                           \
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},                         \
    {"_type_of", P::type_of, METH_NOARGS | METH_STATIC, nullptr},                       \
    {"_cast_to", P::cast_to, METH_O | METH_STATIC, nullptr},                            \
    {"_cast_from", P::cast_from, METH_O, nullptr},                                      \
    {"_is_assignable", P::is_assignable, METH_O | METH_STATIC, nullptr},                \
    {"_reinterpret_obj", P::reinterpret_obj, METH_O | METH_STATIC, nullptr},            \
    {"_cast_as", P::cast_as, METH_O | METH_STATIC, nullptr}

using SampleCasts = CastProtocol<&wrpPy_tyds_5A3C17E2_Sample, PyHost_cs_5A3C17E2_Sample, &sample_state>;
using DerivedCasts =
    CastProtocol<&wrpPy_tyds_9B04D6F1_SampleDerived, PyHost_cs_9B04D6F1_SampleDerived, &derived_state>;
using ShapeCasts = CastProtocol<&wrpPy_tyds_C3F1825D_ISampleShape, PyHost_cs_C3F1825D_ISampleShape, &shape_state>;

// ---- Sample's own members ------------------------------------------------------

const PyHost_cs_5A3C17E2_Sample* sample_host() { return PyHost_cs_5A3C17E2_Sample::get_instance(); }

// Sample(name): the constructor group of one overload.
int sample_init(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    // The parser accepts the argument by position or as `name=`. The list must end with a null
    // pointer and match the single "O" in the format.
    static const char* keywords[] = {"name", nullptr};
    PyObject* name = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:Sample", const_cast<char**>(keywords), &name)) return -1;
    PyStringArg arg;
    if (!as_string_arg(name, &arg)) return -1;
    void* handle = sample_host()->ctor_000_Sample(&arg);
    // Covers both kinds of failure: a pending exception, with or without a handle, and a null
    // handle without an exception. A handle that came with an exception is freed here, as no
    // wrapper will own it.
    if (PyErr_Occurred() || handle == nullptr) {
        if (handle != nullptr) ExchangeHost::get_instance()->free_instance(handle);
        no_result("ctor_000_Sample");
        return -1;
    }
    auto* wrapper = reinterpret_cast<PyClrObject*>(self);
    // Python code may call `__init__` again on a finished object. The old handle is freed only
    // after the new one exists, so a failed second call leaves the wrapper as it was.
    if (wrapper->handle != nullptr) ExchangeHost::get_instance()->free_instance(wrapper->handle);
    wrapper->handle = handle;
    return 0;
}

PyObject* sample_get_name(PyObject* self, void*) noexcept {
    PyObject* value = sample_host()->get_Name(handle_of(self));
    // The exception is checked before the value, and a value that came with it is released so that
    // it does not leak. A null value without an exception ends in `no_result`.
    if (PyErr_Occurred()) {
        Py_XDECREF(value);
        return nullptr;
    }
    return value != nullptr ? value : no_result("get_Name");
}

int sample_set_name(PyObject* self, PyObject* value, void*) noexcept {
    // Python calls the setter with a null value for `del obj.name`, so this must be caught before
    // the value is inspected.
    if (value == nullptr) {
        PyErr_SetString(PyExc_TypeError, "can't delete attribute");
        return -1;
    }
    PyStringArg arg;
    if (!as_string_arg(value, &arg)) return -1;
    sample_host()->set_Name(handle_of(self), &arg);
    return PyErr_Occurred() ? -1 : 0;
}

PyObject* sample_same(PyObject* self, PyObject*) noexcept {
    void* handle = sample_host()->call_000_Same(handle_of(self));
    if (PyErr_Occurred()) return nullptr;
    // Sample is the declared type of the result, and the converter gets it along with the bare
    // handle.
    return fn_conv_clr_clsobj_to_py_clsobj(handle, &wrpPy_tyds_5A3C17E2_Sample);
}

// Sample.create(type_name): a class result, wrapped with the declared type.
PyObject* sample_create(PyObject*, PyObject* name) noexcept {
    // A static method can run before any instance exists, so the creation slot may not have
    // checked the binding yet. `create_shape` and the COUNT getter check for the same reason.
    if (invalidate(sample_state())) return nullptr;
    PyStringArg arg;
    if (!as_string_arg(name, &arg)) return nullptr;
    void* handle = sample_host()->call_000_Create(&arg);
    if (PyErr_Occurred()) return nullptr;
    return fn_conv_clr_clsobj_to_py_clsobj(handle, &wrpPy_tyds_5A3C17E2_Sample);
}

// Sample.create_shape(type_name): an ISampleShape result.
PyObject* sample_create_shape(PyObject*, PyObject* name) noexcept {
    if (invalidate(sample_state())) return nullptr;
    PyStringArg arg;
    if (!as_string_arg(name, &arg)) return nullptr;
    PyObjectOutArg out;
    sample_host()->call_000_CreateShape(&arg, &out);
    if (PyErr_Occurred()) return nullptr;
    // An interface result comes in an out record that holds a handle and a type key, where
    // `create` gets only a handle. The converter is given the whole record together with the
    // interface's type.
    return fn_conv_clr_ifcimpl_to_py_ifcimpl(&out, &wrpPy_tyds_C3F1825D_ISampleShape);
}

PyObject* sample_get_count(PyObject*, void*) noexcept {
    if (invalidate(sample_state())) return nullptr;
    // `self` is ignored, so the getter can serve a field that is read from the class.
    int32_t count = sample_host()->getsa_Count();
    if (PyErr_Occurred()) return nullptr;
    return PyLong_FromLong(count);
}

PyMethodDef sample_methods[] = {
    {"same", sample_same, METH_NOARGS, nullptr},
    {"create", sample_create, METH_O | METH_STATIC, nullptr},
    {"create_shape", sample_create_shape, METH_O | METH_STATIC, nullptr},
    PROBE_CAST_METHODS(SampleCasts),
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef sample_getset[] = {
    {const_cast<char*>("name"), sample_get_name, sample_set_name, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// ---- members installed as descriptors ------------------------------------------
// Native functions that tell back what they were called with.

PyObject* self_or_none(PyObject* self) { return self != nullptr ? self : Py_None; }

// For a call without arguments the second parameter is normally null and shows as None, so a call
// bound to `x` gives ("noargs", x, None).
PyObject* echo_noargs(PyObject* self, PyObject* arg) noexcept {
    return Py_BuildValue("(sOO)", "noargs", self_or_none(self), self_or_none(arg));
}

PyObject* echo_o(PyObject* self, PyObject* arg) noexcept {
    return Py_BuildValue("(sOO)", "o", self_or_none(self), arg);
}

// `kwargs` is null when the call has no keywords. The result then ends in None, which tests can
// tell apart from an empty dict.
PyObject* echo_varkw(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    return Py_BuildValue("(sOOO)", "varkw", self_or_none(self), args, self_or_none(kwargs));
}

PyObject* describe_instance(PyObject* self, PyObject*) noexcept {
    return Py_BuildValue("(sO)", "instance", self);
}

// The descriptors are created from the addresses of these rows, so the table has static storage.
// `install_echo_members` picks rows by index: 0 to 2 are instance methods, 3 and 4 static ones.
// `echo_varkw` takes three parameters, so it is cast through a neutral function type and the
// METH_KEYWORDS flag records its real form.
PyMethodDef echo_defs[] = {
    {"echo_noargs", echo_noargs, METH_NOARGS, "Takes no arguments."},
    {"echo_o", echo_o, METH_O, nullptr},
    {"echo_varkw", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(echo_varkw)),
     METH_VARARGS | METH_KEYWORDS, ""},
    {"static_echo", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(echo_varkw)),
     METH_VARARGS | METH_KEYWORDS | METH_STATIC, "A static method."},
    {"static_noargs", echo_noargs, METH_NOARGS | METH_STATIC, nullptr},
};

// Shares the name "describe" with the instance form below. Both go into one mixed descriptor, and
// their results differ ("varkw" against "instance"), which shows the form that was chosen.
PyMethodDef describe_static = {"describe", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(echo_varkw)),
                               METH_VARARGS | METH_KEYWORDS | METH_STATIC, "Static form."};
PyMethodDef describe_instance_def = {"describe", describe_instance, METH_NOARGS, "Instance form."};

// There is no setter, and the getter is the one that asks the managed side for the count.
PyGetSetDef count_field = {const_cast<char*>("COUNT"), sample_get_count, nullptr,
                           const_cast<char*>("Reads of this field."), nullptr};

int install(PyTypeObject* owner, const char* name, PyObject* descriptor) {
    // Takes over the new reference, so callers can pass a creation call directly. A null from a
    // failed creation is caught on the next line and its exception passes through.
    PyRef held(descriptor);
    if (!held) return -1;
    // Writes to the type's dictionary directly, because static types refuse ordinary attribute
    // assignment. The dictionary exists only after `PyType_Ready`, so the owner must be ready by
    // then.
    if (PyDict_SetItemString(owner->tp_dict, name, held.get()) < 0) return -1;
    // Python caches attribute lookups per type. Without this call a name looked up earlier could
    // keep its old result.
    PyType_Modified(owner);
    return 0;
}

// The echo members as instance-method descriptors (the last two static).
int install_echo_members(PyTypeObject* owner) {
    // The bounds follow the order of `echo_defs`. A row added or moved there needs both loops
    // adjusted, or it will get the wrong kind of descriptor.
    for (int i = 0; i < 3; ++i) {
        if (install(owner, echo_defs[i].ml_name, PyShDescr_NewInstanceMethod(owner, &echo_defs[i])) < 0) return -1;
    }
    for (int i = 3; i < 5; ++i) {
        if (install(owner, echo_defs[i].ml_name, PyShDescr_NewStaticMethod(owner, &echo_defs[i])) < 0) return -1;
    }
    return 0;
}

// The static-member installer of Sample.
int install_sample_statics() {
    // Runs after Sample has been readied, as `install` needs its dictionary. The subclass sees
    // these members through normal inheritance.
    PyTypeObject* owner = &wrpPy_tyds_5A3C17E2_Sample;
    if (install(owner, "COUNT", PyShDescr_NewStaticField(owner, &count_field)) < 0) return -1;
    if (install(owner, "describe", PyShDescr_NewMixedMethod(owner, &describe_static, &describe_instance_def)) < 0) {
        return -1;
    }
    return install_echo_members(owner);
}

// ---- the other types -------------------------------------------------------------

PyMethodDef derived_methods[] = {PROBE_CAST_METHODS(DerivedCasts), {nullptr, nullptr, 0, nullptr}};
PyMethodDef shape_methods[] = {PROBE_CAST_METHODS(ShapeCasts), {nullptr, nullptr, 0, nullptr}};
PyMethodDef plain_methods[] = {{"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},
                               {nullptr, nullptr, 0, nullptr}};
// Structures use their own `get_type` function, in line with the separate structure slots set in
// `fill_types`.
PyMethodDef point_methods[] = {{"get_type", wrapClrStruct_get_type, METH_NOARGS, nullptr},
                               {nullptr, nullptr, 0, nullptr}};

// Sets only the slots that wrappers of reference types share, plus the three that vary. It must
// run before `PyType_Ready`, which turns the method table into dictionary entries and inherits
// slots still empty.
void class_slots(PyTypeObject* type, PyMethodDef* methods, newfunc creation, initproc init) {
    type->tp_dealloc = wrapClrObject_tp_dealloc;
    type->tp_repr = wrapClrObject_str;
    type->tp_hash = wrapClrObject_hash;
    type->tp_richcompare = wrapClrObject_tp_richcompare;
    type->tp_methods = methods;
    type->tp_new = creation;
    type->tp_init = init;
}

void fill_types() {
    class_slots(&wrpPy_tyds_5A3C17E2_Sample, sample_methods, wrpPy_tybm_tp_new<&sample_state>, sample_init);
    wrpPy_tyds_5A3C17E2_Sample.tp_getset = sample_getset;
    // The explicit init matters here: an empty slot would be inherited from Sample, and
    // `SampleDerived("x")` would then hold a handle made by Sample's constructor.
    class_slots(&wrpPy_tyds_9B04D6F1_SampleDerived, derived_methods, wrpPy_tybm_tp_new<&derived_state>,
                wrapClrObject_tp_init_fault);
    // Must be set before the type is readied, since the method resolution order and the inherited
    // slots are worked out from it.
    wrpPy_tyds_9B04D6F1_SampleDerived.tp_base = &wrpPy_tyds_5A3C17E2_Sample;
    class_slots(&wrpPy_tyds_C3F1825D_ISampleShape, shape_methods, wrpPy_tybm_tp_new<&shape_state>,
                wrapClrObject_tp_init_fault);
    class_slots(&wrpPy_tyds_2E7A90C4_SampleOther, plain_methods, wrpPy_tybm_tp_new<&always_valid>,
                wrapClrObject_tp_init_fault);
    class_slots(&wrpPy_tyds_C08ECFAB_Type, plain_methods, wrpPy_tybm_tp_new<&always_valid>,
                wrapClrObject_tp_init_fault);

    // Does not go through `class_slots`, because destruction, text, hash and comparison all use
    // the structure versions.
    PyTypeObject& point = wrpPy_tyds_71D4E0AB_SamplePoint;
    point.tp_dealloc = wrapClrStruct_tp_dealloc;
    point.tp_repr = wrapClrStruct_str;
    point.tp_hash = wrapClrStruct_hash;
    point.tp_richcompare = wrapClrStruct_tp_richcompare;
    point.tp_methods = point_methods;
    point.tp_new = wrpPy_tybm_tp_new<&always_valid>;
    point.tp_init = wrapClrObject_tp_init_fault;
}

PyObject* convert_type(void* handle) { return fn_conv_clr_clsobj_to_py_clsobj(handle, &wrpPy_tyds_C08ECFAB_Type); }

// ---- module functions -------------------------------------------------------------

PyObject* as_type(PyTypeObject* type) {
    PyObject* object = type != nullptr ? reinterpret_cast<PyObject*>(type) : Py_None;
    Py_INCREF(object);
    return object;
}

// Goes through `uintptr_t` so that the integer has pointer width before the cast. It is the
// reverse of the conversion in `handle_value`.
void* as_pointer(unsigned long long value) { return reinterpret_cast<void*>(static_cast<uintptr_t>(value)); }

// produce(type_name) -> (kind, value, type_key): a result record straight from
// the managed side; the caller owns the handle in it.
PyObject* produce(PyObject*, PyObject* name) {
    PyStringArg arg;
    if (!as_string_arg(name, &arg)) return nullptr;
    PyCollectionArg out;
    sample_host()->call_000_Produce(&arg, &out);
    if (PyErr_Occurred()) return nullptr;
    // "K" passes the handle and key as unsigned 64-bit integers, so high bits do not turn into
    // negative numbers. The tuple has the order that `build` expects after its rule name.
    return Py_BuildValue("(iKK)", out.kind, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(out.value)),
                         static_cast<unsigned long long>(out.type_key));
}

// build(rule, kind, value, type_key): the result builder of a rule over a
// record; the builder takes the handle over.
PyObject* build(PyObject*, PyObject* args) {
    const char* rule = nullptr;
    int kind = 0;
    unsigned long long value = 0, key = 0;
    if (!PyArg_ParseTuple(args, "siKK", &rule, &kind, &value, &key)) return nullptr;
    PyCollectionArg record;
    record.kind = kind;
    record.value = as_pointer(value);
    record.type_key = key;
    PyTypeObject* sample = &wrpPy_tyds_5A3C17E2_Sample;
    PyTypeObject* shape = &wrpPy_tyds_C3F1825D_ISampleShape;
    std::string name(rule);
    // The rules read different parts of the record. "class" uses only the handle, "ifc" the handle
    // and key, and "abs" and "btp" get all three, so `build("class", 7, h, 0)` ignores the 7 and
    // the 0.
    if (name == "class") return fn_conv_clr_clsobj_to_py_clsobj(record.value, sample);
    if (name == "vlarr") {
        VariantArg variant;
        variant.kind = kind;
        variant.value = record.value;
        return fn_conv_clr_vlarr_to_py_vlarr(&variant, sample, &wrpPy_tyds_71D4E0AB_SamplePoint);
    }
    if (name == "ifc") {
        PyObjectOutArg out;
        out.handle = record.value;
        out.type_key = key;
        return fn_conv_clr_ifcimpl_to_py_ifcimpl(&out, shape);
    }
    if (name == "ifc_wps") return fn_conv_clr_ifcimpl_to_py_ifcimpl_wps(&record, shape);
    if (name == "abs") return fn_conv_clr_absobj_to_py_absobj(&record, sample);
    if (name == "btp") return fn_conv_clr_btpobj_to_py_btpobj(&record, sample);
    if (name == "tpo") return fn_write_py_tpo(record.value, key);
    if (name == "try_tpo") {
        PyObject* out = Py_None;  // untouched unless the callback writes it
        // `out` starts as a borrowed None, so its ownership depends on the status. With 1 it holds
        // a new reference that "N" hands over; with other values "O" adds a reference of its own.
        int32_t status = fn_try_write_py_tpo(record.value, key, &out);
        if (status == -1) {
            // The pending creation error travels as the second item.
            PyErrorState error = PyErrorState::fetch_normalized();
            // The tuple is built only after the error has been fetched, since a result returned
            // with an exception still pending would be turned into a SystemError. The tuple takes
            // its own reference to the exception before `error.clear()` runs.
            PyObject* result = Py_BuildValue("(iO)", status, error.value ? error.value : Py_None);
            error.clear();
            return result;
        }
        if (status == 1) return Py_BuildValue("(iN)", status, out);
        return Py_BuildValue("(iO)", status, out);
    }
    PyErr_Format(PyExc_ValueError, "unknown rule %s", rule);
    return nullptr;
}

PyObject* find_name(PyObject*, PyObject* name) {
    Py_ssize_t size = 0;
    PyRef utf16(PyUnicode_AsEncodedString(name, "utf-16-le", "strict"));
    if (!utf16) return nullptr;
    // The "utf-16-le" encoding adds no byte order mark, so half the byte count is the number of
    // code units. "Type" gives 8 bytes and 4 units; a character outside the basic plane gives 4
    // bytes and 2 units.
    size = PyBytes_GET_SIZE(utf16.get()) / 2;
    std::u16string text(reinterpret_cast<const char16_t*>(PyBytes_AS_STRING(utf16.get())), static_cast<size_t>(size));
    PyTypeObject* type = nullptr;
    // A name that is not found becomes None through `as_type`. The pointer is reset so that the
    // result does not depend on what a failed lookup left in it.
    if (!PyWrpTypesMap::get_instance().find(text, &type)) type = nullptr;
    return as_type(type);
}

PyObject* find_key(PyObject*, PyObject* args) {
    const char* map = nullptr;
    unsigned long long key = 0;
    if (!PyArg_ParseTuple(args, "sK", &map, &key)) return nullptr;
    PyTypeObject* type = nullptr;
    // Only the exact word "weak" selects the weak map; any other word uses the main one.
    bool found = std::string(map) == "weak" ? PyWrpTypesMap::get_instance().find_weak(key, &type)
                                            : PyWrpTypesMap::get_instance().find(key, &type);
    // An unknown key gives False, while a found key gives (True, type). The tuple form can also
    // show a key that is present with no type, as (True, None).
    if (!found) Py_RETURN_FALSE;
    return Py_BuildValue("(ON)", Py_True, as_type(type));
}

// type_object(handle, key): the type the type-object callbacks would use; the
// handle stays the caller's.
PyObject* type_object(PyObject*, PyObject* args) {
    unsigned long long handle = 0, key = 0;
    if (!PyArg_ParseTuple(args, "KK", &handle, &key)) return nullptr;
    PyTypeObject* type = get_py_type_object_by_obj(as_pointer(handle), key);
    // Null alone is a valid answer and becomes None. Only null with a pending exception is a
    // failure.
    if (type == nullptr && PyErr_Occurred()) return nullptr;
    return as_type(type);
}

// The "N" format in `convert` consumes a reference, so None needs one of its own there.
PyObject* new_none() {
    Py_INCREF(Py_None);
    return Py_None;
}

// Gives the address as a number and takes no ownership. The integer is usable only while something
// else keeps the handle alive.
PyObject* handle_value(void* handle) {
    return PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(handle)));
}

// convert(obj) -> dict of what each handle converter and test says.
PyObject* convert(PyObject*, PyObject* object) {
    void* handle = nullptr;
    int refobj = fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &handle);
    VariantArg gen{};
    // Preset so that a converter which succeeds without setting the kind shows up as -1 in the
    // result.
    gen.kind = -1;
    int gen_status = fn_conv_py_obj_to_clr_gen_handle(object, &gen);
    VariantArg strict{};
    int strict_status = fn_conv_py_obj_to_clr_gen_not_null_handle(object, &strict);
    int kind = -1;
    bool this_module = fn_is_this_module_clr_instance(object, &kind);
    int mark_kind = -1;
    // The kind is reported only when the mark was found; otherwise the dict holds -1 whatever the
    // function wrote.
    bool marked = fn_is_instance_has_host_markattr(object, &mark_kind);
    return Py_BuildValue(
        "{s:N,s:N,s:N,s:N,s:O,s:i,s:O,s:O,s:i,s:O,s:i,s:i}", "refobj", refobj ? handle_value(handle) : new_none(),
        "gen", gen_status ? Py_BuildValue("(iN)", gen.kind, handle_value(gen.value)) : new_none(), "strict",
        strict_status ? Py_BuildValue("(iN)", strict.kind, handle_value(strict.value)) : new_none(),
        "this_module", this_module ? PyLong_FromLong(kind) : new_none(), "is_object",
        fn_is_this_module_clr_object(object) ? Py_True : Py_False, "marked", marked ? mark_kind : -1, "refobj_mark",
        fn_is_refobj_has_host_markattr(object) ? Py_True : Py_False, "additional_shape",
        fn_contains_additional_ifc_markattr(object, &wrpPy_tyds_C3F1825D_ISampleShape) ? Py_True : Py_False,
        "has_length", PyShlObject_HasLength(object), "implicit_shape",
        fn_contains_implicit_ifc_markattr(Py_TYPE(object), &wrpPy_tyds_C3F1825D_ISampleShape) ? Py_True : Py_False,
        "has_iter", PyShlObject_HasIter(object), "external",
        fn_has_external_ancestor_markattr(object, &wrpPy_tyds_5A3C17E2_Sample) ? 1 : 0);
}

// install_methods(cls): the echo members as descriptors of any class, as the
// enumeration installers add them to the classes Python creates.
PyObject* install_methods(PyObject*, PyObject* cls) {
    // Classes such as `int` are static and shared by the whole interpreter, so only heap types are
    // accepted. The type check has to come first because the feature test reads the object as a
    // type.
    if (!PyType_Check(cls) || !PyType_HasFeature(reinterpret_cast<PyTypeObject*>(cls), Py_TPFLAGS_HEAPTYPE)) {
        PyErr_SetString(PyExc_TypeError, "expected a class made in Python");
        return nullptr;
    }
    if (install_echo_members(reinterpret_cast<PyTypeObject*>(cls)) < 0) return nullptr;
    Py_RETURN_NONE;
}

// wrap(handle): a Sample wrapper taking the handle over, for tests of other
// modules that need a wrapper this module made.
PyObject* wrap(PyObject*, PyObject* handle) {
    unsigned long long value = PyLong_AsUnsignedLongLong(handle);
    // The conversion returns the largest unsigned value on failure, which is also a possible
    // number, so only the exception state tells the two apart.
    if (PyErr_Occurred()) return nullptr;
    return fn_conv_clr_clsobj_to_py_clsobj(as_pointer(value), &wrpPy_tyds_5A3C17E2_Sample);
}

PyObject* descriptor_types(PyObject*, PyObject*) {
    // "O" adds references, as the functions hand out types that the tuple must not consume.
    return Py_BuildValue("(OOO)", PyShInstanceMethodDescr_Type(), PyShStaticMethodDescr_Type(), PyShCMethod_Type());
}

PyMethodDef probe_methods[] = {
    {"produce", produce, METH_O, nullptr},
    {"build", build, METH_VARARGS, nullptr},
    {"find_name", find_name, METH_O, nullptr},
    {"find_key", find_key, METH_VARARGS, nullptr},
    {"type_object", type_object, METH_VARARGS, nullptr},
    {"convert", convert, METH_O, nullptr},
    {"install_methods", install_methods, METH_O, nullptr},
    {"wrap", wrap, METH_O, nullptr},
    {"descriptor_types", descriptor_types, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// The size of -1 says that the module keeps its state in globals, here the static types and hosts,
// and so does not support separate copies in sub-interpreters.
PyModuleDef probe_definition = {
    PyModuleDef_HEAD_INIT, "wrapper_probe", nullptr, -1, probe_methods, nullptr, nullptr, nullptr, nullptr,
};

// ---- start-up ------------------------------------------------------------------------

struct Registration {
    PyTypeObject* type;
    // The name entered in the types map, which `find_name` looks up. It is the full managed name,
    // whereas `attribute` is the short one seen on the Python module.
    const char16_t* managed_name;
    const char* attribute;
};

// One table drives registration, marking and publishing, so a new type needs a row here as well as
// its slots in `fill_types`. Sample stands before its subclass, so the base is readied first.
const Registration registrations[] = {
    {&wrpPy_tyds_5A3C17E2_Sample, u"Tovrin.Testing.Wrappers.Sample", "Sample"},
    {&wrpPy_tyds_9B04D6F1_SampleDerived, u"Tovrin.Testing.Wrappers.SampleDerived", "SampleDerived"},
    {&wrpPy_tyds_C3F1825D_ISampleShape, u"Tovrin.Testing.Wrappers.ISampleShape", "ISampleShape"},
    {&wrpPy_tyds_2E7A90C4_SampleOther, u"Tovrin.Testing.Wrappers.SampleOther", "SampleOther"},
    {&wrpPy_tyds_71D4E0AB_SamplePoint, u"Tovrin.Testing.Wrappers.SamplePoint", "SamplePoint"},
    {&wrpPy_tyds_C08ECFAB_Type, u"System.Type", "Type"},
};

int build_types(PyObject* module) {
    fill_types();
    for (PyTypeObject* type : {PyShFieldDescr_Type(), PyShMixMethodDescr_Type()}) {
        if (PyType_Ready(type) < 0) return -1;
        // The attribute name is the part of `tp_name` after its last dot, so "pkg.Name" is
        // published as "Name". The type's name must therefore contain a dot.
        if (probe_add_type(module, std::strrchr(type->tp_name, '.') + 1, type) < 0) return -1;
    }
    PyWrpTypesMap& map = PyWrpTypesMap::get_instance();
    for (const Registration& r : registrations) {
        if (PyType_Ready(r.type) < 0 || !map.add(r.managed_name, r.type)) return -1;
    }
    PyTypeObject* shape = &wrpPy_tyds_C3F1825D_ISampleShape;
    // SampleDerived gets both the additional and the implicit mark for the interface, while
    // SampleOther gets only the additional one. `convert` reports the two marks under separate
    // keys, so the difference is visible to tests.
    if (!fn_set_additional_ifcs_markattr(&wrpPy_tyds_9B04D6F1_SampleDerived, 1, shape) ||
        !fn_set_implicit_ifcs_markattr(&wrpPy_tyds_9B04D6F1_SampleDerived, 1, shape) ||
        // Implements the interface but does not stand for it in results.
        !fn_set_additional_ifcs_markattr(&wrpPy_tyds_2E7A90C4_SampleOther, 1, shape)) {
        return -1;
    }
    for (const Registration& r : registrations) {
        // SamplePoint is the only structure in the table and needs the structure mark; every other
        // row gets the object mark.
        bool structure = r.type == &wrpPy_tyds_71D4E0AB_SamplePoint;
        bool marked = structure ? fn_set_stc_type_host_markattr(r.type) : fn_set_obj_type_host_markattr(r.type);
        if (!marked || !fn_set_castable_type_markattr(r.type, Py_None)) return -1;
    }
    // Links SampleOther to Sample although it does not derive from it in Python. The "external"
    // entry of `convert` asks for this mark.
    if (!fn_set_external_ancestor_markattr(&wrpPy_tyds_2E7A90C4_SampleOther, &wrpPy_tyds_5A3C17E2_Sample)) return -1;
    if (install_sample_statics() < 0) return -1;
    // Publishing comes last, so a type reaches the module only after its marks and static members
    // are in place.
    for (const Registration& r : registrations) {
        if (probe_add_type(module, r.attribute, r.type) < 0) return -1;
    }
    return 0;
}

PyObject* init_probe() {
    if (fn_intern_identifiers() < 0) return nullptr;
    // Fills the constructor pointer that the cast functions call without a null check, so the
    // import must succeed before any type can be used.
    if (probe_import_cast_results(PyShCastOpResult_New) < 0) return nullptr;
    // Must come before any delegate host is built, because each one takes its assembly name from
    // the exchange host and its result is then final.
    if (initialize_clr_host("3.1", "Tovrin.Testing.Wrappers", false, "tovrin", "wrappers") < 0) return nullptr;
    // The reflection module is not part of this test: its Type is played here.
    wrpPyl_convcaps_clr_to_py_C08ECFAB_Type = &convert_type;
    // The PyRef drops the module if `build_types` fails. On success `release` passes the reference
    // to the interpreter.
    PyRef module(PyModule_Create2(&probe_definition, 1013));
    if (!module) return nullptr;
    if (build_types(module.get()) < 0) return nullptr;
    return module.release();
}

}  // namespace
}  // namespace tovrin

TOVRIN_MODINIT PyInit_wrapper_probe() { return tovrin::init_probe(); }
