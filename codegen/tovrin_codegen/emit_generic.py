"""The generic array instantiations of a module (`generic/pygn_array_<id>.cpp`):
per element identifier a host, a Python type with length and item access, the
cast protocol, the argument converter and the item callbacks through which the
managed side reads Python lists and sequences passed for arrays."""

from __future__ import annotations

import re
from dataclasses import dataclass

from .emit_native import HEADER, INTEROP_KINDS, decl_header, host_class
from .model import Module

# Binding order of an array host with a Python type; "E" stands for the
# element parameter (a handle, or a string record for str elements). An array
# without a Python type (Object[] here) binds only its assignability test.
ARRAY_DELEGATES = [
    ("SqLength", "int32_t", ["void*"]),
    ("SqContains", "int32_t", ["void*", "E"]),
    ("SqGetItem", "int32_t", ["void*", "int32_t", "void**"]),
    ("SqGetItemNoCheck", "void*", ["void*", "int32_t"]),
    ("SqSetItem", "int32_t", ["void*", "int32_t", "E"]),
    ("SqSetItemNoChek", "void", ["void*", "int32_t", "E"]),
    ("MpSetItems", "int32_t", ["void*", "const VariantArg*", "int32_t", "int32_t", "int32_t"]),
    ("Reverse", "void", ["void*"]),
    ("Sort", "void", ["void*", "int32_t"]),
    ("IndexBy", "int32_t", ["void*", "int32_t", "int32_t", "int32_t", "int32_t", "E"]),
    ("CountOf", "int32_t", ["void*", "E"]),
    ("btp_TypeOf", "int32_t", ["void**"]),
    ("btp_CastTo", "int32_t", ["const VariantArg*", "void**"]),
    ("btp_ReInterpretObj", "int32_t", ["void*", "void**"]),
    ("btp_CastAs", "int32_t", ["void*", "void**"]),
    ("btp_IsAssignable", "int32_t", ["void*"]),
]
CONVERTER_ONLY = [("btp_IsAssignable", "int32_t", ["void*"])]
# The enumerable that gives an array its iteration slot, and the enumerator
# behind the iterator type (an interface-like kind: its casts take records).
ITERABLE_DELEGATES = [("GetEnumerator", "int32_t", ["void*", "PyObjectOutArg*"])]
# The list, collection, read-only list and read-only collection hosts of the
# generic sequences ("H": an element handle; the read-only list's elements
# cross as collection records).
LIST_DELEGATES = [
    ("SqGetItem", "int32_t", ["void*", "int32_t", "void**"]),
    ("SqGetItemNoCheck", "void*", ["void*", "int32_t"]),
    ("SqSetItem", "int32_t", ["void*", "int32_t", "void*"]),
    ("SqSetItemNoChek", "void", ["void*", "int32_t", "void*"]),
    ("Insert", "void", ["void*", "int32_t", "void*"]),
    ("RemoveAt", "int32_t", ["void*", "int32_t"]),
    ("Pop", "int32_t", ["void*", "int32_t", "int32_t", "void**"]),
    ("SqInplaceConcat", "int32_t", ["void*", "const VariantArg*"]),
    ("SqInplaceRepeat", "void", ["void*", "int32_t"]),
    ("MpSetItems", "int32_t", ["void*", "const VariantArg*", "int32_t", "int32_t", "int32_t"]),
    ("MpRemoveItems", "void", ["void*", "int32_t", "int32_t", "int32_t"]),
    ("Reverse", "void", ["void*"]),
    ("Sort", "void", ["void*", "int32_t"]),
    ("IndexBy", "int32_t", ["void*", "int32_t", "int32_t", "int32_t", "int32_t", "void*"]),
    ("CountOf", "int32_t", ["void*", "void*"]),
]
COL_DELEGATES = [
    ("SqLength", "int32_t", ["void*"]),
    ("Add", "void", ["void*", "void*"]),
    ("Remove", "int32_t", ["void*", "void*"]),
    ("Clear", "void", ["void*"]),
    ("SqInplaceConcat", "int32_t", ["void*", "const VariantArg*"]),
    ("SqInplaceRepeat", "void", ["void*", "int32_t"]),
    ("SqContains", "int32_t", ["void*", "void*"]),
    ("CountOf", "int32_t", ["void*", "void*"]),
]
ROLIST_DELEGATES = [
    ("SqGetItem", "int32_t", ["void*", "int32_t", "PyCollectionArg*"]),
    ("SqGetItemNoCheck", "void", ["void*", "int32_t", "PyCollectionArg*"]),
    ("SqContains", "int32_t", ["void*", "const VariantArg*"]),
    ("IndexBy", "int32_t", ["void*", "int32_t", "int32_t", "int32_t", "int32_t", "const VariantArg*"]),
    ("CountOf", "int32_t", ["void*", "const VariantArg*"]),
]
ROCOL_DELEGATES = [
    ("SqLength", "int32_t", ["void*"]),
    ("SqContains", "int32_t", ["void*", "const VariantArg*"]),
    ("CountOf", "int32_t", ["void*", "const VariantArg*"]),
]
ITER_DELEGATES = [
    ("MoveNext", "int32_t", ["void*", "void**"]),
    ("btp_TypeOf", "int32_t", ["void**"]),
    ("btp_CastTo", "int32_t", ["const VariantArg*", "void**"]),
    ("btp_CastAs", "int32_t", ["const VariantArg*", "void**"]),
    ("btp_IsAssignable", "int32_t", ["const VariantArg*"]),
]

# The cast members of the interface-like generic types: they take records.
VARIANT_CASTS = ITER_DELEGATES[1:]
LIST_DELEGATES += VARIANT_CASTS
ROLIST_DELEGATES += VARIANT_CASTS


def iterable_delegates(module: Module, eid: str) -> list:
    """The string iterable type's enumerable also answers its cast members."""
    g = module.generic(eid)
    return ITERABLE_DELEGATES + (VARIANT_CASTS if g is not None and g.has("string_iterable") else [])


# The element parameter per element kind, module side and stand-in side.
ELEMENT_PARAMS = {"str": ("const PyStringArg*", "const StringArg*")}


def element_param(element: str, standin: bool = False) -> str:
    return ELEMENT_PARAMS.get(element, ("void*", "void*"))[1 if standin else 0]


def signatures(delegates, element: str, standin: bool = False):
    return [(n, r, [element_param(element, standin) if p == "E" else p for p in ps]) for n, r, ps in delegates]


@dataclass(frozen=True)
class GenericType:
    tyds: str
    attribute: str
    fill: str
    additional: tuple = ()   # interop interface type records, in mark order
    implicit: tuple = ()


# The interop kinds an iterator type may derive from.
INTEROP_TYPES = {"_IterWrapper": "wrpPye_tyds_IterWrapper"}
LIST_INTERFACES = ("wrpPye_tyds_IListWrapper", "wrpPye_tyds_IColWrapper", "wrpPye_tyds_IterableWrapper")
ITER_ADDITIONAL = ("wrpPye_tyds_IDisposableWrapper", "wrpPye_tyds_IterWrapper")
ITER_IMPLICIT = ("wrpPye_tyds_IterWrapper", "wrpPye_tyds_IDisposableWrapper")


