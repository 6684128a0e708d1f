#include "modules/canvix/py_rectangle_convert.h"

#include "modules/canvix/py_point_convert.h"
#include "modules/canvix/py_size_convert.h"
#include "modules/canvix/py_rectanglef_convert.h"
#include "runtime/py_long_convert.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_mixed_method_descr.h"

namespace tovrin {

PyHost_cs_56D518C3_Rectangle::PyHost_cs_56D518C3_Rectangle() {
    DelegateBinder binder(m_assembly_name, "WrpNs_System.WrpNs_Drawing.WrpCs_Rectangl_D94E3781");
    binder.bind("call_000_Contains", call_000_Contains);
    binder.bind("call_001_Contains", call_001_Contains);
    binder.bind("call_002_Contains", call_002_Contains);
    binder.bind("call_000_Inflate", call_000_Inflate);
    binder.bind("call_001_Inflate", call_001_Inflate);
    binder.bind("call_002_Inflate", call_002_Inflate);
    binder.bind("call_000_Intersect", call_000_Intersect);
    binder.bind("call_001_Intersect", call_001_Intersect);
    binder.bind("call_000_Offset", call_000_Offset);
    binder.bind("call_001_Offset", call_001_Offset);
    binder.bind("call_000_FromLTRB", call_000_FromLTRB);
    binder.bind("call_000_Ceiling", call_000_Ceiling);
    binder.bind("call_000_Truncate", call_000_Truncate);
    binder.bind("call_000_Round", call_000_Round);
    binder.bind("call_000_IntersectsWith", call_000_IntersectsWith);
    binder.bind("call_000_Union", call_000_Union);
    binder.bind("get_IsEmpty", get_IsEmpty);
    casts.bind(binder, /*with_cast_from=*/false);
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

const PyHostState& wrpPy_tybm_get_aggregate_host_state() {
    static const PyHostState host_state = wrpPye_build_host_state(&wrpPye_own_host_failed<Host>, {});
    return host_state;
}

struct RectangleTraits {
    using Record = ShlRectangleObject;
    using Host = PyHost_cs_56D518C3_Rectangle;
    static PyTypeObject* type() { return &wrpPye_tyds_FFFFFFFF_Rectangle; }
    static const PyHostState& state() { return wrpPy_tybm_get_aggregate_host_state(); }
    static constexpr const char* kConvMessage = "argument should be Rectangle, not '%.200s'";
    static constexpr bool kCastFrom = false;
    static bool equal(const Record& a, const Record& b) { return pyv_equal_bytes(a, b); }
    static void set_empty(Record&) {}
};

using Rect = PyValueStruct<RectangleTraits>;
using PointObject = PyShValueObject<ShlPointObject>;
using SizeObject = PyShValueObject<ShlSizeObject>;

int scalar(PyObject* object, int32_t* value) noexcept { return fn_conv_py_long_to_clr_int32(object, value); }

int wrpPye_tybm_tp_init(PyObject* self, PyObject* args, PyObject*) noexcept {
    ShlRectangleObject& value = Rect::value(self);
    Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count == 0) return 0;
    if (count == 2) {
        PyObject* location = PyTuple_GET_ITEM(args, 0);
        PyObject* size = PyTuple_GET_ITEM(args, 1);
        if (Py_TYPE(location) != &wrpPye_tyds_FFFFFFFF_Point || Py_TYPE(size) != &wrpPye_tyds_FFFFFFFF_Size) {
            PyErr_Format(PyExc_TypeError, "\"Point\" and \"Size\" is required (got type '%s and %s')",
                         Py_TYPE(location)->tp_name, Py_TYPE(size)->tp_name);
            return -1;
        }
        const ShlPointObject& point = reinterpret_cast<PointObject*>(location)->value;
        const ShlSizeObject& extent = reinterpret_cast<SizeObject*>(size)->value;
        value = ShlRectangleObject{point.x, point.y, extent.width, extent.height};
        return 0;
    }
    if (count == 4) {
        int x = 0, y = 0, width = 0, height = 0;
        if (!PyArg_ParseTuple(args, "iiii", &x, &y, &width, &height)) return -1;
        value = ShlRectangleObject{x, y, width, height};
        return 0;
    }
    PyErr_Format(PyExc_AttributeError, "0, 2 or 4 arguments is required (%i given)", static_cast<int>(count));
    return -1;
}

// ---- native attributes -------------------------------------------------------------------

PyObject* get_right(PyObject* self, void*) noexcept {
    const ShlRectangleObject& v = Rect::value(self);
    return PyLong_FromLong(static_cast<int32_t>(static_cast<uint32_t>(v.x) + static_cast<uint32_t>(v.width)));
}

PyObject* get_bottom(PyObject* self, void*) noexcept {
    const ShlRectangleObject& v = Rect::value(self);
    return PyLong_FromLong(static_cast<int32_t>(static_cast<uint32_t>(v.y) + static_cast<uint32_t>(v.height)));
}

PyObject* get_location(PyObject* self, void*) noexcept {
    const ShlRectangleObject& v = Rect::value(self);
    return fn_conv_clr_point_to_py_point(ShlPointObject{v.x, v.y});
}

int set_location(PyObject* self, PyObject* location, void*) noexcept {
    if (location == nullptr || Py_TYPE(location) != &wrpPye_tyds_FFFFFFFF_Point) {
        PyErr_Format(PyExc_TypeError, "\"Point\" is required (got type '%s')",
                     location == nullptr ? "NoneType" : Py_TYPE(location)->tp_name);
        return -1;
    }
    const ShlPointObject& point = reinterpret_cast<PointObject*>(location)->value;
    Rect::value(self).x = point.x;
    Rect::value(self).y = point.y;
    return 0;
}

PyObject* get_size(PyObject* self, void*) noexcept {
    const ShlRectangleObject& v = Rect::value(self);
    return fn_conv_clr_size_to_py_size(ShlSizeObject{v.width, v.height});
}

int set_size(PyObject* self, PyObject* size, void*) noexcept {
    if (size == nullptr || Py_TYPE(size) != &wrpPye_tyds_FFFFFFFF_Size) {
        PyErr_Format(PyExc_TypeError, "\"Size\" is required (got type '%s')",
                     size == nullptr ? "NoneType" : Py_TYPE(size)->tp_name);
        return -1;
    }
    const ShlSizeObject& extent = reinterpret_cast<SizeObject*>(size)->value;
    Rect::value(self).width = extent.width;
    Rect::value(self).height = extent.height;
    return 0;
}

// ---- members ---------------------------------------------------------------------------------

#define KW(...) const_cast<char*>(__VA_ARGS__)

PyObject* bool_result(bool answer) noexcept {
    if (pyv_failed()) return nullptr;
    return PyBool_FromLong(answer);
}

PyObject* contains_xy(PyObject* self, PyObject* args, PyObject* kwargs, bool* parsed) noexcept {
    static char* keywords[] = {KW("x"), KW("y"), nullptr};
    int32_t x = 0, y = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&:contains", keywords, &scalar, &x, &scalar, &y)) {
        return nullptr;
    }
    *parsed = true;
    ShlRectangleObject copy{};
    if (!Rect::snapshot(self, &copy)) return nullptr;
    return bool_result(Rect::host()->call_000_Contains(&copy, x, y));
}

