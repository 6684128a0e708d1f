"""How the stand-in's managed side of a generic instantiation sees its
element: the element's managed name, how an element argument becomes a
value of the object model, how a value is handed out, and whether elements
have an order."""

from __future__ import annotations

from . import generic_elements as elements
from .generic_callbacks import reader_slot
from .model import Module
from .kinds import VALUE_STRUCTS, element_id
from .standin_common import RECORD_SIZES

STANDIN_ELEMENT_NAMES = {"str": "System.String", "int": "System.Int32", "float": "System.Double",
                         "datetime": "System.DateTime", "object": "System.Object", "Object": "System.Object",
                         "Type": "System.Type", "stream": "System.IO.Stream"}


def element_name(module: Module, element: str) -> str:
    if element.endswith("[]"):
        return element_name(module, element[:-2]) + "[]"
    t = module.find(element)
    if t:
        return t.managed_name
    path, _, name = element.rpartition(".")
    e = next((e for e in module.enums if e.name == name and e.submodule == path), None)
    if e is not None:
        return "%s.%s" % (e.namespace, e.name)
    return dict(module.array_elements).get(element) or STANDIN_ELEMENT_NAMES[element]


_HANDLE_OUT = ("if (const ObjectRef* object = std::get_if<ObjectRef>(&item)) {\n"
                       "        if (*object) *out = new_handle(*object);\n"
                       "    }")


def element_forms(module: Module, element: str) -> dict:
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
    if kind == elements.FLOAT32:
        return dict(param=ep, otype=ot, value=head + "    return Value{static_cast<double>(e)};\n}",
                    out="if (const double* n = std::get_if<double>(&item)) *out = static_cast<float>(*n);",
                    less="return std::get<double>(a) < std::get<double>(b);")
    if kind in (elements.VALUE, elements.GUID):
        # A record kept as one code unit per byte; GUIDs order by those bytes.
        size = 16 if kind == elements.GUID else RECORD_SIZES[element]
        return dict(param=ep, otype=ot,
                    value=head + "    if (!e) return std::nullopt;\n    return Value{record_text(e, %d)};\n}" % size,
                    out="if (const std::u16string* record = std::get_if<std::u16string>(&item)) "
                        "record_from_text(*record, out, %d);" % size,
                    less="return std::get<std::u16string>(a) < std::get<std::u16string>(b);"
                    if kind == elements.GUID else None)
    if kind == elements.BYTES:
        return dict(param=ep, otype=ot,
                    value=head + "    if (!e || e->length < 0) return Value{};\n"
                                 "    return Value{record_text(e->data, static_cast<std::size_t>(e->length))};\n}",
                    out="if (const std::u16string* held = std::get_if<std::u16string>(&item)) {\n"
                        "        std::string bytes(kept_bytes(*held));\n"
                        "        PyObj built = build_bytearray(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());\n"
                        "        if (!built) return false;\n"
                        "        *out = built;\n"
                        "    } else {\n"
                        "        *out = py_none();\n"
                        "    }", less=None)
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
        inner = element_name(module, element[:-2])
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
                    % dict(inner=inner, ls=reader_slot(module, element[:-2], "list"),
                           ss=reader_slot(module, element[:-2], "seq")),
                    out=_HANDLE_OUT, less=None)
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
                out=_HANDLE_OUT, less=None)


# How the stand-in reads one item of a Python list or sequence through an
# element's item reader: the record the reader fills and how a value of the
# object model is taken from it. Byte-array items lend a buffer view the
# stand-in does not model: it leaves them unread.
_NUMBER_RECORDS = {"int16": "std::int16_t", "int": "std::int32_t", "int64": "std::int64_t"}


def reader_forms(module: Module, element: str, kind: str):
    """(record type, body of `take(const Record& record, Value* out)`), or
    None for an element the stand-in does not read."""
    if kind in _NUMBER_RECORDS:
        return _NUMBER_RECORDS[kind], "*out = Value{static_cast<std::int64_t>(record)};\n    return true;"
    if kind in ("float32", "float"):
        return ("float" if kind == "float32" else "double"), \
            "*out = Value{static_cast<double>(record)};\n    return true;"
    if kind == "str":
        return "StringArg", "return string_item_value(record, out);"
    if kind in VALUE_STRUCTS:
        size = RECORD_SIZES[kind]
        return "RecordBytes<%d>" % size, "*out = Value{record_text(record.bytes, %d)};\n    return true;" % size
    if kind.endswith("[]"):
        return "VariantArg", "return read_array_arg_%s(&record, out);" % element_id(module, kind[:-2])
    t = module.find(kind)
    if t is not None and t.kind == "structure":
        return "VariantArg", "return variant_handle_item_value(record, out);"
    if t is not None and t.kind in ("class", "abstract") and t.converter == "handle":
        return "void*", "return handle_item_value(record, out);"
    return None
