// What the seven drawing value structures share: their delegate hosts' cast
// members, the validity check, the three converters, equality, the attribute
// setters and the cast protocol of value structures.
//
// A structure is described to the shared code by a traits struct:
//
//   struct PointTraits {
//       using Record = ShlPointObject;
//       using Host = PyHost_cs_A31206A9_Point;           // get_instance, is_not_valid, error_msg,
//                                                        // get_IsEmpty and the cast delegates
//       static PyTypeObject* type();
//       static const PyHostState& state();               // built once from the host
//       static constexpr const char* kConvMessage = "argument should be Point, not '%.200s'";
//       static bool equal(const Record& a, const Record& b);  // pyv_equal_bytes or pyv_equal_doubles
//       static constexpr bool kCastFrom = true;          // the host binds "btp_CastFrom"
//       static void set_empty(Record& value) {}          // beyond the zero bytes
//   };
#pragma once

#include <Python.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "host/delegate_host.h"
#include "host/exchange_host.h"
#include "modules/canvix/py_canvix_refl_caps.h"
#include "modules/canvix/py_value_records.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_overload_trial.h"
#include "runtime/py_ref.h"
#include "runtime/py_type_protocol.h"
#include "runtime/py_var_convert.h"
#include "runtime/py_wrapper_convert.h"

namespace tovrin {

// ---- delegate hosts ------------------------------------------------------------

// The cast delegates every structure's host binds after its own members. An
// out handle or record is zero-filled by the caller before each call.
template <class R>
struct PyValueCastDelegates {
    int32_t (*btp_TypeOf)(void** type) = nullptr;
    int32_t (*btp_CastTo)(const VariantArg* source, R* out) = nullptr;
    int32_t (*btp_CastFrom)(const R* value, void* type, void** out) = nullptr;
    int32_t (*btp_ReInterpretObj)(void* object, R* out) = nullptr;
    int32_t (*btp_AsUniObj)(const R* value, void** out) = nullptr;
    int32_t (*btp_CastAs)(void* object, R* out) = nullptr;
    int32_t (*btp_IsAssignable)(void* object) = nullptr;
    int32_t (*btp_GetType)(const R* value, void** type) = nullptr;

    void bind(DelegateBinder& binder, bool with_cast_from) {
        binder.bind("btp_TypeOf", btp_TypeOf);
        binder.bind("btp_CastTo", btp_CastTo);
        if (with_cast_from) binder.bind("btp_CastFrom", btp_CastFrom);
        binder.bind("btp_ReInterpretObj", btp_ReInterpretObj);
        binder.bind("btp_AsUniObj", btp_AsUniObj);
        binder.bind("btp_CastAs", btp_CastAs);
        binder.bind("btp_IsAssignable", btp_IsAssignable);
        binder.bind("btp_GetType", btp_GetType);
    }
};

// The part of a structure's host that does not depend on its members: the
// assembly it binds in, and the outcome of binding. Binding stops at the first
// member that is missing and is never retried.
class PyValueHostBase {
public:
    bool is_not_valid() const { return m_not_valid; }
    const std::string& error_msg() const { return m_error_msg; }

protected:
    PyValueHostBase() : m_assembly_name(ExchangeHost::get_instance()->get_assembly_name()) {}
    void finish(DelegateBinder& binder) {
        if (binder.ok()) return;
        m_not_valid = true;
        m_error_msg = binder.take_error_msg();
    }

