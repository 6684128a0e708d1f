"""Value kinds: how an argument of a kind is held, converted and passed, and how
a result of a kind comes back, on the module side and on the stand-in side.

Model types (classes of the module) and generic arrays (`T[]`) are kinds too;
`resolve_arg` and `resolve_result` turn a kind name into one of the records
below for a given module.
"""

from __future__ import annotations

import re
from dataclasses import dataclass
from typing import Optional


@dataclass(frozen=True)
class ArgKind:
    target: str        # C++ type of the argument record (declared zeroed)
    converter: str     # converter function (typed; wrapped with fn_conv_element)
    passing: str       # how the delegate receives it: "{t}" is the record's name
    c_param: str       # the delegate's parameter type on the module side
    standin: str       # the same parameter as the stand-in declares it
    init: str = "{{}}"  # initialiser of the record
    # A test of the argument's type alone that is true only where the
    # converter certainly refuses it (no Python code runs): an overload group
    # passes such an overload over without building its error.
    refuses: str = ""


@dataclass(frozen=True)
class ResultKind:
    c_return: str                  # what the delegate returns ("void" with an out record)
    standin_return: str
    convert: str                   # expression over "{r}" giving a new reference
    out: Optional[str] = None      # C++ type of an out record the delegate fills
    out_standin: Optional[str] = None
    # What to release when an error is pending after the call.
    release: str = ""
    ready_object: bool = False     # a Python object made by the managed side
    handle: bool = False
    out_init: str = ""             # initialiser of the out record ("{}": zero-filled)


_INTS = {
    "int": ("int32_t", "fn_conv_py_long_to_clr_int32", "PyLong_FromLong({r})", "std::int32_t"),
    "int8": ("int8_t", "fn_conv_py_long_to_clr_int8", "PyLong_FromLong({r})", "std::int8_t"),
    "int16": ("int16_t", "fn_conv_py_long_to_clr_int16", "PyLong_FromLong({r})", "std::int16_t"),
    "int64": ("int64_t", "fn_conv_py_long_to_clr_int64", "PyLong_FromLongLong({r})", "std::int64_t"),
    "uint8": ("uint8_t", "fn_conv_py_ulong_to_clr_uint8", "PyLong_FromUnsignedLong({r})", "std::uint8_t"),
    "uint16": ("uint16_t", "fn_conv_py_ulong_to_clr_uint16", "PyLong_FromUnsignedLong({r})", "std::uint16_t"),
    "uint32": ("uint32_t", "fn_conv_py_ulong_to_clr_uint32", "PyLong_FromUnsignedLong({r})", "std::uint32_t"),
    "uint64": ("uint64_t", "fn_conv_py_ulong_to_clr_uint64", "PyLong_FromUnsignedLongLong({r})",
               "std::uint64_t"),
}

ARGS = {
    "str": ArgKind("PyStringArg", "fn_conv_py_string_to_clr_string", "&{t}", "const PyStringArg*",
                   "const StringArg*", refuses="fn_refuses_string"),
    "bool": ArgKind("bool", "fn_conv_py_bool_to_clr_bool", "{t}", "bool", "bool", "false", "fn_refuses_bool"),
    "UUID": ArgKind("uint8_t", "fn_conv_py_uuid_to_clr_guid", "{t}", "const uint8_t*", "const std::uint8_t*"),
    "object": ArgKind("VariantArg", "fn_conv_py_variant_to_clr_variant", "&{t}", "const VariantArg*",
                      "const VariantArg*"),
    "char": ArgKind("uint16_t", "fn_conv_py_string_to_clr_char", "{t}", "uint16_t", "std::uint16_t", "0"),
    "float": ArgKind("double", "fn_conv_py_float_to_clr_float<double>", "{t}", "double", "double", "0",
                     "fn_refuses_float"),
    "datetime": ArgKind("int64_t", "fn_conv_py_datetime_to_clr_datetime", "{t}", "int64_t", "std::int64_t", "0"),
    "float32": ArgKind("float", "fn_conv_py_float_to_clr_float<float>", "{t}", "float", "float", "0",
                       "fn_refuses_float"),
    "timedelta": ArgKind("int64_t", "fn_conv_py_datetimedelta_to_clr_timespan", "{t}", "int64_t", "std::int64_t",
                         "0"),
    # The builder holds the buffer view until the delegate has returned.
    "bytes": ArgKind("PyBytesArgBuilder", "fn_conv_py_bytes_to_clr_bytes", "{t}.get_info()", "const PyBytesArg*",
                     "const BytesArg*", ""),
    "stream": ArgKind("VariantArg", "wrpPye_conv_py_to_clr_stream", "&{t}", "const VariantArg*",
                      "const VariantArg*"),
}
# The reflection module's Type, in a module that is not the reflection module:
# through the converter start-up took from its capsule.
TYPE_ARG = ArgKind("PyInterimArgBuilder", "pyg_conv_type_arg", "{t}.value()", "void*", "void*", "")
for _name, (_c, _conv, _py, _s) in _INTS.items():
    ARGS[_name] = ArgKind(_c, _conv, "{t}", _c, _s, "0", "fn_refuses_integer")

