/*
 * Implements the Python colour type and its bridge to the managed side. The host singleton binds
 * the managed functions by name when it is first asked for, and ColorTraits plugs that host and
 * the record layout into the shared PyValueStruct template. A call from Python copies the record
 * or parses its arguments into locals, calls a delegate, and returns an error if one is pending; a
 * delegate that yields a colour fills a record, which becomes a new Python object. Channel reads
 * skip the managed side and come straight from the record. The free functions at the end open the
 * type to other files.
 */
#include "modules/canvix/py_color_convert.h"

#include "runtime/py_compat.h"
#include "runtime/py_long_convert.h"

namespace tovrin {

// Each string has to match a delegate name on the managed class, and bind connects it to the field
// beside it. The FromArgb overloads differ only by number: 000 takes the packed value, 001 four
// channels, 002 alpha with a base colour, 003 three channels. Swapping two of them would call
// through the wrong signature.
PyHost_cs_52DA2AC5_Color::PyHost_cs_52DA2AC5_Color() {
    DelegateBinder binder(m_assembly_name, "WrpNs_System.WrpNs_Drawing.WrpCs_Color_ADFCB9C9");
    binder.bind("call_000_FromArgb", call_000_FromArgb);
    binder.bind("call_001_FromArgb", call_001_FromArgb);
    binder.bind("call_002_FromArgb", call_002_FromArgb);
    binder.bind("call_003_FromArgb", call_003_FromArgb);
    binder.bind("call_000_FromKnownColor", call_000_FromKnownColor);
    binder.bind("call_000_FromName", call_000_FromName);
    binder.bind("call_000_GetBrightness", call_000_GetBrightness);
    binder.bind("call_000_GetHue", call_000_GetHue);
    binder.bind("call_000_GetSaturation", call_000_GetSaturation);
    binder.bind("call_000_ToArgb", call_000_ToArgb);
    binder.bind("call_000_ToKnownColor", call_000_ToKnownColor);
    binder.bind("get_IsKnownColor", get_IsKnownColor);
    binder.bind("get_IsEmpty", get_IsEmpty);
    binder.bind("get_IsNamedColor", get_IsNamedColor);
    binder.bind("get_IsSystemColor", get_IsSystemColor);
    binder.bind("get_Name", get_Name);
    // Counts up through the named-colour list, so its first entry lands in getsa[0]. Readers index
    // getsa with an enum made from the same list; binding in another order would return the wrong
    // colour.
    int index = 0;
#define TOVRIN_BIND_NAMED_COLOUR(python_name, managed_name) binder.bind("getsa_" #managed_name, getsa[index++]);
    TOVRIN_NAMED_COLOURS(TOVRIN_BIND_NAMED_COLOUR)
#undef TOVRIN_BIND_NAMED_COLOUR
    casts.bind(binder, /*with_cast_from=*/false);
    // Has to come after every bind, the named colours and casts included.
    finish(binder);
}

// The first call constructs and binds the host, later calls return the same object. A
// function-local static is constructed once even if several threads arrive together.
const PyHost_cs_52DA2AC5_Color* PyHost_cs_52DA2AC5_Color::get_instance() {
    static const PyHost_cs_52DA2AC5_Color instance;
    return &instance;
}

namespace {
// Named as well, so that a module may compile all value structures as one unit.
namespace color_impl {

using Host = PyHost_cs_52DA2AC5_Color;

struct ColorTraits {
    using Record = ShlColorObject;
    using Host = PyHost_cs_52DA2AC5_Color;
    // The type object is defined further down, from the template that these traits feed, so it is
    // reached through its extern declaration.
    static PyTypeObject* type() { return &wrpPye_tyds_FFFFFFFF_Color; }
    static const PyHostState& state() { return pyv_own_host_state<Host>(); }
    // The precision in the format cuts a long type name at 200 bytes.
    static constexpr const char* kConvMessage = "argument should be Color, not '%.200s'";
    // Agrees with the with_cast_from=false given to casts.bind in the host constructor; the two
    // have to change together.
    static constexpr bool kCastFrom = false;
    // The four channels as one word, and the state.
    static bool equal(const Record& a, const Record& b) { return pyv_equal_bytes(a, b); }
    // The empty colour is told apart from transparent black by its state.
    static void set_empty(Record& value) { value.state = 1; }
};

using Color = PyValueStruct<ColorTraits>;

// Takes no arguments, (r, g, b) or (a, r, g, b), and ignores keyword arguments. Color(10, 20, 30)
// keeps the preset alpha and stores a=255, r=10, g=20, b=30.
int wrpPye_tybm_tp_init(PyObject* self, PyObject* args, PyObject*) noexcept {
    ShlColorObject& value = Color::value(self);
    Py_ssize_t count = PyTuple_GET_SIZE(args);
    if (count == 0) {
        // The same mark that set_empty writes.
        value.state = 1;
        return 0;
    }
    // Parsed into locals first: a channel that fails leaves the colour as it was.
    unsigned char a = 255, r = 0, g = 0, b = 0;
    if (count == 3) {
        // The b format accepts 0 to 255 and raises OverflowError outside that range, so 256 fails
        // here instead of wrapping to 0.
        if (!PyArg_ParseTuple(args, "bbb", &r, &g, &b)) return -1;
    } else if (count == 4) {
        if (!PyArg_ParseTuple(args, "bbbb", &a, &r, &g, &b)) return -1;
    } else {
        // The %i format reads an int, while Py_ssize_t can be wider, hence the cast.
        PyErr_Format(PyExc_AttributeError, "0, 3 or 4 arguments is required (%i given)", static_cast<int>(count));
        return -1;
    }
    value.a = a;
    value.r = r;
    value.g = g;
    value.b = b;
    return 0;
}

// ---- attributes ------------------------------------------------------------------------------

PyObject* wrpPye_bltp_color_a_getter(PyObject* self, void*) noexcept { return PyLong_FromLong(Color::value(self).a); }
PyObject* wrpPye_bltp_color_r_getter(PyObject* self, void*) noexcept { return PyLong_FromLong(Color::value(self).r); }
PyObject* wrpPye_bltp_color_g_getter(PyObject* self, void*) noexcept { return PyLong_FromLong(Color::value(self).g); }
PyObject* wrpPye_bltp_color_b_getter(PyObject* self, void*) noexcept { return PyLong_FromLong(Color::value(self).b); }

// One getter body serves the yes/no properties, with the host field chosen at compile time. The
// delegate is given a local copy of the record, not the memory inside the Python object.
template <bool (*Host::*Delegate)(const ShlColorObject*)>
PyObject* bool_property(PyObject* self, void*) noexcept {
    ShlColorObject copy{};
    if (!Color::snapshot(self, &copy)) return nullptr;
    bool answer = (Color::host()->*Delegate)(&copy);
    // Both values of a bool are valid answers, so a failure shows only in the pending error and
    // has to be checked before the answer is used.
    if (pyv_failed()) return nullptr;
    return PyBool_FromLong(answer);
}

PyObject* wrpPy_pafn_000_get_name(PyObject* self, void*) noexcept {
    ShlColorObject copy{};
    if (!Color::snapshot(self, &copy)) return nullptr;
    // PyRef owns the returned string, so the early exits below release it.
    PyRef name(Color::host()->get_Name(&copy));
    if (pyv_failed()) return nullptr;
    // A getter must not return null without an exception set; this turns that case into an error
    // that names the property.
    if (!name) {
        PyErr_SetString(PyExc_SystemError, "Color.name reported a failure without an error");
        return nullptr;
    }
    return name.release();
}

// ---- methods ------------------------------------------------------------------------------------

#define KW(...) const_cast<char*>(__VA_ARGS__)

// Shared body for the argument-free methods. Make runs only after the failure check, because a
// number from the delegate cannot itself signal an error.
template <class Result, Result (*Host::*Delegate)(const ShlColorObject*), PyObject* (*Make)(Result)>
PyObject* instance_call(PyObject* self, PyObject*) noexcept {
    ShlColorObject copy{};
    if (!Color::snapshot(self, &copy)) return nullptr;
    Result result = (Color::host()->*Delegate)(&copy);
    if (pyv_failed()) return nullptr;
    return Make(result);
}

// Widening keeps the single-precision value exactly, so 0.1f reaches Python as
// 0.10000000149011612.
PyObject* make_float(float value) { return PyFloat_FromDouble(static_cast<double>(value)); }
// The result is signed: the bit pattern 0xFFFFFFFF comes out as -1, not 4294967295.
PyObject* make_int(int32_t value) { return PyLong_FromLong(value); }

// The colour-making methods of this file end here: call fills a record and the converter builds
// the Python object from it.
template <class Call>
PyObject* make_color(Call call) noexcept {
    return pyv_produce(&fn_conv_clr_color_to_py_color, call);
}

// The from_argb candidate for a single packed 32-bit value.
PyObject* argb_packed(PyObject*, PyCallArgs& call, PyTrial* trial) noexcept {
    PyObject *args = nullptr, *kwargs = nullptr;
    if (!call.parser_form(&args, &kwargs)) return nullptr;
    static char* keywords[] = {KW("argb"), nullptr};
    int32_t argb = 0;
    // The text after the colon is the function name in argument errors, so all four candidates
    // report themselves as from_argb.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:from_argb", keywords, &fn_conv_py_long_to_clr_int32, &argb)) {
        return nullptr;
    }
    // Set only once the arguments have converted and before the managed call, which separates a
    // signature mismatch from an error raised by the call itself.
    trial->parsed = true;
    return make_color([&](ShlColorObject* out) { Color::host()->call_000_FromArgb(argb, out); });
}

// Unlike the constructor, this candidate reads the channels as 32-bit integers, so 300 converts
// without error and goes on to the managed call.
PyObject* argb_channels(PyObject*, PyCallArgs& call, PyTrial* trial) noexcept {
    PyObject *args = nullptr, *kwargs = nullptr;
    if (!call.parser_form(&args, &kwargs)) return nullptr;
    static char* keywords[] = {KW("alpha"), KW("red"), KW("green"), KW("blue"), nullptr};
    int32_t alpha = 0, red = 0, green = 0, blue = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&O&O&:from_argb", keywords, &fn_conv_py_long_to_clr_int32,
                                     &alpha, &fn_conv_py_long_to_clr_int32, &red, &fn_conv_py_long_to_clr_int32, &green,
                                     &fn_conv_py_long_to_clr_int32, &blue)) {
        return nullptr;
    }
    trial->parsed = true;
    return make_color([&](ShlColorObject* out) { Color::host()->call_001_FromArgb(alpha, red, green, blue, out); });
}

