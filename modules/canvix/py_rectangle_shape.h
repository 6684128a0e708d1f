// What `Rectangle` and `RectangleF` share: the same members over 32-bit
// integer or floating fields. Each structure's own file keeps its delegate
// host's name and binding, its exported converters and what only it has; its
// traits struct adds to the value-structure traits (py_value_struct.h):
//
//   struct RectangleTraits {
//       ... the value-structure traits ...
//       using Scalar = int32_t;                 // the delegates' coordinates
//       using InitScalar = int;                 // the constructor's, parsed with kInitFormat ("iiii")
//       using PointRecord = ShlPointObject;     // `location`, of type point_type()
//       using SizeRecord = ShlSizeObject;       // `size`, of type size_type()
//       static int scalar(PyObject*, Scalar*) noexcept;   // "O&" converters: scalar,
//       ...                                              // point_v1, size_v1, rect_v1
//       static PyObject* build_point(const PointRecord&) noexcept;   // and build_size, build_rect
//       static PyObject* far_edge(field origin, field extent) noexcept;   // `right` and `bottom`
//       static constexpr getter kGetField = ...;  setter kSetField = ...;  // the scalar fields
//       // Texts: kPairRequired, kPointRequired, kSizeRequired, kCountMessage; the
//       // keywords of the instance `inflate` by two scalars: kInflateKeywords.
//       // The structure's own static members, placed after `from_ltrb`: their count.
//       static size_t extra_methods(PyMethodDef* out);   // at most kMaxExtraMethods
//   };
#pragma once

#include <Python.h>

#include <cstddef>

#include "modules/canvix/py_value_struct.h"
#include "runtime/py_compat.h"
#include "runtime/py_exception_extensions.h"
#include "runtime/py_mixed_method_descr.h"

namespace tovrin {

// The delegates both rectangle hosts bind, in the order they bind them; the
// structure's own members bind where `between` says, after `FromLTRB`.
template <class R, class P, class S, class Scalar>
struct PyRectangleDelegates {
    // The instance forms of Inflate, Intersect and Offset update the record
    // they are given in place, as the managed instance members do.
    bool (*call_000_Contains)(const R* value, Scalar x, Scalar y) = nullptr;
    bool (*call_001_Contains)(const R* value, const P* pt) = nullptr;
    bool (*call_002_Contains)(const R* value, const R* rect) = nullptr;
    void (*call_000_Inflate)(R* value, Scalar width, Scalar height) = nullptr;
    void (*call_001_Inflate)(R* value, const S* size) = nullptr;
    // This static form reads `rect` and writes the result to `out`, while the two forms above
    // change `value` itself.
    void (*call_002_Inflate)(const R* rect, Scalar x, Scalar y, R* out) = nullptr;
    void (*call_000_Intersect)(R* value, const R* rect) = nullptr;
    void (*call_001_Intersect)(const R* a, const R* b, R* out) = nullptr;
    void (*call_000_Offset)(R* value, const P* pos) = nullptr;
    void (*call_001_Offset)(R* value, Scalar x, Scalar y) = nullptr;
    void (*call_000_FromLTRB)(Scalar left, Scalar top, Scalar right, Scalar bottom, R* out) = nullptr;
    bool (*call_000_IntersectsWith)(const R* value, const R* rect) = nullptr;
    void (*call_000_Union)(const R* a, const R* b, R* out) = nullptr;
    bool (*get_IsEmpty)(const R* value) = nullptr;
    PyValueCastDelegates<R> casts;

    // `between` receives the same binder and is called unconditionally, so a host without members
    // of its own still has to pass a callable that does nothing.
    template <class Between>
    void bind_rectangle(DelegateBinder& binder, Between between) {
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
        between(binder);
        binder.bind("call_000_IntersectsWith", call_000_IntersectsWith);
        binder.bind("call_000_Union", call_000_Union);
        binder.bind("get_IsEmpty", get_IsEmpty);
        casts.bind(binder, /*with_cast_from=*/false);
    }
};

// Has static members alone and is not meant to be instantiated: Python needs plain function
// pointers, and each traits type yields its own set of them. Methods with several signatures hand
// a list of candidate functions to `fn_run_overload_trial`; those with one signature parse their
// arguments directly.
template <class T>
struct PyRectangleShape {
    using Rect = PyValueStruct<T>;
    using R = typename T::Record;
    using P = typename T::PointRecord;
    using S = typename T::SizeRecord;
    using Scalar = typename T::Scalar;
    using Delegates = PyRectangleDelegates<R, P, S, Scalar>;

