"""What the stand-in's generated sources share: their namespace, the name
stem of a type, and the member table rows of the cast delegates, which the
stand-in's CastMembers template answers."""

from __future__ import annotations

from .model import Module

# Bytes of the value-structure records, which the stand-in keeps as a string
# of one code unit per byte.
RECORD_SIZES = {"Color": 8, "Point": 8, "PointF": 16, "Size": 8, "SizeF": 16, "Rectangle": 16, "RectangleF": 32}


def namespace(module: Module) -> str:
    return "tovrin_standin::generated::%s" % module.word


def sid(module: Module, t) -> str:
    """The stand-in's name stem of a type: its name, with its host identifier
    when another sub-module has a type of the same name."""
    return t.name if sum(1 for o in module.types if o.name == t.name) == 1 else "%s_%s" % (t.name, t.host)


# The cast delegates of a class-like kind (its casts take handles) and of an
# interface-like one (they take records), in binding order.
CLASS_CASTS = ("btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs", "btp_IsAssignable")
RECORD_CASTS = ("btp_TypeOf", "btp_CastTo", "btp_CastAs", "btp_IsAssignable")

_CAST_FUNCTIONS = {"btp_TypeOf": "TypeOf", "btp_CastTo": "CastTo", "btp_ReInterpretObj": "ReInterpretObj",
                   "btp_CastAs": "CastAs", "btp_IsAssignable": "IsAssignable"}


def cast_rows(host: str, casts: str, delegates, records: bool) -> list[str]:
    """The member table rows of `delegates` under `host`, answered by the
    CastMembers instantiation `casts`; with `records`, btp_CastAs and
    btp_IsAssignable take a record instead of a handle."""
    rows = []
    for delegate in delegates:
        function = _CAST_FUNCTIONS[delegate]
        if records and delegate in ("btp_CastAs", "btp_IsAssignable"):
            function += "Variant"
        rows.append('    {%s, "%s", fn(&%s::%s)},' % (host, delegate, casts, function))
    return rows
