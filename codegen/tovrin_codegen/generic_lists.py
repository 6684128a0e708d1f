"""The sequence types of a generic element: the list `_IListWrapper_<id>`,
the read-only list `_IReadOnlyListWrapper_<id>` and the string iterable
`_IterableWrapper_<id>` with its argument converter. Each has its hosts, its
validity (own hosts, then the element's enumerable) and cast protocol; the
lists have the sequence protocol of the shared list algorithms as far as the
templates convert their element."""

from __future__ import annotations

from .generic_common import element_code, element_ops
from .generics import SEQUENCE_TYPES, has_element_code, has_iteration, managed_type
from .hosts import host_class
from .model import Module


# What every sequence type of an element opens with: its hosts, validity
# chain, cast functions.
_SEQUENCE_HEAD = """namespace {

%(hosts)sconst PyHostState& %(stem)s_state() {
    static const PyHostState s = wrpPye_build_host_state(&pyg_host_failed<%(first)s>, {%(rest)s});
    return s;
}

struct %(stem)s_kind {
    static PyTypeObject* type() { return &wrpPygn_tyds_%(stem)s_%(eid)s; }
    static const PyHostState& state() { return %(stem)s_state(); }
    static const %(first)s* host() { return %(first)s::get_instance(); }
    static constexpr bool kClassLike = false;
};

TOVRIN_INTEROP_CAST_FUNCTIONS(%(stem)s_%(eid)s, %(stem)s_kind)
"""


def sequence_types_source(module: Module, g) -> str:
    """The list, read-only list and string iterable types of one element:
    their hosts, validity (own hosts, then the element's enumerable) and cast
    protocol; iteration through the element's enumerable."""
    out = []
    for piece, stem, prefix, hosts in SEQUENCE_TYPES:
        if not g.has(piece):
            continue
        v = dict(eid=g.eid, stem=stem, attribute=prefix + g.eid, package=module.package)
        host_text = "".join(host_class("PyHost_gn_%s_%s" % (h, g.eid), managed_type(g.eid, fam), d) + "\n"
                            for h, fam, d in hosts)
        names = ["PyHost_gn_%s_%s" % (h, g.eid) for h, _, _ in hosts] or ["IterableHost"]
        rest = ["&pyg_host_failed<%s>" % n for n in names[1:]]
        if hosts:
            rest.append("&wrpPygn_is_not_valid_iterable_%s" % g.eid)
        v.update(hosts=host_text, first=names[0], rest=", ".join(rest),
                 iter=("\n    type.tp_iter = wrpPygn_bltp_iterable_%s_iter;" % g.eid)
                 if has_iteration(module, g.eid) else "")
        if piece in _SEQUENCE_BODIES and has_element_code(module, g.element):
            code = element_code(module, g.element)
            v.update(code, second=names[1])
            if piece == "list":
                v.update(element_ops("ilist_ops", "ilist_host()", "ilist_col_host()", code, code["otype"]))
            out.append(_sequence_common(v) + _SEQUENCE_BODIES[piece] % v)
            continue
        out.append((_SEQUENCE_HEAD + """
PyObject* %(stem)s_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return pyg_tp_new(type, %(stem)s_state());
}

PyMethodDef %(stem)s_methods[] = {
    TOVRIN_INTEROP_CAST_METHODS(%(stem)s_%(eid)s),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyTypeObject wrpPygn_tyds_%(stem)s_%(eid)s =
    new_static_type("%(package)s._wrpgen._generic.%(attribute)s", sizeof(PyClrObject));

TOVRIN_IMPORT_ONCE void wrpPygn_tyfl_%(stem)s_%(eid)s() {
    PyTypeObject& type = wrpPygn_tyds_%(stem)s_%(eid)s;
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_hash;
    type.tp_richcompare = wrapClrObject_tp_richcompare;%(iter)s
    type.tp_methods = %(stem)s_methods;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_new = %(stem)s_tp_new;
}
""") % v)
        if piece == "string_iterable":
            out.append(_STRING_ITERABLE_CONVERTER % v)
    return "\n".join(out)