    // Sizes the gap in the method table between `from_ltrb` and `intersects_with`.
    static constexpr size_t kMaxExtraMethods = 3;

    // Drops the const for the parser's `char**` keyword list; the names are not written to.
    static char* kw(const char* name) { return const_cast<char*>(name); }

    // Chooses the form by the number of positional arguments: none, a location and a size, or four
    // scalars. Other counts raise AttributeError, so three arguments to Rectangle report "0, 2 or
    // 4 arguments is required (3 given)".
    static int tp_init(PyObject* self, PyObject* args, PyObject*) noexcept {
        R& value = Rect::value(self);
        Py_ssize_t count = PyTuple_GET_SIZE(args);
        // Leaves the record untouched, so a repeated `__init__()` keeps the current fields.
        if (count == 0) return 0;
        if (count == 2) {
            // Both items are borrowed from `args`, which outlives this call, so no reference is
            // released here.
            PyObject* location = PyTuple_GET_ITEM(args, 0);
            PyObject* size = PyTuple_GET_ITEM(args, 1);
            // The casts below read the record straight from the object's memory, so the types must
            // match exactly. Subclasses of the point or size type, and the two arguments in
            // swapped order, end in TypeError.
            if (Py_TYPE(location) != T::point_type() || Py_TYPE(size) != T::size_type()) {
                PyErr_Format(PyExc_TypeError, T::kPairRequired, Py_TYPE(location)->tp_name, Py_TYPE(size)->tp_name);
                return -1;
            }
            const P& point = reinterpret_cast<PyShValueObject<P>*>(location)->value;
            const S& extent = reinterpret_cast<PyShValueObject<S>*>(size)->value;
            // Relies on the record declaring its fields in the order x, y, width, height.
            value = R{point.x, point.y, extent.width, extent.height};
            return 0;
        }
        if (count == 4) {
            typename T::InitScalar x = 0, y = 0, width = 0, height = 0;
            // The locals protect the object: if the fourth argument fails to convert, the first
            // three have been parsed but `value` still holds its old fields.
            if (!PyArg_ParseTuple(args, T::kInitFormat, &x, &y, &width, &height)) return -1;
            // Braces reject narrowing at compile time, so InitScalar must convert to the record's
            // field type without loss.
            value = R{x, y, width, height};
            return 0;
        }
        PyErr_Format(PyExc_AttributeError, T::kCountMessage, static_cast<int>(count));
        return -1;
    }

    // ---- native attributes ---------------------------------------------------------------

    static PyObject* get_right(PyObject* self, void*) noexcept {
        const R& v = Rect::value(self);
        return T::far_edge(v.x, v.width);
    }

    static PyObject* get_bottom(PyObject* self, void*) noexcept {
        const R& v = Rect::value(self);
        return T::far_edge(v.y, v.height);
    }

    // Builds a separate point from the current x and y, so writing to the returned object does not
    // move the rectangle. Assign a whole point to `location` for that.
    static PyObject* get_location(PyObject* self, void*) noexcept {
        const R& v = Rect::value(self);
        return T::build_point(P{v.x, v.y});
    }

    static int set_location(PyObject* self, PyObject* location, void*) noexcept {
        // Python calls a setter with null for `del rect.location`. The null test must come first
        // because Py_TYPE reads through the pointer; the message then names NoneType. As in the
        // constructor, the type must match exactly.
        if (location == nullptr || Py_TYPE(location) != T::point_type()) {
            PyErr_Format(PyExc_TypeError, T::kPointRequired,
                         location == nullptr ? "NoneType" : Py_TYPE(location)->tp_name);
            return -1;
        }
        const P& point = reinterpret_cast<PyShValueObject<P>*>(location)->value;
        // Moves the rectangle without resizing it: width and height stay, while `right` and
        // `bottom` shift with the new origin.
        Rect::value(self).x = point.x;
        Rect::value(self).y = point.y;
        return 0;
    }

