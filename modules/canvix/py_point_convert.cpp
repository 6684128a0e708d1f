/*
 * Implements the Python point type on top of the shared PyValueStruct template. Construction and
 * the x and y attributes work directly on the record inside the Python object, while arithmetic,
 * rounding and the emptiness test go to managed delegates held by the host singleton. Offset
 * changes the point it is called on; add, subtract and the three conversions from PointF are
 * static and return a new point. The converters at the end let other files accept and build
 * points.
 */
#include "modules/canvix/py_point_convert.h"

#include "modules/canvix/py_pointf_convert.h"
#include "modules/canvix/py_size_convert.h"
#include "runtime/py_compat.h"
#include "runtime/py_long_convert.h"

namespace tovrin {

// The two Offset delegates differ only by number: 000 takes two deltas, 001 takes a point. Their
// names and fields have to stay paired, or a call would use the wrong signature.
PyHost_cs_A31206A9_Point::PyHost_cs_A31206A9_Point() {
    DelegateBinder binder(m_assembly_name, "WrpNs_System.WrpNs_Drawing.WrpCs_Point_DC6A195F");
    binder.bind("call_000_Offset", call_000_Offset);
    binder.bind("call_001_Offset", call_001_Offset);
    binder.bind("call_000_Add", call_000_Add);
    binder.bind("call_000_Subtract", call_000_Subtract);
    binder.bind("call_000_Ceiling", call_000_Ceiling);
    binder.bind("call_000_Truncate", call_000_Truncate);
    binder.bind("call_000_Round", call_000_Round);
    binder.bind("get_IsEmpty", get_IsEmpty);
    // Point binds the cast-from delegates as well, in step with kCastFrom in PointTraits.
    casts.bind(binder, /*with_cast_from=*/true);
    finish(binder);
}

const PyHost_cs_A31206A9_Point* PyHost_cs_A31206A9_Point::get_instance() {
    static const PyHost_cs_A31206A9_Point instance;
    return &instance;
}

namespace {
// Named as well, so that a module may compile all value structures as one unit.
namespace point_impl {

struct PointTraits {
    using Record = ShlPointObject;
    using Host = PyHost_cs_A31206A9_Point;
    static PyTypeObject* type() { return &wrpPye_tyds_FFFFFFFF_Point; }
    static const PyHostState& state() { return pyv_own_host_state<Host>(); }
    static constexpr const char* kConvMessage = "argument should be Point, not '%.200s'";
    static constexpr bool kCastFrom = true;
    // Compares the records as raw bytes, so two points are equal when both coordinates are.
    static bool equal(const Record& a, const Record& b) { return pyv_equal_bytes(a, b); }
    // Point needs no extra mark for its empty value, unlike Color with its state word.
    static void set_empty(Record&) {}
};

using Point = PyValueStruct<PointTraits>;

// Accepts nothing, one integer, one Size or two integers, and ignores keyword arguments. With no
// arguments the record is left as it stands.
int wrpPye_tybm_tp_init(PyObject* self, PyObject* args, PyObject*) noexcept {
    ShlPointObject& value = Point::value(self);
    Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count == 0) return 0;
    if (count == 1) {
        PyObject* argument = PyTuple_GET_ITEM(args, 0);
        if (PyLong_Check(argument)) {
            long long wide = PyLong_AsLongLong(argument);
            // -1 is also a legal coordinate, so only a pending exception proves failure. An
            // integer beyond 64 bits ends here with OverflowError.
            if (wide == -1 && PyErr_Occurred()) return -1;
            // Both coordinates take the whole value, cut to 32 bits.
            int32_t both = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(wide)));
            value.x = both;
            value.y = both;
            return 0;
        }
        // The exact type is compared, so an instance of a Size subclass falls through to the
        // TypeError below. The cast relies on this test.
        if (Py_TYPE(argument) == &wrpPye_tyds_FFFFFFFF_Size) {
            const ShlSizeObject& size = reinterpret_cast<PyShSizeObject*>(argument)->value;
            value.x = size.width;
            value.y = size.height;
            return 0;
        }
        PyErr_Format(PyExc_TypeError, "integer or \"Size\" is required (got type '%s')", Py_TYPE(argument)->tp_name);
        return -1;
    }
    if (count == 2) {
        int x = 0, y = 0;
        // Here a value outside 32 bits raises OverflowError, unlike the single-integer form, which
        // cuts it. Parsing into locals keeps x unchanged when y fails.
        if (!PyArg_ParseTuple(args, "ii", &x, &y)) return -1;
        value.x = x;
        value.y = y;
        return 0;
    }
    PyErr_Format(PyExc_AttributeError, "0, 1 or 2 arguments is required (%i given)", static_cast<int>(count));
    return -1;
}

