/*
 * Defines the integer Rectangle by filling in what the shared PyRectangleShape template leaves
 * open: scalar types, converters, message texts, the wrapping far edge and three rounding
 * constructors. The host singleton binds the shared delegates together with its own three, and the
 * traits struct connects host, record and type object to the template. Python calls enter through
 * the template's method table, become plain records and reach the host's function pointers. The
 * type object is built when the program loads, but `inflate` and `intersect` are missing from it
 * until the install function near the end has run on the ready type.
 */
#include "modules/canvix/py_rectangle_convert.h"

#include "modules/canvix/py_point_convert.h"
#include "modules/canvix/py_size_convert.h"
#include "modules/canvix/py_rectanglef_convert.h"
#include "runtime/py_long_convert.h"

namespace tovrin {

PyHost_cs_56D518C3_Rectangle::PyHost_cs_56D518C3_Rectangle() {
    DelegateBinder binder(m_assembly_name, "WrpNs_System.WrpNs_Drawing.WrpCs_Rectangl_D94E3781");
    // Captures `this` because the lambda binds into this host's own fields; `bind_rectangle` runs
    // it between the shared FromLTRB and IntersectsWith.
    bind_rectangle(binder, [this](DelegateBinder& b) {
        b.bind("call_000_Ceiling", call_000_Ceiling);
        b.bind("call_000_Truncate", call_000_Truncate);
        b.bind("call_000_Round", call_000_Round);
    });
    finish(binder);
}

const PyHost_cs_56D518C3_Rectangle* PyHost_cs_56D518C3_Rectangle::get_instance() {
    static const PyHost_cs_56D518C3_Rectangle instance;
    return &instance;
}

namespace {
// Named as well, so that a module may compile all value structures as one unit.
namespace rectangle_impl {

using Host = PyHost_cs_56D518C3_Rectangle;

// Declared ahead to break a cycle: the traits call it, but its body needs Shape, which is built
// from the traits.
size_t rounding_methods(PyMethodDef* out);

struct RectangleTraits {
    using Record = ShlRectangleObject;
    using Host = PyHost_cs_56D518C3_Rectangle;
    static PyTypeObject* type() { return &wrpPye_tyds_FFFFFFFF_Rectangle; }
    static const PyHostState& state() { return pyv_own_host_state<Host>(); }
    static constexpr const char* kConvMessage = "argument should be Rectangle, not '%.200s'";
    static constexpr bool kCastFrom = false;
    static bool equal(const Record& a, const Record& b) { return pyv_equal_bytes(a, b); }
    static void set_empty(Record&) {}