    // Like `get_location`, returns a detached object: changing its width leaves the rectangle as
    // it was.
    static PyObject* get_size(PyObject* self, void*) noexcept {
        const R& v = Rect::value(self);
        return T::build_size(S{v.width, v.height});
    }

    static int set_size(PyObject* self, PyObject* size, void*) noexcept {
        // Deletion, None and subclasses of the size type are refused here, before either field is
        // written.
        if (size == nullptr || Py_TYPE(size) != T::size_type()) {
            PyErr_Format(PyExc_TypeError, T::kSizeRequired, size == nullptr ? "NoneType" : Py_TYPE(size)->tp_name);
            return -1;
        }
        const S& extent = reinterpret_cast<PyShValueObject<S>*>(size)->value;
        Rect::value(self).width = extent.width;
        Rect::value(self).height = extent.height;
        return 0;
    }

    // ---- members -----------------------------------------------------------------------------

    static PyObject* bool_result(bool answer) noexcept {
        // A bool cannot signal an error by itself, so failure is asked for separately. CPython
        // requires null when an exception is set, and returning True or False then would break
        // that rule.
        if (pyv_failed()) return nullptr;
        return PyBool_FromLong(answer);
    }

    // The pattern shared by the overload candidates: bring the call into tuple and dictionary
    // form, parse, mark the trial as parsed, then call the delegate. Null before the mark means
    // the arguments did not fit; null after it means the call itself failed.
    static PyObject* contains_xy(PyObject* self, PyCallArgs& call, PyTrial* trial) noexcept {
        PyObject *args = nullptr, *kwargs = nullptr;
        if (!call.parser_form(&args, &kwargs)) return nullptr;
        static char* keywords[] = {kw("x"), kw("y"), nullptr};
        Scalar x = 0, y = 0;
        // Each "O&" consumes two pointers, a converter and the storage it fills, so the list must
        // keep them in pairs. The text after the colon is the function name the parser puts in its
        // messages.
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&:contains", keywords, &T::scalar, &x, &T::scalar, &y)) {
            return nullptr;
        }
        trial->parsed = true;
        // The delegate works on a local copy of self, taken after parsing so that it shows the
        // fields as they are when the question is asked.
        R copy{};
        if (!Rect::snapshot(self, &copy)) return nullptr;
        return bool_result(Rect::host()->call_000_Contains(&copy, x, y));
    }

    // Differs from `contains_rect` in the converter and in the keyword `pt`, and these are what
    // separate the two one-argument forms.
    static PyObject* contains_point(PyObject* self, PyCallArgs& call, PyTrial* trial) noexcept {
        PyObject *args = nullptr, *kwargs = nullptr;
        if (!call.parser_form(&args, &kwargs)) return nullptr;
        static char* keywords[] = {kw("pt"), nullptr};
        P pt{};
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:contains", keywords, &T::point_v1, &pt)) return nullptr;
        trial->parsed = true;
        R copy{};
        if (!Rect::snapshot(self, &copy)) return nullptr;
        return bool_result(Rect::host()->call_001_Contains(&copy, &pt));
    }

    static PyObject* contains_rect(PyObject* self, PyCallArgs& call, PyTrial* trial) noexcept {
        PyObject *args = nullptr, *kwargs = nullptr;
        if (!call.parser_form(&args, &kwargs)) return nullptr;
        static char* keywords[] = {kw("rect"), nullptr};
        R rect{};
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:contains", keywords, &T::rect_v1, &rect)) return nullptr;
        trial->parsed = true;
        R copy{};
        if (!Rect::snapshot(self, &copy)) return nullptr;
        return bool_result(Rect::host()->call_002_Contains(&copy, &rect));
    }

    static PyObject* contains(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
        if (!Rect::valid()) return nullptr;
        // Two scalars, a point and a rectangle. The first is set apart by its argument count, the
        // other two by type or keyword. The count passed below must equal the array's length.
        static const PyOverloadFn overloads[] = {&contains_xy, &contains_point, &contains_rect};
        return fn_run_overload_trial(self, args, kwargs, overloads, 3);
    }