def typed_arrays(module: Module) -> list:
    return [(element, eid) for element, eid in module.arrays if has_python_type(module, element)]


def _piece(module: Module, element: str, piece: str) -> bool:
    g = next((g for g in module.generic_elements() if g.element == element), None)
    return g is not None and g.has(piece)


# The interop kinds the enumerable-like generic types are marked with.
ITERABLE_MARK = ("wrpPye_tyds_IterableWrapper",)
_GENERIC_KINDS = {
    "_IterableWrapper_": ("iterable", ITERABLE_MARK),
    "_ArrayWrapper_": ("array", LIST_INTERFACES),
    "_IterWrapper_": ("iter", ITER_ADDITIONAL),
    "_IListWrapper_": ("ilist", ITERABLE_MARK),
    "_IReadOnlyListWrapper_": ("rolist", ITERABLE_MARK),
}


def _ordered_generic_types(module: Module) -> list:
    out = []
    for attribute in module.generic_order:
        prefix, eid = attribute.rsplit("_", 1)
        stem, marks = _GENERIC_KINDS[prefix + "_"]
        marks = tuple(marks)
        g = module.generic(eid)
        # The string array is also marked with the string iterable type.
        if stem == "array" and g is not None and g.has("string_iterable"):
            marks += ("wrpPygn_tyds_iterable_%s" % eid,)
        implicit = ITER_IMPLICIT if stem == "iter" else marks
        out.append(GenericType("wrpPygn_tyds_%s_%s" % (stem, eid), attribute, "wrpPygn_tyfl_%s_%s" % (stem, eid),
                               marks, implicit))
    return out


def generic_types(module: Module) -> list:
    """The Python types of `_generic`, in the order the builder takes them:
    as the module states it, else the arrays, then the iterators over their
    elements."""
    if module.generic_order:
        return _ordered_generic_types(module)
    out = [GenericType("wrpPygn_tyds_array_%s" % eid, "_ArrayWrapper_%s" % eid, "wrpPygn_tyfl_array_%s" % eid,
                       LIST_INTERFACES, LIST_INTERFACES) for _, eid in typed_arrays(module)]
    out += [GenericType("wrpPygn_tyds_iter_%s" % eid, "_IterWrapper_%s" % eid, "wrpPygn_tyfl_iter_%s" % eid,
                        ITER_ADDITIONAL, ITER_IMPLICIT) for _, eid in typed_arrays(module)]
    return out


def declarations(module: Module, g) -> list:
    """What the module's shared header declares of the instantiations of one
    element."""
    eid, lines = g.eid, []
    if g.has("array") or g.has("args"):
        lines.append("int wrpPygn_conv_py_to_clr_array_%s(PyObject* object, VariantArg* target) noexcept;" % eid)
    if g.has("array"):
        lines += ["extern PyTypeObject wrpPygn_tyds_array_%s;" % eid, "void wrpPygn_tyfl_array_%s();" % eid,
                  "bool wrpPygn_is_not_valid_array_%s(std::string& message);" % eid]
    if g.has("iterable"):
        lines += ["extern PyTypeObject wrpPygn_tyds_iter_%s;" % eid, "void wrpPygn_tyfl_iter_%s();" % eid,
                  "bool wrpPygn_is_not_valid_iterable_%s(std::string& message);" % eid]
        if has_element_code(module, g.element):
            lines.append("PyObject* wrpPygn_bltp_iterable_%s_iter(PyObject* object) noexcept;" % eid)
    for piece, stem in (("list", "ilist"), ("ro_list", "rolist"), ("string_iterable", "iterable")):
        if g.has(piece):
            lines += ["extern PyTypeObject wrpPygn_tyds_%s_%s;" % (stem, eid), "void wrpPygn_tyfl_%s_%s();" % (stem, eid)]
    return lines


def has_python_type(module: Module, element: str) -> bool:
    """Whether the array of `element` has a Python type (else only its
    argument converter)."""
    return _piece(module, element, "array")


def has_iteration(module: Module, eid: str) -> bool:
    """Whether the enumerable of `eid` lends a working iteration slot: its
    element conversion exists."""
    g = module.generic(eid)
    return g is not None and g.has("iterable") and has_element_code(module, g.element)


def has_element_code(module: Module, element: str) -> bool:
    """Whether the templates convert this element yet: strings and classes of
    the model. The arrays of other elements (value structures, scalars) get
    their type, validity and cast protocol; until their element conversions
    exist they keep the untyped sequence protocol of the interop array they
    derive from, and their iterators have no element step."""
    t = module.find(element)
    return element == "str" or (t is not None and t.kind in ("class", "abstract"))


_FULL_SECTION = re.compile(r"^[ \t]*// \[full\]\n(.*?)^[ \t]*// \[/full\]\n", re.S | re.M)


def _select(text: str, full: bool) -> str:
    """Keeps the sections marked `[full]` for an element with conversions,
    drops them otherwise; the marks themselves never reach the output."""
    return _FULL_SECTION.sub(lambda m: m.group(1) if full else "", text)


def delegates(module: Module, element: str):
    return signatures(ARRAY_DELEGATES, element) if has_python_type(module, element) else CONVERTER_ONLY


def managed_type(eid: str, family: str = "Array") -> str:
    return "Tovrin.WrpGen.Generic.SiApi%s_%s" % (family, eid)


def _host_class(name: str, managed: str, dels) -> str:
    """A generated delegate host: binds in order, stops at the first failure."""
    return host_class(name, managed, dels)


def _element_code(module: Module, element: str) -> dict:
    """How one element crosses: the converter into the record the list
    algorithms pass, the delegate argument made from that record, the item
    result made from an out value, and its release on failure."""
    if element == "str":
        return dict(
            convert="""// A str element is held as the Python object itself (the caller keeps it
// alive for the call); the string record is made from it for the delegate.
int convert_element(PyObject* value, VariantArg* arg, PyObject** keep) noexcept {
    PyStringArg probe;
    if (!fn_conv_py_string_to_clr_string(value, &probe)) return 0;
    arg->kind = 0;
    arg->value = value == Py_None ? nullptr : value;
    *keep = nullptr;
    return 1;
}

PyStringArg element_of(const VariantArg* arg) noexcept {
    PyStringArg text;
    if (arg->value != nullptr) fn_conv_py_string_to_clr_string(static_cast<PyObject*>(arg->value), &text);
    return text;
}""",
            decl="PyStringArg e = element_of(v);", arg="&e",
            item="out != nullptr ? static_cast<PyObject*>(out) : Py_NewRef_None()",
            release="Py_XDECREF(static_cast<PyObject*>(out))")
    t = module.find(element)
    conv = "wrpPy_conv_py_to_clr_%s_%s" % (t.host, t.name)
    if t.converter == "handle":
        convert = """// The element class's own converter: None or a wrapper of the class (or
// of a class derived from it) gives its handle, borrowed from the object.
int convert_element(PyObject* value, VariantArg* arg, PyObject** keep) noexcept {
    void* handle = nullptr;
    if (!%s(value, &handle)) return 0;
    arg->kind = 0;
    arg->value = handle;
    *keep = nullptr;
    return 1;
}""" % conv
    else:
        convert = None
    return dict(
        convert=convert or """// The element type's own converter; a temporary it made (a class passed
// for its type object) is kept until the delegate has returned.
int convert_element(PyObject* value, VariantArg* arg, PyObject** keep) noexcept {
    PyInterimArgBuilder record;
    if (!%s(value, &record)) return 0;
    arg->kind = 0;
    arg->value = record.value();
    *keep = record.temporary();
    Py_XINCREF(*keep);
    return 1;
}""" % conv,
        decl="void* e = v->value;", arg="e",
        item="wrpPy_conv_clr_to_py_%s_%s(out)" % (t.host, t.name),
        release="pyg_release_handle(out)")


