"""tovrin.scrivel: start-up and its failure codes, the sub-module tree and
every enumeration of the module (members, values, module, pickling)."""

import enum
import os
import pickle
import sys

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "codegen"))

import registered_types  # noqa: E402
import standin  # noqa: E402
from tovrin_codegen.model import load  # noqa: E402

import tovrin.mirrox as mirrox  # noqa: E402
import tovrin.scrivel as scrivel  # noqa: E402

ASSEMBLY = "WrpInterop.Tovrin.Scrivel"
MODEL = load(os.path.join(ROOT, "api", "scrivel"))

ROOT_SUBMODULES = ["buildingblocks", "comparing", "digitalsignatures", "drawing", "fields", "fonts", "framesets",
                   "layout", "lists", "loading", "mailmerging", "markup", "math", "notes", "properties", "rendering",
                   "replacing", "reporting", "saving", "settings", "shaping", "tables", "themes", "vba",
                   "webextensions", "pdf2word"]
NESTED = {"drawing": ["charts", "ole"], "pdf2word": ["utils", "ocr", "import", "fixedformats", "dsr"],
          "pdf2word.utils": ["textcorrection"], "pdf2word.import": ["decryption"]}


def owner(path):
    return registered_types.owner(scrivel, path)


def submodules_of(module):
    return [name for name, value in vars(module).items()
            if type(value) is type(sys) and not name.startswith("_")]


# ---- start-up ---------------------------------------------------------------------

def test_versions_and_the_wrpgen_package():
    assert str(scrivel.VERSION) == "23.2.0.0"
    assert str(scrivel._BACKWARD_COMPATIBILITY_THRESHOLD) == "22.6.0.0"
    assert type(scrivel.VERSION) is scrivel._ModuleVersionType
    assert scrivel._wrpgen._interop.__name__ == "tovrin.scrivel._wrpgen._interop"
    assert scrivel._wrpgen._generic.__name__ == "tovrin.scrivel._wrpgen._generic"
    names = list(vars(scrivel))
    assert names.index("_FieldDescrType") < names.index("_MixMethodDescrType") < names.index("buildingblocks")


def test_the_sub_module_tree():
    # The root's sub-modules in build order, `pdf2word` last; each parent's
    # own sub-modules come first in it, in their order.
    assert submodules_of(scrivel) == ROOT_SUBMODULES
    for parent, children in NESTED.items():
        assert submodules_of(owner(parent)) == children
    paths = ROOT_SUBMODULES + [p + "." + c for p, cs in NESTED.items() for c in cs]
    assert sorted(paths) == sorted(s.path for s in MODEL.submodules)
    for path in paths:
        assert owner(path).__name__ == "tovrin.scrivel." + path
        # Attributes of their parent only: no dotted name is a module of its own.
        assert "tovrin.scrivel." + path not in sys.modules
    # A parent's sub-modules come before its enumerations.
    assert [n for n in vars(scrivel.drawing) if not n.startswith("__")][:3] == ["charts", "ole", "ArrowLength"]


def test_a_sub_module_cannot_be_imported_by_its_dotted_name():
    for name in ("tovrin.scrivel.saving", "tovrin.scrivel.drawing.charts"):
        with pytest.raises(ModuleNotFoundError):
            __import__(name)


HEAD = "ImportError One or more errors occurred while loading the module 'tovrin.scrivel' (%d)"


def test_a_missing_drawing_capsule_fails_with_its_name(isolated):
    setup = ("import tovrin.canvix\n"
             "del tovrin.canvix._C_APITV1_Point")
    lines = registered_types.import_report(isolated, "tovrin.scrivel", setup)
    assert lines[0] == HEAD % -1009
    assert lines[1] == "ImportError can't import capsule 'tovrin.canvix._C_APITV1_Point'"
    assert lines[2].startswith("AttributeError") and "_C_APITV1_Point" in lines[2]


@pytest.mark.parametrize("dependency", ["canvix", "mirrox"])
def test_a_dependency_with_a_low_version_fails_with_1009(isolated, dependency):
    setup = ("import tovrin.canvix, tovrin_probe\n"
             "tovrin.%s.VERSION = tovrin_probe.make_version(22, 11, 9, 9, '22.11.9.9')" % dependency)
    lines = registered_types.import_report(isolated, "tovrin.scrivel", setup)
    assert lines[0] == HEAD % -1009
    assert "tovrin.%s" % dependency in lines[1]
    assert "version ('22.11.9.9') that is lower than the referenced version" in lines[1]