    const char* m_assembly_name;

private:
    bool m_not_valid = false;
    std::string m_error_msg;
};

// ---- shared helpers (py_value_struct.cpp) ------------------------------------------

// The integer and real attribute setters: ints (bool included) stored as their
// low 32 bits after a 64-bit conversion; ints or floats stored as doubles.
// Deleting is refused. 0, or -1 with the error pending and the field unchanged.
int pyv_set_int32(PyObject* value, int32_t* field) noexcept;
int pyv_set_double(PyObject* value, double* field) noexcept;

// A value that went to the managed side and came back: nothing pending, or the
// pending error wins over whatever the delegate returned.
inline bool pyv_failed() noexcept { return PyErr_Occurred() != nullptr; }

// A structure's validity state: its own host only, built once.
template <class Host>
const PyHostState& pyv_own_host_state() {
    static const PyHostState host_state = wrpPye_build_host_state(&wrpPye_own_host_failed<Host>, {});
    return host_state;
}

// The exported validity test of a structure: true, with the message, when it is not usable.
inline bool pyv_report_not_valid(const PyHostState& state, std::string& message) {
    if (state.not_valid) message = state.message;
    return state.not_valid;
}

// Out handles that are not handed over are released once.
void pyv_release_handle(void* handle) noexcept;

// Results of the cast members.
PyObject* pyv_unsuccessful_cast() noexcept;
PyObject* pyv_successful_cast(PyObject* item) noexcept;   // item: a new reference, consumed
PyObject* pyv_type_result(int32_t status, void* type) noexcept;
PyObject* pyv_object_result(int32_t status, void* object) noexcept;
// Status handling of "btp_CastFrom": the item is the managed object as an `Object`.
PyObject* pyv_cast_from_result(int32_t status, void* object) noexcept;
// The argument check of `_cast_from`; the extractor's own error is replaced by
// the member's message. (`_reinterpret_obj` checks as every wrapper type does:
// wrpPye_reinterpret_handle.)
bool pyv_cast_from_type(PyObject* object, void** handle) noexcept;

// A member that fills an out record from `call` and returns a new value built from it.
template <class Out, class Call>
PyObject* pyv_produce(PyObject* (*build)(const Out&) noexcept, Call call) noexcept {
    Out out{};
    call(&out);
    if (pyv_failed()) return nullptr;
    return build(out);
}

// ---- one structure --------------------------------------------------------------------

template <class T>
struct PyValueStruct {
    using R = typename T::Record;
    using Object = PyShValueObject<R>;

    static R& value(PyObject* object) { return reinterpret_cast<Object*>(object)->value; }

    // Only objects of exactly the structure's type: the types cannot be
    // subclassed, and an object that merely claims the type through
    // `__class__` must never have its memory read as a record.
    static bool is_exact(PyObject* object) { return Py_TYPE(object) == T::type(); }

    static int refuse(PyObject* object) {
        PyErr_Format(PyExc_TypeError, T::kConvMessage, Py_TYPE(object)->tp_name);
        return 0;
    }

    // The copying converter (slot 0 of "_C_APITV1_<S>", an "O&" converter).
    static int copy(PyObject* object, R* record) noexcept {
        if (!is_exact(object)) return refuse(object);
        std::memcpy(record, &value(object), sizeof(R));
        return 1;
    }

    // The pointer converter (slot 0 of "_C_APIT_<S>"): borrowed, valid while
    // the object lives; writing through it changes the object.
    static int point(PyObject* object, R** record) noexcept {
        if (!is_exact(object)) return refuse(object);
        *record = &value(object);
        return 1;
    }

    // The builder (slot 1 of both capsules): no creation slot, so no validity
    // check; a value from the managed side is always representable.
    static PyObject* build(const R& record) noexcept {
        PyObject* object = PyType_GenericAlloc(T::type(), 0);
        if (object == nullptr) return nullptr;
        std::memcpy(&value(object), &record, sizeof(R));
        return object;
    }

    static const typename T::Host* host() { return T::Host::get_instance(); }

    // The validity check: true when the structure is usable.
    static bool valid() noexcept { return !wrpPye_raise_host_state(T::state()); }

    static PyObject* tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
        if (!valid()) return nullptr;
        return PyType_GenericAlloc(type, 0);
    }

    static PyObject* richcompare(PyObject* self, PyObject* other, int op) noexcept {
        if (!is_exact(other) || (op != Py_EQ && op != Py_NE)) Py_RETURN_NOTIMPLEMENTED;
        bool equal = T::equal(value(self), value(other));
        return PyBool_FromLong((op == Py_EQ) == equal);
    }

    static PyObject* empty(PyObject*, PyObject*) noexcept {
        R record{};
        T::set_empty(record);
        return build(record);
    }

    // A delegate-backed instance member: the managed side sees a copy only.
    static bool snapshot(PyObject* self, R* copy_out) noexcept {
        if (!valid()) return false;
        *copy_out = value(self);
        return true;
    }

    static PyObject* get_is_empty(PyObject* self, void*) noexcept {
        R copy{};
        if (!snapshot(self, &copy)) return nullptr;
        bool answer = host()->get_IsEmpty(&copy);
        if (pyv_failed()) return nullptr;
        return PyBool_FromLong(answer);
    }