def array_source(module: Module, element: str, eid: str) -> str:
    typed = has_python_type(module, element)
    dels = delegates(module, element)
    text = HEADER % ("api/%s/module.yaml" % module.word) + """#include "%(decl)s"

#include "host/delegate_host.h"
#include "host/exchange_host.h"
#include "runtime/py_aol_protocols.h"
#include "runtime/py_array_conv.h"
#include "runtime/py_idisposable_conv.h"
#include "runtime/py_interop_wrappers.h"
#include "runtime/py_iter_conv.h"
#include "runtime/py_markattrs.h"

namespace tovrin {
namespace gen {
namespace {

%(host)s
using Host = PyHost_gn_Array_%(eid)s;
const Host* host() { return Host::get_instance(); }
""" % dict(decl=decl_header(module), eid=eid, host=_host_class("PyHost_gn_Array_%s" % eid, managed_type(eid), dels))
    if typed:
        text += "\n" + _enumeration_hosts(module, eid) + """namespace {

// The own host, then the interop array it derives from, then the enumerable
// that gives it its iteration slot; the first failure decides.
const PyHostState& state() {
    static const PyHostState s = wrpPye_build_host_state(
        &pyg_host_failed<Host>, {&wrpPye_is_not_valid_array, &wrpPygn_is_not_valid_iterable_%(eid)s});
    return s;
}
""" % dict(eid=eid)
    else:
        text += """
const PyHostState& state() {
    static const PyHostState s = wrpPye_build_host_state(&pyg_host_failed<Host>, {});
    return s;
}
"""
    text += """
bool invalidate() { return pyg_invalidate(state()); }

}  // namespace
"""
    conv_steps = ""
    if typed:
        conv_steps = """    if (PyObject_TypeCheck(object, &wrpPygn_tyds_array_%(eid)s)) {
        target->value = reinterpret_cast<PyClrObject*>(object)->handle;
        return 1;
    }
""" % dict(eid=eid)
    text += """
// None, an array of this element type, any class wrapper the managed side
// finds assignable (kind 0); a list (kind 2) or another sized sequence (kind
// 3), whose items the managed side reads through the generic callbacks.
int wrpPygn_conv_py_to_clr_array_%(eid)s(PyObject* object, VariantArg* target) noexcept {
    target->kind = 0;
    target->value = nullptr;
    if (object == Py_None) return 1;
%(conv_steps)s    void* handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &handle)) {
        if (invalidate()) return 0;
        int32_t answer = host()->btp_IsAssignable(handle);
        if (!PyErr_Occurred() && pyg_low_byte(answer)) {
            target->value = handle;
            return 1;
        }
        PyErr_Clear();
    } else if (PyList_Check(object)) {
        target->kind = 2;
        target->value = object;
        return 1;
    } else if (!PyUnicode_Check(object) && !PyBytes_Check(object) && PySequence_Check(object) &&
               PyShlObject_HasLength(object)) {
        target->kind = 3;
        target->value = object;
        return 1;
    }
    PyErr_Format(PyExc_TypeError, "can't build Array value from '%%s'", Py_TYPE(object)->tp_name);
    return 0;
}
""" % dict(eid=eid, conv_steps=conv_steps)
    if not typed:
        text += "\n}  // namespace gen\n}  // namespace tovrin\n"
        return text
    full = has_element_code(module, element)
    code = _element_code(module, element) if full else dict(convert="", item="", release="", decl="", arg="")
    values = dict(eid=eid, package=module.package, convert=code["convert"], item=code["item"],
                  release=code["release"], edecl=code["decl"], earg=code["arg"],
                  iter_base=("&" + INTEROP_TYPES[module.iterator_base]) if module.iterator_base else "nullptr",
                  iter_depends=", ".join("&" + INTEROP_KINDS[k][1] for k in module.iterator_depends))
    pieces = _ITER_RECORD + _ARRAY_PART.replace("// [full]\n", _ELEMENT_HELPERS + "\n// [full]\n", 1)
    text += (pieces + _ITER_PART + _ARRAY_FILL + _ITER_FILL) % values
    text += "}  // namespace gen\n}  // namespace tovrin\n"
    return _select(text, full)


# ---- the template pieces of one instantiation file ---------------------------------

# The record of the iterator type (the enumerator's Python side).
_ITER_RECORD = """PyTypeObject wrpPygn_tyds_iter_%(eid)s =
    new_static_type("%(package)s._wrpgen._generic._IterWrapper_%(eid)s", sizeof(PyClrObject));
"""

# How an element crosses from the managed side: the wrapper's handle, the item
# made from an out value and its release on failure ([full] only).
_ELEMENT_HELPERS = """// [full]
void* handle_of(PyObject* self) { return reinterpret_cast<PyClrObject*>(self)->handle; }

// ---- the element operations: the shared list algorithms over this host ------------

%(convert)s

// An item handed out by the managed side as a new object (None for null).
PyObject* item_of(void* out) noexcept { return %(item)s; }
void release_item(void* out) noexcept { %(release)s; }

// [/full]
"""