    static PyObject* offset_by_point(PyObject* self, PyCallArgs& call, PyTrial* trial) noexcept {
        PyObject *args = nullptr, *kwargs = nullptr;
        if (!call.parser_form(&args, &kwargs)) return nullptr;
        static char* keywords[] = {kw("pos"), nullptr};
        P pos{};
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:offset", keywords, &T::point_v1, &pos)) return nullptr;
        trial->parsed = true;
        // `pos` is captured by reference, which holds because it stays in this frame until
        // `update` returns. The delegate gets a mutable record, so the rectangle itself moves and
        // no new one is built.
        return Rect::update(self, [&](R* v) { Rect::host()->call_000_Offset(v, &pos); });
    }

    // The scalar converter comes from the traits, so this body serves integer and floating
    // rectangles alike.
    static PyObject* offset_by_xy(PyObject* self, PyCallArgs& call, PyTrial* trial) noexcept {
        PyObject *args = nullptr, *kwargs = nullptr;
        if (!call.parser_form(&args, &kwargs)) return nullptr;
        static char* keywords[] = {kw("x"), kw("y"), nullptr};
        Scalar x = 0, y = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&:offset", keywords, &T::scalar, &x, &T::scalar, &y)) {
            return nullptr;
        }
        trial->parsed = true;
        return Rect::update(self, [&](R* v) { Rect::host()->call_001_Offset(v, x, y); });
    }

    static PyObject* offset(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
        if (!Rect::valid()) return nullptr;
        // One argument or two: the candidates cannot both accept the same call.
        static const PyOverloadFn overloads[] = {&offset_by_point, &offset_by_xy};
        return fn_run_overload_trial(self, args, kwargs, overloads, 2);
    }

    // Passes the four edges on as given; no width or height is computed here, and a right edge
    // smaller than the left is not rejected before the delegate sees it.
    static PyObject* from_ltrb(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
        if (!Rect::valid()) return nullptr;
        static char* keywords[] = {kw("left"), kw("top"), kw("right"), kw("bottom"), nullptr};
        Scalar left = 0, top = 0, right = 0, bottom = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&O&O&:from_ltrb", keywords, &T::scalar, &left, &T::scalar,
                                         &top, &T::scalar, &right, &T::scalar, &bottom)) {
            return nullptr;
        }
        // The delegate fills `out`, and `build_rect` is the converter that turns that record into
        // the Python object to return.
        return pyv_produce(&T::build_rect,
                           [&](R* out) { Rect::host()->call_000_FromLTRB(left, top, right, bottom, out); });
    }

    // Has a single signature, so a parsing error goes straight to the caller without an overload
    // trial.
    static PyObject* intersects_with(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
        if (!Rect::valid()) return nullptr;
        static char* keywords[] = {kw("rect"), nullptr};
        R rect{};
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:intersects_with", keywords, &T::rect_v1, &rect)) {
            return nullptr;
        }
        R copy{};
        if (!Rect::snapshot(self, &copy)) return nullptr;
        return bool_result(Rect::host()->call_000_IntersectsWith(&copy, &rect));
    }

    // Two rectangles in, a new one out: `union` and the static form of `intersect`.
    static PyObject* two_rects(PyObject* args, PyObject* kwargs, const char* format,
                               void (*Delegates::*delegate)(const R*, const R*, R*)) noexcept {
        // Both users share the keywords `a` and `b`; the format string differs so that error
        // messages name the method that was called.
        static char* keywords[] = {kw("a"), kw("b"), nullptr};
        return Rect::from_two(args, kwargs, format, keywords, &T::rect_v1, &T::rect_v1, delegate);
    }

    // `union` is a reserved word in C++, so the function has another name than the Python method.
    static PyObject* union_of(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
        return two_rects(args, kwargs, "O&O&:union", &Delegates::call_000_Union);
    }

    // ---- mixed methods: static through the class, instance through an object -------------

    static PyObject* intersect_static(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
        return two_rects(args, kwargs, "O&O&:intersect", &Delegates::call_001_Intersect);
    }

    // The object form, `r.intersect(rect)`, takes one rectangle and changes `r` itself, unlike the
    // class form above.
    static PyObject* intersect_instance(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
        if (!Rect::valid()) return nullptr;
        static char* keywords[] = {kw("rect"), nullptr};
        R rect{};
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:intersect", keywords, &T::rect_v1, &rect)) return nullptr;
        return Rect::update(self, [&](R* v) { Rect::host()->call_000_Intersect(v, &rect); });
    }

    // Takes the rectangle as its first argument and leaves it unchanged. Its keywords are fixed as
    // `rect`, `x` and `y`, while the object form takes its two scalar names from the traits.
    static PyObject* inflate_static(PyObject*, PyObject* args, PyObject* kwargs) noexcept {
        if (!Rect::valid()) return nullptr;
        static char* keywords[] = {kw("rect"), kw("x"), kw("y"), nullptr};
        R rect{};
        Scalar x = 0, y = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&O&:inflate", keywords, &T::rect_v1, &rect, &T::scalar, &x,
                                         &T::scalar, &y)) {
            return nullptr;
        }
        return pyv_produce(&T::build_rect, [&](R* out) { Rect::host()->call_002_Inflate(&rect, x, y, out); });
    }

    static PyObject* inflate_by_scalars(PyObject* self, PyCallArgs& call, PyTrial* trial) noexcept {
        PyObject *args = nullptr, *kwargs = nullptr;
        if (!call.parser_form(&args, &kwargs)) return nullptr;
        // For Rectangle this allows `r.inflate(width=2, height=3)`. The array is static inside a
        // template, so each traits type keeps its own names.
        static char* keywords[] = {kw(T::kInflateKeywords[0]), kw(T::kInflateKeywords[1]), nullptr};
        Scalar dx = 0, dy = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&O&:inflate", keywords, &T::scalar, &dx, &T::scalar, &dy)) {
            return nullptr;
        }
        trial->parsed = true;
        return Rect::update(self, [&](R* v) { Rect::host()->call_000_Inflate(v, dx, dy); });
    }

    // The one-argument candidate, told apart from the scalar pair by its count and by the keyword
    // `size`.
    static PyObject* inflate_by_size(PyObject* self, PyCallArgs& call, PyTrial* trial) noexcept {
        PyObject *args = nullptr, *kwargs = nullptr;
        if (!call.parser_form(&args, &kwargs)) return nullptr;
        static char* keywords[] = {kw("size"), nullptr};
        S size{};
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:inflate", keywords, &T::size_v1, &size)) return nullptr;
        trial->parsed = true;
        return Rect::update(self, [&](R* v) { Rect::host()->call_001_Inflate(v, &size); });
    }

    static PyObject* inflate_instance(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
        if (!Rect::valid()) return nullptr;
        static const PyOverloadFn overloads[] = {&inflate_by_scalars, &inflate_by_size};
        return fn_run_overload_trial(self, args, kwargs, overloads, 2);
    }

    // ---- the type ----------------------------------------------------------------------------

    static constexpr int kArgs = METH_VARARGS | METH_KEYWORDS;
    // With METH_STATIC, CPython passes null as the first argument, which is why the static
    // functions leave it unnamed and unused.
    static constexpr int kStaticArgs = METH_VARARGS | METH_KEYWORDS | METH_STATIC;

    static PyMethodDef* methods() {
        // Static because the type object refers to its methods by pointer. The size counts 4 head
        // entries, up to 3 extra ones, 2 named tail entries, 8 for the cast methods and 1
        // terminator, 18 together; an entry added to head or tail needs it raised.
        static PyMethodDef table[4 + kMaxExtraMethods + 2 + 8 + 1] = {};
        const PyMethodDef head[] = {
            {"empty", &Rect::empty, METH_NOARGS | METH_STATIC, nullptr},
            {"contains", TOVRIN_KW_FN(&contains), kArgs, nullptr},
            {"offset", TOVRIN_KW_FN(&offset), kArgs, nullptr},
            {"from_ltrb", TOVRIN_KW_FN(&from_ltrb), kStaticArgs, nullptr},
        };
        const PyMethodDef tail[] = {
            {"intersects_with", TOVRIN_KW_FN(&intersects_with), kArgs, nullptr},
            {"union", TOVRIN_KW_FN(&union_of), kStaticArgs, nullptr},
            TOVRIN_VALUE_CAST_METHODS(Rect),
            {nullptr, nullptr, 0, nullptr},
        };
        size_t n = 0;
        for (const PyMethodDef& method : head) table[n++] = method;
        // Writes directly into the table at the current position. Rectangle's head fills slots 0
        // to 3 and its three extras 4 to 6, so the tail starts at 7. With no extras the tail would
        // start at 4, leaving no gap.
        n += T::extra_methods(table + n);
        // The tail ends with the null entry at which CPython stops reading, so it has to be copied
        // last.
        for (const PyMethodDef& method : tail) table[n++] = method;
        return table;
    }

    static PyGetSetDef* getset() {
        using Object = typename Rect::Object;
        // `left` and `top` reuse the offsets of x and y but have no setter: they follow writes to
        // x and y, and assigning to them raises AttributeError. The derived entries carry no
        // offset because they compute from the whole record.
        static PyGetSetDef table[] = {
            {py_def_text("x"), T::kGetField, T::kSetField, nullptr, TOVRIN_VALUE_FIELD_OFFSET(Object, x)},
            {py_def_text("y"), T::kGetField, T::kSetField, nullptr, TOVRIN_VALUE_FIELD_OFFSET(Object, y)},
            {py_def_text("width"), T::kGetField, T::kSetField, nullptr, TOVRIN_VALUE_FIELD_OFFSET(Object, width)},
            {py_def_text("height"), T::kGetField, T::kSetField, nullptr, TOVRIN_VALUE_FIELD_OFFSET(Object, height)},
            {py_def_text("location"), &get_location, &set_location, nullptr, nullptr},
            {py_def_text("size"), &get_size, &set_size, nullptr, nullptr},
            {py_def_text("left"), T::kGetField, nullptr, nullptr, TOVRIN_VALUE_FIELD_OFFSET(Object, x)},
            {py_def_text("top"), T::kGetField, nullptr, nullptr, TOVRIN_VALUE_FIELD_OFFSET(Object, y)},
            {py_def_text("right"), &get_right, nullptr, nullptr, nullptr},
            {py_def_text("bottom"), &get_bottom, nullptr, nullptr, nullptr},
            {py_def_text("is_empty"), &Rect::get_is_empty, nullptr, nullptr, nullptr},
            {nullptr, nullptr, nullptr, nullptr, nullptr},
        };
        return table;
    }

    // Leaves out `inflate` and `intersect`, since a method table entry is either static or bound,
    // not both.
    static PyTypeObject make_type(const char* name) { return Rect::make_type(name, &tp_init, methods(), getset()); }

    // Puts one descriptor under the method's name that serves both the class form and the object
    // form. Both definitions should carry the same name, because the dictionary key is taken from
    // `instance_ml`.
    static int install_mixed(PyTypeObject* type, PyMethodDef* static_ml, PyMethodDef* instance_ml) {
        // PyRef gives up this reference on leaving the function; the dictionary holds its own
        // after a successful insert.
        PyRef descriptor(PyShDescr_NewMixedMethod(type, static_ml, instance_ml));
        // Writes to tp_dict directly because CPython refuses ordinary attribute assignment on
        // static types. The dictionary does not exist before PyType_Ready, so the order of calls
        // matters.
        if (!descriptor || PyDict_SetItemString(type->tp_dict, instance_ml->ml_name, descriptor.get()) < 0) {
            PyShlErr_TypeInitializationInternalError(kCodeAddMember, type->tp_name, instance_ml->ml_name);
            return -1;
        }
        // A type's attribute cache must not keep serving what was there before.
        PyType_Modified(type);
        return 0;
    }

    // Installs the mixed methods `inflate` and `intersect` once the type is ready.
    static int install_mixed_methods() {
        // These definitions are static because the descriptor is given their addresses and can
        // live as long as the type.
        static PyMethodDef inflate_static_ml = {"inflate", TOVRIN_KW_FN(&inflate_static), kStaticArgs, nullptr};
        static PyMethodDef inflate_instance_ml = {"inflate", TOVRIN_KW_FN(&inflate_instance), kArgs, nullptr};
        static PyMethodDef intersect_static_ml = {"intersect", TOVRIN_KW_FN(&intersect_static), kStaticArgs, nullptr};
        static PyMethodDef intersect_instance_ml = {"intersect", TOVRIN_KW_FN(&intersect_instance), kArgs, nullptr};
        PyTypeObject* type = T::type();
        // Stops at the first failure and passes on -1; if `intersect` fails, `inflate` is already
        // in place.
        if (install_mixed(type, &inflate_static_ml, &inflate_instance_ml) < 0) return -1;
        if (install_mixed(type, &intersect_static_ml, &intersect_instance_ml) < 0) return -1;
        return 0;
    }
};

}  // namespace tovrin
