"""tovrin.canvix: start-up and its failure codes, the sub-modules and every
enumeration of the module (members, values, module, pickling, casts)."""

import enum
import os
import pickle
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "codegen"))

import standin  # noqa: E402
from tovrin_codegen.model import load  # noqa: E402

import tovrin.canvix as canvix  # noqa: E402
import registered_types  # noqa: E402
import tovrin.mirrox as mirrox  # noqa: E402

ASSEMBLY = "WrpInterop.Tovrin.Canvix"
MODEL = load(os.path.join(ROOT, "api", "canvix"))


def owner(submodule):
    return getattr(canvix, submodule) if submodule else canvix


def wrapper_of(e):
    return MODEL.wrapper_type_name(e)


# ---- start-up ---------------------------------------------------------------------

def test_the_module_and_its_sub_modules():
    assert str(canvix.VERSION) == "22.12.0.0"
    assert str(canvix._BACKWARD_COMPATIBILITY_THRESHOLD) == "22.6.0.0"
    for name in ("text", "drawing2d", "design", "printing", "imaging"):
        sub = getattr(canvix, name)
        assert sub.__name__ == "tovrin.canvix." + name
        # Attributes of the root only: the dotted name is no module of its own.
        assert "tovrin.canvix." + name not in sys.modules
    assert hasattr(canvix._wrpgen, "_interop") and hasattr(canvix._wrpgen, "_generic")
    assert canvix._FieldDescrType.__name__ == "_FieldDescrType"


@pytest.mark.parametrize("enumeration, delegate", [
    ("KnownColor", "getsa_MenuHighlight"),
    ("StringUnit", "btp_GetType"),
    ("GenericFontFamilies", "getsa_Monospace"),
    ("SmoothingMode", "getsa_HighQuality"),
])
def test_a_missing_enumeration_delegate_fails_the_import(isolated, enumeration, delegate):
    e = next(x for x in MODEL.enums if x.name == enumeration)
    full = "%s.%s" % (MODEL.python_module(e.submodule), e.name)
    setup = 'standin.hide("%s", "%s", "%s")' % (ASSEMBLY, wrapper_of(e), delegate)
    lines = registered_types.import_report(isolated, "tovrin.canvix", setup)
    assert lines[0] == ("ImportError One or more errors occurred while loading the module 'tovrin.canvix' "
                        "(-1006)")
    assert lines[1] == "ImportError Type initialization internal error (-1013) <%s>" % full
    assert lines[2] == "ImportError enum type '%s' is not initialized" % full
    assert lines[3].startswith("TypeError") and "Method '%s' not found" % delegate in lines[3]
    assert len(lines) == 4


def test_a_reflection_module_with_a_low_version_fails_the_import(isolated):
    setup = ("import tovrin.mirrox, tovrin_probe\n"
             "tovrin.mirrox.VERSION = tovrin_probe.make_version(22, 11, 9, 9, '22.11.9.9')")
    lines = registered_types.import_report(isolated, "tovrin.canvix", setup)
    assert lines[0] == ("ImportError One or more errors occurred while loading the module 'tovrin.canvix' "
                        "(-1009)")
    assert "version ('22.11.9.9') that is lower than the referenced version" in lines[1]


def test_a_failed_binding_stays_for_the_process(isolated):
    e = next(x for x in MODEL.enums if x.name == "FontStyle")
    lines = registered_types.output_lines(isolated("""
        import standin
        standin.hide("%s", "%s", "getsa_Bold")
        for attempt in range(2):
            try:
                import tovrin.canvix
            except ImportError as error:
                print(error.__cause__)
        standin.reset()
        try:
            import tovrin.canvix
        except ImportError as error:
            print(error.__cause__)
    """ % (ASSEMBLY, wrapper_of(e))))
    # Every later attempt repeats the whole start-up and fails the same way.
    assert lines == ["Type initialization internal error (-1013) <tovrin.canvix.FontStyle>"] * 3


# ---- the enumerations ------------------------------------------------------------------