# The array type: its sequence protocol over the shared list algorithms, its
# cast protocol and method table.
_ARRAY_PART = """
PyTypeObject wrpPygn_tyds_array_%(eid)s =
    new_static_type("%(package)s._wrpgen._generic._ArrayWrapper_%(eid)s", sizeof(PyClrObject));

bool wrpPygn_is_not_valid_array_%(eid)s(std::string& message) { return wrpPye_read_host_state(state(), message); }

namespace {

PyObject* wrap(void* handle) noexcept { return fn_conv_clr_clsobj_to_py_clsobj(handle, &wrpPygn_tyds_array_%(eid)s); }

PyObject* tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept { return pyg_tp_new(type, state()); }

// [full]
int32_t ops_sq_length(void* h) { return host()->SqLength(h); }
int32_t ops_sq_getitem(void* h, int32_t i, PyObject** item) {
    void* out = nullptr;
    int32_t status = host()->SqGetItem(h, i, &out);
    if (status != 0 || PyErr_Occurred()) {
        release_item(out);
        return status;
    }
    *item = item_of(out);
    return 0;
}
PyObject* ops_sq_getitem_nocheck(void* h, int32_t i) {
    void* out = host()->SqGetItemNoCheck(h, i);
    if (PyErr_Occurred()) {
        release_item(out);
        return nullptr;
    }
    return item_of(out);
}
int32_t ops_sq_setitem(void* h, int32_t i, const VariantArg* v) {
    %(edecl)s
    return host()->SqSetItem(h, i, %(earg)s);
}
void ops_sq_setitem_nocheck(void* h, int32_t i, const VariantArg* v) {
    %(edecl)s
    host()->SqSetItemNoChek(h, i, %(earg)s);
}
int32_t ops_sq_contains(void* h, const VariantArg* v) {
    %(edecl)s
    return host()->SqContains(h, %(earg)s);
}
int32_t ops_count_of(void* h, const VariantArg* v) {
    %(edecl)s
    return host()->CountOf(h, %(earg)s);
}
int32_t ops_index_by(void* h, int32_t start_given, int32_t start, int32_t stop_given, int32_t stop,
                     const VariantArg* v) {
    %(edecl)s
    return host()->IndexBy(h, start_given, start, stop_given, stop, %(earg)s);
}
void ops_reverse(void* h) { host()->Reverse(h); }
void ops_sort(void* h, int32_t reverse) { host()->Sort(h, reverse); }
int32_t ops_mp_set_items(void* h, const VariantArg* source, int32_t start, int32_t count, int32_t step) {
    return host()->MpSetItems(h, source, start, count, step);
}

// Every operation runs on an existing array, so the host is bound. The array
// keeps its length: no growing or shrinking members.
const PyAolOps& ops() noexcept {
    static const PyAolOps table = [] {
        PyAolOps o{};
        o.convert = &convert_element;
        o.sq_length = &ops_sq_length;
        o.sq_getitem = &ops_sq_getitem;
        o.sq_getitem_nocheck = &ops_sq_getitem_nocheck;
        o.sq_setitem = &ops_sq_setitem;
        o.sq_setitem_nocheck = &ops_sq_setitem_nocheck;
        o.sq_contains = &ops_sq_contains;
        o.count_of = &ops_count_of;
        o.index_by = &ops_index_by;
        o.reverse = &ops_reverse;
        o.sort = &ops_sort;
        o.mp_set_items = &ops_mp_set_items;
        return o;
    }();
    return table;
}

Py_ssize_t sq_length(PyObject* self) noexcept { return fn_aol_sq_length(ops(), self); }
PyObject* sq_concat(PyObject* self, PyObject* other) noexcept { return fn_aol_sq_concat(ops(), self, other); }
PyObject* sq_repeat(PyObject* self, Py_ssize_t count) noexcept { return fn_aol_sq_repeat(ops(), self, count); }
PyObject* sq_item(PyObject* self, Py_ssize_t index) noexcept { return fn_aol_sq_item(ops(), self, index); }
int sq_ass_item(PyObject* self, Py_ssize_t index, PyObject* value) noexcept {
    return fn_aol_sq_ass_item(ops(), self, index, value);
}
int sq_contains(PyObject* self, PyObject* value) noexcept { return fn_aol_sq_contains(ops(), self, value); }
PyObject* mp_subscript(PyObject* self, PyObject* key) noexcept { return fn_aol_mp_subscript(ops(), self, key); }
int mp_ass_subscript(PyObject* self, PyObject* key, PyObject* value) noexcept {
    return fn_aol_mp_ass_subscript(ops(), self, key, value);
}
PyObject* get_length(PyObject* self, void*) noexcept { return fn_aol_get_length(ops(), self); }

PyObject* index(PyObject* self, PyObject* args) noexcept { return fn_aol_index(ops(), self, args); }
PyObject* count(PyObject* self, PyObject* value) noexcept { return fn_aol_count(ops(), self, value); }
PyObject* sort(PyObject* self, PyObject* args, PyObject* kwargs) noexcept {
    return fn_aol_sort(ops(), self, args, kwargs);
}
PyObject* reverse(PyObject* self, PyObject*) noexcept { return fn_aol_reverse(ops(), self); }
PyObject* copy(PyObject* self, PyObject*) noexcept { return fn_aol_copy(ops(), self); }
PyObject* contains(PyObject* self, PyObject* value) noexcept { return fn_aol_contains(ops(), self, value); }

// Every slot is set here, none inherited from the interop array: its slots
// run the interop array's delegates, which know nothing of these elements.
PySequenceMethods sequence_methods = {sq_length, sq_concat, sq_repeat, sq_item,  nullptr,
                                      sq_ass_item, nullptr, sq_contains, nullptr, nullptr};

PyMappingMethods mapping_methods = {sq_length, mp_subscript, mp_ass_subscript};

PyGetSetDef getset[] = {
    {const_cast<char*>("length"), get_length, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
// [/full]

// ---- the cast protocol ------------------------------------------------------------

PyObject* type_of(PyObject*, PyObject*) noexcept {
    if (invalidate()) return nullptr;
    void* out = nullptr;
    int32_t status = host()->btp_TypeOf(&out);
    return pyg_type_of_result(status, out);
}
PyObject* cast_to(PyObject*, PyObject* object) noexcept {
    if (invalidate()) return nullptr;
    VariantArg arg;
    if (!fn_conv_py_obj_to_clr_gen_handle(object, &arg)) return pyg_unsuccessful_cast();
    void* out = nullptr;
    int32_t status = host()->btp_CastTo(&arg, &out);
    return pyg_cast_result(status, out, &wrap);
}
PyObject* cast_from(PyObject*, PyObject*) noexcept { return pyg_unsuccessful_cast(); }
PyObject* reinterpret_obj(PyObject*, PyObject* object) noexcept {
    if (invalidate()) return nullptr;
    void* handle = nullptr;
    if (!pyg_reinterpret_source(object, &handle)) return nullptr;
    void* out = nullptr;
    int32_t status = host()->btp_ReInterpretObj(handle, &out);
    return pyg_reinterpret_result(status, out, &wrap);
}
PyObject* cast_as(PyObject*, PyObject* object) noexcept {
    if (invalidate()) return nullptr;
    void* arg = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &arg)) return pyg_unsuccessful_cast();
    void* out = nullptr;
    int32_t status = host()->btp_CastAs(arg, &out);
    return pyg_cast_result(status, out, &wrap);
}
PyObject* is_assignable(PyObject*, PyObject* object) noexcept {
    if (invalidate()) return nullptr;
    void* arg = nullptr;
    if (!fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &arg)) Py_RETURN_FALSE;
    int32_t answer = host()->btp_IsAssignable(arg);
    if (PyErr_Occurred()) return nullptr;
    return PyBool_FromLong(pyg_low_byte(answer));
}

PyMethodDef methods[] = {
    {"_type_of", type_of, METH_NOARGS | METH_STATIC, nullptr},
    {"_cast_to", cast_to, METH_O | METH_STATIC, nullptr},
    {"_cast_from", cast_from, METH_O, nullptr},
    {"_reinterpret_obj", reinterpret_obj, METH_O | METH_STATIC, nullptr},
    {"_cast_as", cast_as, METH_O | METH_STATIC, nullptr},
    {"_is_assignable", is_assignable, METH_O | METH_STATIC, nullptr},
    {"get_type", wrapClrObject_get_type, METH_NOARGS, nullptr},
    // [full]
    {"index", index, METH_VARARGS, nullptr},
    {"count", count, METH_O, nullptr},
    {"sort", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(sort)), METH_VARARGS | METH_KEYWORDS,
     nullptr},
    {"reverse", reverse, METH_NOARGS, nullptr},
    {"copy", copy, METH_NOARGS, nullptr},
    {"contains", contains, METH_O, nullptr},
    // [/full]
    {nullptr, nullptr, 0, nullptr},
};

"""

