"""The generic instantiations of a module (`generic/pygn_<id>.cpp`): one file
per element identifier with its array, enumerable, iterator and sequence
types, as far as the element has them."""

from __future__ import annotations

from .generic_arrays import array_source
from .generic_common import FILE_CLOSE
from .generic_iterables import iterable_source
from .generic_lists import sequence_types_source
from .generics import has_iteration
from .model import Module

# The tests ask this module whether an element lends iteration.
__all__ = ["generic_source", "has_iteration", "render"]


def generic_source(module: Module, g) -> str:
    """The file of one element identifier: its array, enumerable, iterator and
    sequence types, as far as it has them."""
    if g.has("array") or g.has("args"):
        text = array_source(module, g.element, g.eid)
    else:
        text = iterable_source(module, g)
    extra = sequence_types_source(module, g)
    if extra:
        text = text[:text.rindex(FILE_CLOSE)] + "\n" + extra + "\n" + FILE_CLOSE
    return text


def render(module: Module) -> dict:
    """{relative path: text} of the instantiation files."""
    return {"generic/pygn_%s.cpp" % g.eid: generic_source(module, g) for g in module.generic_elements()}