@pytest.mark.parametrize("e", MODEL.enums, ids=lambda e: e.name)
def test_every_enumeration(e):
    cls = getattr(owner(e.submodule), e.name)
    assert issubclass(cls, enum.IntEnum)
    # The stand-in numbers the members one by one from the first value: all distinct.
    assert [(m.name, m.value) for m in cls] == [(py, e.first_value + i) for i, (py, _) in enumerate(e.members)]
    assert cls.__module__ == "tovrin.canvix"
    assert cls.__qualname__ == (e.submodule + "." + e.name if e.submodule else e.name)
    assert cls.__dict__["_tovrin_clr_castable_obj"] is Ellipsis
    assert "_tovrin_clr_host" not in cls.__dict__
    last = list(cls)[-1]
    # A sub-module's class is found through its path from the root module,
    # which the protocols from 4 on can name.
    for protocol in range(4, pickle.HIGHEST_PROTOCOL + 1):
        assert pickle.loads(pickle.dumps(last, protocol)) is last


def test_counts_of_the_larger_enumerations():
    assert len(canvix.KnownColor) == 174 and list(canvix.KnownColor)[26].name == "TRANSPARENT"
    assert len(canvix.imaging.EmfPlusRecordType) == 253
    assert canvix.imaging.EmfPlusRecordType.EMF_SET_DI_BITS_TO_DEVICE.value == 149
    assert len(canvix.printing.PaperKind) == 117
    assert "EM" in canvix.StringUnit.__members__ and "EM" not in canvix.GraphicsUnit.__members__


def test_flags_combine_to_plain_ints():
    combined = canvix.FontStyle.BOLD | canvix.FontStyle.ITALIC
    assert type(combined) is int
    with pytest.raises(ValueError):
        canvix.FontStyle(1000)


# ---- the cast protocol of an enumeration ------------------------------------------------

FONT_STYLE = next(e for e in MODEL.enums if e.name == "FontStyle")


def test_type_and_enum_of_a_member():
    member = canvix.FontStyle.ITALIC
    assert isinstance(member.get_type(), mirrox.Type)
    assert member.get_type().full_name == "System.Drawing.FontStyle"
    assert canvix.FontStyle._type_of().full_name == "System.Drawing.FontStyle"
    boxed = member._as_uni_enum()
    assert isinstance(boxed, mirrox.Enum)
    # The boxed value casts back to the member it came from.
    result = canvix.FontStyle._cast_to(boxed)
    assert result.success and result.item is member
    assert canvix.FontStyle._cast_as(boxed).item is member
    assert canvix.FontStyle._is_assignable(boxed) is True
    assert canvix.StringUnit._is_assignable(boxed) is False
    assert canvix.StringUnit._cast_to(boxed).success is False


def test_casts_refused_without_a_managed_call():
    for argument in (None, 3, "x"):
        assert canvix.FontStyle._is_assignable(argument) is False
        assert canvix.FontStyle._cast_as(argument).success is False
        outcome = canvix.FontStyle.BOLD._cast_from(argument)
        assert (outcome.success, outcome.item) == (False, None)
    assert not [line for line in standin.log_lines() if "IsAssignable" in line or "CastAs" in line]
    with pytest.raises(TypeError, match=r"_reinterpret_obj\(\) expects a .Net Object argument, got a int object"):
        canvix.FontStyle._reinterpret_obj(3)


def test_a_managed_value_that_is_no_member_raises_value_error():
    boxed = canvix.FontStyle.ITALIC._as_uni_enum()
    standin.script_result(ASSEMBLY, wrapper_of(FONT_STYLE), "btp_CastTo", 77)
    # The status is the scripted value; the out value stays the boxed one's.
    assert canvix.FontStyle._cast_to(boxed).item is canvix.FontStyle.ITALIC
    standin.reset()
    standin.script_result(ASSEMBLY, wrapper_of(FONT_STYLE), "btp_ReInterpretObj", 1000)
    with pytest.raises(ValueError):
        canvix.FontStyle._reinterpret_obj(None)


def test_a_managed_exception_fails_the_cast():
    standin.script_raise(ASSEMBLY, wrapper_of(FONT_STYLE), "btp_GetType", "System.InvalidOperationException",
                         "broken")
    with pytest.raises(Exception, match="broken"):
        canvix.FontStyle.BOLD.get_type()