def _sequence_common(v: dict) -> str:
    """What the list and read-only list types share: their hosts, validity
    chain, cast functions and creation slot."""
    return (_SEQUENCE_HEAD + """
// None names no managed list to cast.
PyObject* %(stem)s_cast_as(PyObject* self, PyObject* object) noexcept {
    if (object == Py_None) {
        if (pyg_invalidate(%(stem)s_state())) return nullptr;
        return pyg_unsuccessful_cast();
    }
    return wrpPye_bltp_%(stem)s_%(eid)s_cast_as(self, object);
}

PyObject* %(stem)s_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept {
    return pyg_tp_new(type, %(stem)s_state());
}

const %(first)s* %(stem)s_host() { return %(first)s::get_instance(); }
const %(second)s* %(stem)s_col_host() { return %(second)s::get_instance(); }

// Every operation below runs on an existing object, whose creation found
// both hosts bound.
int32_t %(stem)s_ops_sq_length(void* h) { return %(stem)s_col_host()->SqLength(h); }
""") % v


def _cast_method_rows(stem: str) -> str:
    """The cast members heading the method table of a generic sequence type."""
    return """    {"_type_of", wrpPye_bltp_%(st)s_%%(eid)s_type_of, METH_NOARGS | METH_STATIC, nullptr},
    {"_cast_to", wrpPye_bltp_%(st)s_%%(eid)s_cast_to, METH_O | METH_STATIC, nullptr},
    {"_cast_from", wrpPye_bltp_%(st)s_%%(eid)s_cast_from, METH_O, nullptr},
    {"_reinterpret_obj", wrpPye_bltp_%(st)s_%%(eid)s_reinterpret_obj, METH_O | METH_STATIC, nullptr},
    {"_cast_as", %(st)s_cast_as, METH_O | METH_STATIC, nullptr},
    {"_is_assignable", wrpPygn_bltp_%(st)s_%%(eid)s_is_assignable, METH_O | METH_STATIC, nullptr},
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},
""" % dict(st=stem)


def _sequence_type_tail(stem: str) -> str:
    """The type record of a generic sequence type and the fill of its slots."""
    return """}  // namespace

PyTypeObject wrpPygn_tyds_%(st)s_%%(eid)s =
    new_static_type("%%(package)s._wrpgen._generic.%%(attribute)s", sizeof(PyClrObject));

TOVRIN_IMPORT_ONCE void wrpPygn_tyfl_%(st)s_%%(eid)s() {
    PyTypeObject& type = wrpPygn_tyds_%(st)s_%%(eid)s;
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_hash;
    type.tp_richcompare = wrapClrObject_tp_richcompare;%%(iter)s
    type.tp_as_sequence = &%(st)s_sequence;
    type.tp_as_mapping = &%(st)s_mapping;
    type.tp_getset = %(st)s_getset;
    type.tp_methods = %(st)s_methods;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_new = %(st)s_tp_new;
}
""" % dict(st=stem)