// The base colour is copied into a local record, so the object passed in is left alone and the
// result is a separate colour.
PyObject* argb_alpha_of(PyObject*, PyCallArgs& call, PyTrial* trial) noexcept {
    PyObject *args = nullptr, *kwargs = nullptr;
    if (!call.parser_form(&args, &kwargs)) return nullptr;
    static char* keywords[] = {KW("alpha"), KW("base_color"), nullptr};
    int32_t alpha = 0;
    ShlColorObject base_color{};
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&:from_argb", keywords, &fn_conv_py_long_to_clr_int32, &alpha,
                                     &fn_conv_py_color_to_clr_color_v1, &base_color)) {
        return nullptr;
    }
    trial->parsed = true;
    return make_color([&](ShlColorObject* out) { Color::host()->call_002_FromArgb(alpha, &base_color, out); });
}

// No alpha is passed on here; the delegate for three channels settles it.
PyObject* argb_rgb(PyObject*, PyCallArgs& call, PyTrial* trial) noexcept {
    PyObject *args = nullptr, *kwargs = nullptr;
    if (!call.parser_form(&args, &kwargs)) return nullptr;
    static char* keywords[] = {KW("red"), KW("green"), KW("blue"), nullptr};
    int32_t red = 0, green = 0, blue = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&O&:from_argb", keywords, &fn_conv_py_long_to_clr_int32, &red,
                                     &fn_conv_py_long_to_clr_int32, &green, &fn_conv_py_long_to_clr_int32, &blue)) {
        return nullptr;
    }
    trial->parsed = true;
    return make_color([&](ShlColorObject* out) { Color::host()->call_003_FromArgb(red, green, blue, out); });
}