# ---- every registered class ---------------------------------------------------------------

def python_type(t):
    return registered_types.python_type(canvix, t)


def test_the_classes_each_builder_registers():
    counts = {sub: sum(1 for t in MODEL.types if t.submodule == sub)
              for sub in ("", "text", "drawing2d", "printing", "imaging", "design")}
    assert counts == {"": 35, "text": 3, "drawing2d": 14, "printing": 21, "imaging": 16, "design": 1}


def mark_type(name, scope):
    found = MODEL.find(name, scope)
    return python_type(found) if found else getattr(canvix._wrpgen._interop, name)


@pytest.mark.parametrize("t", MODEL.types, ids=lambda t: t.name)
def test_every_registered_class(t):
    registered_types.check_registered_class(canvix, MODEL, t, mark_type)
    module = MODEL.python_module(t.submodule)
    capsule = "_C_APIT_" + t.capsule_key
    root = getattr(canvix, capsule, None)
    sub = getattr(owner(t.submodule), capsule, None)
    if t.kind == "static":
        assert root is None and sub is None
    else:
        published = sub if t.submodule else root
        assert type(published).__name__ == "PyCapsule"
        assert ("%s.%s" % (module, capsule)) in repr(published)
    if t.nested_in:
        assert not hasattr(owner(t.submodule), t.name)


@pytest.mark.parametrize("t", [t for t in MODEL.types if not t.constructors][:1] +
                         [MODEL.find("Brushes")], ids=lambda t: t.name)
def test_a_class_without_constructors_refuses_calls(t):
    with pytest.raises(TypeError, match="type has no available constructor"):
        python_type(t)()


def test_a_class_capsule_converts_through_its_two_slots():
    import ctypes
    get = ctypes.pythonapi.PyCapsule_GetPointer
    get.restype, get.argtypes = ctypes.c_void_p, [ctypes.py_object, ctypes.c_char_p]
    capsule = getattr(canvix, "_C_APIT_FontConverter+FontNameConverter")
    table = ctypes.cast(get(capsule, b"tovrin.canvix._C_APIT_FontConverter+FontNameConverter"),
                        ctypes.POINTER(ctypes.c_void_p))
    to_clr = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, ctypes.POINTER(ctypes.c_void_p))(table[0])
    to_py = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)(table[1])
    handle = ctypes.c_void_p(1)
    assert to_clr(None, ctypes.byref(handle)) == 1 and not handle.value
    assert to_py(None) is None
    with pytest.raises(TypeError, match="can't build FontNameConverter value from 'int'"):
        to_clr(5, ctypes.byref(handle))


# ---- the value-structure capsules --------------------------------------------------------

# In the order the document module takes them, each with a value and its record.
VALUE_CAPSULES = [
    ("Color", lambda: canvix.Color.from_argb(0x11223344), "<BBBBi"),
    ("RectangleF", lambda: canvix.RectangleF(0.5, 1.5, 2.5, 3.5), "<dddd"),
    ("Size", lambda: canvix.Size(7, -8), "<ii"),
    ("SizeF", lambda: canvix.SizeF(7.5, 8.25), "<dd"),
    ("Rectangle", lambda: canvix.Rectangle(1, 2, 3, 4), "<iiii"),
    ("PointF", lambda: canvix.PointF(-1.5, 2.0), "<dd"),
    ("Point", lambda: canvix.Point(3, -4), "<ii"),
]


def capsule_slots(attribute):
    import ctypes
    get = ctypes.pythonapi.PyCapsule_GetPointer
    get.restype, get.argtypes = ctypes.c_void_p, [ctypes.py_object, ctypes.c_char_p]
    full_name = ("tovrin.canvix." + attribute).encode()
    return ctypes.cast(get(getattr(canvix, attribute), full_name), ctypes.POINTER(ctypes.c_void_p))