    // Runs an instance form that changes the value: the managed member
    // updates a copy, which the object takes only when the call succeeded.
    template <class Call>
    static PyObject* update(PyObject* self, Call call) noexcept {
        R copy{};
        if (!snapshot(self, &copy)) return nullptr;
        call(&copy);
        if (pyv_failed()) return nullptr;
        value(self) = copy;
        Py_RETURN_NONE;
    }

    // ---- the cast protocol ----------------------------------------------------------

    static PyObject* type_of(PyObject*, PyObject*) noexcept {
        if (!valid()) return nullptr;
        void* out = nullptr;
        int32_t status = host()->casts.btp_TypeOf(&out);
        return pyv_type_result(status, out);
    }

    static PyObject* get_type(PyObject* self, PyObject*) noexcept {
        R copy{};
        if (!snapshot(self, &copy)) return nullptr;
        void* out = nullptr;
        int32_t status = host()->casts.btp_GetType(&copy, &out);
        return pyv_type_result(status, out);
    }

    static PyObject* as_uni_obj(PyObject* self, PyObject*) noexcept {
        R copy{};
        if (!snapshot(self, &copy)) return nullptr;
        void* out = nullptr;
        int32_t status = host()->casts.btp_AsUniObj(&copy, &out);
        return pyv_object_result(status, out);
    }

    // Status -1 with an error fails, 0 is the unsuccessful result, anything
    // else a cast result holding a new value from the record.
    static PyObject* cast_outcome(int32_t status, const R& out) noexcept {
        if (pyv_failed()) return nullptr;
        if (status == 0) return pyv_unsuccessful_cast();
        PyObject* item = build(out);
        if (item == nullptr) return nullptr;
        return pyv_successful_cast(item);
    }

    static PyObject* cast_to(PyObject*, PyObject* object) noexcept {
        if (!valid()) return nullptr;
        VariantArg arg{};
        if (!fn_conv_py_obj_to_clr_gen_handle(object, &arg)) return pyv_unsuccessful_cast();
        R out{};
        int32_t status = host()->casts.btp_CastTo(&arg, &out);
        return cast_outcome(status, out);
    }

    static PyObject* cast_as(PyObject*, PyObject* object) noexcept {
        if (!valid()) return nullptr;
        void* handle = nullptr;
        if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &handle)) return pyv_unsuccessful_cast();
        R out{};
        int32_t status = host()->casts.btp_CastAs(handle, &out);
        return cast_outcome(status, out);
    }

    static PyObject* reinterpret_obj(PyObject*, PyObject* object) noexcept {
        if (!valid()) return nullptr;
        void* handle = nullptr;
        if (!wrpPye_reinterpret_handle(object, &handle)) return nullptr;
        R out{};
        host()->casts.btp_ReInterpretObj(handle, &out);
        if (pyv_failed()) return nullptr;
        return build(out);
    }

    static PyObject* is_assignable(PyObject*, PyObject* object) noexcept {
        if (!valid()) return nullptr;
        void* handle = nullptr;
        if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &handle)) Py_RETURN_FALSE;
        int32_t answer = host()->casts.btp_IsAssignable(handle);
        if (pyv_failed()) return nullptr;
        return PyBool_FromLong(answer != 0);
    }

    static PyObject* cast_from(PyObject* self, PyObject* type) noexcept {
        if constexpr (T::kCastFrom) {
            R copy{};
            if (!snapshot(self, &copy)) return nullptr;
            void* type_handle = nullptr;
            if (!pyv_cast_from_type(type, &type_handle)) return nullptr;
            void* out = nullptr;
            int32_t status = host()->casts.btp_CastFrom(&copy, type_handle, &out);
            return pyv_cast_from_result(status, out);
        } else {
            // No managed conversion exists from another type into this one.
            (void)self;
            (void)type;
            return pyv_unsuccessful_cast();
        }
    }

    // ---- members that build a new value ----------------------------------------------

    // A static member that builds a value from one record of another
    // structure under the keyword `value` (`ceiling`, `truncate` and `round`
    // from the floating twin).
    template <class Source, class H>
    static PyObject* from_record(PyObject* args, PyObject* kwargs, const char* format,
                                 int (*convert)(PyObject*, Source*) noexcept,
                                 void (*H::*delegate)(const Source*, R*)) noexcept {
        if (!valid()) return nullptr;
        static char* keywords[] = {const_cast<char*>("value"), nullptr};
        Source source{};
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, format, keywords, convert, &source)) return nullptr;
        return pyv_produce(&build, [&](R* out) { (host()->*delegate)(&source, out); });
    }

    // A static member that builds a value from two records, under the two
    // keywords of `keywords` (`add`, `subtract`, `union`, ...).
    template <class A, class B, class H>
    static PyObject* from_two(PyObject* args, PyObject* kwargs, const char* format, char** keywords,
                              int (*convert_a)(PyObject*, A*) noexcept, int (*convert_b)(PyObject*, B*) noexcept,
                              void (*H::*delegate)(const A*, const B*, R*)) noexcept {
        if (!valid()) return nullptr;
        A a{};
        B b{};
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, format, keywords, convert_a, &a, convert_b, &b)) return nullptr;
        return pyv_produce(&build, [&](R* out) { (host()->*delegate)(&a, &b, out); });
    }

    // The type slots every value structure shares; the structure's own file
    // adds its initialisation slot and its member and attribute tables.
    static void fill_type(PyTypeObject* type) {
        type->tp_basicsize = sizeof(Object);
        type->tp_flags = Py_TPFLAGS_DEFAULT;
        type->tp_new = &tp_new;
        type->tp_richcompare = &richcompare;
        type->tp_alloc = &PyType_GenericAlloc;
    }

    static PyTypeObject make_type(const char* name, initproc init, PyMethodDef* methods, PyGetSetDef* getset) {
        PyTypeObject type = new_static_type(name, 0);
        fill_type(&type);
        type.tp_init = init;
        type.tp_methods = methods;
        type.tp_getset = getset;
        return type;
    }
};