# The iterator type and the iteration slot the enumerable lends.
_ITER_PART = """// ---- the iterator over the elements ----------------------------------------------

const IterHost* iter_host() { return IterHost::get_instance(); }

const PyHostState& iter_state() {
    static const PyHostState s = wrpPye_build_host_state(&pyg_host_failed<IterHost>, {%(iter_depends)s});
    return s;
}

struct IterKind {
    static PyTypeObject* type() { return &wrpPygn_tyds_iter_%(eid)s; }
    static const PyHostState& state() { return iter_state(); }
    static const IterHost* host() { return iter_host(); }
    static constexpr bool kClassLike = false;
};

TOVRIN_INTEROP_CAST_FUNCTIONS(iter_%(eid)s, IterKind)

PyObject* iter_tp_new(PyTypeObject* type, PyObject*, PyObject*) noexcept { return pyg_tp_new(type, iter_state()); }

// [full]
PyObject* iter_self(PyObject* self) noexcept {
    Py_INCREF(self);
    return self;
}

// 0 an element, 1 the end; anything else a failure, which must name its
// error: an enumerator that fails without one raises SystemError rather than
// ending the iteration as if it were complete.
PyObject* iter_next(PyObject* self) noexcept {
    void* out = nullptr;
    int32_t status = iter_host()->MoveNext(handle_of(self), &out);
    if (status == 0 && !PyErr_Occurred()) return item_of(out);
    release_item(out);
    if (status == 1 && !PyErr_Occurred()) return nullptr;
    return pyg_no_result("MoveNext");
}
// [/full]

PyMethodDef iter_methods[] = {
    {"__enter__", wrpPye_bltp_idisposable_enter, METH_NOARGS, nullptr},
    {"__exit__", wrpPye_bltp_idisposable_exit, METH_VARARGS, nullptr},
    TOVRIN_INTEROP_CAST_METHODS(iter_%(eid)s),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// [full]
// The array's iteration slot: an enumerator of the array, as this module's
// iterator over its elements.
PyObject* wrpPygn_bltp_iterable_%(eid)s_iter(PyObject* object) noexcept {
    PyObjectOutArg out;
    int32_t status = IterableHost::get_instance()->GetEnumerator(handle_of(object), &out);
    if (status < 0 || PyErr_Occurred()) {
        if (out.handle != nullptr) pyg_release_handle(out.handle);
        return pyg_no_result("GetEnumerator");
    }
    return fn_conv_clr_ifcimpl_to_py_ifcimpl(&out, &wrpPygn_tyds_iter_%(eid)s);
}
// [/full]

"""

_ARRAY_FILL = """void wrpPygn_tyfl_array_%(eid)s() {
    PyTypeObject& type = wrpPygn_tyds_array_%(eid)s;
    type.tp_base = &wrpPye_tyds_ArrayWrapper;
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_hash;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    // [full]
    type.tp_iter = wrpPygn_bltp_iterable_%(eid)s_iter;
    type.tp_as_sequence = &sequence_methods;
    type.tp_as_mapping = &mapping_methods;
    type.tp_getset = getset;
    // [/full]
    type.tp_methods = methods;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_new = tp_new;
}

"""

_ITER_FILL = """void wrpPygn_tyfl_iter_%(eid)s() {
    PyTypeObject& type = wrpPygn_tyds_iter_%(eid)s;
    type.tp_base = %(iter_base)s;
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_hash;
    type.tp_richcompare = wrapClrObject_tp_richcompare;
    // [full]
    type.tp_iter = iter_self;
    type.tp_iternext = iter_next;
    // [/full]
    type.tp_methods = iter_methods;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_new = iter_tp_new;
}

"""


def _prelude(module: Module) -> str:
    return HEADER % ("api/%s/module.yaml" % module.word) + """#include "%s"

#include "host/delegate_host.h"
#include "host/exchange_host.h"
#include "runtime/py_common_wrappers.h"
#include "runtime/py_idisposable_conv.h"
#include "runtime/py_interop_wrappers.h"
#include "runtime/py_iter_conv.h"

namespace tovrin {
namespace gen {
""" % decl_header(module)


def _enumeration_hosts(module: Module, eid: str) -> str:
    """The enumerable and enumerator hosts of an element, closing the
    anonymous namespace they open in, and the enumerable's validity query."""
    return """%(iterable)s
%(iter)s
using IterableHost = PyHost_gn_Iterable_%(eid)s;
using IterHost = PyHost_gn_Iter_%(eid)s;

}  // namespace

bool wrpPygn_is_not_valid_iterable_%(eid)s(std::string& message) {
    return pyg_host_failed<IterableHost>(message);
}

""" % dict(eid=eid, iterable=_host_class("PyHost_gn_Iterable_%s" % eid, managed_type(eid, "Enumerable"),
                                         iterable_delegates(module, eid)),
           iter=_host_class("PyHost_gn_Iter_%s" % eid, managed_type(eid, "Enumerator"), ITER_DELEGATES))


def iterable_source(module: Module, g) -> str:
    """An element with an enumerable and an iterator type but no array."""
    eid, full = g.eid, has_element_code(module, g.element)
    code = _element_code(module, g.element) if full else dict(item="", release="")
    text = _prelude(module) + "namespace {\n\n" + _enumeration_hosts(module, eid)
    values = dict(eid=eid, package=module.package, convert="", item=code["item"], release=code["release"],
                  iter_base=("&" + INTEROP_TYPES[module.iterator_base]) if module.iterator_base else "nullptr",
                  iter_depends=", ".join("&" + INTEROP_KINDS[k][1] for k in module.iterator_depends))
    text += (_ITER_RECORD + "\nnamespace {\n\n" + _ELEMENT_HELPERS + "\n" + _ITER_PART + _ITER_FILL) % values
    return _select(text, full) + "}  // namespace gen\n}  // namespace tovrin\n"


