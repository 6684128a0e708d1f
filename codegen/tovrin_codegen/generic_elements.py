"""How one element of a generic instantiation crosses between Python and the
managed side, per element kind: the argument form the delegates take (E), the
out form they fill or return (O), the conversion of a Python value into the
record the shared list algorithms pass, and of an out value into a Python
object. The same table serves the module's templates and the stand-in's
managed side, so the two always agree on the forms."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Optional

from .kinds import VALUE_STRUCTS, element_id
from .model import Module

# Element kinds of the generic instantiations.
STR, INT, OBJECT, CLASS, INTERFACE, TYPE, STREAM, ARRAY, FLOAT32, VALUE, GUID, BYTES = (
    "str", "int", "object", "class", "interface", "type", "stream", "array", "float32", "value", "guid", "bytes")

# The bytes of a GUID element as a record the delegates fill.
GUID_RECORD = "PyGuidRecord"


@dataclass(frozen=True)
class Element:
    kind: str
    param: str            # E on the module side
    param_standin: str    # E on the stand-in side
    out: str              # O on the module side (what a read fills or returns)
    out_standin: str
    convert: str = ""     # convert_element(): Python value -> the record the list algorithms pass
    decl: str = ""        # E made from that record `v`, named `e`
    arg: str = "e"
    item: str = ""        # new reference from an out value `out`
    release: str = ""     # what a failed read releases of `out`
    inner: Optional[str] = None   # array kind: the element identifier of the inner array
    # "SqGetItemNoCheck" fills an out record (O*) instead of returning O.
    nocheck_out: bool = False


def is_enumeration(module: Module, element: str) -> bool:
    path, _, name = element.rpartition(".")
    return any(e.name == name and e.submodule == path for e in module.enums)


def kind_of(module: Module, element: str) -> Optional[str]:
    """The element kind, or None for an element that crosses only through the
    item readers (doubles, date-times)."""
    if element == "str":
        return STR
    if element == "int" or is_enumeration(module, element):
        return INT
    if element == "float32":
        return FLOAT32
    if element == "UUID":
        return GUID
    if element == "bytes":
        return BYTES
    if element in VALUE_STRUCTS and module.value_structs:
        return VALUE
    if element.endswith("[]"):
        return ARRAY
    t = module.find(element)
    if t is not None:
        if t.kind == "interface":
            return INTERFACE
        return CLASS if t.kind in ("class", "abstract") else None
    return {"object": OBJECT, "Object": OBJECT, "Type": TYPE, "stream": STREAM}.get(element)


_HANDLE_RELEASE = "pyg_release_handle(out)"


def element(module: Module, name: str) -> Optional[Element]:
    """The crossing of one element, or None when it has none of its own."""
    kind = kind_of(module, name)
    if kind == STR:
        return Element(
            STR, "const PyStringArg*", "const StringArg*", "void*", "PyObj",
            convert="""// A str element is held as the Python object itself (the caller keeps it
// alive for the call); the string record is made from it for the delegate.
int convert_element(PyObject* value, VariantArg* arg, PyObject** keep) noexcept {
    PyStringArg probe;
    if (!fn_conv_py_string_to_clr_string(value, &probe)) return 0;
    arg->kind = 0;
    arg->value = value == Py_None ? nullptr : value;
    *keep = nullptr;
    return 1;
}

PyStringArg element_of(const VariantArg* arg) noexcept {
    PyStringArg text;
    if (arg->value != nullptr) fn_conv_py_string_to_clr_string(static_cast<PyObject*>(arg->value), &text);
    return text;
}""",
            decl="PyStringArg e = element_of(v);", arg="&e",
            item="out != nullptr ? static_cast<PyObject*>(out) : Py_NewRef_None()",
            release="Py_XDECREF(static_cast<PyObject*>(out))")
    if kind == INT:
        return Element(
            INT, "int32_t", "std::int32_t", "int32_t", "std::int32_t",
            convert="""// A 32-bit integer (an enumeration member included) travels in the record's
// value field.
int convert_element(PyObject* value, VariantArg* arg, PyObject** keep) noexcept {
    int32_t number = 0;
    if (!fn_conv_py_long_to_clr_int32(value, &number)) return 0;
    arg->kind = 0;
    arg->value = reinterpret_cast<void*>(static_cast<intptr_t>(number));
    *keep = nullptr;
    return 1;
}""",
            decl="int32_t e = static_cast<int32_t>(reinterpret_cast<intptr_t>(v->value));",
            item="PyLong_FromLong(out)", release="(void)out")
    if kind == FLOAT32:
        return Element(
            FLOAT32, "float", "float", "float", "float",
            convert="""// A single-precision element travels in the bits of the record's value
// field.
int convert_element(PyObject* value, VariantArg* arg, PyObject** keep) noexcept {
    float number = 0;
    if (!fn_conv_py_float_to_clr_float<float>(value, &number)) return 0;
    arg->kind = 0;
    arg->value = nullptr;
    memcpy(&arg->value, &number, sizeof number);
    *keep = nullptr;
    return 1;
}""",
            decl="float e = 0;\n    memcpy(&e, &v->value, sizeof e);",
            item="PyFloat_FromDouble(out)", release="(void)out")
    if kind in (VALUE, GUID, BYTES):
        return _held_element(kind, name)
    if kind == OBJECT:
        return Element(
            OBJECT, "const VariantArg*", "const VariantArg*", "void*", "PyObj",
            convert="""// Any value the variant conversion classifies; the record is the delegate's
