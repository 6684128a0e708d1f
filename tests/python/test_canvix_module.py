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


REPORT = """
import standin
{setup}
try:
    import tovrin.canvix
except ImportError as error:
    e = error
    while e is not None:
        print(type(e).__name__, e)
        e = e.__cause__ or e.__context__
else:
    print("imported")
"""


def chain(result):
    assert result.returncode == 0, result.stderr
    return result.stdout.splitlines()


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
    lines = chain(isolated(REPORT.format(setup=setup)))
    assert lines[0] == ("ImportError One or more errors occurred while loading the module 'tovrin.canvix' "
                        "(-1006)")
    assert lines[1] == "ImportError Type initialization internal error (-1013) <%s>" % full
    assert lines[2] == "ImportError enum type '%s' is not initialized" % full
    assert lines[3].startswith("TypeError") and "Method '%s' not found" % delegate in lines[3]
    assert len(lines) == 4


def test_a_reflection_module_with_a_low_version_fails_the_import(isolated):
    setup = ("import tovrin.mirrox, tovrin_probe\n"
             "tovrin.mirrox.VERSION = tovrin_probe.make_version(22, 11, 9, 9, '22.11.9.9')")
    lines = chain(isolated(REPORT.format(setup=setup)))
    assert lines[0] == ("ImportError One or more errors occurred while loading the module 'tovrin.canvix' "
                        "(-1009)")
    assert "version ('22.11.9.9') that is lower than the referenced version" in lines[1]


def test_a_failed_binding_stays_for_the_process(isolated):
    e = next(x for x in MODEL.enums if x.name == "FontStyle")
    lines = chain(isolated("""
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
    # The stand-in gives each member its position: all values are distinct.
    assert [(m.name, m.value) for m in cls] == [(py, i) for i, (py, _) in enumerate(e.members)]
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
