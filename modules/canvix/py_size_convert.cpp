/*
 * Implements an integer width and height pair as a Python type whose arithmetic and rounding are
 * done by managed delegates. Construction and the width and height attributes work directly on the
 * bytes in the object. The static members parse their arguments into record copies, call a
 * delegate bound by the host singleton and build a new object from the record it fills. SizeTraits
 * ties this structure to the shared PyValueStruct code, and the exported converters let other
 * modules exchange the same record.
 */
#include "modules/canvix/py_size_convert.h"

#include "modules/canvix/py_point_convert.h"
#include "modules/canvix/py_sizef_convert.h"
#include "runtime/py_compat.h"

namespace tovrin {

PyHost_cs_9AEB81BC_Size::PyHost_cs_9AEB81BC_Size() {
    DelegateBinder binder(m_assembly_name, "WrpNs_System.WrpNs_Drawing.WrpCs_Size_CD3898A9");
    binder.bind("call_000_Add", call_000_Add);
    binder.bind("call_000_Ceiling", call_000_Ceiling);
    binder.bind("call_000_Subtract", call_000_Subtract);
    binder.bind("call_000_Truncate", call_000_Truncate);
    binder.bind("call_000_Round", call_000_Round);
    binder.bind("get_IsEmpty", get_IsEmpty);
    // Binds btp_CastFrom too, which has to agree with kCastFrom in SizeTraits: cast_from calls
    // that delegate when the constant is true.
    casts.bind(binder, /*with_cast_from=*/true);
    finish(binder);
}

const PyHost_cs_9AEB81BC_Size* PyHost_cs_9AEB81BC_Size::get_instance() {
    static const PyHost_cs_9AEB81BC_Size instance;
    return &instance;
}

namespace {
// Named as well, so that a module may compile all value structures as one unit.
namespace size_impl {

struct SizeTraits {
    using Record = ShlSizeObject;
    using Host = PyHost_cs_9AEB81BC_Size;
    static PyTypeObject* type() { return &wrpPye_tyds_FFFFFFFF_Size; }
    static const PyHostState& state() { return pyv_own_host_state<Host>(); }
    static constexpr const char* kConvMessage = "argument should be Size, not '%.200s'";
    static constexpr bool kCastFrom = true;
    // A byte comparison is enough here, since two 32-bit integers fill the 8-byte record without
    // padding and equal integers have equal bytes.
    static bool equal(const Record& a, const Record& b) { return pyv_equal_bytes(a, b); }
    // Nothing to add: the caller has already zeroed the record, and zero width and height is the
    // empty value.
    static void set_empty(Record&) {}
};

using Size = PyValueStruct<SizeTraits>;

// Chooses the form by the number of positional arguments: none, one Point, or width and height.
// Each failing path returns -1 with an error set and leaves the stored value as it was.
int wrpPye_tybm_tp_init(PyObject* self, PyObject* args, PyObject*) noexcept {
    Py_ssize_t count = PyTuple_GET_SIZE(args);
    // The allocation in tp_new zeroed the object, so a new one is already 0 by 0.
    if (count == 0) return 0;
    if (count == 1) {
        PyObject* argument = PyTuple_GET_ITEM(args, 0);
        // The exact type test must come before the cast below, which reads the argument's memory
        // as a Point record.
        if (Py_TYPE(argument) != &wrpPye_tyds_FFFFFFFF_Point) {
            PyErr_Format(PyExc_TypeError, "\"Point\" is required (got type '%s')", Py_TYPE(argument)->tp_name);
            return -1;
        }
        const ShlPointObject& point = reinterpret_cast<PyShPointObject*>(argument)->value;
        // Copies x into width and y into height, so a Point of (3, 4) gives width 3 and height 4.
        Size::value(self) = ShlSizeObject{point.x, point.y};
        return 0;
    }
    if (count == 2) {
        int width = 0, height = 0;
        // Parsing into locals keeps self unchanged if the second argument fails. Format "i" raises
        // OverflowError outside the 32-bit range, whereas assigning to the attribute wraps.
        if (!PyArg_ParseTuple(args, "ii", &width, &height)) return -1;
        Size::value(self) = ShlSizeObject{width, height};
        return 0;
    }
    PyErr_Format(PyExc_AttributeError, "0, 1 or 2 arguments is required (%i given)", static_cast<int>(count));
    return -1;
}

// PyArg_ParseTupleAndKeywords is given a char* array here, so the literals lose their const; they
// must not be written to.
#define KW(...) const_cast<char*>(__VA_ARGS__)

// The delegate is a template argument because a method table entry needs a plain function with no
// captured state; each instantiation serves one managed member.
template <void (*PyHost_cs_9AEB81BC_Size::*Delegate)(const ShlSizeObject*, const ShlSizeObject*, ShlSizeObject*)>
PyObject* two_sizes(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    static char* keywords[] = {KW("sz1"), KW("sz2"), nullptr};
    return Size::from_two(args, kwargs, "O&O&", keywords, &fn_conv_py_size_to_clr_size_v1,
                          &fn_conv_py_size_to_clr_size_v1, Delegate);
}

// Takes a SizeF, not a Size, and the copying converter refuses other types with a TypeError. How
// fractions become integers is decided by the delegate.
template <void (*PyHost_cs_9AEB81BC_Size::*Delegate)(const ShlSizeFObject*, ShlSizeObject*)>
PyObject* from_size_f(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    return Size::from_record(args, kwargs, "O&", &fn_conv_py_size_f_to_clr_size_f_v1, Delegate);
}

constexpr int kStaticArgs = METH_VARARGS | METH_KEYWORDS | METH_STATIC;

// Python reads this table up to the null entry, so new members must go before it.
PyMethodDef wrpPye_tyml_methods[] = {
    {"empty", &Size::empty, METH_NOARGS | METH_STATIC, nullptr},
    {"add", TOVRIN_KW_FN(&two_sizes<&PyHost_cs_9AEB81BC_Size::call_000_Add>), kStaticArgs, nullptr},
    {"ceiling", TOVRIN_KW_FN(&from_size_f<&PyHost_cs_9AEB81BC_Size::call_000_Ceiling>), kStaticArgs,
     nullptr},
    {"subtract", TOVRIN_KW_FN(&two_sizes<&PyHost_cs_9AEB81BC_Size::call_000_Subtract>), kStaticArgs,
     nullptr},
    {"truncate", TOVRIN_KW_FN(&from_size_f<&PyHost_cs_9AEB81BC_Size::call_000_Truncate>),
     kStaticArgs, nullptr},
    {"round", TOVRIN_KW_FN(&from_size_f<&PyHost_cs_9AEB81BC_Size::call_000_Round>), kStaticArgs,
     nullptr},
    TOVRIN_VALUE_CAST_METHODS(Size),
    {nullptr, nullptr, 0, nullptr},
};

// The closure holds a byte offset: with a 16-byte object header, width is at 16 and height at 20.
// The getter and setter must match the field's type. `is_empty` has no setter and asks the managed
// side, so it also needs a valid host.
PyGetSetDef wrpPye_tygs_getset[] = {
    {py_def_text("width"), &pyv_get_int32, &pyv_setattr_int32, nullptr,
     TOVRIN_VALUE_FIELD_OFFSET(PyShSizeObject, width)},
    {py_def_text("height"), &pyv_get_int32, &pyv_setattr_int32, nullptr,
     TOVRIN_VALUE_FIELD_OFFSET(PyShSizeObject, height)},
    {py_def_text("is_empty"), &Size::get_is_empty, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace size_impl
}  // namespace

// The type keeps pointers to both tables, which therefore have static lifetime.
PyTypeObject wrpPye_tyds_FFFFFFFF_Size =
    size_impl::Size::make_type("tovrin.canvix.Size", &size_impl::wrpPye_tybm_tp_init,
                               size_impl::wrpPye_tyml_methods, size_impl::wrpPye_tygs_getset);

// Returns 1 with the record filled, or 0 with a TypeError set, which suits the "O&" format used
// above.
int fn_conv_py_size_to_clr_size_v1(PyObject* object, ShlSizeObject* record) noexcept {
    return size_impl::Size::copy(object, record);
}

int fn_conv_py_size_to_clr_size_v0(PyObject* object, ShlSizeObject** record) noexcept {
    return size_impl::Size::point(object, record);
}

PyObject* fn_conv_clr_size_to_py_size(const ShlSizeObject& record) noexcept { return size_impl::Size::build(record); }

bool wrpPy_is_not_valid_9AEB81BC_Size(std::string& message) {
    return pyv_report_not_valid(size_impl::SizeTraits::state(), message);
}

}  // namespace tovrin
