/*
 * Implements a floating width and height pair as a Python type, including its conversions to the
 * PointF and integer Size types. Attributes and construction touch the stored doubles directly,
 * while arithmetic, conversions and the emptiness test go through delegates of the host singleton.
 * Those calls work on copies, and an error left pending by a delegate discards its result.
 * SizeFTraits feeds the shared PyValueStruct code, and the converters at the end serve the other
 * structures, such as the integer one when it rounds.
 */
#include "modules/canvix/py_sizef_convert.h"

#include "modules/canvix/py_pointf_convert.h"
#include "modules/canvix/py_size_convert.h"
#include "runtime/py_compat.h"

namespace tovrin {

PyHost_cs_3C9568BB_SizeF::PyHost_cs_3C9568BB_SizeF() {
    DelegateBinder binder(m_assembly_name, "WrpNs_System.WrpNs_Drawing.WrpCs_SizeF_036F772D");
    binder.bind("call_000_Add", call_000_Add);
    binder.bind("call_000_Subtract", call_000_Subtract);
    binder.bind("call_000_ToPointF", call_000_ToPointF);
    binder.bind("call_000_ToSize", call_000_ToSize);
    binder.bind("get_IsEmpty", get_IsEmpty);
    casts.bind(binder, /*with_cast_from=*/true);
    // Comes last so that the outcome covers the cast delegates as well as the members above.
    finish(binder);
}

const PyHost_cs_3C9568BB_SizeF* PyHost_cs_3C9568BB_SizeF::get_instance() {
    // Built on the first call, and C++ guarantees one construction even if threads race. A failed
    // binding therefore stays failed for the life of the process.
    static const PyHost_cs_3C9568BB_SizeF instance;
    return &instance;
}

namespace {
// Named as well, so that a module may compile all value structures as one unit.
namespace sizef_impl {

struct SizeFTraits {
    using Record = ShlSizeFObject;
    using Host = PyHost_cs_3C9568BB_SizeF;
    static PyTypeObject* type() { return &wrpPye_tyds_FFFFFFFF_SizeF; }
    static const PyHostState& state() { return pyv_own_host_state<Host>(); }
    static constexpr const char* kConvMessage = "argument should be SizeF, not '%.200s'";
    static constexpr bool kCastFrom = true;
    // Unlike the integer type, bytes cannot be compared here: 0.0 and -0.0 are equal numbers with
    // different bytes.
    static bool equal(const Record& a, const Record& b) { return pyv_equal_doubles(a, b); }
    static void set_empty(Record&) {}
};

using SizeF = PyValueStruct<SizeFTraits>;

// Accepts no argument, one SizeF or PointF, or two numbers. The value is assigned after the checks
// have passed, so a failed call changes nothing.
int wrpPye_tybm_tp_init(PyObject* self, PyObject* args, PyObject*) noexcept {
    Py_ssize_t count = PyTuple_GET_SIZE(args);
    // Leaves the current value alone, which is zero for a newly allocated object.
    if (count == 0) return 0;
    if (count == 1) {
        PyObject* argument = PyTuple_GET_ITEM(args, 0);
        // Copies the record, so later changes to the argument do not show in self.
        if (Py_TYPE(argument) == &wrpPye_tyds_FFFFFFFF_SizeF) {
            SizeF::value(self) = SizeF::value(argument);
            return 0;
        }
        // An integer Size matches neither this test nor the one above and ends in the TypeError
        // below.
        if (Py_TYPE(argument) == &wrpPye_tyds_FFFFFFFF_PointF) {
            const ShlPointFObject& point = reinterpret_cast<PyShPointFObject*>(argument)->value;
            // x becomes width and y becomes height: (1.5, 2.0) gives width 1.5 and height 2.0.
            SizeF::value(self) = ShlSizeFObject{point.x, point.y};
            return 0;
        }
        PyErr_Format(PyExc_TypeError, "\"SizeF\" or \"PointF\" is required (got type '%s')",
                     Py_TYPE(argument)->tp_name);
        return -1;
    }
    if (count == 2) {
        double width = 0, height = 0;
        // Format "d" also takes objects that define __float__, while the attribute setter insists
        // on an int or a float.
        if (!PyArg_ParseTuple(args, "dd", &width, &height)) return -1;
        SizeF::value(self) = ShlSizeFObject{width, height};
        return 0;
    }
    // A wrong count raises AttributeError, while a wrong type raises TypeError; callers that catch
    // one will not catch the other.
    PyErr_Format(PyExc_AttributeError, "0, 1 or 2 arguments is required (%i given)", static_cast<int>(count));
    return -1;
}

#define KW(...) const_cast<char*>(__VA_ARGS__)

// Both operands pass through the copying converter, so the delegate never sees the memory of the
// Python objects.
template <void (*PyHost_cs_3C9568BB_SizeF::*Delegate)(const ShlSizeFObject*, const ShlSizeFObject*, ShlSizeFObject*)>
PyObject* two_sizes(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    static char* keywords[] = {KW("sz1"), KW("sz2"), nullptr};
    return SizeF::from_two(args, kwargs, "O&O&", keywords, &fn_conv_py_size_f_to_clr_size_f_v1,
                           &fn_conv_py_size_f_to_clr_size_f_v1, Delegate);
}

// snapshot() checks the host before copying, which must happen before the delegate pointer is
// used. pyv_produce then passes a zeroed record to the delegate and builds the PointF unless an
// error is pending.
PyObject* wrpPy_mtfn_000_to_point_f(PyObject* self, PyObject*) noexcept {
    ShlSizeFObject copy{};
    if (!SizeF::snapshot(self, &copy)) return nullptr;
    return pyv_produce(&fn_conv_clr_point_f_to_py_point_f,
                       [&](ShlPointFObject* out) { SizeF::host()->call_000_ToPointF(&copy, out); });
}

// Works like the PointF conversion but builds the integer type, so its result goes through the
// builder of that other structure.
PyObject* wrpPy_mtfn_000_to_size(PyObject* self, PyObject*) noexcept {
    ShlSizeFObject copy{};
    if (!SizeF::snapshot(self, &copy)) return nullptr;
    return pyv_produce(&fn_conv_clr_size_to_py_size,
                       [&](ShlSizeObject* out) { SizeF::host()->call_000_ToSize(&copy, out); });
}

// Functions with METH_KEYWORDS take a third argument, hence the TOVRIN_KW_FN cast in the table;
// dropping the flag would call them with the wrong signature.
constexpr int kStaticArgs = METH_VARARGS | METH_KEYWORDS | METH_STATIC;

PyMethodDef wrpPye_tyml_methods[] = {
    {"empty", &SizeF::empty, METH_NOARGS | METH_STATIC, nullptr},
    {"add", TOVRIN_KW_FN(&two_sizes<&PyHost_cs_3C9568BB_SizeF::call_000_Add>), kStaticArgs, nullptr},
    {"subtract", TOVRIN_KW_FN(&two_sizes<&PyHost_cs_3C9568BB_SizeF::call_000_Subtract>), kStaticArgs, nullptr},
    {"to_point_f", &wrpPy_mtfn_000_to_point_f, METH_NOARGS, nullptr},
    {"to_size", &wrpPy_mtfn_000_to_size, METH_NOARGS, nullptr},
    TOVRIN_VALUE_CAST_METHODS(SizeF),
    {nullptr, nullptr, 0, nullptr},
};

// With a 16-byte object header, the offsets are 16 for width and 24 for height. Both fields are
// read and written without a managed call, so they work even when the host failed to bind.
PyGetSetDef wrpPye_tygs_getset[] = {
    {py_def_text("width"), &pyv_get_double, &pyv_setattr_double, nullptr,
     TOVRIN_VALUE_FIELD_OFFSET(PyShSizeFObject, width)},
    {py_def_text("height"), &pyv_get_double, &pyv_setattr_double, nullptr,
     TOVRIN_VALUE_FIELD_OFFSET(PyShSizeFObject, height)},
    {py_def_text("is_empty"), &SizeF::get_is_empty, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace sizef_impl
}  // namespace

PyTypeObject wrpPye_tyds_FFFFFFFF_SizeF =
    sizef_impl::SizeF::make_type("tovrin.canvix.SizeF", &sizef_impl::wrpPye_tybm_tp_init,
                                 sizef_impl::wrpPye_tyml_methods, sizef_impl::wrpPye_tygs_getset);

// Also used as the argument converter of add and subtract above and of the integer type's ceiling,
// truncate and round.
int fn_conv_py_size_f_to_clr_size_f_v1(PyObject* object, ShlSizeFObject* record) noexcept {
    return sizef_impl::SizeF::copy(object, record);
}

int fn_conv_py_size_f_to_clr_size_f_v0(PyObject* object, ShlSizeFObject** record) noexcept {
    return sizef_impl::SizeF::point(object, record);
}

// Allocates a new object and copies the record into it; returns null if the allocation fails.
PyObject* fn_conv_clr_size_f_to_py_size_f(const ShlSizeFObject& record) noexcept {
    return sizef_impl::SizeF::build(record);
}

// Consults this structure's own host; the state is built once and reused by later calls.
bool wrpPy_is_not_valid_3C9568BB_SizeF(std::string& message) {
    return pyv_report_not_valid(sizef_impl::SizeFTraits::state(), message);
}

}  // namespace tovrin