@pytest.mark.parametrize("name, make, layout", VALUE_CAPSULES, ids=[c[0] for c in VALUE_CAPSULES])
def test_value_structure_capsules_as_the_document_module_uses_them(name, make, layout):
    import ctypes
    import struct
    v1, v0 = capsule_slots("_C_APITV1_" + name), capsule_slots("_C_APIT_" + name)
    size = struct.calcsize(layout)
    copy = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, ctypes.c_void_p)(v1[0])
    point = ctypes.PYFUNCTYPE(ctypes.c_int, ctypes.py_object, ctypes.POINTER(ctypes.c_void_p))(v0[0])
    build = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_void_p)(v1[1])
    assert v0[1] == v1[1]
    cls = getattr(canvix, name)
    assert cls._tovrin_clr_castable_obj is True and not hasattr(cls, "_tovrin_clr_host")

    value = make()
    record = ctypes.create_string_buffer(size)
    assert copy(value, record) == 1
    if name == "Color":
        assert struct.unpack(layout, record.raw)[:4] == (0x11, 0x22, 0x33, 0x44)
    rebuilt = build(record)
    assert type(rebuilt) is cls and rebuilt == value and rebuilt is not value

    # The pointer converter reaches the object's own record: a write through it changes the value.
    inside = ctypes.c_void_p()
    assert point(value, ctypes.byref(inside)) == 1
    ctypes.memset(inside, 0, size)
    assert value == build(ctypes.create_string_buffer(size)) and value != rebuilt

    other = canvix.PointF() if name != "PointF" else canvix.Point()
    for convert, target in ((copy, record), (point, ctypes.byref(inside))):
        with pytest.raises(TypeError, match=r"argument should be %s, not 'tovrin\.canvix\.%s'" % (name, type(other).__name__)):
            convert(other, target)


# ---- the static-member classes -------------------------------------------------------------

STATIC_CLASSES = [t for t in MODEL.types if t.static_properties]
STATIC_FIELDS = [(t.name, p.py_name, p.kind) for t in STATIC_CLASSES for p in t.static_properties]


def field_type(kind):
    """The Python type and managed name of a field's kind: a class of the
    model or one of the hand-written value structures."""
    t = MODEL.find(kind)
    return (python_type(t), t.managed_name) if t else (getattr(canvix, kind), "System.Drawing." + kind)


@pytest.mark.parametrize("t", STATIC_CLASSES, ids=lambda t: t.name)
def test_every_static_field_reads_an_object_of_its_type(t):
    cls = python_type(t)
    before = standin.live_handles()
    for p in t.static_properties:
        if p.kind.endswith("[]"):
            continue  # arrays: the member tests
        value = getattr(cls, p.py_name)
        expected, managed = field_type(p.kind)
        # The declared type itself, never a subclass; every read makes a new object.
        assert type(value) is expected, p.py_name
        assert getattr(cls, p.py_name) is not value
        assert value.get_type().full_name == managed
        del value
    assert standin.live_handles() == before
    # Read-only: the type takes no assignment (the interpreter's wording varies).
    with pytest.raises((AttributeError, TypeError)):
        setattr(cls, t.static_properties[0].py_name, None)


def test_field_lists_of_the_static_member_classes():
    names = {t.name: [p.py_name for p in t.static_properties] for t in STATIC_CLASSES}
    assert len(names["Brushes"]) == len(names["Pens"]) == 141
    assert names["Brushes"] == names["Pens"] and names["Brushes"][:2] == ["transparent", "alice_blue"]
    assert sorted(names["SystemBrushes"]) == sorted(names["SystemPens"]) and len(names["SystemPens"]) == 33
    assert names["SystemBrushes"][8:10] == ["control_light_light", "control_light"]
    assert names["SystemPens"][8:10] == ["control_text", "control_dark"]
    assert names["SystemIcons"][-1] == "shield" and len(names["SystemFonts"]) == 8
    assert names["SystemColors"] == sorted(names["SystemPens"])


def test_system_colours_are_known_colours_each_of_its_own():
    names = [p.py_name for p in MODEL.find("SystemColors").static_properties]
    colours = [getattr(canvix.SystemColors, n) for n in names]
    assert all(c.is_known_color and not c.is_empty for c in colours)
    # The managed side writes the whole record, state word included.
    assert len({(c.to_argb(), c.to_known_color()) for c in colours}) == 33
    assert canvix.SystemColors.window == canvix.SystemColors.window != canvix.SystemColors.window_text