# The sequence types over a generic element: (piece, record stem, attribute
# prefix, [(host, managed family, delegates)], the host answering the casts).
_SEQUENCE_TYPES = [
    ("list", "ilist", "_IListWrapper_", [("IList", "CntList", LIST_DELEGATES), ("ICol", "CntCollection", COL_DELEGATES)]),
    ("ro_list", "rolist", "_IReadOnlyListWrapper_",
     [("IRoList", "CntReadOnlyList", ROLIST_DELEGATES), ("IRoCol", "CntReadOnlyCollection", ROCOL_DELEGATES)]),
    ("string_iterable", "iterable", "_IterableWrapper_", []),
]


def sequence_types_source(module: Module, g) -> str:
    """The list, read-only list and string iterable types of one element:
    their hosts, validity (own hosts, then the element's enumerable) and cast
    protocol; iteration through the element's enumerable."""
    out = []
    for piece, stem, prefix, hosts in _SEQUENCE_TYPES:
        if not g.has(piece):
            continue
        v = dict(eid=g.eid, stem=stem, attribute=prefix + g.eid, package=module.package)
        host_text = "".join(_host_class("PyHost_gn_%s_%s" % (h, g.eid), managed_type(g.eid, fam), d) + "\n"
                            for h, fam, d in hosts)
        names = ["PyHost_gn_%s_%s" % (h, g.eid) for h, _, _ in hosts] or ["IterableHost"]
        rest = ["&pyg_host_failed<%s>" % n for n in names[1:]]
        if hosts:
            rest.append("&wrpPygn_is_not_valid_iterable_%s" % g.eid)
        v.update(hosts=host_text, first=names[0], rest=", ".join(rest),
                 iter=("\n    type.tp_iter = wrpPygn_bltp_iterable_%s_iter;" % g.eid)
                 if has_iteration(module, g.eid) else "")
        out.append("""namespace {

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

void wrpPygn_tyfl_%(stem)s_%(eid)s() {
    PyTypeObject& type = wrpPygn_tyds_%(stem)s_%(eid)s;
    type.tp_dealloc = wrapClrObject_tp_dealloc;
    type.tp_hash = wrapClrObject_hash;
    type.tp_richcompare = wrapClrObject_tp_richcompare;%(iter)s
    type.tp_methods = %(stem)s_methods;
    type.tp_init = wrapClrObject_tp_init_fault;
    type.tp_alloc = PyType_GenericAlloc;
    type.tp_new = %(stem)s_tp_new;
}
""" % v)
    return "\n".join(out)


def generic_source(module: Module, g) -> str:
    """The file of one element identifier: its array, enumerable, iterator and
    sequence types, as far as it has them."""
    if g.has("array") or g.has("args"):
        text = array_source(module, g.element, g.eid)
    else:
        text = iterable_source(module, g)
    extra = sequence_types_source(module, g)
    if extra:
        close = "}  // namespace gen\n}  // namespace tovrin\n"
        text = text[:text.rindex(close)] + "\n" + extra + "\n" + close
    return text


# ---- the stand-in's managed side of the instantiations -----------------------------

STANDIN_ELEMENT_NAMES = {"str": "System.String", "int": "System.Int32", "float": "System.Double",
                         "datetime": "System.DateTime", "object": "System.Object", "Object": "System.Object",
                         "Type": "System.Type", "stream": "System.IO.Stream"}


def _standin_element_name(module: Module, element: str) -> str:
    if element.endswith("[]"):
        return _standin_element_name(module, element[:-2]) + "[]"
    t = module.find(element)
    if t:
        return t.managed_name
    path, _, name = element.rpartition(".")
    e = next((e for e in module.enums if e.name == name and e.submodule == path), None)
    if e is not None:
        return "%s.%s" % (e.namespace, e.name)
    return dict(module.array_elements).get(element) or STANDIN_ELEMENT_NAMES[element]


def _standin_element(element: str) -> dict:
    """How the stand-in reads an element argument and hands an element out."""
    if element == "str":
        return dict(value="(const StringArg* e) {\n"
                          "    if (!e || e->length < 0) return Value{};\n"
                          "    return Value{to_utf16(e)};\n}",
                    out="if (const std::u16string* text = std::get_if<std::u16string>(&item)) {\n"
                        "        PyObj built = build_str(*text);\n"
                        "        if (!built) return false;\n"
                        "        *out = built;\n"
                        "    }",
                    less="return std::get<std::u16string>(a) < std::get<std::u16string>(b);")
    return dict(value="(void* e) {\n"
                      "    if (!e) return Value{ObjectRef{}};\n"
                      "    ObjectRef object = live(e);\n"
                      "    if (!object) return std::nullopt;\n"
                      "    return Value{object};\n}",
                out="if (const ObjectRef* object = std::get_if<ObjectRef>(&item)) {\n"
                    "        if (*object) *out = new_handle(*object);\n"
                    "    }",
                less=None)


# The enumerable and enumerator of one element over the stand-in's arrays.
_STANDIN_ENUMERATION = """constexpr const char* kEnumerable_%(eid)s = "%(enumerable)s";
constexpr const char* kEnumerator_%(eid)s = "%(enumerator)s";
const RuntimeType& enumerator_%(eid)s() {
    static const RuntimeType& type = [] () -> const RuntimeType& {
        TypeInfo info;
        info.full_name = "System.SZGenericArrayEnumerator`1[%(full)s]";
        info.interfaces = {"System.Collections.IEnumerator", "System.IDisposable"};
        return define_type(info);
    }();
    return type;
}
using EnumeratorCasts_%(eid)s = CastMembers<&enumerator_%(eid)s, &kEnumerator_%(eid)s>;

std::int32_t enumerable_%(eid)s_GetEnumerator(void* handle, PyObjectOutArg* out) noexcept {
    Call call = enter(kEnumerable_%(eid)s, "GetEnumerator", handle, Opaque{out});
    if (call.raised) return -1;
    if (call.has_result && call.result < 0) return static_cast<std::int32_t>(call.result);
    auto array = array_at(handle);
    if (!array) return -1;
    ObjectRef enumerator = std::make_shared<GenericEnumerator>(enumerator_%(eid)s(), array);
    out->handle = new_handle(enumerator);
    out->type_key = enumerator->type().key();
    return 0;
}

// 0 with the element, 1 at the end, 2 on failure (reported).
std::int32_t enumerator_%(eid)s_MoveNext(void* handle, void** out) noexcept {
    Call call = enter(kEnumerator_%(eid)s, "MoveNext", handle, Opaque{out});
    if (call.raised) return 2;
    if (call.has_result) return static_cast<std::int32_t>(call.result);
    auto enumerator = std::dynamic_pointer_cast<GenericEnumerator>(live(handle));
    if (!enumerator) return 2;
    auto& items = enumerator->source->items();
    if (enumerator->index >= items.size()) return 1;
    if (!hand_out_%(eid)s(items[enumerator->index], out)) return 2;
    ++enumerator->index;
    return 0;
}"""