PyObject* contains_point(PyObject* self, PyObject* args, PyObject* kwargs, bool* parsed) noexcept {
    static char* keywords[] = {KW("pt"), nullptr};
    ShlPointObject pt{};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:contains", keywords, &fn_conv_py_point_to_clr_point_v1, &pt)) {
        return nullptr;
    }
    *parsed = true;
    ShlRectangleObject copy{};
    if (!Rect::snapshot(self, &copy)) return nullptr;
    return bool_result(Rect::host()->call_001_Contains(&copy, &pt));
}

PyObject* contains_rect(PyObject* self, PyObject* args, PyObject* kwargs, bool* parsed) noexcept {
    static char* keywords[] = {KW("rect"), nullptr};
    ShlRectangleObject rect{};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:contains", keywords, &fn_conv_py_rectangle_to_clr_rectangle_v1,
                                     &rect)) {
        return nullptr;
    }
    *parsed = true;
    ShlRectangleObject copy{};
    if (!Rect::snapshot(self, &copy)) return nullptr;
    return bool_result(Rect::host()->call_002_Contains(&copy, &rect));
}

PyObject* wrpPy_mgfn_000_contains(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    if (!Rect::valid()) return nullptr;
    static const PyOverloadFn overloads[] = {&contains_xy, &contains_point, &contains_rect};
    return fn_run_overload_trial(self, args, kwargs, overloads, 3);
}

