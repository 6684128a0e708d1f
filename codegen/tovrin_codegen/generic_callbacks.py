"""The generic item readers: the callbacks through which the managed side
reads the items of a Python list, sequence or iterator passed for a generic
parameter, and the module's table of them. The managed side finds a reader
by its slot in that table: list readers, iterator readers, sequence readers."""

from __future__ import annotations

from . import kinds
from .model import Module


def item_readers(module: Module) -> str:
    """The generic item readers and the module's generic callback table."""
    lines, lists, seqs = [], [], []
    for element, kind in module.item_readers:
        eid = kinds.element_id(module, element)
        lists.append(eid)
        seqs.append(eid)
        if kind == "bytes":
            # A byte-array item: storage for its buffer view, then its record.
            lines.append("int32_t fn_clbk_pylist_%(e)s_get_item(PyObject* list, int32_t index, Py_buffer* view, "
                         "PyBytesArg* record) noexcept {\n"
                         "    return fn_clbk_pylist_get_bytes_item(list, index, view, record);\n}\n"
                         "int32_t fn_clbk_pyseq_%(e)s_get_item(PyObject* sequence, int32_t index, PyObject** out, "
                         "Py_buffer* view, PyBytesArg* record) noexcept {\n"
                         "    return fn_clbk_pyseq_get_bytes_item(sequence, index, out, view, record);\n}" % dict(e=eid))
            continue
        arg = kinds.resolve_arg(module, kind)
        lines.append("int32_t fn_clbk_pylist_%(e)s_get_item(PyObject* list, int32_t index, %(r)s* record) noexcept {\n"
                     "    return fn_clbk_pylist_get_item<%(r)s, &%(c)s>(list, index, record);\n}\n"
                     "int32_t fn_clbk_pyseq_%(e)s_get_item(PyObject* sequence, int32_t index, PyObject** out, "
                     "%(r)s* record) noexcept {\n"
                     "    return fn_clbk_pyseq_get_item<%(r)s, &%(c)s>(sequence, index, out, record);\n}"
                     % dict(e=eid, r=arg.target, c=arg.converter))
    iters = []
    for element, kind in module.iterator_readers:
        eid = kinds.element_id(module, element)
        arg = kinds.resolve_arg(module, kind)
        lines.append("int32_t fn_clbk_pyiter_%(e)s_iter_next(PyObject* iterator, PyObject** out, %(r)s* record) noexcept {\n"
                     "    return fn_clbk_pyiter_get_next<%(r)s, &%(c)s>(iterator, out, record);\n}"
                     % dict(e=eid, r=arg.target, c=arg.converter))
        iters.append(eid)
    tables = ["void* pygn_list_%s[] = {reinterpret_cast<void*>(&fn_clbk_pylist_%s_get_item)};" % (e, e)
              for e in lists]
    tables += ["void* pygn_iter_%s[] = {reinterpret_cast<void*>(&fn_clbk_pyiter_%s_iter_next)};" % (e, e)
               for e in iters]
    tables += ["void* pygn_seq_%s[] = {reinterpret_cast<void*>(&fn_clbk_pyseq_%s_get_item)};" % (e, e)
               for e in seqs]
    # The managed side finds a reader by its slot: list readers, iterator
    # readers, sequence readers.
    order = (["pygn_list_%s" % e for e in lists] + ["pygn_iter_%s" % e for e in iters] +
             ["pygn_seq_%s" % e for e in seqs])
    # A module without generic readers still hands over a (one-slot) table.
    return "\n".join(lines + tables) + "\n\nvoid** m_all_py_generic_callbacks[] = {%s};" % (", ".join(order) or "nullptr")


def reader_slot(module: Module, element: str, which: str) -> int:
    """The slot of an element's list or sequence reader in the module's
    generic callback table (-1 without one)."""
    names = [e for e, _ in module.item_readers]
    if element not in names:
        return -1
    i = names.index(element)
    return i if which == "list" else len(names) + len(module.iterator_readers) + i