RESULTS = {
    "bool": ResultKind("uint8_t", "bool", "PyBool_FromLong({r} != 0)"),
    "char": ResultKind("uint16_t", "std::uint16_t", "fn_conv_clr_char_to_py_string({r})"),
    "float": ResultKind("double", "double", "PyFloat_FromDouble({r})"),
    "ready": ResultKind("PyObject*", "PyObj", "{r}", release="Py_XDECREF({r})", ready_object=True),
    "UUID": ResultKind("void", "void", "fn_conv_clr_guid_to_py_uuid({r})", out="uint8_t[16]",
                       out_standin="std::uint8_t*"),
    "btpobj": ResultKind("void", "void", "fn_conv_clr_btpobj_to_py_btpobj(&{r}, {declared})",
                         out="PyCollectionArg", out_standin="PyCollectionArg*",
                         release="pyg_release_collection_arg({r})"),
}
RESULTS["str"] = RESULTS["ready"]
RESULTS["bytes"] = RESULTS["ready"]
# An open-typed value comes back as whatever object the managed side built.
RESULTS["object"] = RESULTS["ready"]
RESULTS["float32"] = ResultKind("float", "float", "PyFloat_FromDouble({r})")
# A date-time arrives as the managed word, followed for a local time by its
# UTC offset: the record has room for both.
RESULTS["datetime"] = ResultKind("void", "void", "fn_conv_clr_datetime_to_py_datetime(&{r})", out="DateTimeRecord",
                                 out_standin="std::int64_t*", out_init="{}")
RESULTS["timedelta"] = ResultKind("int64_t", "std::int64_t", "fn_conv_clr_timespan_to_py_datetimedelta({r})")
RESULTS["stream"] = ResultKind("void", "void", "fn_conv_clr_absobj_to_py_absobj(&{r}, &wrpPye_tyds_StreamWrapper)",
                               out="PyCollectionArg", out_standin="PyCollectionArg*",
                               release="pyg_release_collection_arg({r})", out_init="{}")
TYPE_RESULT = ResultKind("void*", "void*", "pyg_type_item({r})", release="pyg_release_handle({r})", handle=True)
for _name, (_c, _conv, _py, _s) in _INTS.items():
    RESULTS[_name] = ResultKind(_c, _s, _py)

# Value structures written by hand in modules/<word>/ (a module with
# `value_structs`): an argument is copied into a zero-filled exchange record and
# passed by a read-only pointer; a result comes back in a zero-filled record
# the delegate fills, and the builder makes a new value of it. The stand-in
# sees the records as untyped memory.
#   kind: (record, copying converter, builder, header)
VALUE_STRUCTS = {
    "Color": ("ShlColorObject", "fn_conv_py_color_to_clr_color_v1", "fn_conv_clr_color_to_py_color",
              "py_color_convert.h"),
    "Point": ("ShlPointObject", "fn_conv_py_point_to_clr_point_v1", "fn_conv_clr_point_to_py_point",
              "py_point_convert.h"),
    "PointF": ("ShlPointFObject", "fn_conv_py_point_f_to_clr_point_f_v1", "fn_conv_clr_point_f_to_py_point_f",
               "py_pointf_convert.h"),
    "Size": ("ShlSizeObject", "fn_conv_py_size_to_clr_size_v1", "fn_conv_clr_size_to_py_size", "py_size_convert.h"),
    "SizeF": ("ShlSizeFObject", "fn_conv_py_size_f_to_clr_size_f_v1", "fn_conv_clr_size_f_to_py_size_f",
              "py_sizef_convert.h"),
    "Rectangle": ("ShlRectangleObject", "fn_conv_py_rectangle_to_clr_rectangle_v1",
                  "fn_conv_clr_rectangle_to_py_rectangle", "py_rectangle_convert.h"),
    "RectangleF": ("ShlRectangleFObject", "fn_conv_py_rectangle_f_to_clr_rectangle_f_v1",
                   "fn_conv_clr_rectangle_f_to_py_rectangle_f", "py_rectanglef_convert.h"),
}


