"""The native sources of a module's types:

    PyM_<word>_decl.h     what the generated files of the module share (decl)
    PyH_<H>_<C>.h         the delegate host of a type (hosts)
    PyT_<H>_<C>.cpp       the wrapper type: validity, creation, members, casts, converters (types)

The builder file `PyM_<word>_<id>.cpp` is emit_module's, the instantiation
files emit_generic's, the enumerations emit_enum's.
"""

from __future__ import annotations

from .decl import decl_source
from .hosts import host_header
from .model import Module
from .names import decl_header
from .signatures import value_by_ref
from .types import type_source

# The tests ask this module how a by-reference parameter passes.
__all__ = ["render", "value_by_ref"]


def render(module: Module) -> dict:
    """{relative path: text} of the shared declarations and of every type's
    host and wrapper type."""
    files = {decl_header(module): decl_source(module)}
    for t in module.types:
        files["PyH_%s_%s.h" % (t.host, t.name)] = host_header(module, t)
        files["PyT_%s_%s.cpp" % (t.host, t.name)] = type_source(module, t)
    return files
