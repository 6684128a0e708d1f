"""Checks of a loaded model; each fault names its file and member."""

from __future__ import annotations

import re

from . import kinds
from .model import CONVERTERS, ENUM_UNDERLYING, KINDS, Module, ModelError

_HEX8 = re.compile(r"^[0-9A-F]{8}$")


def _unique(values, what, where, errors):
    seen = set()
    for v in values:
        if v in seen:
            errors.append("%s: duplicate %s '%s'" % (where, what, v))
        seen.add(v)


def generic_known(module: Module, eid: str, piece: str) -> bool:
    """Whether the module has the generic instantiation `piece` of `eid`."""
    return any(g.eid == eid and piece in g.pieces for g in module.generic_elements())


def _inherits(module: Module, t, o) -> bool:
    base = module.find(o.inherited_from, t.submodule)
    return base is not None and any(m.py_name == o.py_name and not m.static and m.own_overloads for m in base.methods)


def validate(module: Module) -> None:
    errors: list[str] = []
    _unique([(t.submodule, t.nested_in, t.name) for t in module.types], "type name", module.package, errors)
    _unique([t.host for t in module.types], "host identifier", module.package, errors)
    _unique([t.wrapper for t in module.types], "wrapper-type suffix", module.package, errors)
    if not _HEX8.match(module.builder):
        errors.append("%s: builder identifier '%s' is not eight upper-case hex digits"
                      % (module.package, module.builder))
    for element, kind in module.item_readers + module.iterator_readers:
        if kinds.element_id(module, element) is None:
            errors.append("%s: item reader of '%s', which has no array" % (module.package, element))
        if not kinds.is_known(module, kind, result=False):
            errors.append("%s: item reader of '%s': unknown argument kind '%s'" % (module.package, element, kind))
    for t in module.types:
        where = "%s: %s" % (t.source, t.name)
        for digits, what in ((t.host, "host identifier"), (t.wrapper, "wrapper-type suffix")):
            if not _HEX8.match(digits):
                errors.append("%s: %s '%s' is not eight upper-case hex digits" % (where, what, digits))
        if t.kind not in KINDS:
            errors.append("%s: unknown kind '%s'" % (where, t.kind))
        if t.converter not in CONVERTERS:
            errors.append("%s: unknown converter '%s'" % (where, t.converter))
        for name in ((t.base,) if t.base else ()) + t.depends:
            if module.find(name, t.submodule) is None:
                errors.append("%s: unknown type '%s'" % (where, name))
        for name in t.interfaces:
            if not name.startswith("_") and module.find(name, t.submodule) is None:
                errors.append("%s: unknown interface '%s'" % (where, name))
        for name in t.lends:
            lender = module.find(name, t.submodule)
            if lender is None or lender.kind != "interface":
                errors.append("%s: lends from '%s', which is no interface of the model" % (where, name))
        if t.item and not kinds.is_known(module, t.item, result=True):
            errors.append("%s: unknown item kind '%s'" % (where, t.item))
        if t.item_set and not t.item:
            errors.append("%s: item_set without item" % where)
        if t.collection and (not t.item or t.item_set):
            errors.append("%s: a collection reads items and assigns none" % where)
        for m in t.methods:
            for o in m.overloads:
                if o.inherited_from and not _inherits(module, t, o):
                    errors.append("%s.%s: no overloads of '%s' in '%s'" % (where, m.py_name, m.py_name, o.inherited_from))
        for name in t.validity or ():
            if name.startswith("iterable "):
                if not generic_known(module, name.split()[1], "iterable"):
                    errors.append("%s: no generic iterable '%s'" % (where, name.split()[1]))
            elif not name.startswith("_") and module.find(name, t.submodule) is None:
                errors.append("%s: unknown type '%s' in the validity chain" % (where, name))
        if t.iterable and t.iterable != "builtin" and not generic_known(module, t.iterable, "iterable"):
            errors.append("%s: no generic iterable '%s'" % (where, t.iterable))
        if t.constructors and t.kind in ("abstract", "interface", "static"):
            errors.append("%s: a %s type has no constructors" % (where, t.kind))
        _unique(t.delegates(), "delegate", where, errors)
        py_names = [m.py_name for m in t.methods if not (m.mixed and not m.static)]
        py_names += [p.py_name for p in t.properties + t.static_properties]
        _unique(py_names, "Python member name", where, errors)
        for m in t.methods:
            if m.mixed and m.is_group and not m.static:
                errors.append("%s: the instance form of mixed member '%s' must be a single overload"
                              % (where, m.py_name))
            for o in m.overloads:
                _unique([p.name for p in o.params], "keyword", "%s.%s" % (where, m.py_name), errors)
                for p in o.params:
                    if not kinds.is_known(module, p.kind, result=False):
                        errors.append("%s.%s: unknown argument kind '%s'" % (where, m.py_name, p.kind))
                if o.result and not kinds.is_known(module, o.result, result=True):
                    errors.append("%s.%s: unknown result kind '%s'" % (where, m.py_name, o.result))
        for c in t.constructors:
            for p in c.params:
                if not kinds.is_known(module, p.kind, result=False):
                    errors.append("%s: constructor: unknown argument kind '%s'" % (where, p.kind))
        for p in t.properties + t.static_properties:
            if not kinds.is_known(module, p.kind, result=True):
                errors.append("%s.%s: unknown result kind '%s'" % (where, p.py_name, p.kind))
            if p.writable and not kinds.is_known(module, p.kind, result=False):
                errors.append("%s.%s: kind '%s' cannot be assigned" % (where, p.py_name, p.kind))
        lent = sum(len(module.find(name, t.submodule).table_methods()) for name in t.lends
                   if module.find(name, t.submodule) is not None)
        counts = {"delegates": len(t.delegates()), "method_table": t.method_table_size(lent),
                  "properties": len(t.properties) + (1 if t.collection else 0)}
        for key, want in t.expect.items():
            if key not in counts:
                errors.append("%s: unknown count '%s'" % (where, key))
            elif counts[key] != want:
                errors.append("%s: %d %s, the type states %d" % (where, counts[key], key.replace("_", " "), want))
    _validate_enums(module, errors)
    _validate_submodules(module, errors)
    if errors:
        raise ModelError("\n".join(errors))