# The list type: the shared list algorithms over the list host, with the
# length, growth, removal and membership of the collection host.
_LIST_BODY = """%(element_ops)s
int32_t ilist_ops_remove_at(void* h, int32_t i) { return ilist_host()->RemoveAt(h, i); }
void ilist_ops_mp_remove_items(void* h, int32_t start, int32_t count, int32_t step) {
    ilist_host()->MpRemoveItems(h, start, count, step);
}
void ilist_ops_add(void* h, const VariantArg* v) {
    %(decl)s
    ilist_col_host()->Add(h, %(arg)s);
}
void ilist_ops_insert(void* h, int32_t i, const VariantArg* v) {
    %(decl)s
    ilist_host()->Insert(h, i, %(arg)s);
}
int32_t ilist_ops_remove(void* h, const VariantArg* v) {
    %(decl)s
    return ilist_col_host()->Remove(h, %(arg)s);
}
int32_t ilist_ops_pop(void* h, int32_t given, int32_t i, PyObject** item) {
    %(otype)s out{};
    int32_t status = ilist_host()->Pop(h, given, i, &out);
    if (status != 0 || PyErr_Occurred()) {
        release_item(out);
        return status;
    }
    *item = item_of(out);
    return 0;
}
void ilist_ops_clear(void* h) { ilist_col_host()->Clear(h); }
int32_t ilist_ops_sq_inplace_concat(void* h, const VariantArg* source) {
    return ilist_host()->SqInplaceConcat(h, source);
}
void ilist_ops_sq_inplace_repeat(void* h, int32_t count) { ilist_host()->SqInplaceRepeat(h, count); }

const PyAolOps& ilist_ops() noexcept {
    static const PyAolOps table = [] {
        PyAolOps o{};
        o.convert = &convert_element;
        o.sq_length = &ilist_ops_sq_length;
%(element_ops_table)s        o.remove_at = &ilist_ops_remove_at;
        o.mp_remove_items = &ilist_ops_mp_remove_items;
        o.add = &ilist_ops_add;
        o.insert = &ilist_ops_insert;
        o.remove = &ilist_ops_remove;
        o.pop = &ilist_ops_pop;
        o.clear = &ilist_ops_clear;
        o.sq_inplace_concat = &ilist_ops_sq_inplace_concat;
        o.sq_inplace_repeat = &ilist_ops_sq_inplace_repeat;
        o.pop_none_is_given = true;
        return o;
    }();
    return table;
}

}  // namespace

// The collection host's functions the list type installs as its own.
PyObject* wrpPygn_bltp_icol_%(eid)s_length(PyObject* self, void*) noexcept {
    return fn_aol_get_length(ilist_ops(), self);
}
Py_ssize_t wrpPygn_bltp_icol_%(eid)s_sq_length(PyObject* self) noexcept { return fn_aol_sq_length(ilist_ops(), self); }
PyObject* wrpPygn_bltp_icol_%(eid)s_append(PyObject* self, PyObject* value) noexcept {
    return fn_aol_append(ilist_ops(), self, value);
}
PyObject* wrpPygn_bltp_icol_%(eid)s_remove(PyObject* self, PyObject* value) noexcept {
    return fn_aol_remove(ilist_ops(), self, value);
}
PyObject* wrpPygn_bltp_icol_%(eid)s_clear(PyObject* self, PyObject*) noexcept {
    return fn_aol_clear(ilist_ops(), self);
}
PyObject* wrpPygn_bltp_icol_%(eid)s_contains(PyObject* self, PyObject* value) noexcept {
    return fn_aol_contains(ilist_ops(), self, value);
}
int wrpPygn_bltp_icol_%(eid)s_sq_contains(PyObject* self, PyObject* value) noexcept {
    return fn_aol_sq_contains(ilist_ops(), self, value);
}

// The list's own slots and methods.
PyObject* wrpPygn_bltp_ilist_%(eid)s_sq_concat(PyObject* self, PyObject* other) noexcept {
    return fn_aol_sq_concat(ilist_ops(), self, other);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_sq_repeat(PyObject* self, Py_ssize_t count) noexcept {
    return fn_aol_sq_repeat(ilist_ops(), self, count);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_sq_item(PyObject* self, Py_ssize_t index) noexcept {
    return fn_aol_sq_item(ilist_ops(), self, index);
}
int wrpPygn_bltp_ilist_%(eid)s_sq_ssitem(PyObject* self, Py_ssize_t index, PyObject* value) noexcept {
    return fn_aol_sq_ass_item(ilist_ops(), self, index, value);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_sq_inplace_concat(PyObject* self, PyObject* other) noexcept {
    return fn_aol_sq_inplace_concat(ilist_ops(), self, other);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_sq_inplace_repeat(PyObject* self, Py_ssize_t count) noexcept {
    return fn_aol_sq_inplace_repeat(ilist_ops(), self, count);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_mp_subscript(PyObject* self, PyObject* key) noexcept {
    return fn_aol_mp_subscript(ilist_ops(), self, key);
}
int wrpPygn_bltp_ilist_%(eid)s_mp_ssubscript(PyObject* self, PyObject* key, PyObject* value) noexcept {
    return fn_aol_mp_ass_subscript(ilist_ops(), self, key, value);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_extend(PyObject* self, PyObject* other) noexcept {
    return fn_aol_extend(ilist_ops(), self, other);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_insert(PyObject* self, PyObject* args) noexcept {
    return fn_aol_insert(ilist_ops(), self, args);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_pop(PyObject* self, PyObject* args) noexcept {
    return fn_aol_pop(ilist_ops(), self, args);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_index(PyObject* self, PyObject* args) noexcept {
    return fn_aol_index(ilist_ops(), self, args);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_count(PyObject* self, PyObject* value) noexcept {
    return fn_aol_count(ilist_ops(), self, value);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_sort(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    return fn_aol_sort(ilist_ops(), self, args, kwargs);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_reverse(PyObject* self, PyObject*) noexcept {
    return fn_aol_reverse(ilist_ops(), self);
}
PyObject* wrpPygn_bltp_ilist_%(eid)s_copy(PyObject* self, PyObject*) noexcept {
    return fn_aol_copy(ilist_ops(), self);
}

namespace {

PySequenceMethods ilist_sequence = {
    wrpPygn_bltp_icol_%(eid)s_sq_length, wrpPygn_bltp_ilist_%(eid)s_sq_concat,
    wrpPygn_bltp_ilist_%(eid)s_sq_repeat, wrpPygn_bltp_ilist_%(eid)s_sq_item,
    nullptr, wrpPygn_bltp_ilist_%(eid)s_sq_ssitem,
    nullptr, wrpPygn_bltp_icol_%(eid)s_sq_contains,
    wrpPygn_bltp_ilist_%(eid)s_sq_inplace_concat, wrpPygn_bltp_ilist_%(eid)s_sq_inplace_repeat,
};

PyMappingMethods ilist_mapping = {wrpPygn_bltp_icol_%(eid)s_sq_length, wrpPygn_bltp_ilist_%(eid)s_mp_subscript,
                                  wrpPygn_bltp_ilist_%(eid)s_mp_ssubscript};

PyGetSetDef ilist_getset[] = {
    {py_def_text("length"), wrpPygn_bltp_icol_%(eid)s_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef ilist_methods[] = {
""" + _cast_method_rows("ilist") + """    {"extend", wrpPygn_bltp_ilist_%(eid)s_extend, METH_O, nullptr},
    {"insert", wrpPygn_bltp_ilist_%(eid)s_insert, METH_VARARGS, nullptr},
    {"pop", wrpPygn_bltp_ilist_%(eid)s_pop, METH_VARARGS, nullptr},
    {"index", wrpPygn_bltp_ilist_%(eid)s_index, METH_VARARGS, nullptr},
    {"count", wrpPygn_bltp_ilist_%(eid)s_count, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(wrpPygn_bltp_ilist_%(eid)s_sort)),
     METH_VARARGS | METH_KEYWORDS, nullptr},
    {"reverse", wrpPygn_bltp_ilist_%(eid)s_reverse, METH_NOARGS, nullptr},
    {"copy", wrpPygn_bltp_ilist_%(eid)s_copy, METH_NOARGS, nullptr},
    {"append", wrpPygn_bltp_icol_%(eid)s_append, METH_O, nullptr},
    {"remove", wrpPygn_bltp_icol_%(eid)s_remove, METH_O, nullptr},
    {"clear", wrpPygn_bltp_icol_%(eid)s_clear, METH_NOARGS, nullptr},
    {"contains", wrpPygn_bltp_icol_%(eid)s_contains, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

""" + _sequence_type_tail("ilist")

