"""The enumerable, the enumerator and the iterator type `_IterWrapper_<id>` of
a generic element: the hosts, the iterator's record, cast protocol and
iteration, and the iteration slot the enumerable lends. An array's file holds
them beside the array; an element without an array has a file of them alone."""

from __future__ import annotations

from .generic_common import FILE_CLOSE, NO_CODE, element_code, select_full
from .generics import (ITER_DELEGATES, element_of, element_signatures, has_element_code, iterable_delegates,
                       managed_type)
from .hosts import host_class
from .model import Module
from .names import HEADER, INTEROP_KINDS, decl_header


# The interop kinds an iterator type may derive from.
INTEROP_TYPES = {"_IterWrapper": "wrpPye_tyds_IterWrapper"}


def iterator_values(module: Module) -> dict:
    """The iterator type's base and the validity queries after its own host,
    as template values."""
    return dict(iter_base=("&" + INTEROP_TYPES[module.iterator_base]) if module.iterator_base else "nullptr",
                iter_depends=", ".join("&" + INTEROP_KINDS[k][1] for k in module.iterator_depends))


def enumeration_hosts(module: Module, eid: str) -> str:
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

""" % dict(eid=eid, iterable=host_class("PyHost_gn_Iterable_%s" % eid, managed_type(eid, "Enumerable"),
                                        iterable_delegates(module, eid)),
           iter=host_class("PyHost_gn_Iter_%s" % eid, managed_type(eid, "Enumerator"),
                           element_signatures(ITER_DELEGATES, module, element_of(module, eid))))


# The record of the iterator type (the enumerator's Python side).
ITER_RECORD = """PyTypeObject wrpPygn_tyds_iter_%(eid)s =
    new_static_type("%(package)s._wrpgen._generic._IterWrapper_%(eid)s", sizeof(PyClrObject));
"""

# How an element crosses from the managed side: the wrapper's handle, the item
# made from an out value and its release on failure ([full] only).
ELEMENT_HELPERS = """// [full]
void* handle_of(PyObject* self) { return reinterpret_cast<PyClrObject*>(self)->handle; }

// ---- the element operations: the shared list algorithms over this host ------------

%(convert)s

// An item handed out by the managed side as a new object (None for null).
PyObject* item_of(%(otype)s out) noexcept { return %(item)s; }
void release_item(%(otype)s out) noexcept { %(release)s; }

// [/full]
"""


# The iterator type and the iteration slot the enumerable lends.
ITER_PART = """// ---- the iterator over the elements ----------------------------------------------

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

ITER_FILL = """TOVRIN_IMPORT_ONCE void wrpPygn_tyfl_iter_%(eid)s() {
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


def iterable_source(module: Module, g) -> str:
    """An element with an enumerable and an iterator type but no array."""
    eid, full = g.eid, has_element_code(module, g.element)
    code = element_code(module, g.element) if full else NO_CODE
    text = _prelude(module) + "namespace {\n\n" + enumeration_hosts(module, eid)
    # A list converts values into its elements; an enumerable alone never does.
    values = dict(eid=eid, package=module.package, convert=code["convert"] if g.has("list") else "",
                  item=code["item"], release=code["release"],
                  otype=code["otype"], **iterator_values(module))
    text += (ITER_RECORD + "\nnamespace {\n\n" + ELEMENT_HELPERS + "\n" + ITER_PART + ITER_FILL) % values
    return select_full(text, full) + FILE_CLOSE