// argument as it stands.
int convert_element(PyObject* value, VariantArg* arg, PyObject** keep) noexcept {
    *arg = VariantArg{};
    *keep = nullptr;
    return fn_conv_py_variant_to_clr_variant(value, arg);
}""",
            decl="const VariantArg* e = v;",
            item="out != nullptr ? static_cast<PyObject*>(out) : Py_NewRef_None()",
            release="Py_XDECREF(static_cast<PyObject*>(out))")
    if kind == ARRAY:
        inner = element_id(module, name[:-2])
        return Element(
            ARRAY, "const VariantArg*", "const VariantArg*", "void*", "void*",
            convert="""// An element array: whatever the inner array's own converter accepts (an
// inner array, a managed object it finds assignable, a list or a sequence).
int convert_element(PyObject* value, VariantArg* arg, PyObject** keep) noexcept {
    *arg = VariantArg{};
    *keep = nullptr;
    return wrpPygn_conv_py_to_clr_array_%s(value, arg);
}""" % inner,
            decl="const VariantArg* e = v;",
            item="fn_conv_clr_clsobj_to_py_clsobj(out, &wrpPygn_tyds_array_%s)" % inner,
            release=_HANDLE_RELEASE, inner=inner)
    if kind == TYPE:
        return Element(TYPE, "void*", "void*", "void*", "void*",
                       item="pyg_type_item(out)", release=_HANDLE_RELEASE)
    if kind == STREAM:
        return Element(STREAM, "const VariantArg*", "const VariantArg*", "PyCollectionArg", "PyCollectionArg",
                       item="fn_conv_clr_absobj_to_py_absobj(&out, &wrpPye_tyds_StreamWrapper)",
                       release="pyg_release_collection_arg(out)")
    if kind == INTERFACE:
        t = module.find(name)
        return Element(INTERFACE, "const VariantArg*", "const VariantArg*", "PyObjectOutArg", "PyObjectOutArg",
                       item="fn_conv_clr_ifcimpl_to_py_ifcimpl(&out, &wrpPy_tyds_%s_%s)" % (t.host, t.name),
                       release="pyg_release_handle(out.handle)")
    if kind == CLASS:
        t = module.find(name)
        conv = "wrpPy_conv_py_to_clr_%s_%s" % (t.host, t.name)
        if t.converter == "handle":
            convert = """// The element class's own converter: None or a wrapper of the class (or
// of a class derived from it) gives its handle, borrowed from the object.
int convert_element(PyObject* value, VariantArg* arg, PyObject** keep) noexcept {
    void* handle = nullptr;
    if (!%s(value, &handle)) return 0;
    arg->kind = 0;
    arg->value = handle;
    *keep = nullptr;
    return 1;
}""" % conv
        else:
            convert = """// The element type's own converter; a temporary it made (a class passed
// for its type object) is kept until the delegate has returned.
int convert_element(PyObject* value, VariantArg* arg, PyObject** keep) noexcept {
    PyInterimArgBuilder record;
    if (!%s(value, &record)) return 0;
    arg->kind = 0;
    arg->value = record.value();
    *keep = record.temporary();
    Py_XINCREF(*keep);
    return 1;
}""" % conv
        return Element(CLASS, "void*", "void*", "void*", "void*", convert=convert, decl="void* e = v->value;",
                       item="wrpPy_conv_clr_to_py_%s_%s(out)" % (t.host, t.name), release=_HANDLE_RELEASE)
    return None


# Elements that cross as a record made for each delegate call: the record
# keeps the Python value itself (the caller holds it for the call) and each
# call converts it again into a record of its own, so that nothing it lends
# (a buffer view) outlives that one call.
_HELD_CONVERT = """// %(what)s
int convert_element(PyObject* value, VariantArg* arg, PyObject** keep) noexcept {
    %(probe)s
    arg->kind = 0;
    arg->value = value%(null)s;
    *keep = nullptr;
    return 1;
}"""


def _held_element(kind: str, name: str) -> Element:
    if kind == VALUE:
        record, conv, builder, _ = VALUE_STRUCTS[name]
        return Element(
            VALUE, "const %s*" % record, "const void*", record, "void",
            convert=_HELD_CONVERT % dict(
                what="A %s element is a copy of the value's record." % name,
                probe="%s probe{};\n    if (!%s(value, &probe)) return 0;" % (record, conv), null=""),
            decl="%s e{};\n    %s(static_cast<PyObject*>(v->value), &e);" % (record, conv), arg="&e",
            item="%s(out)" % builder, release="(void)out", nocheck_out=True)
    if kind == GUID:
        return Element(
            GUID, "const uint8_t*", "const std::uint8_t*", GUID_RECORD, "void",
            convert=_HELD_CONVERT % dict(
                what="A GUID element travels as its 16 bytes in managed order.",
                probe="uint8_t probe[16] = {};\n    if (!fn_conv_py_uuid_to_clr_guid(value, probe)) return 0;",
                null=""),
            decl="uint8_t e[16] = {};\n    fn_conv_py_uuid_to_clr_guid(static_cast<PyObject*>(v->value), e);",
            item="fn_conv_clr_guid_to_py_uuid(out.bytes)", release="(void)out", nocheck_out=True)
    return Element(
        BYTES, "const PyBytesArg*", "const BytesArg*", "void*", "PyObj",
        convert=_HELD_CONVERT % dict(
            what="A byte-array element lends the buffer of the Python value (None: a null element).",
            probe="PyBytesArgBuilder probe;\n    if (!fn_conv_py_bytes_to_clr_bytes(value, &probe)) return 0;",
            null=" == Py_None ? nullptr : value"),
        decl="PyBytesArgBuilder held;\n    fn_conv_py_bytes_to_clr_bytes(v->value != nullptr ? "
             "static_cast<PyObject*>(v->value) : Py_None, &held);\n    const PyBytesArg* e = held.get_info();",
        item="out != nullptr ? static_cast<PyObject*>(out) : Py_NewRef_None()",
        release="Py_XDECREF(static_cast<PyObject*>(out))")