def test_a_low_sweepa_version_fails_with_1008(isolated):
    # The other dependencies are imported first, while the version still passes.
    setup = ("import tovrin.canvix, tovrin.mirrox, tovrin.sweepa, tovrin_probe\n"
             "tovrin.sweepa.VERSION = tovrin_probe.make_version(22, 11, 9, 9, '22.11.9.9')")
    lines = registered_types.import_report(isolated, "tovrin.scrivel", setup)
    assert lines[0] == HEAD % -1008
    assert "tovrin.sweepa" in lines[1] and "lower than the referenced version" in lines[1]


@pytest.mark.parametrize("name, delegate", [
    ("SaveFormat", "btp_GetType"),                 # a root enumeration
    ("AxisBuiltInUnit", "getsa_Percentage"),       # drawing.charts, nested
    ("TextLanguage", "getsa_Persian"),             # pdf2word.ocr, nested, 64-bit
    ("ShapeMarkupLanguage", "getsa_Vml"),          # drawing, byte-valued
])
def test_a_missing_enumeration_delegate_fails_the_import(isolated, name, delegate):
    e = next(x for x in MODEL.enums if x.name == name)
    full = "%s.%s" % (MODEL.python_module(e.submodule), e.name)
    setup = 'standin.hide("%s", "%s", "%s")' % (ASSEMBLY, MODEL.wrapper_type_name(e), delegate)
    lines = registered_types.import_report(isolated, "tovrin.scrivel", setup)
    assert lines[:3] == [HEAD % -1006, "ImportError Type initialization internal error (-1013) <%s>" % full,
                         "ImportError enum type '%s' is not initialized" % full]
    assert lines[3].startswith("TypeError") and "Method '%s' not found" % delegate in lines[3]


# ---- the enumerations ------------------------------------------------------------------

def test_enumeration_counts():
    assert len(MODEL.enums_of("")) == 50
    assert sum(1 for v in vars(scrivel).values() if isinstance(v, type) and issubclass(v, enum.IntEnum)) == 50
    assert len(scrivel.drawing.ShapeType) == 250
    assert list(scrivel.drawing.ShapeType)[-1].name == "MIN_VALUE"


@pytest.mark.parametrize("e", MODEL.enums, ids=lambda e: "%s.%s" % (e.submodule, e.name) if e.submodule else e.name)
def test_every_enumeration(e):
    cls = getattr(owner(e.submodule), e.name)
    assert issubclass(cls, enum.IntEnum)
    # The stand-in gives each member its position: all values are distinct.
    assert [(m.name, m.value) for m in cls] == [(py, i) for i, (py, _) in enumerate(e.members)]
    assert cls.__module__ == "tovrin.scrivel"
    assert cls.__qualname__ == (e.submodule + "." + e.name if e.submodule else e.name)
    assert cls.__dict__["_tovrin_clr_castable_obj"] is Ellipsis
    last = list(cls)[-1]
    # Found through its dotted path from the root module, which protocol 4 names.
    for protocol in range(4, pickle.HIGHEST_PROTOCOL + 1):
        assert pickle.loads(pickle.dumps(last, protocol)) is last


def test_byte_values_cross_without_sign(isolated):
    e = next(x for x in MODEL.enums if x.name == "ShapeMarkupLanguage")
    result = isolated("""
        import standin
        standin.script_result("%s", "%s", "getsa_Vml", 200)
        import tovrin.scrivel
        print(int(tovrin.scrivel.drawing.ShapeMarkupLanguage.VML))
    """ % (ASSEMBLY, MODEL.wrapper_type_name(e)))
    assert result.stdout.split() == ["200"], result.stderr


@pytest.mark.parametrize("cls_path", ["drawing.ShapeMarkupLanguage", "pdf2word.ocr.TextLanguage", "SaveFormat"])
def test_a_member_round_trips_through_its_boxed_value(cls_path):
    sub, _, name = cls_path.rpartition(".")
    cls = getattr(owner(sub), name)
    member = list(cls)[-1]
    boxed = member._as_uni_enum()
    assert isinstance(boxed, mirrox.Enum)
    assert cls._cast_to(boxed).item is member
    assert cls._cast_as(boxed).item is member
    assert member.get_type().full_name == "%s.%s" % (
        next(e.namespace for e in MODEL.enums if e.name == name), name)