PyObject* offset_by_point(PyObject* self, PyObject* args, PyObject* kwargs, bool* parsed) noexcept {
    static char* keywords[] = {KW("pos"), nullptr};
    ShlPointObject pos{};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:offset", keywords, &fn_conv_py_point_to_clr_point_v1, &pos)) {
        return nullptr;
    }
    *parsed = true;
    return Rect::update(self, [&](ShlRectangleObject* v) { Rect::host()->call_000_Offset(v, &pos); });
}

PyObject* offset_by_xy(PyObject* self, PyObject* args, PyObject* kwargs, bool* parsed) noexcept {
    static char* keywords[] = {KW("x"), KW("y"), nullptr};
    int32_t x = 0, y = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&:offset", keywords, &scalar, &x, &scalar, &y)) {
        return nullptr;
    }
    *parsed = true;
    return Rect::update(self, [&](ShlRectangleObject* v) { Rect::host()->call_001_Offset(v, x, y); });
}

PyObject* wrpPy_mgfn_000_offset(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    if (!Rect::valid()) return nullptr;
    static const PyOverloadFn overloads[] = {&offset_by_point, &offset_by_xy};
    return fn_run_overload_trial(self, args, kwargs, overloads, 2);
}

PyObject* wrpPy_mtfn_000_from_ltrb(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    if (!Rect::valid()) return nullptr;
    static char* keywords[] = {KW("left"), KW("top"), KW("right"), KW("bottom"), nullptr};
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&O&O&:from_ltrb", keywords, &scalar, &left, &scalar, &top,
                                     &scalar, &right, &scalar, &bottom)) {
        return nullptr;
    }
    return pyv_produce(&fn_conv_clr_rectangle_to_py_rectangle, [&](ShlRectangleObject* out) {
        Rect::host()->call_000_FromLTRB(left, top, right, bottom, out);
    });
}

template <void (*Host::*Delegate)(const ShlRectangleFObject*, ShlRectangleObject*)>
PyObject* from_rectangle_f(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    if (!Rect::valid()) return nullptr;
    static char* keywords[] = {KW("value"), nullptr};
    ShlRectangleFObject source{};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&", keywords, &fn_conv_py_rectangle_f_to_clr_rectangle_f_v1,
                                     &source)) {
        return nullptr;
    }
    return pyv_produce(&fn_conv_clr_rectangle_to_py_rectangle,
                       [&](ShlRectangleObject* out) { (Rect::host()->*Delegate)(&source, out); });
}

PyObject* wrpPy_mtfn_000_intersects_with(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    if (!Rect::valid()) return nullptr;
    static char* keywords[] = {KW("rect"), nullptr};
    ShlRectangleObject rect{};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:intersects_with", keywords,
                                     &fn_conv_py_rectangle_to_clr_rectangle_v1, &rect)) {
        return nullptr;
    }
    ShlRectangleObject copy{};
    if (!Rect::snapshot(self, &copy)) return nullptr;
    return bool_result(Rect::host()->call_000_IntersectsWith(&copy, &rect));
}

// Two rectangles in, a new one out: `union` and the static form of `intersect`.
template <void (*Host::*Delegate)(const ShlRectangleObject*, const ShlRectangleObject*, ShlRectangleObject*)>
PyObject* two_rects(PyObject* args, PyObject* kwargs, const char* format) noexcept {
    if (!Rect::valid()) return nullptr;
    static char* keywords[] = {KW("a"), KW("b"), nullptr};
    ShlRectangleObject a{}, b{};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, format, keywords, &fn_conv_py_rectangle_to_clr_rectangle_v1, &a,
                                     &fn_conv_py_rectangle_to_clr_rectangle_v1, &b)) {
        return nullptr;
    }
    return pyv_produce(&fn_conv_clr_rectangle_to_py_rectangle,
                       [&](ShlRectangleObject* out) { (Rect::host()->*Delegate)(&a, &b, out); });
}

PyObject* wrpPy_mtfn_000_union(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    return two_rects<&Host::call_000_Union>(args, kwargs, "O&O&:union");
}

// ---- mixed methods: static through the class, instance through an object -----------------