// A member that takes keyword arguments, as a method table entry.
#define TOVRIN_KW_FN(fn) reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(fn))

// The eight cast members at the end of a structure's method table.
#define TOVRIN_VALUE_CAST_METHODS(Struct)                                                                      \
    {"_type_of", &Struct::type_of, METH_NOARGS | METH_STATIC, nullptr},                                       \
        {"_cast_to", &Struct::cast_to, METH_O | METH_STATIC, nullptr},                                       \
        {"_cast_from", &Struct::cast_from, METH_O, nullptr},                                                 \
        {"_reinterpret_obj", &Struct::reinterpret_obj, METH_O | METH_STATIC, nullptr},                       \
        {"_as_uni_obj", &Struct::as_uni_obj, METH_NOARGS, nullptr},                                          \
        {"_cast_as", &Struct::cast_as, METH_O | METH_STATIC, nullptr},                                       \
        {"_is_assignable", &Struct::is_assignable, METH_O | METH_STATIC, nullptr},                           \
        {"get_type", &Struct::get_type, METH_NOARGS, nullptr}

// Equality of records: exact bytes for the integer structures, IEEE
// comparison of each double for the floating ones (NaN is unequal, -0.0 equals 0.0).
template <class R>
bool pyv_equal_bytes(const R& a, const R& b) {
    return std::memcmp(&a, &b, sizeof(R)) == 0;
}
template <class R>
bool pyv_equal_doubles(const R& a, const R& b) {
    static_assert(sizeof(R) % sizeof(double) == 0, "a record of doubles");
    double x[sizeof(R) / sizeof(double)];
    double y[sizeof(R) / sizeof(double)];
    std::memcpy(x, &a, sizeof(R));
    std::memcpy(y, &b, sizeof(R));
    for (size_t i = 0; i < sizeof(R) / sizeof(double); ++i) {
        if (!(x[i] == y[i])) return false;
    }
    return true;
}

// Getters and setters of the scalar fields; the closure is the field's offset
// inside the Python object.
#define TOVRIN_VALUE_FIELD_OFFSET(Object, field) \
    reinterpret_cast<void*>(static_cast<intptr_t>(offsetof(Object, value) + offsetof(decltype(Object::value), field)))

PyObject* pyv_get_int32(PyObject* self, void* closure) noexcept;
int pyv_setattr_int32(PyObject* self, PyObject* value, void* closure) noexcept;
PyObject* pyv_get_double(PyObject* self, void* closure) noexcept;
int pyv_setattr_double(PyObject* self, PyObject* value, void* closure) noexcept;

}  // namespace tovrin
