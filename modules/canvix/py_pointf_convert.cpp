/*
 * Gives Python a PointF value type whose two doubles live in the Python object, while `add` and
 * `subtract` are carried out by delegates bound from the managed side. The host singleton holds
 * those function pointers, and the traits struct tells the shared PyValueStruct template which
 * record, type and host to work with. A call to `add` checks the host, tries the Size overload and
 * the SizeF overload, converts both arguments to plain records, runs the delegate and wraps its
 * output record in a Python object. The exported converters at the end forward to the same
 * template.
 */
#include "modules/canvix/py_pointf_convert.h"

#include "modules/canvix/py_size_convert.h"
#include "modules/canvix/py_sizef_convert.h"
#include "runtime/py_compat.h"

namespace tovrin {

PyHost_cs_EDE1485C_PointF::PyHost_cs_EDE1485C_PointF() {
    DelegateBinder binder(m_assembly_name, "WrpNs_System.WrpNs_Drawing.WrpCs_PointF_2A1D6ECF");
    binder.bind("call_000_Add", call_000_Add);
    binder.bind("call_001_Add", call_001_Add);
    binder.bind("call_000_Subtract", call_000_Subtract);
    binder.bind("call_001_Subtract", call_001_Subtract);
    binder.bind("get_IsEmpty", get_IsEmpty);
    casts.bind(binder, /*with_cast_from=*/false);
    finish(binder);
}

const PyHost_cs_EDE1485C_PointF* PyHost_cs_EDE1485C_PointF::get_instance() {
    // A function-local static is built on the first call, and C++ makes concurrent first callers
    // wait for that one construction. The caller gets a borrowed pointer and must not delete it.
    static const PyHost_cs_EDE1485C_PointF instance;
    return &instance;
}

namespace {
// Named as well, so that a module may compile all value structures as one unit.
namespace pointf_impl {

struct PointFTraits {
    using Record = ShlPointFObject;
    using Host = PyHost_cs_EDE1485C_PointF;
    static PyTypeObject* type() { return &wrpPye_tyds_FFFFFFFF_PointF; }
    static const PyHostState& state() { return pyv_own_host_state<Host>(); }
    static constexpr const char* kConvMessage = "argument should be PointF, not '%.200s'";
    // Agrees with `with_cast_from=false` in the host constructor; change the two together.
    static constexpr bool kCastFrom = false;
    static bool equal(const Record& a, const Record& b) { return pyv_equal_doubles(a, b); }
    static void set_empty(Record&) {}
};

using PointF = PyValueStruct<PointFTraits>;

int wrpPye_tybm_tp_init(PyObject* self, PyObject* args, PyObject*) noexcept {
    Py_ssize_t count = PyTuple_GET_SIZE(args);
    // Without arguments the record is left as it stands, so calling `__init__()` again does not
    // reset x and y.
    if (count == 0) return 0;
    if (count == 2) {
        // Parsing goes into locals first: with (1.5, "a") the parser has already stored 1.5 when
        // it fails, and the object must keep its old value.
        double x = 0, y = 0;
        if (!PyArg_ParseTuple(args, "dd", &x, &y)) return -1;
        PointF::value(self) = ShlPointFObject{x, y};
        return 0;
    }
    PyErr_Format(PyExc_AttributeError, "0 or 2 arguments is required (%i given)", static_cast<int>(count));
    return -1;
}

// The parser takes its keyword list as `char**`, while string literals are const; it just reads
// the names.
#define KW(...) const_cast<char*>(__VA_ARGS__)

// One overload of `add` or `subtract`: a PointF and a size of kind `Size`.
template <class SizeRecord, int (*Convert)(PyObject*, SizeRecord*) noexcept,
          void (*PyHost_cs_EDE1485C_PointF::*Delegate)(const ShlPointFObject*, const SizeRecord*, ShlPointFObject*)>
PyObject* with_size(PyObject*, PyCallArgs& call, PyTrial* trial) noexcept {
    PyObject *args = nullptr, *kwargs = nullptr;
    if (!call.parser_form(&args, &kwargs)) return nullptr;
    static char* keywords[] = {KW("pt"), KW("sz"), nullptr};
    // Both records are the caller-side storage that the "O&" converters fill, so each address must
    // have the type its converter writes.
    ShlPointFObject pt{};
    SizeRecord sz{};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&", keywords, &fn_conv_py_point_f_to_clr_point_f_v1, &pt,
                                     Convert, &sz)) {
        return nullptr;
    }
    // Set after parsing and before the delegate runs, so that a failed call can be told apart from
    // arguments that do not fit this overload.
    trial->parsed = true;
    return pyv_produce(&fn_conv_clr_point_f_to_py_point_f,
                       [&](ShlPointFObject* out) { (PointF::host()->*Delegate)(&pt, &sz, out); });
}

PyObject* wrpPy_mgfn_000_add(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    // The overloads call through host pointers that start out null, so validity is checked before
    // one is tried.
    if (!PointF::valid()) return nullptr;
    // Both candidates use the keywords `pt` and `sz`; the type of `sz` decides between them. The
    // count passed below must equal the length of this array.
    static const PyOverloadFn overloads[] = {
        &with_size<ShlSizeObject, &fn_conv_py_size_to_clr_size_v1, &PyHost_cs_EDE1485C_PointF::call_000_Add>,
        &with_size<ShlSizeFObject, &fn_conv_py_size_f_to_clr_size_f_v1, &PyHost_cs_EDE1485C_PointF::call_001_Add>,
    };
    return fn_run_overload_trial(self, args, kwargs, overloads, 2);
}

PyObject* wrpPy_mgfn_000_subtract(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    if (!PointF::valid()) return nullptr;
    static const PyOverloadFn overloads[] = {
        &with_size<ShlSizeObject, &fn_conv_py_size_to_clr_size_v1, &PyHost_cs_EDE1485C_PointF::call_000_Subtract>,
        &with_size<ShlSizeFObject, &fn_conv_py_size_f_to_clr_size_f_v1, &PyHost_cs_EDE1485C_PointF::call_001_Subtract>,
    };
    return fn_run_overload_trial(self, args, kwargs, overloads, 2);
}

PyMethodDef wrpPye_tyml_methods[] = {
    {"empty", &PointF::empty, METH_NOARGS | METH_STATIC, nullptr},
    {"add", TOVRIN_KW_FN(&wrpPy_mgfn_000_add), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr},
    {"subtract", TOVRIN_KW_FN(&wrpPy_mgfn_000_subtract), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr},
    TOVRIN_VALUE_CAST_METHODS(PointF),
    {nullptr, nullptr, 0, nullptr},
};

// The last slot of an entry is the closure, which carries the field's offset, so one getter and
// setter pair serves both x and y. An entry with no setter, such as `is_empty`, is read-only in
// Python.
PyGetSetDef wrpPye_tygs_getset[] = {
    {py_def_text("x"), &pyv_get_double, &pyv_setattr_double, nullptr, TOVRIN_VALUE_FIELD_OFFSET(PyShPointFObject, x)},
    {py_def_text("y"), &pyv_get_double, &pyv_setattr_double, nullptr, TOVRIN_VALUE_FIELD_OFFSET(PyShPointFObject, y)},
    {py_def_text("is_empty"), &PointF::get_is_empty, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace pointf_impl
}  // namespace

PyTypeObject wrpPye_tyds_FFFFFFFF_PointF =
    pointf_impl::PointF::make_type("tovrin.canvix.PointF", &pointf_impl::wrpPye_tybm_tp_init,
                                   pointf_impl::wrpPye_tyml_methods, pointf_impl::wrpPye_tygs_getset);

// Fills a record owned by the caller, which is what the "O&" parsing in `with_size` relies on.
int fn_conv_py_point_f_to_clr_point_f_v1(PyObject* object, ShlPointFObject* record) noexcept {
    return pointf_impl::PointF::copy(object, record);
}

// Hands out the address of a record instead of filling the caller's own.
int fn_conv_py_point_f_to_clr_point_f_v0(PyObject* object, ShlPointFObject** record) noexcept {
    return pointf_impl::PointF::point(object, record);
}

PyObject* fn_conv_clr_point_f_to_py_point_f(const ShlPointFObject& record) noexcept {
    return pointf_impl::PointF::build(record);
}

bool wrpPy_is_not_valid_EDE1485C_PointF(std::string& message) {
    return pyv_report_not_valid(pointf_impl::PointFTraits::state(), message);
}

}  // namespace tovrin