# The drawing module's value structures whose converters the module takes, in
# import order: (capsule attribute, element identifier, slots taken). Slot 0
# copies a value object into its record, slot 1 builds one from a record.
CANVIX_VALUE_CAPSULES = (("Color", "52DA2AC5", (0, 1)), ("RectangleF", "9003D9E4", (0, 1)),
                         ("Size", "9AEB81BC", (0, 1)), ("SizeF", "3C9568BB", (1,)),
                         ("Rectangle", "56D518C3", (1,)), ("PointF", "EDE1485C", (0, 1)),
                         ("Point", "A31206A9", (0, 1)))

# The drawing module's value structures as a module that imports them sees
# them: converted through the pointers start-up took from their capsules
# (`pyg_value_arg_<S>` and `pyg_value_result_<S>` of the shared declarations).
# Only the structures whose capsule slot 0 the module takes can be arguments.
IMPORTED_VALUE_ARGS = tuple(name for name, _, slots in CANVIX_VALUE_CAPSULES if 0 in slots)


def has_value_structs(module) -> bool:
    return module.value_structs or module.imports_canvix_values


def value_struct_headers(module) -> list[str]:
    """The headers of the hand-written value structures the generated code uses."""
    if module.value_structs:
        return ["modules/%s/%s" % (module.word, v[3]) for v in VALUE_STRUCTS.values()] + [
            "modules/%s/py_%s_refl_caps.h" % (module.word, module.word)]
    if module.imports_canvix_values:
        return ["modules/canvix/py_value_records.h"]
    return []


def _value_arg(module, kind: str) -> ArgKind:
    record, converter, _, _ = VALUE_STRUCTS[kind]
    if not module.value_structs:
        converter = "pyg_value_arg_%s" % kind
    return ArgKind(record, converter, "&{t}", "const %s*" % record, "const void*", "%s{}" % record)


def _value_result(module, kind: str) -> ResultKind:
    record, _, builder, _ = VALUE_STRUCTS[kind]
    if not module.value_structs:
        builder = "pyg_value_result_%s" % kind
    return ResultKind("void", "void", "%s({r})" % builder, out=record, out_standin="void*", out_init="{}")


def _value_kind(module, kind: str, result: bool) -> bool:
    if kind not in VALUE_STRUCTS:
        return False
    if module.value_structs:
        return True
    return module.imports_canvix_values and (result or kind in IMPORTED_VALUE_ARGS)


def enum_arg(module, e) -> ArgKind:
    """An enumeration value passes as its underlying integer (int32 for most)."""
    return ARGS[{"int32": "int", "uint32": "uint32", "int64": "int64", "uint8": "uint8"}[e.underlying]]


def enum_result(module, e) -> ResultKind:
    """A plain int, never an enumeration member; an unsigned byte reads without sign."""
    return RESULTS[{"int32": "int", "uint32": "uint32", "int64": "int64", "uint8": "uint8"}[e.underlying]]


def nullable_element(kind: str) -> Optional[str]:
    return kind[:-1] if kind.endswith("?") else None


def element_id(module, element: str) -> Optional[str]:
    """The identifier of the module's array instantiation of `element`; an
    element named without its sub-module's path matches when that is
    unambiguous."""
    exact = dict(module.arrays).get(element)
    if exact is not None or "." in element:
        return exact
    hits = [eid for e, eid in module.arrays if e.rpartition(".")[2] == element]
    return hits[0] if len(hits) == 1 else None


# Lists, read-only lists and iterables declared by an interface:
# `list<T>`, `rolist<T>`, `iterable<T>`, with the generic piece each needs
# (for results, then for arguments) and the stem of its Python type.
_COLLECTIONS = {"list": ("list", "args", "ilist"), "rolist": ("ro_list", None, "rolist"),
                "iterable": ("string_iterable", "string_iterable", "iterable")}
_COLLECTION = re.compile(r"^(list|rolist|iterable)<(.+)>$")


def _generic_of(module, form: str, element: str, result: bool):
    """The generic element identifier serving `form<element>`, or None."""
    piece = _COLLECTIONS[form][0 if result else 1]
    if piece is None:
        return None
    for g in module.generic_elements():
        if (g.element == element or ("." not in element and g.element.rpartition(".")[2] == element)) \
                and g.has(piece):
            return g.eid
    return None


