/*
 * Makes a rectangle of four doubles usable from both Python and the managed side. RectangleFTraits
 * supplies the record, the host, the messages and the converters, and PyRectangleShape turns them
 * into the Python type defined here as a global object. The host singleton binds the managed
 * delegates when it is first asked for. The exported converters move records into and out of
 * Python objects, while the last two functions add the mixed methods to the type and report a
 * failed binding.
 */
#include "modules/canvix/py_rectanglef_convert.h"

#include "modules/canvix/py_pointf_convert.h"
#include "modules/canvix/py_sizef_convert.h"
#include "runtime/py_float_convert.h"

namespace tovrin {

PyHost_cs_9003D9E4_RectangleF::PyHost_cs_9003D9E4_RectangleF() {
    DelegateBinder binder(m_assembly_name, "WrpNs_System.WrpNs_Drawing.WrpCs_Rectangl_37056592");
    // The callback could bind further delegates through the same binder; this structure passes an
    // empty one.
    bind_rectangle(binder, [](DelegateBinder&) {});
    // Must follow the last bind, because it reads the binder's outcome. A failure is stored in the
    // host and surfaces later through the validity state.
    finish(binder);
}

const PyHost_cs_9003D9E4_RectangleF* PyHost_cs_9003D9E4_RectangleF::get_instance() {
    static const PyHost_cs_9003D9E4_RectangleF instance;
    return &instance;
}

namespace {
// Named as well, so that a module may compile all value structures as one unit.
namespace rectanglef_impl {

struct RectangleFTraits {
    using Record = ShlRectangleFObject;
    using Host = PyHost_cs_9003D9E4_RectangleF;
    static PyTypeObject* type() { return &wrpPye_tyds_FFFFFFFF_RectangleF; }
    static const PyHostState& state() { return pyv_own_host_state<Host>(); }
    static constexpr const char* kConvMessage = "argument should be RectangleF, not '%.200s'";
    // With false, PyValueStruct::cast_from answers with the unsuccessful result and makes no
    // managed call.
    static constexpr bool kCastFrom = false;
    // Compares field by field as numbers, so a rectangle with a NaN field is unequal even to
    // itself.
    static bool equal(const Record& a, const Record& b) { return pyv_equal_doubles(a, b); }
    static void set_empty(Record&) {}

    // The managed members take single-precision coordinates.
    using Scalar = float;
    using InitScalar = double;
    static constexpr const char* kInitFormat = "dddd";
    using PointRecord = ShlPointFObject;
    using SizeRecord = ShlSizeFObject;
    static PyTypeObject* point_type() { return &wrpPye_tyds_FFFFFFFF_PointF; }
    static PyTypeObject* size_type() { return &wrpPye_tyds_FFFFFFFF_SizeF; }
    // Narrows a Python number to float, so 0.1 reaches a delegate as roughly 0.100000001, although
    // the record's own fields keep double precision.
    static int scalar(PyObject* object, Scalar* value) noexcept {
        return fn_conv_py_float_to_clr_float<float>(object, value);
    }
    static int point_v1(PyObject* o, PointRecord* r) noexcept { return fn_conv_py_point_f_to_clr_point_f_v1(o, r); }
    static int size_v1(PyObject* o, SizeRecord* r) noexcept { return fn_conv_py_size_f_to_clr_size_f_v1(o, r); }
    static int rect_v1(PyObject* o, Record* r) noexcept { return fn_conv_py_rectangle_f_to_clr_rectangle_f_v1(o, r); }
    static PyObject* build_point(const PointRecord& r) noexcept { return fn_conv_clr_point_f_to_py_point_f(r); }
    static PyObject* build_size(const SizeRecord& r) noexcept { return fn_conv_clr_size_f_to_py_size_f(r); }
    static PyObject* build_rect(const Record& r) noexcept { return fn_conv_clr_rectangle_f_to_py_rectangle_f(r); }
    // Computed in double without a delegate: origin 1.5 and extent 2.25 give 3.75. A negative
    // extent gives an edge below the origin.
    static PyObject* far_edge(double origin, double extent) noexcept { return PyFloat_FromDouble(origin + extent); }
    static constexpr getter kGetField = &pyv_get_double;
    static constexpr setter kSetField = &pyv_setattr_double;
    static constexpr const char* kPairRequired = "\"PointF\" and \"SizeF\" is required (got type '%s and %s')";
    static constexpr const char* kPointRequired = "\"PointF\" is required (got type '%s')";
    static constexpr const char* kSizeRequired = "\"SizeF\" is required (got type '%s')";
    static constexpr const char* kCountMessage = "function takes 0 () or 4 (x y width height) arguments (%i given)";
    static constexpr const char* kInflateKeywords[2] = {"x", "y"};
    // Zero tells the caller that no entry was written to the table.
    static size_t extra_methods(PyMethodDef*) { return 0; }
};

using Shape = PyRectangleShape<RectangleFTraits>;
using Rect = Shape::Rect;

}  // namespace rectanglef_impl
}  // namespace

PyTypeObject wrpPye_tyds_FFFFFFFF_RectangleF = rectanglef_impl::Shape::make_type("tovrin.canvix.RectangleF");

int fn_conv_py_rectangle_f_to_clr_rectangle_f_v1(PyObject* object, ShlRectangleFObject* record) noexcept {
    return rectanglef_impl::Rect::copy(object, record);
}

// Hands out a pointer instead of a copy, so the caller must keep the object alive while using it.
int fn_conv_py_rectangle_f_to_clr_rectangle_f_v0(PyObject* object, ShlRectangleFObject** record) noexcept {
    return rectanglef_impl::Rect::point(object, record);
}

PyObject* fn_conv_clr_rectangle_f_to_py_rectangle_f(const ShlRectangleFObject& record) noexcept {
    return rectanglef_impl::Rect::build(record);
}

int wrpPy_eypi_9003D9E4_RectangleF() { return rectanglef_impl::Shape::install_mixed_methods(); }

// True means not usable; `message` is left untouched when the result is false.
bool wrpPy_is_not_valid_9003D9E4_RectangleF(std::string& message) {
    return pyv_report_not_valid(rectanglef_impl::RectangleFTraits::state(), message);
}

}  // namespace tovrin