    using Scalar = int32_t;
    using InitScalar = int;
    // Stands for four C ints that the parser writes through untyped pointers. It must change
    // together with InitScalar, since the compiler does not check the two against each other.
    static constexpr const char* kInitFormat = "iiii";
    using PointRecord = ShlPointObject;
    using SizeRecord = ShlSizeObject;
    static PyTypeObject* point_type() { return &wrpPye_tyds_FFFFFFFF_Point; }
    static PyTypeObject* size_type() { return &wrpPye_tyds_FFFFFFFF_Size; }
    static int scalar(PyObject* object, Scalar* value) noexcept { return fn_conv_py_long_to_clr_int32(object, value); }
    static int point_v1(PyObject* o, PointRecord* r) noexcept { return fn_conv_py_point_to_clr_point_v1(o, r); }
    static int size_v1(PyObject* o, SizeRecord* r) noexcept { return fn_conv_py_size_to_clr_size_v1(o, r); }
    // Forwards to the exported converter defined further down, which goes through `Rect::copy`, so
    // arguments parsed here and conversions asked for by other modules take one route.
    static int rect_v1(PyObject* o, Record* r) noexcept { return fn_conv_py_rectangle_to_clr_rectangle_v1(o, r); }
    static PyObject* build_point(const PointRecord& r) noexcept { return fn_conv_clr_point_to_py_point(r); }
    static PyObject* build_size(const SizeRecord& r) noexcept { return fn_conv_clr_size_to_py_size(r); }
    static PyObject* build_rect(const Record& r) noexcept { return fn_conv_clr_rectangle_to_py_rectangle(r); }
    // `right` and `bottom` wrap around as the managed 32-bit sums do.
    static PyObject* far_edge(int32_t origin, int32_t extent) noexcept {
        // The sum is unsigned because signed overflow is undefined in C++. An origin of 2147483647
        // with an extent of 1 gives 2147483648, which the cast turns into -2147483648.
        return PyLong_FromLong(static_cast<int32_t>(static_cast<uint32_t>(origin) + static_cast<uint32_t>(extent)));
    }
    // The getset table hands these accessors a bare field offset, so they must match the 32-bit
    // integer fields of the record.
    static constexpr getter kGetField = &pyv_get_int32;
    static constexpr setter kSetField = &pyv_setattr_int32;
    static constexpr const char* kPairRequired = "\"Point\" and \"Size\" is required (got type '%s and %s')";
    static constexpr const char* kPointRequired = "\"Point\" is required (got type '%s')";
    static constexpr const char* kSizeRequired = "\"Size\" is required (got type '%s')";
    static constexpr const char* kCountMessage = "0, 2 or 4 arguments is required (%i given)";
    static constexpr const char* kInflateKeywords[2] = {"width", "height"};
    static size_t extra_methods(PyMethodDef* out) { return rounding_methods(out); }
};

using Shape = PyRectangleShape<RectangleTraits>;
using Rect = Shape::Rect;

// The delegate is a template argument, so each rounding mode gets its own plain function for the
// method table while sharing one body. The input is a RectangleF and the result an integer
// Rectangle.
template <void (*Host::*Delegate)(const ShlRectangleFObject*, ShlRectangleObject*)>
PyObject* from_rectangle_f(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    return Rect::from_record(args, kwargs, "O&", &fn_conv_py_rectangle_f_to_clr_rectangle_f_v1, Delegate);
}

size_t rounding_methods(PyMethodDef* out) {
    const PyMethodDef methods[] = {
        {"ceiling", TOVRIN_KW_FN(&from_rectangle_f<&Host::call_000_Ceiling>), Shape::kStaticArgs, nullptr},
        {"truncate", TOVRIN_KW_FN(&from_rectangle_f<&Host::call_000_Truncate>), Shape::kStaticArgs, nullptr},
        {"round", TOVRIN_KW_FN(&from_rectangle_f<&Host::call_000_Round>), Shape::kStaticArgs, nullptr},
    };
    // The shared table keeps exactly this many slots free. Three methods fit into three; a fourth
    // needs kMaxExtraMethods raised first, or the copy below would run into the tail's slots.
    static_assert(sizeof(methods) / sizeof(methods[0]) <= Shape::kMaxExtraMethods, "room in the method table");
    for (const PyMethodDef& method : methods) *out++ = method;
    // The caller moves its write position by this count, so it must equal the number of entries
    // copied.
    return sizeof(methods) / sizeof(methods[0]);
}

}  // namespace rectangle_impl
}  // namespace

// Building the type also fills the static method table, which calls `rounding_methods` above.
PyTypeObject wrpPye_tyds_FFFFFFFF_Rectangle = rectangle_impl::Shape::make_type("tovrin.canvix.Rectangle");

int fn_conv_py_rectangle_to_clr_rectangle_v1(PyObject* object, ShlRectangleObject* record) noexcept {
    return rectangle_impl::Rect::copy(object, record);
}

int fn_conv_py_rectangle_to_clr_rectangle_v0(PyObject* object, ShlRectangleObject** record) noexcept {
    return rectangle_impl::Rect::point(object, record);
}

PyObject* fn_conv_clr_rectangle_to_py_rectangle(const ShlRectangleObject& record) noexcept {
    return rectangle_impl::Rect::build(record);
}

// Returns 0 or -1 and must not run before the type is ready, because it writes into the type's
// dictionary.
int wrpPy_eypi_56D518C3_Rectangle() { return rectangle_impl::Shape::install_mixed_methods(); }

bool wrpPy_is_not_valid_56D518C3_Rectangle(std::string& message) {
    return pyv_report_not_valid(rectangle_impl::RectangleTraits::state(), message);
}

}  // namespace tovrin