// ---- members -------------------------------------------------------------------------------

#define KW(...) const_cast<char*>(__VA_ARGS__)

PyObject* offset_by_deltas(PyObject* self, PyCallArgs& call, PyTrial* trial) noexcept {
    PyObject *args = nullptr, *kwargs = nullptr;
    if (!call.parser_form(&args, &kwargs)) return nullptr;
    static char* keywords[] = {KW("dx"), KW("dy"), nullptr};
    int32_t dx = 0, dy = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&:offset", keywords, &fn_conv_py_long_to_clr_int32, &dx,
                                     &fn_conv_py_long_to_clr_int32, &dy)) {
        return nullptr;
    }
    // Marks that the arguments fitted this overload; an error after this line comes from the
    // update and not from a mismatch.
    trial->parsed = true;
    return Point::update(self, [&](ShlPointObject* v) { Point::host()->call_000_Offset(v, dx, dy); });
}

// The argument is copied into p before the update starts, so p.offset(p) reads a steady value
// while the point itself changes: (2, 3) becomes (4, 6).
PyObject* offset_by_point(PyObject* self, PyCallArgs& call, PyTrial* trial) noexcept {
    PyObject *args = nullptr, *kwargs = nullptr;
    if (!call.parser_form(&args, &kwargs)) return nullptr;
    static char* keywords[] = {KW("p"), nullptr};
    ShlPointObject p{};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:offset", keywords, &fn_conv_py_point_to_clr_point_v1, &p)) {
        return nullptr;
    }
    trial->parsed = true;
    return Point::update(self, [&](ShlPointObject* v) { Point::host()->call_001_Offset(v, &p); });
}

// The overloads need two and one arguments, so the count alone separates offset(1, 2) from
// offset(p).
PyObject* wrpPy_mgfn_000_offset(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    if (!Point::valid()) return nullptr;
    static const PyOverloadFn overloads[] = {&offset_by_deltas, &offset_by_point};
    return fn_run_overload_trial(self, args, kwargs, overloads, 2);
}

// Add and subtract share this body and differ in the delegate and in the format, whose tail names
// the function in argument errors. The converters have to follow the keyword order: point first,
// then size.
template <void (*PyHost_cs_A31206A9_Point::*Delegate)(const ShlPointObject*, const ShlSizeObject*, ShlPointObject*)>
PyObject* point_and_size(PyObject* args, PyObject* kwargs, const char* format) noexcept {
    static char* keywords[] = {KW("pt"), KW("sz"), nullptr};
    return Point::from_two(args, kwargs, format, keywords, &fn_conv_py_point_to_clr_point_v1,
                           &fn_conv_py_size_to_clr_size_v1, Delegate);
}

PyObject* wrpPy_mtfn_000_add(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    return point_and_size<&PyHost_cs_A31206A9_Point::call_000_Add>(args, kwargs, "O&O&:add");
}

PyObject* wrpPy_mtfn_000_subtract(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    return point_and_size<&PyHost_cs_A31206A9_Point::call_000_Subtract>(args, kwargs, "O&O&:subtract");
}