@pytest.mark.parametrize("cls, result", [("SystemBrushes", "Brush"), ("SystemPens", "Pen")])
def test_from_system_color(cls, result):
    owner_type, before = getattr(canvix, cls), standin.live_handles()
    standin.log()
    by_position = owner_type.from_system_color(canvix.SystemColors.control)
    by_keyword = owner_type.from_system_color(c=canvix.SystemColors.control)
    assert type(by_position) is type(by_keyword) is getattr(canvix, result)
    calls = [line.split("::")[1] for line in standin.log_lines() if "FromSystemColor(" in line]
    assert calls == ["call_000_FromSystemColor(ptr)"] * 2
    del by_position, by_keyword
    assert standin.live_handles() == before
    for args, kwargs, message in [((5,), {}, "argument should be Color, not 'int'"),
                                  ((), {}, "required argument 'c'"),
                                  ((canvix.Color(), canvix.Color()), {}, "at most 1 argument")]:
        with pytest.raises(TypeError, match=message):
            owner_type.from_system_color(*args, **kwargs)
    assert len([line for line in standin.log_lines() if "FromSystemColor(" in line]) == 2
    with pytest.raises(RuntimeError, match=r"Proxy error\(System.ArgumentException\)"):
        owner_type.from_system_color(canvix.Color.red)


Color = canvix.Color
T = canvix.ColorTranslator


@pytest.mark.parametrize("call, expected", [
    (lambda: T.to_win32(Color.from_argb(0x7F112233)), 0x332211),
    (lambda: T.to_win32(c=Color.from_argb(0x7F112233)), 0x332211),
    (lambda: T.to_ole(Color.from_argb(255, 1, 2, 3)), 0x030201),
    # A 32-bit result with the top bit set is a negative int.
    (lambda: T.to_ole(canvix.SystemColors.window), -0x7FFFFFE8),
    (lambda: T.from_ole(T.to_ole(canvix.SystemColors.window)), canvix.SystemColors.window),
    (lambda: T.from_win32(255), Color.from_argb(255, 255, 0, 0)),
    (lambda: T.from_win32(win_32_color=255), Color.from_argb(255, 255, 0, 0)),
    (lambda: T.from_win32(2.9), Color.from_argb(255, 2, 0, 0)),
    (lambda: T.from_html("#0A0B0C"), Color.from_argb(255, 10, 11, 12)),
    (lambda: T.from_html(html_color=None), Color.empty()),
    (lambda: T.to_html(Color.from_argb(255, 10, 11, 12)), "#0A0B0C"),
    (lambda: T.to_html(Color()), ""),
], ids=lambda v: "" if callable(v) else repr(v))
def test_colour_translation(call, expected):
    result = call()
    assert type(result) is type(expected) and result == expected


def test_translated_colours_keep_the_managed_state_word():
    # Equal channels, yet the colour from a system colour value stays a known colour.
    system = T.from_ole(T.to_ole(canvix.SystemColors.menu))
    plain = T.from_win32(T.to_win32(canvix.SystemColors.menu))
    assert system.to_argb() == plain.to_argb() and system != plain and system.is_known_color


@pytest.mark.parametrize("call, error, message", [
    (lambda: T.to_ole(5), TypeError, "argument should be Color, not 'int'"),
    (lambda: T.to_html(c=None), TypeError, "argument should be Color, not 'NoneType'"),
    (lambda: T.from_ole(True), TypeError, "can't build 'Int32' from 'bool'"),
    (lambda: T.from_html(5), TypeError, "String"),
    (lambda: T.from_win32(), TypeError, "win_32_color"),
    (lambda: T.from_html("teal"), RuntimeError, r"Proxy error\(System.Exception\): teal is not a valid"),
    (lambda: T.from_ole(-1), RuntimeError, r"Proxy error\(System.ArgumentException\): The value is not a system"),
])
def test_colour_translation_errors(call, error, message):
    standin.log()
    with pytest.raises(error, match=message):
        call()
    managed = [line for line in standin.log_lines() if "ColorTra" in line and not line.startswith("bind")]
    assert len(managed) == (1 if error is RuntimeError else 0)


