"""The generic array instantiations of a module (`generic/pygn_array_<id>.cpp`):
per element identifier a host, a Python type with length and item access, the
cast protocol, the argument converter and the item callbacks through which the
managed side reads Python lists and sequences passed for arrays."""

from __future__ import annotations

import re
from dataclasses import dataclass

from . import emit_generic_elements as elements
from .emit_native import HEADER, INTEROP_KINDS, decl_header, host_class
from .model import Module

# Binding order of an array host with a Python type; "E" stands for the
# element parameter (a handle, or a string record for str elements). An array
# without a Python type (Object[] here) binds only its assignability test.
ARRAY_DELEGATES = [
    ("SqLength", "int32_t", ["void*"]),
    ("SqContains", "int32_t", ["void*", "E"]),
    ("SqGetItem", "int32_t", ["void*", "int32_t", "O*"]),
    ("SqGetItemNoCheck", "O", ["void*", "int32_t"]),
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
    ("MoveNext", "int32_t", ["void*", "O*"]),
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


def signatures(delegates, module: Module, element: str, standin: bool = False):
    """The delegates with the element's argument form for "E" and its out
    form for "O" (a handle for an element without a crossing of its own)."""
    el = elements.element(module, element)
    if el is None:
        e, o = "void*", "void*"
    else:
        e, o = (el.param_standin, el.out_standin) if standin else (el.param, el.out)

    def form(p):
        return {"E": e, "O": o, "O*": o + "*"}.get(p, p)
    return [(n, form(r), [form(p) for p in ps]) for n, r, ps in delegates]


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
    if g.has("string_iterable"):
        lines.append("int wrpPygn_conv_py_to_clr_iterable_%s(PyObject* object, VariantArg* target) noexcept;" % eid)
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
    """Whether the templates convert this element: every element kind of
    emit_generic_elements. Arrays of value structures and of the scalars
    that have no kind there get their type, validity and cast protocol and
    keep the untyped sequence protocol of the interop array they derive
    from; their iterators have no element step."""
    return elements.element(module, element) is not None


_FULL_SECTION = re.compile(r"^[ \t]*// \[full\]\n(.*?)^[ \t]*// \[/full\]\n", re.S | re.M)


def _select(text: str, full: bool) -> str:
    """Keeps the sections marked `[full]` for an element with conversions,
    drops them otherwise; the marks themselves never reach the output."""
    return _FULL_SECTION.sub(lambda m: m.group(1) if full else "", text)


def delegates(module: Module, element: str):
    return signatures(ARRAY_DELEGATES, module, element) if has_python_type(module, element) else CONVERTER_ONLY


def managed_type(eid: str, family: str = "Array") -> str:
    return "Tovrin.WrpGen.Generic.SiApi%s_%s" % (family, eid)


def _host_class(name: str, managed: str, dels) -> str:
    """A generated delegate host: binds in order, stops at the first failure."""
    return host_class(name, managed, dels)


def _element_code(module: Module, element: str) -> dict:
    """How one element crosses, as the templates' values: the converter into
    the record the list algorithms pass, the delegate argument made from that
    record, the out form, the item made from an out value and its release on
    failure."""
    el = elements.element(module, element)
    return dict(convert=el.convert, decl=el.decl, arg=el.arg, otype=el.out, item=el.item, release=el.release)


_NO_CODE = dict(convert="", item="", release="", decl="", arg="", otype="void*")


# The element operations the shared list algorithms call (runtime/py_aol_protocols),
# the same for arrays and lists apart from the host each goes to.
_ELEMENT_OPS = [
    ("sq_getitem", """int32_t %(p)s_sq_getitem(void* h, int32_t i, PyObject** item) {
    %(otype)s out{};
    int32_t status = %(host)s->SqGetItem(h, i, &out);
    if (status != 0 || PyErr_Occurred()) {
        release_item(out);
        return status;
    }
    *item = item_of(out);
    return 0;
}"""),
    ("sq_getitem_nocheck", """PyObject* %(p)s_sq_getitem_nocheck(void* h, int32_t i) {
    %(otype)s out = %(host)s->SqGetItemNoCheck(h, i);
    if (PyErr_Occurred()) {
        release_item(out);
        return nullptr;
    }
    return item_of(out);
}"""),
    ("sq_setitem", """int32_t %(p)s_sq_setitem(void* h, int32_t i, const VariantArg* v) {
    %(decl)s
    return %(host)s->SqSetItem(h, i, %(arg)s);
}"""),
    ("sq_setitem_nocheck", """void %(p)s_sq_setitem_nocheck(void* h, int32_t i, const VariantArg* v) {
    %(decl)s
    %(host)s->SqSetItemNoChek(h, i, %(arg)s);
}"""),
    ("sq_contains", """int32_t %(p)s_sq_contains(void* h, const VariantArg* v) {
    %(decl)s
    return %(contains_host)s->SqContains(h, %(arg)s);
}"""),
    ("count_of", """int32_t %(p)s_count_of(void* h, const VariantArg* v) {
    %(decl)s
    return %(host)s->CountOf(h, %(arg)s);
}"""),
    ("index_by", """int32_t %(p)s_index_by(void* h, int32_t start_given, int32_t start, int32_t stop_given, int32_t stop,
                     const VariantArg* v) {
    %(decl)s
    return %(host)s->IndexBy(h, start_given, start, stop_given, stop, %(arg)s);
}"""),
    ("reverse", """void %(p)s_reverse(void* h) { %(host)s->Reverse(h); }"""),
    ("sort", """void %(p)s_sort(void* h, int32_t reverse) { %(host)s->Sort(h, reverse); }"""),
    ("mp_set_items", """int32_t %(p)s_mp_set_items(void* h, const VariantArg* source, int32_t start, int32_t count, int32_t step) {
    return %(host)s->MpSetItems(h, source, start, count, step);
}"""),
]


def element_ops(prefix: str, host: str, contains_host: str, code: dict, otype: str) -> dict:
    """The element operations over `host` (membership over `contains_host`)
    and their entries in the operation table, as template values."""
    v = dict(p=prefix, host=host, contains_host=contains_host, otype=otype, decl=code["decl"], arg=code["arg"])
    return dict(element_ops="\n".join(body % v for _, body in _ELEMENT_OPS).replace("%", "%%"),
                element_ops_table="".join("        o.%s = &%s_%s;\n" % (name, prefix, name)
                                          for name, _ in _ELEMENT_OPS))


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
#include "runtime/py_long_convert.h"
#include "runtime/py_markattrs.h"
#include "runtime/py_str_convert.h"
#include "runtime/py_var_convert.h"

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
// 3, a str among them), whose items the managed side reads through the
// generic item readers.
int wrpPygn_conv_py_to_clr_array_%(eid)s(PyObject* object, VariantArg* target) noexcept {
    target->kind = 0;
    target->value = nullptr;
    if (object == Py_None) return 1;
%(conv_steps)s    void* handle = nullptr;
    if (fn_conv_py_obj_to_clr_refobj_not_null_handle(object, &handle)) {
        if (invalidate()) return 0;
        int32_t answer = host()->btp_IsAssignable(handle);
        if (PyErr_Occurred()) return 0;
        if (pyg_low_byte(answer)) {
            target->value = handle;
            return 1;
        }
    } else if (PyList_Check(object)) {
        target->kind = 2;
        target->value = object;
        return 1;
    } else if (PySequence_Check(object) && PyShlObject_HasLength(object)) {
        // A str or bytes is a sized sequence too: read item by item.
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
    code = _element_code(module, element) if full else _NO_CODE
    values = dict(eid=eid, package=module.package, convert=code["convert"], item=code["item"],
                  release=code["release"], edecl=code["decl"], earg=code["arg"], otype=code["otype"],
                  iter_base=("&" + INTEROP_TYPES[module.iterator_base]) if module.iterator_base else "nullptr",
                  iter_depends=", ".join("&" + INTEROP_KINDS[k][1] for k in module.iterator_depends),
                  **element_ops("ops", "host()", "host()", code, code["otype"]))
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
PyObject* item_of(%(otype)s out) noexcept { return %(item)s; }
void release_item(%(otype)s out) noexcept { %(release)s; }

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
%(element_ops)s
// Every operation runs on an existing array, so the host is bound. The array
// keeps its length: no growing or shrinking members.
const PyAolOps& ops() noexcept {
    static const PyAolOps table = [] {
        PyAolOps o{};
        o.convert = &convert_element;
        o.sq_length = &ops_sq_length;
%(element_ops_table)s        return o;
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
    %(otype)s out{};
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
    // Only 0 is the enumerable's success; an error left pending fails the
    // call whatever the status says.
    PyObjectOutArg out{};
    int32_t status = IterableHost::get_instance()->GetEnumerator(handle_of(object), &out);
    if (status != 0 || PyErr_Occurred()) {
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
#include "runtime/py_long_convert.h"
#include "runtime/py_str_convert.h"
#include "runtime/py_aol_protocols.h"
#include "runtime/py_stream_conv.h"

namespace tovrin {
namespace gen {
""" % decl_header(module)


def element_of(module: Module, eid: str) -> str:
    g = module.generic(eid)
    return g.element if g is not None else next(e for e, i in module.arrays if i == eid)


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
           iter=_host_class("PyHost_gn_Iter_%s" % eid, managed_type(eid, "Enumerator"),
                            signatures(ITER_DELEGATES, module, element_of(module, eid))))


def iterable_source(module: Module, g) -> str:
    """An element with an enumerable and an iterator type but no array."""
    eid, full = g.eid, has_element_code(module, g.element)
    code = _element_code(module, g.element) if full else _NO_CODE
    text = _prelude(module) + "namespace {\n\n" + _enumeration_hosts(module, eid)
    # A list converts values into its elements; an enumerable alone never does.
    values = dict(eid=eid, package=module.package, convert=code["convert"] if g.has("list") else "",
                  item=code["item"], release=code["release"],
                  otype=code["otype"],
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
        if piece in _SEQUENCE_BODIES and has_element_code(module, g.element):
            code = _element_code(module, g.element)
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

void wrpPygn_tyfl_%(st)s_%%(eid)s() {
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
    {const_cast<char*>("length"), wrpPygn_bltp_icol_%(eid)s_length, nullptr, nullptr, nullptr},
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
    {const_cast<char*>("length"), wrpPygn_bltp_irocol_%(eid)s_length, nullptr, nullptr, nullptr},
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
    int kind = 0;
    if (fn_is_this_module_clr_instance(object, &kind) &&
        fn_contains_additional_ifc_markattr(object, &wrpPygn_tyds_iterable_%(eid)s)) {
        target->kind = kind;
        target->value = reinterpret_cast<PyClrObject*>(object)->handle;
        return 1;
    }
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


_STANDIN_HANDLE_OUT = ("if (const ObjectRef* object = std::get_if<ObjectRef>(&item)) {\n"
                       "        if (*object) *out = new_handle(*object);\n"
                       "    }")


def _standin_element(module: Module, element: str) -> dict:
    """How the stand-in reads an element argument (`value`, after the
    function name), hands an element out into `*out` (`out`), and orders two
    non-null elements (`less`; None: the elements have no order)."""
    el = elements.element(module, element)
    kind = el.kind if el else elements.CLASS
    ep = el.param_standin if el else "void*"
    ot = el.out_standin if el else "void*"
    head = "(%s e) {\n" % ep
    if kind == elements.STR:
        return dict(param=ep, otype=ot,
                    value=head + "    if (!e || e->length < 0) return Value{};\n"
                                 "    return Value{to_utf16(e)};\n}",
                    out="if (const std::u16string* text = std::get_if<std::u16string>(&item)) {\n"
                        "        PyObj built = build_str(*text);\n"
                        "        if (!built) return false;\n"
                        "        *out = built;\n"
                        "    }",
                    less="return std::get<std::u16string>(a) < std::get<std::u16string>(b);")
    if kind == elements.INT:
        return dict(param=ep, otype=ot, value=head + "    return Value{static_cast<std::int64_t>(e)};\n}",
                    out="if (const std::int64_t* n = std::get_if<std::int64_t>(&item)) *out = static_cast<std::int32_t>(*n);",
                    less="return std::get<std::int64_t>(a) < std::get<std::int64_t>(b);")
    if kind == elements.OBJECT:
        return dict(param=ep, otype=ot,
                    value=head + "    Value value;\n"
                                 "    if (!interop::value_from_variant(e, &value)) return std::nullopt;\n"
                                 "    return value;\n}",
                    out="PyObj built = interop::build_py_value(item);\n"
                        "    if (!built) return false;\n"
                        "    *out = built;",
                    less=None)
    if kind == elements.ARRAY:
        inner = _standin_element_name(module, element[:-2])
        return dict(param=ep, otype=ot,
                    value=head + ("    if (!e || (e->kind == 0 && !e->value)) return Value{ObjectRef{}};\n"
                                  "    if (e->kind == 0) {\n"
                                  "        ObjectRef object = live(e->value);\n"
                                  "        if (!object) return std::nullopt;\n"
                                  "        return Value{object};\n"
                                  "    }\n"
                                  "    // A Python list or sequence becomes a new inner array, its items read\n"
                                  "    // through the inner element's item readers.\n"
                                  "    std::vector<Value> items;\n"
                                  "    if (!read_python_items<void*>(e, %(ls)s, %(ss)s, &handle_item_value, &items)) return std::nullopt;\n"
                                  "    return Value{ObjectRef{std::make_shared<ItemsObject>(array_type_of(\"%(inner)s\"), std::move(items))}};\n}")
                    % dict(inner=inner, ls=_reader_slot(module, element[:-2], "list"),
                           ss=_reader_slot(module, element[:-2], "seq")),
                    out=_STANDIN_HANDLE_OUT, less=None)
    if kind in (elements.INTERFACE, elements.STREAM):
        record = ("*out = PyObjectOutArg{new_handle(*object), (*object)->type().key()};" if kind == elements.INTERFACE
                  else "*out = PyCollectionArg{0, new_handle(*object), (*object)->type().key()};")
        return dict(param=ep, otype=ot,
                    value=head + "    (void)e;\n    return std::nullopt;\n}",
                    out="if (const ObjectRef* object = std::get_if<ObjectRef>(&item)) {\n"
                        "        if (*object) %s\n"
                        "    }" % record, less=None)
    return dict(param=ep, otype=ot,
                value=head + "    if (!e) return Value{ObjectRef{}};\n"
                             "    ObjectRef object = live(e);\n"
                             "    if (!object) return std::nullopt;\n"
                             "    return Value{object};\n}",
                out=_STANDIN_HANDLE_OUT, less=None)


def _reader_slot(module: Module, element: str, which: str) -> int:
    """The slot of an element's list or sequence reader in the module's
    generic callback table (-1 without one)."""
    names = [e for e, _ in module.item_readers]
    if element not in names:
        return -1
    i = names.index(element)
    return i if which == "list" else len(names) + len(module.iterator_readers) + i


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
    if (call.has_result && call.result != 0) return static_cast<std::int32_t>(call.result);
    auto array = items_of(handle);
    if (!array) return -1;
    ObjectRef enumerator = std::make_shared<GenericEnumerator>(enumerator_%(eid)s(), array);
    out->handle = new_handle(enumerator);
    out->type_key = enumerator->type().key();
    return 0;
}

// 0 with the element, 1 at the end, 2 on failure (reported).
std::int32_t enumerator_%(eid)s_MoveNext(void* handle, %(otype)s* out) noexcept {
    Call call = enter(kEnumerator_%(eid)s, "MoveNext", handle, Opaque{out});
    if (call.raised) return 2;
    if (call.has_result) return static_cast<std::int32_t>(call.result);
    auto enumerator = std::dynamic_pointer_cast<GenericEnumerator>(live(handle));
    if (!enumerator) return 2;
    if (enumerator->source->version != enumerator->version) {
        raise_managed("System.InvalidOperationException",
                      "Collection was modified; enumeration operation may not execute.");
        return 2;
    }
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
        : Object(type), source(std::move(source)), version(this->source->version) {}
    std::shared_ptr<ArrayObject> source;
    std::uint64_t version;
    std::size_t index = 0;
};

// The items of any enumerable: a collection's own, none for an object of a
// class that holds no items.
std::shared_ptr<ArrayObject> items_of(void* handle) {
    ObjectRef object = live(handle);
    if (!object) return nullptr;
    if (auto items = std::dynamic_pointer_cast<ArrayObject>(object)) return items;
    return std::make_shared<ArrayObject>(object->type(), std::vector<Value>{});
}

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
        e = _standin_element(module, element)
        ep = e["param"]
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
bool hand_out_%(eid)s(const Value& item, %(otype)s* out) {
    %(out)s
    return true;
}

}  // namespace

std::int32_t array_%(eid)s_SqLength(void* handle) noexcept {
    if (enter(%(host)s, "SqLength", handle).raised) return -1;
    auto array = array_at(handle);
    return array ? static_cast<std::int32_t>(array->items().size()) : -1;
}
std::int32_t array_%(eid)s_SqGetItem(void* handle, std::int32_t index, %(otype)s* out) noexcept {
    if (enter(%(host)s, "SqGetItem", handle, index, Opaque{out}).raised) return -1;
    auto array = array_at(handle);
    if (!array) return -1;
    auto& items = array->items();
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return 2;
    return hand_out_%(eid)s(items[static_cast<std::size_t>(index)], out) ? 0 : -1;
}
%(otype)s array_%(eid)s_SqGetItemNoCheck(void* handle, std::int32_t index) noexcept {
    if (enter(%(host)s, "SqGetItemNoCheck", handle, index).raised) return {};
    auto array = array_at(handle);
    if (!array) return {};
    %(otype)s out{};
    hand_out_%(eid)s(array->items().at(static_cast<std::size_t>(index)), &out);
    return out;
}
std::int32_t array_%(eid)s_SqSetItem(void* handle, std::int32_t index, %(ep)s element) noexcept {
    if (enter(%(host)s, "SqSetItem", handle, index, %(elog)s).raised) return -1;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (!array || !value) return -1;
    auto& items = array->items();
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) return 2;
    items[static_cast<std::size_t>(index)] = *value;
    return 0;
}
void array_%(eid)s_SqSetItemNoChek(void* handle, std::int32_t index, %(ep)s element) noexcept {
    if (enter(%(host)s, "SqSetItemNoChek", handle, index, %(elog)s).raised) return;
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
    if (enter(%(host)s, "IndexBy", handle, start_given, start, stop_given, stop, %(elog)s).raised) return -1;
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
    if (enter(%(host)s, "CountOf", handle, %(elog)s).raised) return -1;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (!array || !value) return -1;
    std::int32_t n = 0;
    for (const Value& item : array->items()) n += generic_equal(item, *value) ? 1 : 0;
    return n;
}
std::int32_t array_%(eid)s_SqContains(void* handle, %(ep)s element) noexcept {
    if (enter(%(host)s, "SqContains", handle, %(elog)s).raised) return -1;
    auto array = array_at(handle);
    std::optional<Value> value = element_value_%(eid)s(element);
    if (!array || !value) return -1;
    for (const Value& item : array->items()) {
        if (generic_equal(item, *value)) return 1;
    }
    return 0;
}

""" + _STANDIN_ENUMERATION) % dict(eid=eid, host=host, value=e["value"], out=e["out"], ep=ep, sort=sort_body,
                                    otype=e["otype"],
                                    elog="element" if ep == "std::int32_t" else "Opaque{element}",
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
    if text:
        text.append(standin_sequence_maker(module))
    return "\n".join(text), members


def standin_sequence_maker(module: Module) -> str:
    """What the test collections of the stand-in need to know of this
    module's types: each type by its managed name (so that its hierarchy is
    the model's), a class implementing each interface, the enumerations
    (elements 0, 1, ...) and managed streams (new memory streams)."""
    types = "\n".join('        {"%s", &type_%s},' % (t.managed_name, emit_standin_sid(module, t)) for t in module.types)
    implementers = []
    for t in module.types:
        if t.kind != "interface":
            continue
        impl = next((c for c in module.types if c.kind in ("class", "abstract") and
                     any(module.find(i, c.submodule) is t for i in c.interfaces if not i.startswith("_"))), None)
        if impl is not None:
            implementers.append('        {"%s", &type_%s},' % (t.managed_name, emit_standin_sid(module, impl)))
    enums = "\n".join('        "%s.%s",' % (e.namespace, e.name) for e in module.enums)
    streams = any(g.element == "stream" for g in module.generic_elements())
    stream_code = """    if (element == "System.IO.Stream" || element == "System.IO.MemoryStream") {
        std::uint8_t byte = static_cast<std::uint8_t>(index);
        *out = Value{tovrin_standin::interop::make_memory_stream(&byte, 1, {})};
        return true;
    }
""" if streams else ""
    return """
// ---- test collections of this module's types -------------------------------------

namespace {

using TypeFn = const RuntimeType& (*)();

const std::unordered_map<std::string, TypeFn>& sequence_types() {
    static const std::unordered_map<std::string, TypeFn> table{
%(types)s
    };
    return table;
}

const RuntimeType* sequence_type_named(const std::string& full_name) {
    auto it = sequence_types().find(full_name);
    return it == sequence_types().end() ? nullptr : &it->second();
}

bool sequence_element(const std::string& element, std::size_t index, Value* out) {
    static const std::unordered_map<std::string, TypeFn> implementers{
%(implementers)s
    };
    static const std::unordered_set<std::string> enumerations{
%(enums)s
    };
    if (enumerations.count(element)) {
        *out = Value{static_cast<std::int64_t>(index)};
        return true;
    }
    auto it = implementers.find(element);
    if (it != implementers.end()) {
        *out = Value{make_object(it->second())};
        return true;
    }
%(streams)s    return false;
}

const SequenceMaker sequence_maker{&sequence_type_named, &sequence_element};
const bool sequence_maker_registered = (register_sequence_maker(&sequence_maker), true);

}  // namespace
""" % dict(types=types, implementers="\n".join(implementers), enums=enums, streams=stream_code)


def emit_standin_sid(module: Module, t) -> str:
    from .emit_standin import sid
    return sid(module, t)


def _standin_enumeration(module: Module, g, text: list, members: list) -> None:
    """An enumerable without an array: its enumerators run over a managed
    array handed in for it (collections of the object model come later)."""
    eid = g.eid
    e = _standin_element(module, g.element)
    text.append(("""
namespace {

bool hand_out_%(eid)s(const Value& item, %(otype)s* out) {
    %(out)s
    return true;
}

}  // namespace

""" + _STANDIN_ENUMERATION) % dict(eid=eid, out=e["out"], otype=e["otype"],
                                    full=_standin_element_name(module, g.element),
                                    enumerable=managed_type(eid, "Enumerable"),
                                    enumerator=managed_type(eid, "Enumerator")))
    members.append('    {kEnumerable_%s, "GetEnumerator", fn(&enumerable_%s_GetEnumerator)},' % (eid, eid))
    members.append('    {kEnumerator_%s, "MoveNext", fn(&enumerator_%s_MoveNext)},' % (eid, eid))
    for cast, fnname in (("btp_TypeOf", "TypeOf"), ("btp_CastTo", "CastTo"),
                         ("btp_CastAs", "CastAsVariant"), ("btp_IsAssignable", "IsAssignableVariant")):
        members.append('    {kEnumerator_%s, "%s", fn(&EnumeratorCasts_%s::%s)},' % (eid, cast, eid, fnname))


# The members of the generic list, collection and read-only list classes of
# the stand-in, once per module: every element kind reaches them through its
# element reader and its hand-out.
_STANDIN_SEQUENCE_MEMBERS = """
namespace {

void index_out_of_range() {
    raise_managed("System.ArgumentOutOfRangeException",
                  "Index was out of range. Must be non-negative and less than the size of the collection.");
}

bool position_in(std::int64_t index, const std::vector<Value>& items) {
    return index >= 0 && static_cast<std::uint64_t>(index) < items.size();
}

// The members over the object model's items. `Host` is the managed class a
// call is logged under; `ValueOf` reads an element argument (nullopt with a
// managed exception), `HandOut` hands an element out. Every change of
// length or order moves the version on, so that enumerators notice it.
template <class P, class O, std::optional<Value> (*ValueOf)(P), bool (*HandOut)(const Value&, O*)>
struct SeqMembers {
    template <const char* const* Host>
    static std::int32_t SqLength(void* handle) noexcept {
        if (enter(*Host, "SqLength", handle).raised) return -1;
        auto list = array_at(handle);
        return list ? static_cast<std::int32_t>(list->items().size()) : -1;
    }
    template <const char* const* Host>
    static std::int32_t SqGetItem(void* handle, std::int32_t index, O* out) noexcept {
        if (enter(*Host, "SqGetItem", handle, index, Opaque{out}).raised) return -1;
        auto list = array_at(handle);
        if (!list) return -1;
        if (!position_in(index, list->items())) return 2;
        return HandOut(list->items()[static_cast<std::size_t>(index)], out) ? 0 : -1;
    }
    static void read_unchecked(void* handle, std::int32_t index, O* out) {
        auto list = array_at(handle);
        if (!list) return;
        if (!position_in(index, list->items())) return index_out_of_range();
        HandOut(list->items()[static_cast<std::size_t>(index)], out);
    }
    template <const char* const* Host>
    static O SqGetItemNoCheck(void* handle, std::int32_t index) noexcept {
        O out{};
        if (enter(*Host, "SqGetItemNoCheck", handle, index).raised) return out;
        read_unchecked(handle, index, &out);
        return out;
    }
    template <const char* const* Host>
    static void SqGetItemNoCheckInto(void* handle, std::int32_t index, O* out) noexcept {
        if (enter(*Host, "SqGetItemNoCheck", handle, index, Opaque{out}).raised) return;
        read_unchecked(handle, index, out);
    }
    template <const char* const* Host>
    static std::int32_t SqSetItem(void* handle, std::int32_t index, P element) noexcept {
        if (enter(*Host, "SqSetItem", handle, index, Opaque{element}).raised) return -1;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return -1;
        if (!position_in(index, list->items())) return 2;
        list->items()[static_cast<std::size_t>(index)] = std::move(*value);
        ++list->version;
        return 0;
    }
    template <const char* const* Host>
    static void SqSetItemNoChek(void* handle, std::int32_t index, P element) noexcept {
        if (enter(*Host, "SqSetItemNoChek", handle, index, Opaque{element}).raised) return;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return;
        if (!position_in(index, list->items())) return index_out_of_range();
        list->items()[static_cast<std::size_t>(index)] = std::move(*value);
        ++list->version;
    }
    // Python's insertion: a negative index counts from the end, and an index
    // beyond either end inserts at that end.
    template <const char* const* Host>
    static void Insert(void* handle, std::int32_t index, P element) noexcept {
        if (enter(*Host, "Insert", handle, index, Opaque{element}).raised) return;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return;
        auto& items = list->items();
        auto n = static_cast<std::int64_t>(items.size());
        std::int64_t at = index < 0 ? std::max<std::int64_t>(index + n, 0) : std::min<std::int64_t>(index, n);
        items.insert(items.begin() + at, std::move(*value));
        ++list->version;
    }
    template <const char* const* Host>
    static std::int32_t RemoveAt(void* handle, std::int32_t index) noexcept {
        if (enter(*Host, "RemoveAt", handle, index).raised) return -1;
        auto list = array_at(handle);
        if (!list) return -1;
        if (!position_in(index, list->items())) return 2;
        list->items().erase(list->items().begin() + index);
        ++list->version;
        return 0;
    }
    // 0 with the removed element, 1 for an empty list, 2 for a position
    // outside it (a negative index counts from the end).
    template <const char* const* Host>
    static std::int32_t Pop(void* handle, std::int32_t given, std::int32_t index, O* out) noexcept {
        if (enter(*Host, "Pop", handle, given, index, Opaque{out}).raised) return -1;
        auto list = array_at(handle);
        if (!list) return -1;
        auto& items = list->items();
        if (items.empty()) return 1;
        auto n = static_cast<std::int64_t>(items.size());
        std::int64_t at = !given ? n - 1 : index < 0 ? index + n : index;
        if (!position_in(at, items)) return 2;
        if (!HandOut(items[static_cast<std::size_t>(at)], out)) return -1;
        items.erase(items.begin() + at);
        ++list->version;
        return 0;
    }
    // The items of a source of the same managed type, copied first (the
    // source may be the list itself); null for any other source, which the
    // native side then handles item by item.
    static std::optional<std::vector<Value>> same_kind_items(const ArrayObject& list, const VariantArg* source) {
        if (source->kind != 0 || !source->value) return std::nullopt;
        auto from = std::dynamic_pointer_cast<ArrayObject>(object_of(source->value));
        if (!from || &from->type() != &list.type()) return std::nullopt;
        return from->items();
    }
    template <const char* const* Host>
    static std::int32_t SqInplaceConcat(void* handle, const VariantArg* source) noexcept {
        if (enter(*Host, "SqInplaceConcat", handle, Opaque{source}).raised) return -1;
        auto list = array_at(handle);
        if (!list) return -1;
        auto copied = same_kind_items(*list, source);
        if (!copied) return 0;
        list->items().insert(list->items().end(), copied->begin(), copied->end());
        ++list->version;
        return 1;
    }
    template <const char* const* Host>
    static void SqInplaceRepeat(void* handle, std::int32_t count) noexcept {
        if (enter(*Host, "SqInplaceRepeat", handle, count).raised) return;
        auto list = array_at(handle);
        if (!list) return;
        std::vector<Value> once = list->items();
        std::vector<Value> repeated;
        if (count > 0) {
            repeated.reserve(once.size() * static_cast<std::size_t>(count));
            for (std::int32_t k = 0; k < count; ++k) repeated.insert(repeated.end(), once.begin(), once.end());
        }
        list->items() = std::move(repeated);
        ++list->version;
    }
    template <const char* const* Host>
    static std::int32_t MpSetItems(void* handle, const VariantArg* source, std::int32_t start, std::int32_t count,
                                   std::int32_t step) noexcept {
        if (enter(*Host, "MpSetItems", handle, Opaque{source}, start, count, step).raised) return -1;
        auto list = array_at(handle);
        if (!list) return -1;
        auto copied = same_kind_items(*list, source);
        if (!copied || copied->size() != static_cast<std::size_t>(count)) return 0;
        for (std::int32_t k = 0; k < count; ++k) {
            if (!position_in(start + static_cast<std::int64_t>(k) * step, list->items())) {
                index_out_of_range();
                return -1;
            }
        }
        for (std::int32_t k = 0; k < count; ++k) {
            list->items()[static_cast<std::size_t>(start + static_cast<std::int64_t>(k) * step)] =
                (*copied)[static_cast<std::size_t>(k)];
        }
        ++list->version;
        return 1;
    }
    // Positions arrive highest first, so each removal leaves the ones still
    // to go where they were.
    template <const char* const* Host>
    static void MpRemoveItems(void* handle, std::int32_t start, std::int32_t count, std::int32_t step) noexcept {
        if (enter(*Host, "MpRemoveItems", handle, start, count, step).raised) return;
        auto list = array_at(handle);
        if (!list) return;
        auto& items = list->items();
        for (std::int32_t k = 0; k < count; ++k) {
            if (!position_in(start + static_cast<std::int64_t>(k) * step, items)) return index_out_of_range();
        }
        for (std::int32_t k = 0; k < count; ++k) items.erase(items.begin() + (start + static_cast<std::int64_t>(k) * step));
        ++list->version;
    }
    template <const char* const* Host>
    static void Reverse(void* handle) noexcept {
        if (enter(*Host, "Reverse", handle).raised) return;
        auto list = array_at(handle);
        if (!list) return;
        std::reverse(list->items().begin(), list->items().end());
        ++list->version;
    }
    // Elements without an order: the managed comparer fails as soon as it
    // has two elements to compare.
    template <const char* const* Host>
    static void Sort(void* handle, std::int32_t reverse) noexcept {
        if (enter(*Host, "Sort", handle, reverse).raised) return;
        auto list = array_at(handle);
        if (!list) return;
        if (list->items().size() > 1) {
            raise_managed("System.InvalidOperationException", "Failed to compare two elements in the array.");
        }
    }
    template <const char* const* Host>
    static std::int32_t IndexBy(void* handle, std::int32_t start_given, std::int32_t start, std::int32_t stop_given,
                                std::int32_t stop, P element) noexcept {
        if (enter(*Host, "IndexBy", handle, start_given, start, stop_given, stop, Opaque{element}).raised) return -1;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return -1;
        auto& items = list->items();
        std::size_t last = index_bound(stop_given, stop, items.size(), items.size());
        for (std::size_t i = index_bound(start_given, start, items.size(), 0); i < last; ++i) {
            if (generic_equal(items[i], *value)) return static_cast<std::int32_t>(i);
        }
        return -1;
    }
    template <const char* const* Host>
    static std::int32_t CountOf(void* handle, P element) noexcept {
        if (enter(*Host, "CountOf", handle, Opaque{element}).raised) return -1;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return -1;
        std::int32_t n = 0;
        for (const Value& item : list->items()) n += generic_equal(item, *value) ? 1 : 0;
        return n;
    }
    template <const char* const* Host>
    static std::int32_t SqContains(void* handle, P element) noexcept {
        if (enter(*Host, "SqContains", handle, Opaque{element}).raised) return -1;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return -1;
        for (const Value& item : list->items()) {
            if (generic_equal(item, *value)) return 1;
        }
        return 0;
    }
    template <const char* const* Host>
    static void Add(void* handle, P element) noexcept {
        if (enter(*Host, "Add", handle, Opaque{element}).raised) return;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return;
        list->items().push_back(std::move(*value));
        ++list->version;
    }
    template <const char* const* Host>
    static std::int32_t Remove(void* handle, P element) noexcept {
        if (enter(*Host, "Remove", handle, Opaque{element}).raised) return -1;
        auto list = array_at(handle);
        std::optional<Value> value = ValueOf(element);
        if (!list || !value) return -1;
        auto& items = list->items();
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (generic_equal(*it, *value)) {
                items.erase(it);
                ++list->version;
                return 1;
            }
        }
        return 0;
    }
    template <const char* const* Host>
    static void Clear(void* handle) noexcept {
        if (enter(*Host, "Clear", handle).raised) return;
        auto list = array_at(handle);
        if (!list) return;
        list->items().clear();
        ++list->version;
    }
};

}  // namespace
"""


def _standin_sequence(module: Module, g, hosts, text: list, members: list) -> None:
    """The list and collection classes (or the read-only ones) of one
    element over the stand-in's items."""
    eid = g.eid
    first = hosts[0][1]
    read_only = first == "CntReadOnlyList"
    if not any("struct SeqMembers" in t for t in text):
        text.append(_STANDIN_SEQUENCE_MEMBERS)
    e = _standin_element(module, g.element)
    generic = ("System.Collections.ObjectModel.ReadOnlyCollection`1[%s]" if read_only
               else "System.Collections.Generic.List`1[%s]") % _standin_element_name(module, g.element)
    text.append('const RuntimeType& seq_%s_%s() { return define_type({"%s", 0, "", {}, false}); }'
                % (first, eid, generic))
    if read_only:
        value = """(const VariantArg* e) {
    // A Python object searched for is equal to no managed element.
    if (!e || !e->value) return Value{ObjectRef{}};
    if (e->kind == 2) return Value{};
    ObjectRef object = live(e->value);
    if (!object) return std::nullopt;
    return Value{object};
}"""
        param = "const VariantArg*"
    else:
        value, param = e["value"], e["param"]
    text.append("""namespace {

std::optional<Value> seq_value_%(eid)s%(value)s

}  // namespace

using Seq_%(eid)s = SeqMembers<%(param)s, %(otype)s, &seq_value_%(eid)s, &hand_out_%(eid)s>;""" % dict(
        eid=eid, value=value, param=param, otype=e["otype"]))
    for _, family, dels in hosts:
        host = "k%s_%s" % (family, eid)
        text.append('constexpr const char* %s = "%s";' % (host, managed_type(eid, family)))
        if family == first:
            text.append("using SeqCasts_%s = CastMembers<&seq_%s_%s, &%s>;" % (eid, first, eid, host))
        for name, _, params in dels:
            if name.startswith("btp_"):
                continue
            member = name
            if name == "SqGetItemNoCheck" and len(params) == 3:
                member = "SqGetItemNoCheckInto"
            members.append('    {%s, "%s", fn(&Seq_%s::%s<&%s>)},' % (host, name, eid, member, host))
    for cast, fnname in (("btp_TypeOf", "TypeOf"), ("btp_CastTo", "CastTo"),
                         ("btp_CastAs", "CastAsVariant"), ("btp_IsAssignable", "IsAssignableVariant")):
        members.append('    {k%s_%s, "%s", fn(&SeqCasts_%s::%s)},' % (first, eid, cast, eid, fnname))