def standin_arrays(module: Module) -> tuple:
    """(text, member lines) of the array, enumerable and enumerator members of
    every instantiation, over the stand-in's managed arrays."""
    iterables = any(g.has("iterable") for g in module.generic_elements())
    text = [] if not iterables else ["""// ---- generic instantiations ---------------------------------------------------

namespace {

// Elements compare as managed Object.Equals does: null equals null only.
bool generic_equal(const Value& a, const Value& b) {
    const ObjectRef* x = std::get_if<ObjectRef>(&a);
    const ObjectRef* y = std::get_if<ObjectRef>(&b);
    if (x || y) {
        if (!x || !y) return false;
        if (!*x || !*y) return !*x && !*y;
        return (*x)->equals(**y);
    }
    return a == b;
}

std::shared_ptr<ArrayObject> array_at(void* handle) {
    ObjectRef object = live(handle);
    if (!object) return nullptr;
    auto array = std::dynamic_pointer_cast<ArrayObject>(object);
    if (!array) raise_managed("System.InvalidCastException", "The object is not an array.");
    return array;
}

// Python's bounds of list.index: negative bounds count from the end.
std::size_t index_bound(std::int32_t given, std::int32_t value, std::size_t size, std::size_t absent) {
    if (!given) return absent;
    std::int64_t bound = value < 0 ? static_cast<std::int64_t>(value) + static_cast<std::int64_t>(size) : value;
    if (bound < 0) return 0;
    return std::min(static_cast<std::size_t>(bound), size);
}

// An enumerator over a managed array; it notices nothing of later changes,
// as arrays keep their length.
class GenericEnumerator : public Object {
public:
    GenericEnumerator(const RuntimeType& type, std::shared_ptr<ArrayObject> source)
        : Object(type), source(std::move(source)) {}
    std::shared_ptr<ArrayObject> source;
    std::size_t index = 0;
};

}  // namespace
"""]
    members = []
    for element, eid in module.arrays:
        host = "kArray_%s" % eid
        full = _standin_element_name(module, element)
        text.append('constexpr const char* %s = "%s";' % (host, managed_type(eid)))
        text.append('const RuntimeType& array_%s() { return array_type_of("%s"); }' % (eid, full))
        text.append("using ArrayCasts_%s = CastMembers<&array_%s, &%s>;" % (eid, eid, host))
        if not has_python_type(module, element):
            members.append('    {%s, "btp_IsAssignable", fn(&ArrayCasts_%s::IsAssignable)},' % (host, eid))
            continue
        e = _standin_element(element)
        ep = element_param(element, standin=True)
        sort_body = ("""    std::stable_sort(items.begin(), items.end(), [&](const Value& a, const Value& b) {
        // Null sorts first, as the managed comparer has it.
        if (std::holds_alternative<std::monostate>(a) || std::holds_alternative<std::monostate>(b)) {
            return std::holds_alternative<std::monostate>(a) && !std::holds_alternative<std::monostate>(b);
        }
        %s
    });""" % e["less"]) if e["less"] else """    // Class elements (type objects among them) have no order: the managed
    // sort fails as soon as it has two elements to compare.
    if (items.size() > 1) {
        raise_managed("System.InvalidOperationException", "Failed to compare two elements in the array.");
        return;
    }"""
        text.append(("""
namespace {

std::optional<Value> element_value_%(eid)s%(value)s

// 0 with the element in *out (null for a null element), false with a managed
// exception or the Python error of building it.
bool hand_out_%(eid)s(const Value& item, void** out) {
    %(out)s
    return true;
}

}  // namespace

std::int32_t array_%(eid)s_SqLength(void* handle) noexcept {
    if (enter(%(host)s, "SqLength", handle).raised) return -1;
    auto array = array_at(handle);
    return array ? static_cast<std::int32_t>(array->items().size()) : -1;
}
std::int32_t array_%(eid)s_SqGetItem(void* handle, std::int32_t index, void** out) noexcept {
    if (enter(%(host)s, "SqGetItem", handle, index, Opaque{out}).raised) return -1;
    auto array = array_at(handle);
    if (!array) return -1;
    auto& items = array->items();
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return 2;
    return hand_out_%(eid)s(items[static_cast<std::size_t>(index)], out) ? 0 : -1;
}
void* array_%(eid)s_SqGetItemNoCheck(void* handle, std::int32_t index) noexcept {
    if (enter(%(host)s, "SqGetItemNoCheck", handle, index).raised) return nullptr;
    auto array = array_at(handle);
    if (!array) return nullptr;
    void* out = nullptr;
    hand_out_%(eid)s(array->items().at(static_cast<std::size_t>(index)), &out);
    return out;
}
std::int32_t array_%(eid)s_SqSetItem(void* handle, std::int32_t index, %(ep)s element) noexcept {
    if (enter(%(host)s, "SqSetItem", handle, index, Opaque{element}).raised) return -1;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (!array || !value) return -1;
    auto& items = array->items();
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return 2;
    items[static_cast<std::size_t>(index)] = *value;
    return 0;
}
void array_%(eid)s_SqSetItemNoChek(void* handle, std::int32_t index, %(ep)s element) noexcept {
    if (enter(%(host)s, "SqSetItemNoChek", handle, index, Opaque{element}).raised) return;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (array && value) array->items().at(static_cast<std::size_t>(index)) = *value;
}
std::int32_t array_%(eid)s_MpSetItems(void* handle, const VariantArg* source, std::int32_t start,
                                      std::int32_t count, std::int32_t step) noexcept {
    if (enter(%(host)s, "MpSetItems", handle, Opaque{source}, start, count, step).raised) return -1;
    auto array = array_at(handle);
    if (!array) return -1;
    // Only another array of the same elements is copied here; anything else
    // the native side assigns item by item.
    auto from = source->kind == 0 && source->value ?
        std::dynamic_pointer_cast<ArrayObject>(object_of(source->value)) : nullptr;
    if (!from || &from->type() != &array->type() || from->items().size() != static_cast<std::size_t>(count)) {
        return 0;
    }
    std::vector<Value> copied = from->items();
    for (std::int32_t k = 0; k < count; ++k) {
        array->items().at(static_cast<std::size_t>(start + k * step)) = copied[static_cast<std::size_t>(k)];
    }
    return 1;
}
void array_%(eid)s_Reverse(void* handle) noexcept {
    if (enter(%(host)s, "Reverse", handle).raised) return;
    if (auto array = array_at(handle)) std::reverse(array->items().begin(), array->items().end());
}
void array_%(eid)s_Sort(void* handle, std::int32_t reverse) noexcept {
    if (enter(%(host)s, "Sort", handle, reverse).raised) return;
    auto array = array_at(handle);
    if (!array) return;
    auto& items = array->items();
%(sort)s
    if (reverse) std::reverse(items.begin(), items.end());
}
std::int32_t array_%(eid)s_IndexBy(void* handle, std::int32_t start_given, std::int32_t start,
                                   std::int32_t stop_given, std::int32_t stop, %(ep)s element) noexcept {
    if (enter(%(host)s, "IndexBy", handle, start_given, start, stop_given, stop, Opaque{element}).raised) return -1;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (!array || !value) return -1;
    auto& items = array->items();
    std::size_t last = index_bound(stop_given, stop, items.size(), items.size());
    for (std::size_t i = index_bound(start_given, start, items.size(), 0); i < last; ++i) {
        if (generic_equal(items[i], *value)) return static_cast<std::int32_t>(i);
    }
    return -1;
}
std::int32_t array_%(eid)s_CountOf(void* handle, %(ep)s element) noexcept {
    if (enter(%(host)s, "CountOf", handle, Opaque{element}).raised) return -1;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (!array || !value) return -1;
    std::int32_t n = 0;
    for (const Value& item : array->items()) n += generic_equal(item, *value) ? 1 : 0;
    return n;
}
std::int32_t array_%(eid)s_SqContains(void* handle, %(ep)s element) noexcept {
    if (enter(%(host)s, "SqContains", handle, Opaque{element}).raised) return -1;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (!array || !value) return -1;
    for (const Value& item : array->items()) {
        if (generic_equal(item, *value)) return 1;
    }
    return 0;
}

""" + _STANDIN_ENUMERATION) % dict(eid=eid, host=host, value=e["value"], out=e["out"], ep=ep, sort=sort_body,
                                    full=full, enumerable=managed_type(eid, "Enumerable"),
                                    enumerator=managed_type(eid, "Enumerator")))
        for name, _, _ in ARRAY_DELEGATES:
            if not name.startswith("btp_"):
                members.append('    {%s, "%s", fn(&array_%s_%s)},' % (host, name, eid, name))
        for cast, fnname in (("btp_TypeOf", "TypeOf"), ("btp_CastTo", "CastTo"),
                             ("btp_ReInterpretObj", "ReInterpretObj"), ("btp_CastAs", "CastAs"),
                             ("btp_IsAssignable", "IsAssignable")):
            members.append('    {%s, "%s", fn(&ArrayCasts_%s::%s)},' % (host, cast, eid, fnname))
        members.append('    {kEnumerable_%s, "GetEnumerator", fn(&enumerable_%s_GetEnumerator)},' % (eid, eid))
        members.append('    {kEnumerator_%s, "MoveNext", fn(&enumerator_%s_MoveNext)},' % (eid, eid))
        for cast, fnname in (("btp_TypeOf", "TypeOf"), ("btp_CastTo", "CastTo"),
                             ("btp_CastAs", "CastAsVariant"), ("btp_IsAssignable", "IsAssignableVariant")):
            members.append('    {kEnumerator_%s, "%s", fn(&EnumeratorCasts_%s::%s)},' % (eid, cast, eid, fnname))
    for g in module.generic_elements():
        if g.has("iterable") and not g.has("array"):
            _standin_enumeration(module, g, text, members)
        if g.has("string_iterable"):
            for cast, fnname in (("btp_TypeOf", "TypeOf"), ("btp_CastTo", "CastTo"),
                                 ("btp_CastAs", "CastAsVariant"), ("btp_IsAssignable", "IsAssignableVariant")):
                members.append('    {kEnumerable_%s, "%s", fn(&EnumerableCasts_%s::%s)},' % (g.eid, cast, g.eid, fnname))
            text.append('const RuntimeType& enumerable_%s() { return define_type({"System.Collections.Generic.'
                        'IEnumerable`1[%s]", 0, "", {}, false}); }\nusing EnumerableCasts_%s = '
                        'CastMembers<&enumerable_%s, &kEnumerable_%s>;'
                        % (g.eid, _standin_element_name(module, g.element), g.eid, g.eid, g.eid))
        for piece, _, _, hosts in _SEQUENCE_TYPES:
            if g.has(piece) and hosts:
                _standin_sequence(module, g, hosts, text, members)
    return "\n".join(text), members