def test_a_missing_colour_delegate_disables_its_class_only(isolated):
    lines = registered_types.output_lines(isolated("""
        import standin
        standin.hide("%s", "%s", "call_000_ToHtml")
        standin.hide("%s", "%s", "call_000_FromSystemColor")
        import tovrin.canvix as canvix
        for call in (lambda: canvix.ColorTranslator.to_win32(5), lambda: canvix.SystemBrushes.from_system_color(5),
                     lambda: canvix.SystemBrushes.control, lambda: canvix.ColorTranslator()):
            try:
                call()
            except TypeError as error:
                print(str(error).split(" - ")[-1].split(" (")[0])
        print(type(canvix.SystemPens.from_system_color(canvix.SystemColors.control)).__name__)
    """ % (ASSEMBLY, wrapper_of(MODEL.find("ColorTranslator")), ASSEMBLY, wrapper_of(MODEL.find("SystemBrushes")))))
    assert lines == ["Method 'call_000_ToHtml' not found", "Method 'call_000_FromSystemColor' not found",
                     "Method 'call_000_FromSystemColor' not found", "Method 'call_000_ToHtml' not found", "Pen"]


def test_static_member_class_casts_need_no_managed_call():
    standin.log()
    result = canvix.Brushes._cast_to(5)
    assert (result.success, result.item) == (False, None)
    assert canvix.Brushes._is_assignable(canvix.Brushes.red) is False
    with pytest.raises(TypeError, match=r"cannot convert from  'int' to 'tovrin.canvix.Brushes'"):
        canvix.Brushes._reinterpret_obj(5)
    assert not [line for line in standin.log_lines() if "Brushes" in line and "getsa" not in line]


def test_a_missing_static_member_fails_only_the_reads(isolated):
    t = MODEL.find("Brushes")
    lines = registered_types.output_lines(isolated("""
        import standin
        standin.hide("%s", "%s", "getsa_AliceBlue")
        import tovrin.canvix as canvix
        for attempt in ("transparent", "alice_blue", "red"):
            try:
                getattr(canvix.Brushes, attempt)
            except TypeError as error:
                print("getsa_AliceBlue" in str(error))
        print(canvix.Brushes._is_assignable(1), type(canvix.Pens.red).__name__)
    """ % (ASSEMBLY, wrapper_of(t))))
    assert lines == ["True", "True", "True", "False Pen"]


# ---- the generic module ------------------------------------------------------------------

generic = canvix._wrpgen._generic
# The elements with an array type; the others only have an argument converter.
TYPED = [(g.element, g.eid) for g in MODEL.generic_elements() if g.has("array")]
ELEMENTS = [eid for _, eid in TYPED]
# (attribute, the managed type its host stands for, base, interface marks), in module order.
GENERIC_TYPES = (
    [("_ArrayWrapper_" + eid, "%s[]" % dict(MODEL.array_elements).get(e, MODEL.find(e) and MODEL.find(e).managed_name),
      "_ArrayWrapper", ("_IListWrapper", "_IColWrapper", "_IterableWrapper")) for e, eid in TYPED] +
    [("_IterWrapper_" + eid,
      "System.SZGenericArrayEnumerator`1[%s]" % dict(MODEL.array_elements).get(e, MODEL.find(e) and
                                                                             MODEL.find(e).managed_name),
      None, ("_IDisposableWrapper", "_IterWrapper")) for e, eid in TYPED])


def test_the_generic_module_holds_its_types_in_order():
    assert ELEMENTS == ["3D48B6B2", "FCB07591", "ADFCB9C9", "2A1D6ECF", "A4A29720", "91E140D8", "0B12C88A",
                        "8A028265", "59F49626", "8606C0B8", "37056592", "90ED2467", "B0C6ACAA"]
    assert generic.__name__ == "tovrin.canvix._wrpgen._generic"
    assert [n for n in vars(generic) if not n.startswith("__")] == [a for a, _, _, _ in GENERIC_TYPES]
    assert not any(callable(v) and not isinstance(v, type) for v in vars(generic).values())