PyObject* wrpPy_mtfn_001_intersect(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    return two_rects<&Host::call_001_Intersect>(args, kwargs, "O&O&:intersect");
}

PyObject* wrpPy_mtfn_000_intersect(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    if (!Rect::valid()) return nullptr;
    static char* keywords[] = {KW("rect"), nullptr};
    ShlRectangleObject rect{};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:intersect", keywords, &fn_conv_py_rectangle_to_clr_rectangle_v1,
                                     &rect)) {
        return nullptr;
    }
    return Rect::update(self, [&](ShlRectangleObject* v) { Rect::host()->call_000_Intersect(v, &rect); });
}

PyObject* wrpPy_mtfn_002_inflate(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    if (!Rect::valid()) return nullptr;
    static char* keywords[] = {KW("rect"), KW("x"), KW("y"), nullptr};
    ShlRectangleObject rect{};
    int32_t x = 0, y = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&O&:inflate", keywords,
                                     &fn_conv_py_rectangle_to_clr_rectangle_v1, &rect, &scalar, &x, &scalar, &y)) {
        return nullptr;
    }
    return pyv_produce(&fn_conv_clr_rectangle_to_py_rectangle,
                       [&](ShlRectangleObject* out) { Rect::host()->call_002_Inflate(&rect, x, y, out); });
}

PyObject* inflate_by_scalars(PyObject* self, PyObject* args, PyObject* kwargs, bool* parsed) noexcept {
    static char* keywords[] = {KW("width"), KW("height"), nullptr};
    int32_t width = 0, height = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&:inflate", keywords, &scalar, &width, &scalar, &height)) {
        return nullptr;
    }
    *parsed = true;
    return Rect::update(self, [&](ShlRectangleObject* v) { Rect::host()->call_000_Inflate(v, width, height); });
}

PyObject* inflate_by_size(PyObject* self, PyObject* args, PyObject* kwargs, bool* parsed) noexcept {
    static char* keywords[] = {KW("size"), nullptr};
    ShlSizeObject size{};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:inflate", keywords, &fn_conv_py_size_to_clr_size_v1, &size)) {
        return nullptr;
    }
    *parsed = true;
    return Rect::update(self, [&](ShlRectangleObject* v) { Rect::host()->call_001_Inflate(v, &size); });
}

PyObject* wrpPy_mgfn_000_inflate(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    if (!Rect::valid()) return nullptr;
    static const PyOverloadFn overloads[] = {&inflate_by_scalars, &inflate_by_size};
    return fn_run_overload_trial(self, args, kwargs, overloads, 2);
}

constexpr int kArgs = METH_VARARGS | METH_KEYWORDS;
constexpr int kStaticArgs = METH_VARARGS | METH_KEYWORDS | METH_STATIC;

PyMethodDef wrpPy_mxml_001_inflate = {"inflate", TOVRIN_KW_FN(&wrpPy_mtfn_002_inflate), kStaticArgs, nullptr};
PyMethodDef wrpPy_mxml_000_inflate = {"inflate", TOVRIN_KW_FN(&wrpPy_mgfn_000_inflate), kArgs, nullptr};
PyMethodDef wrpPy_mxml_001_intersect = {"intersect", TOVRIN_KW_FN(&wrpPy_mtfn_001_intersect), kStaticArgs, nullptr};
PyMethodDef wrpPy_mxml_000_intersect = {"intersect", TOVRIN_KW_FN(&wrpPy_mtfn_000_intersect), kArgs, nullptr};