# The read-only list of streams: the reading algorithms of the list type; its
# elements arrive as collection records and search values are streams.
_ROLIST_BODY = """// A value to search for: whatever the stream argument converter accepts (a
// Python I/O object is borrowed for the call).
int rolist_convert(PyObject* value, VariantArg* arg, PyObject** keep) noexcept {
    *arg = VariantArg{};
    *keep = nullptr;
    return wrpPye_conv_py_to_clr_stream(value, arg);
}

int32_t rolist_ops_sq_getitem(void* h, int32_t i, PyObject** item) {
    %(otype)s out{};
    int32_t status = rolist_host()->SqGetItem(h, i, &out);
    if (status != 0 || PyErr_Occurred()) {
        release_item(out);
        return status;
    }
    *item = item_of(out);
    return 0;
}
PyObject* rolist_ops_sq_getitem_nocheck(void* h, int32_t i) {
    %(otype)s out{};
    rolist_host()->SqGetItemNoCheck(h, i, &out);
    if (PyErr_Occurred()) {
        release_item(out);
        return nullptr;
    }
    return item_of(out);
}
int32_t rolist_ops_sq_contains(void* h, const VariantArg* v) { return rolist_host()->SqContains(h, v); }
int32_t rolist_ops_count_of(void* h, const VariantArg* v) { return rolist_host()->CountOf(h, v); }
int32_t rolist_ops_index_by(void* h, int32_t start_given, int32_t start, int32_t stop_given, int32_t stop,
                            const VariantArg* v) {
    return rolist_host()->IndexBy(h, start_given, start, stop_given, stop, v);
}

// Nothing that writes: those slots and methods do not exist on the type.
const PyAolOps& rolist_ops() noexcept {
    static const PyAolOps table = [] {
        PyAolOps o{};
        o.convert = &rolist_convert;
        o.sq_length = &rolist_ops_sq_length;
        o.sq_getitem = &rolist_ops_sq_getitem;
        o.sq_getitem_nocheck = &rolist_ops_sq_getitem_nocheck;
        o.sq_contains = &rolist_ops_sq_contains;
        o.count_of = &rolist_ops_count_of;
        o.index_by = &rolist_ops_index_by;
        return o;
    }();
    return table;
}

}  // namespace

PyObject* wrpPygn_bltp_irocol_%(eid)s_length(PyObject* self, void*) noexcept {
    return fn_aol_get_length(rolist_ops(), self);
}
Py_ssize_t wrpPygn_bltp_irocol_%(eid)s_sq_length(PyObject* self) noexcept {
    return fn_aol_sq_length(rolist_ops(), self);
}
PyObject* wrpPygn_bltp_irolist_%(eid)s_sq_concat(PyObject* self, PyObject* other) noexcept {
    return fn_aol_sq_concat(rolist_ops(), self, other);
}
PyObject* wrpPygn_bltp_irolist_%(eid)s_sq_repeat(PyObject* self, Py_ssize_t count) noexcept {
    return fn_aol_sq_repeat(rolist_ops(), self, count);
}
PyObject* wrpPygn_bltp_irolist_%(eid)s_sq_item(PyObject* self, Py_ssize_t index) noexcept {
    return fn_aol_sq_item(rolist_ops(), self, index);
}
int wrpPygn_bltp_irolist_%(eid)s_sq_contains(PyObject* self, PyObject* value) noexcept {
    return fn_aol_sq_contains(rolist_ops(), self, value);
}
PyObject* wrpPygn_bltp_irolist_%(eid)s_mp_subscript(PyObject* self, PyObject* key) noexcept {
    return fn_aol_mp_subscript(rolist_ops(), self, key);
}
PyObject* wrpPygn_bltp_irolist_%(eid)s_index(PyObject* self, PyObject* args) noexcept {
    return fn_aol_index(rolist_ops(), self, args);
}
PyObject* wrpPygn_bltp_irolist_%(eid)s_count(PyObject* self, PyObject* value) noexcept {
    return fn_aol_count(rolist_ops(), self, value);
}
PyObject* wrpPygn_bltp_irolist_%(eid)s_copy(PyObject* self, PyObject*) noexcept {
    return fn_aol_copy(rolist_ops(), self);
}
PyObject* wrpPygn_bltp_irolist_%(eid)s_contains(PyObject* self, PyObject* value) noexcept {
    return fn_aol_contains(rolist_ops(), self, value);
}

namespace {

PySequenceMethods rolist_sequence = {
    wrpPygn_bltp_irocol_%(eid)s_sq_length, wrpPygn_bltp_irolist_%(eid)s_sq_concat,
    wrpPygn_bltp_irolist_%(eid)s_sq_repeat, wrpPygn_bltp_irolist_%(eid)s_sq_item,
    nullptr, nullptr, nullptr, wrpPygn_bltp_irolist_%(eid)s_sq_contains, nullptr, nullptr,
};

PyMappingMethods rolist_mapping = {wrpPygn_bltp_irocol_%(eid)s_sq_length, wrpPygn_bltp_irolist_%(eid)s_mp_subscript,
                                   nullptr};

PyGetSetDef rolist_getset[] = {
    {py_def_text("length"), wrpPygn_bltp_irocol_%(eid)s_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef rolist_methods[] = {
""" + _cast_method_rows("rolist") + """    {"index", wrpPygn_bltp_irolist_%(eid)s_index, METH_VARARGS, nullptr},
    {"count", wrpPygn_bltp_irolist_%(eid)s_count, METH_O, nullptr},
    {"copy", wrpPygn_bltp_irolist_%(eid)s_copy, METH_NOARGS, nullptr},
    {"contains", wrpPygn_bltp_irolist_%(eid)s_contains, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

""" + _sequence_type_tail("rolist")