// The argument is a PointF record and the result a Point record, so the rounding rule lies
// entirely in the chosen delegate.
template <void (*PyHost_cs_A31206A9_Point::*Delegate)(const ShlPointFObject*, ShlPointObject*)>
PyObject* from_point_f(PyObject* args, PyObject* kwargs, const char* format) noexcept {
    return Point::from_record(args, kwargs, format, &fn_conv_py_point_f_to_clr_point_f_v1, Delegate);
}

PyObject* wrpPy_mtfn_000_ceiling(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    return from_point_f<&PyHost_cs_A31206A9_Point::call_000_Ceiling>(args, kwargs, "O&:ceiling");
}

PyObject* wrpPy_mtfn_000_truncate(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    return from_point_f<&PyHost_cs_A31206A9_Point::call_000_Truncate>(args, kwargs, "O&:truncate");
}

PyObject* wrpPy_mtfn_000_round(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    return from_point_f<&PyHost_cs_A31206A9_Point::call_000_Round>(args, kwargs, "O&:round");
}

// Only offset takes an instance among the named entries; the others carry METH_STATIC and receive
// null as self.
PyMethodDef wrpPye_tyml_methods[] = {
    {"empty", &Point::empty, METH_NOARGS | METH_STATIC, nullptr},
    {"offset", TOVRIN_KW_FN(&wrpPy_mgfn_000_offset), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"add", TOVRIN_KW_FN(&wrpPy_mtfn_000_add), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr},
    {"subtract", TOVRIN_KW_FN(&wrpPy_mtfn_000_subtract), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr},
    {"ceiling", TOVRIN_KW_FN(&wrpPy_mtfn_000_ceiling), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr},
    {"truncate", TOVRIN_KW_FN(&wrpPy_mtfn_000_truncate), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr},
    {"round", TOVRIN_KW_FN(&wrpPy_mtfn_000_round), METH_VARARGS | METH_KEYWORDS | METH_STATIC, nullptr},
    TOVRIN_VALUE_CAST_METHODS(Point),
    {nullptr, nullptr, 0, nullptr},
};

// x and y share one getter and setter; the last column carries the field's offset, which tells
// them which coordinate to use. A wrong offset would read or write other memory in the object.
PyGetSetDef wrpPye_tygs_getset[] = {
    {py_def_text("x"), &pyv_get_int32, &pyv_setattr_int32, nullptr, TOVRIN_VALUE_FIELD_OFFSET(PyShPointObject, x)},
    {py_def_text("y"), &pyv_get_int32, &pyv_setattr_int32, nullptr, TOVRIN_VALUE_FIELD_OFFSET(PyShPointObject, y)},
    {py_def_text("is_empty"), &Point::get_is_empty, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace point_impl
}  // namespace

PyTypeObject wrpPye_tyds_FFFFFFFF_Point =
    point_impl::Point::make_type("tovrin.canvix.Point", &point_impl::wrpPye_tybm_tp_init,
                                 point_impl::wrpPye_tyml_methods, point_impl::wrpPye_tygs_getset);

// Fills the caller's record, the form that the argument parsing above uses with O&.
int fn_conv_py_point_to_clr_point_v1(PyObject* object, ShlPointObject* record) noexcept {
    return point_impl::Point::copy(object, record);
}

// Yields a pointer to a record instead of filling the caller's.
int fn_conv_py_point_to_clr_point_v0(PyObject* object, ShlPointObject** record) noexcept {
    return point_impl::Point::point(object, record);
}

// Takes a finished record and returns a Python object built from it, or null on failure.
PyObject* fn_conv_clr_point_to_py_point(const ShlPointObject& record) noexcept {
    return point_impl::Point::build(record);
}

bool wrpPy_is_not_valid_A31206A9_Point(std::string& message) {
    return pyv_report_not_valid(point_impl::PointTraits::state(), message);
}

}  // namespace tovrin