def _standin_enumeration(module: Module, g, text: list, members: list) -> None:
    """An enumerable without an array: its enumerators run over a managed
    array handed in for it (collections of the object model come later)."""
    eid = g.eid
    e = _standin_element(g.element)
    text.append(("""
namespace {

bool hand_out_%(eid)s(const Value& item, void** out) {
    %(out)s
    return true;
}

}  // namespace

""" + _STANDIN_ENUMERATION) % dict(eid=eid, out=e["out"], full=_standin_element_name(module, g.element),
                                    enumerable=managed_type(eid, "Enumerable"),
                                    enumerator=managed_type(eid, "Enumerator")))
    members.append('    {kEnumerable_%s, "GetEnumerator", fn(&enumerable_%s_GetEnumerator)},' % (eid, eid))
    members.append('    {kEnumerator_%s, "MoveNext", fn(&enumerator_%s_MoveNext)},' % (eid, eid))
    for cast, fnname in (("btp_TypeOf", "TypeOf"), ("btp_CastTo", "CastTo"),
                         ("btp_CastAs", "CastAsVariant"), ("btp_IsAssignable", "IsAssignableVariant")):
        members.append('    {kEnumerator_%s, "%s", fn(&EnumeratorCasts_%s::%s)},' % (eid, cast, eid, fnname))


def _standin_sequence(module: Module, g, hosts, text: list, members: list) -> None:
    """The list hosts of one element: every member is bound; the list
    operations are not modelled yet and raise NotSupportedException."""
    eid = g.eid
    first = hosts[0][1]
    text.append('const RuntimeType& seq_%s_%s() { return define_type({"System.Collections.Generic.List`1[%s]", 0, '
                '"", {}, false}); }' % (first, eid, _standin_element_name(module, g.element)))
    for _, family, dels in hosts:
        host = "k%s_%s" % (family, eid)
        text.append('constexpr const char* %s = "%s";' % (host, managed_type(eid, family)))
        if family == first:
            text.append("using SeqCasts_%s = CastMembers<&seq_%s_%s, &%s>;" % (eid, first, eid, host))
        for name, ret, params in dels:
            if name.startswith("btp_"):
                continue
            members.append('    {%s, "%s", fn(&not_modelled<&%s, %s>)},'
                           % (host, name, host, ", ".join([ret] + [p.replace("PyCollectionArg", "PyCollectionArg")
                                                                  for p in params])))
    for cast, fnname in (("btp_TypeOf", "TypeOf"), ("btp_CastTo", "CastTo"),
                         ("btp_CastAs", "CastAsVariant"), ("btp_IsAssignable", "IsAssignableVariant")):
        members.append('    {k%s_%s, "%s", fn(&SeqCasts_%s::%s)},' % (first, eid, cast, eid, fnname))