_SEQUENCE_BODIES = {"list": _LIST_BODY, "ro_list": _ROLIST_BODY}


# The argument converter of the string iterable type: managed string
# enumerables by their handle, any Python iterable as itself (kind 2), which
# the managed side reads through the iterator reader.
_STRING_ITERABLE_CONVERTER = """
int wrpPygn_conv_py_to_clr_iterable_%(eid)s(PyObject* object, VariantArg* target) noexcept {
    target->kind = 0;
    target->value = nullptr;
    if (object == Py_None) return 1;
    if (Py_TYPE(object) == &wrpPygn_tyds_iterable_%(eid)s) {
        target->value = reinterpret_cast<PyClrObject*>(object)->handle;
        return 1;
    }
    if (fn_take_marked_instance(object, &wrpPygn_tyds_iterable_%(eid)s, target)) return 1;
    int kind = 0;
    if (fn_is_instance_has_host_markattr(object, &kind)) {
        // A wrapper that is not assignable is refused, even when it is
        // iterable: it is not passed as a Python iterable.
        if (pyg_invalidate(iterable_state())) return 0;
        VariantArg probe{kind, reinterpret_cast<PyClrObject*>(object)->handle};
        int32_t answer = IterableHost::get_instance()->btp_IsAssignable(&probe);
        if (PyErr_Occurred()) return 0;
        if (answer != 0) {
            *target = probe;
            return 1;
        }
    } else if (Py_TYPE(object)->tp_iter != nullptr || PySequence_Check(object)) {
        target->kind = 2;
        target->value = object;
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build IEnumerable value from '%%s'", Py_TYPE(object)->tp_name);
    return 0;
}
"""