PyMethodDef wrpPye_tyml_methods[] = {
    {"empty", &Rect::empty, METH_NOARGS | METH_STATIC, nullptr},
    {"contains", TOVRIN_KW_FN(&wrpPy_mgfn_000_contains), kArgs, nullptr},
    {"offset", TOVRIN_KW_FN(&wrpPy_mgfn_000_offset), kArgs, nullptr},
    {"from_ltrb", TOVRIN_KW_FN(&wrpPy_mtfn_000_from_ltrb), kStaticArgs, nullptr},
    {"ceiling", TOVRIN_KW_FN(&from_rectangle_f<&Host::call_000_Ceiling>), kStaticArgs, nullptr},
    {"truncate", TOVRIN_KW_FN(&from_rectangle_f<&Host::call_000_Truncate>), kStaticArgs, nullptr},
    {"round", TOVRIN_KW_FN(&from_rectangle_f<&Host::call_000_Round>), kStaticArgs, nullptr},
    {"intersects_with", TOVRIN_KW_FN(&wrpPy_mtfn_000_intersects_with), kArgs, nullptr},
    {"union", TOVRIN_KW_FN(&wrpPy_mtfn_000_union), kStaticArgs, nullptr},
    TOVRIN_VALUE_CAST_METHODS(Rect),
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef wrpPye_tygs_getset[] = {
    {"x", &pyv_get_int32, &pyv_setattr_int32, nullptr, TOVRIN_VALUE_FIELD_OFFSET(Rect::Object, x)},
    {"y", &pyv_get_int32, &pyv_setattr_int32, nullptr, TOVRIN_VALUE_FIELD_OFFSET(Rect::Object, y)},
    {"width", &pyv_get_int32, &pyv_setattr_int32, nullptr, TOVRIN_VALUE_FIELD_OFFSET(Rect::Object, width)},
    {"height", &pyv_get_int32, &pyv_setattr_int32, nullptr, TOVRIN_VALUE_FIELD_OFFSET(Rect::Object, height)},
    {"location", &get_location, &set_location, nullptr, nullptr},
    {"size", &get_size, &set_size, nullptr, nullptr},
    {"left", &pyv_get_int32, nullptr, nullptr, TOVRIN_VALUE_FIELD_OFFSET(Rect::Object, x)},
    {"top", &pyv_get_int32, nullptr, nullptr, TOVRIN_VALUE_FIELD_OFFSET(Rect::Object, y)},
    {"right", &get_right, nullptr, nullptr, nullptr},
    {"bottom", &get_bottom, nullptr, nullptr, nullptr},
    {"is_empty", &Rect::get_is_empty, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyTypeObject make_type() {
    PyTypeObject type = new_static_type("tovrin.canvix.Rectangle", 0);
    Rect::fill_type(&type);
    type.tp_init = &wrpPye_tybm_tp_init;
    type.tp_methods = wrpPye_tyml_methods;
    type.tp_getset = wrpPye_tygs_getset;
    return type;
}

int install_mixed(PyTypeObject* type, PyMethodDef* static_ml, PyMethodDef* instance_ml) {
    PyRef descriptor(PyShDescr_NewMixedMethod(type, static_ml, instance_ml));
    if (!descriptor || PyDict_SetItemString(type->tp_dict, instance_ml->ml_name, descriptor.get()) < 0) {
        PyShlErr_TypeInitializationInternalError(kCodeAddMember, type->tp_name, instance_ml->ml_name);
        return -1;
    }
    // A type's attribute cache must not keep serving what was there before.
    PyType_Modified(type);
    return 0;
}

}  // namespace rectangle_impl
}  // namespace

PyTypeObject wrpPye_tyds_FFFFFFFF_Rectangle = rectangle_impl::make_type();

int fn_conv_py_rectangle_to_clr_rectangle_v1(PyObject* object, ShlRectangleObject* record) noexcept {
    return rectangle_impl::Rect::copy(object, record);
}

int fn_conv_py_rectangle_to_clr_rectangle_v0(PyObject* object, ShlRectangleObject** record) noexcept {
    return rectangle_impl::Rect::point(object, record);
}

PyObject* fn_conv_clr_rectangle_to_py_rectangle(const ShlRectangleObject& record) noexcept {
    return rectangle_impl::Rect::build(record);
}

int wrpPy_eypi_56D518C3_Rectangle() {
    PyTypeObject* type = &wrpPye_tyds_FFFFFFFF_Rectangle;
    if (rectangle_impl::install_mixed(type, &rectangle_impl::wrpPy_mxml_001_inflate,
                                      &rectangle_impl::wrpPy_mxml_000_inflate) < 0)
        return -1;
    if (rectangle_impl::install_mixed(type, &rectangle_impl::wrpPy_mxml_001_intersect,
                                      &rectangle_impl::wrpPy_mxml_000_intersect) < 0)
        return -1;
    return 0;
}

bool wrpPy_is_not_valid_56D518C3_Rectangle(std::string& message) {
    const PyHostState& state = rectangle_impl::wrpPy_tybm_get_aggregate_host_state();
    if (state.not_valid) message = state.message;
    return state.not_valid;
}

}  // namespace tovrin