def _collection(module, kind: str, result: bool):
    m = _COLLECTION.match(kind)
    if not m:
        return None
    eid = _generic_of(module, m.group(1), m.group(2), result)
    if eid is None:
        return None
    if result:
        return ResultKind("void", "void", "fn_conv_clr_ifcimpl_to_py_ifcimpl_wps(&{r}, &wrpPygn_tyds_%s_%s)"
                          % (_COLLECTIONS[m.group(1)][2], eid), out="PyCollectionArg",
                          out_standin="PyCollectionArg*", release="pyg_release_collection_arg({r})", out_init="{}")
    converter = "wrpPygn_conv_py_to_clr_%s_%s" % ("array" if m.group(1) == "list" else "iterable", eid)
    return ArgKind("VariantArg", converter, "&{t}", "const VariantArg*", "const VariantArg*")


def is_known(module, kind: str, result: bool) -> bool:
    element = nullable_element(kind)
    if element is not None:
        # Nullable values: scalars, enumerations and (as results) value structures.
        if element in VALUE_STRUCTS and not result:
            return False
        return not element.endswith("?") and not module.find(element) and is_known(module, element, result) \
            and element not in ("str", "bytes", "object", "stream", "Type", "UUID", "datetime") \
            and not element.endswith("[]") and not _COLLECTION.match(element)
    if _COLLECTION.match(kind):
        return _collection(module, kind, result) is not None
    if kind.endswith("[]"):
        return element_id(module, kind[:-2]) is not None
    if module.find(kind) or module.find_enum(kind):
        return True
    if _value_kind(module, kind, result):
        return True
    if kind == "Type" and module.imports_mirrox:
        return True
    return kind in (RESULTS if result else ARGS)


def _not_a_type(module, kind: str, result: bool):
    """An enumeration, a value structure, the reflection Type or a scalar kind."""
    e = module.find_enum(kind)
    if e is not None:
        return enum_result(module, e) if result else enum_arg(module, e)
    if _value_kind(module, kind, result):
        return _value_result(module, kind) if result else _value_arg(module, kind)
    if kind == "Type" and module.imports_mirrox:
        return TYPE_RESULT if result else TYPE_ARG
    return (RESULTS if result else ARGS)[kind]


def resolve_arg(module, kind: str) -> ArgKind:
    if _COLLECTION.match(kind):
        return _collection(module, kind, False)
    if kind.endswith("[]"):
        eid = element_id(module, kind[:-2])
        return ArgKind("VariantArg", "wrpPygn_conv_py_to_clr_array_%s" % eid, "&{t}", "const VariantArg*",
                       "const VariantArg*")
    t = module.find(kind)
    if t is None:
        return _not_a_type(module, kind, result=False)
    conv = "wrpPy_conv_py_to_clr_%s_%s" % (t.host, t.name)
    if t.converter == "variant" or t.kind in ("interface", "structure"):
        return ArgKind("VariantArg", conv, "&{t}", "const VariantArg*", "const VariantArg*")
    if t.converter in ("type_of", "as_uni_enum"):
        return ArgKind("PyInterimArgBuilder", conv, "{t}.value()", "void*", "void*", "")
    return ArgKind("void*", conv, "{t}", "void*", "void*", "nullptr")


def resolve_result(module, kind: str) -> ResultKind:
    release_handle = "pyg_release_handle({r})"
    if _COLLECTION.match(kind):
        return _collection(module, kind, True)
    if kind.endswith("[]"):
        eid = element_id(module, kind[:-2])
        return ResultKind("void*", "void*", "fn_conv_clr_clsobj_to_py_clsobj({r}, &wrpPygn_tyds_array_%s)" % eid,
                          release=release_handle, handle=True)
    t = module.find(kind)
    if t is None:
        return _not_a_type(module, kind, result=True)
    if t.kind == "interface":
        # The wrapper registered for the object's run-time type when it lists
        # the interface, else the interface type itself.
        return ResultKind("void", "void", "fn_conv_clr_ifcimpl_to_py_ifcimpl(&{r}, &wrpPy_tyds_%s_%s)" % (t.host, t.name),
                          out="PyObjectOutArg", out_standin="PyObjectOutArg*", release="pyg_release_handle({r}.handle)",
                          out_init="{}")
    return ResultKind("void*", "void*", "wrpPy_conv_clr_to_py_%s_%s({r})" % (t.host, t.name),
                      release=release_handle, handle=True)