// The candidates need 1, 4, 2 and 3 arguments, so at most one can accept a given call:
// from_argb(128, base) has two and fits only argb_alpha_of. A new candidate with one of these
// counts would make the order matter.
PyObject* wrpPy_mgfn_000_from_argb(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    // Checked before any candidate can reach a host delegate.
    if (!Color::valid()) return nullptr;
    static const PyOverloadFn overloads[] = {&argb_packed, &argb_channels, &argb_alpha_of, &argb_rgb};
    // The last argument is the length of the array and has to follow it.
    return fn_run_overload_trial(self, args, kwargs, overloads, 4);
}

// The known colour travels as a plain 32-bit number; this function does not check that it names
// one.
PyObject* wrpPy_mtfn_000_from_known_color(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    if (!Color::valid()) return nullptr;
    static char* keywords[] = {KW("color"), nullptr};
    int32_t color = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:from_known_color", keywords, &fn_conv_py_long_to_clr_int32,
                                     &color)) {
        return nullptr;
    }
    return make_color([&](ShlColorObject* out) { Color::host()->call_000_FromKnownColor(color, out); });
}

PyObject* wrpPy_mtfn_000_from_name(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
    if (!Color::valid()) return nullptr;
    static char* keywords[] = {KW("name"), nullptr};
    PyStringArg name;  // None stays a null string
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:from_name", keywords, &fn_conv_py_string_to_clr_string, &name)) {
        return nullptr;
    }
    // The delegate receives the address of the string holder, which therefore has to stay alive
    // until the call is over.
    return make_color([&](ShlColorObject* out) { Color::host()->call_000_FromName(&name, out); });
}

