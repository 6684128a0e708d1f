"""What the native files of every generic piece share: the `[full]` sections
of an element the templates convert, how the element crosses as template
values, and the element operations over a host that the shared list
algorithms call."""

from __future__ import annotations

import re

from . import generic_elements as elements
from .model import Module

# The end of every instantiation file.
FILE_CLOSE = "}  // namespace gen\n}  // namespace tovrin\n"

_FULL_SECTION = re.compile(r"^[ \t]*// \[full\]\n(.*?)^[ \t]*// \[/full\]\n", re.S | re.M)


def select_full(text: str, full: bool) -> str:
    """Keeps the sections marked `[full]` for an element with conversions,
    drops them otherwise; the marks themselves never reach the output."""
    return _FULL_SECTION.sub(lambda m: m.group(1) if full else "", text)


def element_code(module: Module, element: str) -> dict:
    """How one element crosses, as the templates' values: the converter into
    the record the list algorithms pass, the delegate argument made from that
    record, the out form, the item made from an out value and its release on
    failure."""
    el = elements.element(module, element)
    return dict(convert=el.convert, decl=el.decl, arg=el.arg, otype=el.out, item=el.item, release=el.release,
                nocheck_out=el.nocheck_out)


NO_CODE = dict(convert="", item="", release="", decl="", arg="", otype="void*", nocheck_out=False)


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
    %(nocheck_read)s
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
    nocheck = ("%s out{};\n    %s->SqGetItemNoCheck(h, i, &out);" if code.get("nocheck_out")
               else "%s out = %s->SqGetItemNoCheck(h, i);") % (otype, host)
    v = dict(p=prefix, host=host, contains_host=contains_host, otype=otype, decl=code["decl"], arg=code["arg"],
             nocheck_read=nocheck)
    return dict(element_ops="\n".join(body % v for _, body in _ELEMENT_OPS).replace("%", "%%"),
                element_ops_table="".join("        o.%s = &%s_%s;\n" % (name, prefix, name)
                                          for name, _ in _ELEMENT_OPS))