def _validate_enums(module: Module, errors: list) -> None:
    _unique([e.host for e in module.enums] + [t.host for t in module.types], "host identifier", module.package,
            errors)
    for sub in set(e.submodule for e in module.enums):
        _unique([e.name for e in module.enums_of(sub)], "enumeration name", module.python_module(sub), errors)
    for e in module.enums:
        where = "%s: %s" % (e.source, e.name)
        for digits, what in ((e.host, "host identifier"), (e.wrapper, "wrapper-type suffix")):
            if not _HEX8.match(digits):
                errors.append("%s: %s '%s' is not eight upper-case hex digits" % (where, what, digits))
        if e.underlying not in ENUM_UNDERLYING:
            errors.append("%s: unknown underlying type '%s'" % (where, e.underlying))
        if not e.members:
            errors.append("%s: an enumeration without members" % where)
        _unique([py for py, _ in e.members], "member name", where, errors)
        _unique([managed for _, managed in e.members], "managed member", where, errors)


def _validate_submodules(module: Module, errors: list) -> None:
    paths = {s.path for s in module.submodules}
    _unique([s.builder for s in module.submodules], "sub-module builder", module.package, errors)
    for s in module.submodules:
        where = "%s: %s" % (s.source, s.path)
        if not _HEX8.match(s.builder):
            errors.append("%s: builder identifier '%s' is not eight upper-case hex digits" % (where, s.builder))
        if s.parent and s.parent not in paths:
            errors.append("%s: unknown parent sub-module '%s'" % (where, s.parent))
    # Attribute names are unique per parent: sub-modules, enumerations and
    # (not nested) types share the parent's namespace.
    for parent in [""] + sorted(paths):
        names = [s.name for s in module.children_of(parent)]
        names += [e.name for e in module.enums_of(parent)]
        names += [t.name for t in module.types if t.submodule == parent and not t.nested_in]
        _unique(names, "attribute", module.python_module(parent), errors)