// METH_STATIC makes the interpreter pass null as self, so functions with these flags must not use
// it.
constexpr int kStaticArgs = METH_VARARGS | METH_KEYWORDS | METH_STATIC;

PyMethodDef wrpPye_tyml_methods[] = {
    {"empty", &Color::empty, METH_NOARGS | METH_STATIC, nullptr},
    {"from_argb", TOVRIN_KW_FN(&wrpPy_mgfn_000_from_argb), kStaticArgs, nullptr},
    {"from_known_color", TOVRIN_KW_FN(&wrpPy_mtfn_000_from_known_color), kStaticArgs, nullptr},
    {"from_name", TOVRIN_KW_FN(&wrpPy_mtfn_000_from_name), kStaticArgs, nullptr},
    {"get_brightness", &instance_call<float, &Host::call_000_GetBrightness, &make_float>, METH_NOARGS, nullptr},
    {"get_hue", &instance_call<float, &Host::call_000_GetHue, &make_float>, METH_NOARGS, nullptr},
    {"get_saturation", &instance_call<float, &Host::call_000_GetSaturation, &make_float>, METH_NOARGS, nullptr},
    {"to_argb", &instance_call<int32_t, &Host::call_000_ToArgb, &make_int>, METH_NOARGS, nullptr},
    {"to_known_color", &instance_call<int32_t, &Host::call_000_ToKnownColor, &make_int>, METH_NOARGS, nullptr},
    TOVRIN_VALUE_CAST_METHODS(Color),
    {nullptr, nullptr, 0, nullptr},
};

// Entries without a setter are read-only: assigning to them from Python raises AttributeError.
PyGetSetDef wrpPye_tygs_getset[] = {
    {py_def_text("a"), &wrpPye_bltp_color_a_getter, nullptr, nullptr, nullptr},
    {py_def_text("r"), &wrpPye_bltp_color_r_getter, nullptr, nullptr, nullptr},
    {py_def_text("g"), &wrpPye_bltp_color_g_getter, nullptr, nullptr, nullptr},
    {py_def_text("b"), &wrpPye_bltp_color_b_getter, nullptr, nullptr, nullptr},
    {py_def_text("is_known_color"), &bool_property<&Host::get_IsKnownColor>, nullptr, nullptr, nullptr},
    {py_def_text("is_empty"), &bool_property<&Host::get_IsEmpty>, nullptr, nullptr, nullptr},
    {py_def_text("is_named_color"), &bool_property<&Host::get_IsNamedColor>, nullptr, nullptr, nullptr},
    {py_def_text("is_system_color"), &bool_property<&Host::get_IsSystemColor>, nullptr, nullptr, nullptr},
    {py_def_text("name"), &wrpPy_pafn_000_get_name, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace color_impl
}  // namespace

// Only filled in here; the type still has to be readied before use.
PyTypeObject wrpPye_tyds_FFFFFFFF_Color =
    color_impl::Color::make_type("tovrin.canvix.Color", &color_impl::wrpPye_tybm_tp_init,
                                 color_impl::wrpPye_tyml_methods, color_impl::wrpPye_tygs_getset);

// Works as an O& converter that fills a record owned by the caller, as argb_alpha_of does with
// base_color.
int fn_conv_py_color_to_clr_color_v1(PyObject* object, ShlColorObject* record) noexcept {
    return color_impl::Color::copy(object, record);
}

// Gives the caller a pointer to a record instead of filling one.
int fn_conv_py_color_to_clr_color_v0(PyObject* object, ShlColorObject** record) noexcept {
    return color_impl::Color::point(object, record);
}

PyObject* fn_conv_clr_color_to_py_color(const ShlColorObject& record) noexcept {
    return color_impl::Color::build(record);
}

// Lets the named-colour getters run the check without seeing the template, which is private to
// this file.
bool wrpPy_tybm_color_valid() noexcept { return color_impl::Color::valid(); }

bool wrpPy_is_not_valid_52DA2AC5_Color(std::string& message) {
    return pyv_report_not_valid(color_impl::ColorTraits::state(), message);
}

}  // namespace tovrin