@pytest.mark.parametrize("attribute, managed, base, interfaces", GENERIC_TYPES, ids=[a for a, _, _, _ in GENERIC_TYPES])
def test_every_generic_type(attribute, managed, base, interfaces):
    interop = canvix._wrpgen._interop
    cls = getattr(generic, attribute)
    assert cls.__module__ + "." + cls.__qualname__ == "tovrin.canvix._wrpgen._generic." + attribute
    assert cls.__base__ is (getattr(interop, base) if base else object)
    marks = cls.__dict__
    expected = {getattr(interop, i) for i in interfaces}
    assert isinstance(marks["_additional_interfaces"], set) and isinstance(marks["_implicit_interfaces"], set)
    assert marks["_additional_interfaces"] == marks["_implicit_interfaces"] == expected
    assert marks["_tovrin_clr_host"] is None and marks["_tovrin_clr_castable_obj"] is None
    # The hosts bind their wrapper types: the managed side answers for the type.
    assert cls._type_of().full_name == managed
    with pytest.raises(TypeError, match="type has no available constructor"):
        cls()
    with pytest.raises(TypeError):
        type("Derived", (cls,), {})
    unsuccessful = cls._cast_to(42)
    assert (unsuccessful.success, unsuccessful.item) == (False, None)
    assert cls._cast_as(42).success is False and cls._is_assignable(None) is False
    # Not entered in the wrapper-type table: result look-ups never land here.
    assert "_C_APIT_" + attribute not in vars(canvix)


def test_an_iterator_type_refuses_reinterpretation():
    with pytest.raises(TypeError) as error:
        generic._IterWrapper_ADFCB9C9._reinterpret_obj(5)
    assert str(error.value) == ("cannot convert from  'int' to "
                                "'tovrin.canvix._wrpgen._generic._IterWrapper_ADFCB9C9'")


@pytest.mark.parametrize("managed_type, delegate, attribute, chained", [
    ("Tovrin.WrpGen.Generic.SiApiEnumerator_ADFCB9C9", "MoveNext", "_IterWrapper_ADFCB9C9", False),
    ("Tovrin.WrpGen.Generic.SiApiArray_3D48B6B2", "CountOf", "_ArrayWrapper_3D48B6B2", False),
    # The array needs the enumerable of its element for its iteration slot.
    ("Tovrin.WrpGen.Generic.SiApiEnumerable_90ED2467", "GetEnumerator", "_ArrayWrapper_90ED2467", True),
])
def test_a_missing_generic_delegate_fails_only_its_type(isolated, managed_type, delegate, attribute, chained):
    result = isolated("""
        import standin
        standin.hide("%s", "%s", "%s")
        import tovrin.canvix as c
        try:
            c._wrpgen._generic.%s._type_of()
        except TypeError as e:
            print(e)
            print(e.__cause__ or e.__context__)
        print(c._wrpgen._generic._ArrayWrapper_A4A29720._type_of().full_name)
    """ % (ASSEMBLY, managed_type, delegate, attribute))
    lines = registered_types.output_lines(result)
    if chained:
        assert lines[0] == "one or more refereced type is not initialized"
        assert delegate in lines[1]
    else:
        assert delegate in lines[0] and lines[1] == "None"
    assert lines[-1] == "System.Int32[]"


def test_an_iterator_type_needs_the_interop_disposable_kind(isolated):
    result = isolated("""
        import standin
        standin.hide("%s", "Tovrin.WrpGen.Interop.SiApiDisposable")
        try:
            import tovrin.canvix as c
        except ImportError as e:
            print("import failed", e)
        else:
            try:
                c._wrpgen._generic._IterWrapper_59F49626._type_of()
            except TypeError as e:
                print(e, "|", e.__cause__)
    """ % ASSEMBLY)
    lines = registered_types.output_lines(result)
    assert lines and "one or more refereced type is not initialized" in lines[0]
