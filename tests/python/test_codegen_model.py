"""The generator's model checks: faults in model data are refused with the
file and member named, before any code is written. Also the C# emitter's own
checks: the members a runtime version lacks, kept as data beside the C# side,
and what it refuses to write rather than guess (what the generated assembly
does is tested on the real runtime)."""

import os
import re
import sys
import textwrap
from pathlib import Path

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "codegen"))

from tovrin_codegen import emit_clr  # noqa: E402
from tovrin_codegen.clr_common import ClrEmitError, load_lacking  # noqa: E402
from tovrin_codegen.generics import ITER_DELEGATES, ITERABLE_DELEGATES, array_delegates, managed_type  # noqa: E402
from tovrin_codegen.model import ModelError, load  # noqa: E402
from tovrin_codegen.signatures import all_signatures  # noqa: E402
from tovrin_codegen.validate import validate  # noqa: E402

MODULE = """\
module: tovrin.probe
word: probe
builder: 0000ABCD
assembly: WrpInterop.Tovrin.Probe
wrapper_namespace: Tovrin.Probe
version: [22, 12, 0, 0]
threshold: [22, 6, 0, 0]
namespaces: [Probe]
arrays: {str: CBE911FC}
"""

GOOD_TYPE = """\
- name: Thing
  host: "11111111"
  wrapper: "22222222"
  methods: |
    find = Find(name: str) -> Thing
    find = Find(name: str, exact: bool) -> Thing
  properties: |
    name = Name: str rw
  expect: {delegates: 9, method_table: 8, properties: 1}
"""


def model(tmp_path, types):
    (tmp_path / "module.yaml").write_text(MODULE)
    (tmp_path / "Probe.yaml").write_text("namespace: Probe\ntypes:\n" + textwrap.dedent(types))
    return tmp_path


def test_the_mirrox_model_validates():
    module = load(os.path.join(ROOT, "api", "mirrox"))
    validate(module)
    t = module.find("Type")
    assert module.wrapper_type_name(t) == "WrpNs_Tovrin.WrpNs_Mirrox.WrpCs_Type_C6480AB9"
    assert t.delegates()[:4] == ["call_000_GetType", "call_001_GetType", "call_002_GetType", "call_003_GetType"]
    assert t.delegates()[-5:] == ["btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
                                  "btp_IsAssignable"]


def test_a_good_model_validates(tmp_path):
    validate(load(model(tmp_path, GOOD_TYPE)))


@pytest.mark.parametrize("change, message", [
    (("-> Thing\n    find", "-> Thing\n    other = Other() -> bool\n    find"), "not adjacent"),
    (("name: str) -> Thing", "name: text) -> Thing"), "unknown argument kind 'text'"),
    (("-> Thing\n", "-> Thingy\n"), "unknown result kind 'Thingy'"),
    (("(name: str, exact", "(name: str, name"), "duplicate keyword 'name'"),
    (("delegates: 9", "delegates: 10"), "9 delegates, the type states 10"),
    (('host: "11111111"', 'host: "1111111x"'), "not eight upper-case hex digits"),
    # YAML reads digits as a number, with a leading 0 in octal.
    (('host: "11111111"', "host: 01111111"), "quote identifiers made of digits only"),
    (("  expect", "  validity: [Nothing]\n  expect"), "unknown type 'Nothing' in the validity chain"),
    (("  expect", "  validity: [iterable 0000ABCD]\n  expect"), "no generic iterable '0000ABCD'"),
    (("  expect", "  iterable: 0000ABCD\n  expect"), "no generic iterable '0000ABCD'"),
    (("  expect", "  interfaces: [INothing]\n  expect"), "unknown interface 'INothing'"),
    (("  expect", "  base: Nothing\n  expect"), "unknown type 'Nothing'"),
    (("  expect", "  kind: static\n  constructors: |\n    ()\n  expect"), "has no constructors"),
    (("name = Name: str rw", "find = Name: str"), "duplicate Python member name 'find'"),
    (("  expect", "  item: Nothing\n  expect"), "unknown item kind 'Nothing'"),
    (("  expect", "  item_set: true\n  expect"), "item_set without item"),
    (("  expect", "  lends: [Thing]\n  expect"), "lends from 'Thing', which is no interface"),
    (("exact: bool) -> Thing\n", "exact: bool) -> Thing\n    find <- Nothing\n"), "no overloads of 'find' in 'Nothing'"),
    (("  properties: |\n", "  properties: |\n    other <- Thing\n"), "cannot read property"),
    (("    find = Find(name: str) -> Thing\n", "    other <- Thing\n    find = Find(name: str) -> Thing\n"),
     "inherits overloads outside its own group"),
    (("name: str) -> Thing", "name: str?) -> Thing"), "unknown argument kind 'str\\?'"),
    (("name: str) -> Thing", "name: list<bool>) -> Thing"), "unknown argument kind 'list<bool>'"),
])
def test_model_faults_are_refused(tmp_path, change, message):
    old, new = change
    assert old in GOOD_TYPE
    with pytest.raises(ModelError, match=message):
        validate(load(model(tmp_path, GOOD_TYPE.replace(old, new))))


MEMBER_SHAPES = """\
- name: Base
  host: "33333333"
  wrapper: "44444444"
  kind: abstract
  methods: |
    copy = Copy(deep: bool) -> Base
- name: Derived
  host: "55555555"
  wrapper: "66666666"
  base: Base
  methods: |
    copy = Copy() -> Derived
    copy <- Base
  properties: |
    count = Count: int
    limit = Limit: int? rw
  item: str
  item_set: true
  context_manager: true
  expect: {delegates: 11, method_table: 10, properties: 2}
"""


def test_member_shapes_bind_what_their_type_owns(tmp_path):
    module = load(model(tmp_path, MEMBER_SHAPES))
    validate(module)
    derived = module.find("Derived")
    # The inherited overload binds nothing of the derived type's own.
    assert derived.delegates() == ["call_000_Copy", "get_Count", "get_Limit", "set_Limit", "btp_SqGetItem",
                                   "btp_SqSetItem", "btp_TypeOf", "btp_CastTo", "btp_ReInterpretObj", "btp_CastAs",
                                   "btp_IsAssignable"]
    (copy,) = derived.methods
    assert copy.is_group and [o.inherited_from for o in copy.overloads] == [None, "Base"]


def test_duplicate_identifiers_across_types(tmp_path):
    second = GOOD_TYPE.replace("name: Thing", "name: Other").replace('wrapper: "22222222"', 'wrapper: "33333333"')
    with pytest.raises(ModelError, match="duplicate host identifier '11111111'"):
        validate(load(model(tmp_path, GOOD_TYPE + second)))


@pytest.mark.parametrize("readers, message", [
    ("{Thing: Thing}", "item reader of 'Thing', which has no array"),
    ("{str: text}", "item reader of 'str': unknown argument kind 'text'"),
])
def test_item_readers_are_checked(tmp_path, readers, message):
    root = model(tmp_path, GOOD_TYPE)
    (root / "module.yaml").write_text(MODULE + "item_readers: %s\n" % readers)
    with pytest.raises(ModelError, match=message):
        validate(load(root))


MODEL_FOLDERS = sorted(
    name for name in os.listdir(os.path.join(ROOT, "api"))
    if os.path.isfile(os.path.join(ROOT, "api", name, "module.yaml")))


@pytest.mark.parametrize("folder", MODEL_FOLDERS)
def test_every_model_folder_loads_and_validates(folder):
    validate(load(os.path.join(ROOT, "api", folder)))


def test_types_of_the_same_name_in_two_sub_modules(tmp_path):
    (tmp_path / "module.yaml").write_text(MODULE.replace("namespaces: [Probe]", "namespaces: [Probe, P.A, P.B]")
                                          + "submodules: [a, b]\n")
    (tmp_path / "Probe.yaml").write_text("namespace: Probe\ntypes:\n- {name: Base, host: A0000001, wrapper: B0000001}\n")
    for ns, sub, n in (("P.A", "a", 2), ("P.B", "b", 3)):
        (tmp_path / ("%s.yaml" % ns)).write_text(
            "namespace: %s\nsubmodule: %s\nbuilder: C000000%d\ntypes:\n"
            "- {name: Data, host: A000000%d, wrapper: B000000%d, base: Base}\n"
            "- {name: User, host: A000001%d, wrapper: B000001%d, base: Data}\n" % (ns, sub, n, n, n, n, n))
    module = load(tmp_path)
    validate(module)
    # A bare name means the same sub-module first, then the root; a dotted one
    # names the sub-module.
    assert module.find("Data", "a").host == "A0000002" and module.find("Data", "b").host == "A0000003"
    assert module.find("b.Data").host == "A0000003" and module.find("Base", "a").host == "A0000001"
    assert module.find("Data") is None


def test_document_module_enumerations_so_far():
    module = load(os.path.join(ROOT, "api", "scrivel"))
    validate(module)
    root = [enum for enum in module.enums if not enum.submodule]
    assert len(root) == 50
    border_type = next(enum for enum in root if enum.name == "BorderType")
    assert module.wrapper_type_name(border_type) == "WrpNs_Tovrin.WrpNs_Scrivel.WrpCs_BorderTy_7F9E1ECA"


def nested_model(tmp_path, files, order):
    """A module of sub-modules only: {namespace: (submodule, parent, builder, enums)}."""
    namespaces = sorted(files)
    (tmp_path / "module.yaml").write_text(MODULE.replace("namespaces: [Probe]", "namespaces: [%s]" % ", ".join(
        namespaces)) + "submodules: [%s]\n" % ", ".join(order))
    for ns, (sub, parent, builder, enums) in files.items():
        text = "namespace: %s\nsubmodule: %s\nbuilder: %s\n" % (ns, sub, builder)
        text += ("parent: %s\n" % parent) if parent else ""
        text += "enums:\n" + "".join("- {name: %s, host: '%s', wrapper: '%s', members: 'A = A'}\n" % e for e in enums)
        (tmp_path / ("%s.yaml" % ns)).write_text(text)
    return load(tmp_path)


def test_nested_sub_modules_are_keyed_by_their_path(tmp_path):
    module = nested_model(tmp_path, {
        "P.A": ("a", None, "0000000A", [("Kind", "10000001", "20000001")]),
        "P.A.B": ("b", "a", "0000000B", [("Kind", "10000002", "20000002")]),
        "P.C": ("b", None, "0000000C", []),
    }, ["a", "a.b", "b"])
    validate(module)
    # Names are unique per parent only; identifiers take the builder's digits.
    assert [(s.path, s.ident) for s in module.submodules] == [("a", "0000000A_a"), ("a.b", "0000000B_b"),
                                                              ("b", "0000000C_b")]
    assert [s.path for s in module.children_of("")] == ["a", "b"]
    assert [(e.submodule, module.python_module(e.submodule)) for e in module.enums] == [
        ("a", "tovrin.probe.a"), ("a.b", "tovrin.probe.a.b")]


@pytest.mark.parametrize("files, order, message", [
    ({"P.A": ("a", "x", "0000000A", [])}, ["x.a"], "unknown parent sub-module 'x'"),
    ({"P.A": ("a", None, "0000000A", []), "P.B": ("a", None, "0000000B", [])}, ["a", "a"],
     "duplicate sub-module 'a'"),
    ({"P.A": ("a", None, "0000000A", [("b", "10000001", "20000001")]), "P.B": ("b", "a", "0000000B", [])},
     ["a", "a.b"], "tovrin.probe.a: duplicate attribute 'b'"),
    ({"P.A": ("a", None, "0000000A", []), "P.B": ("b", None, "0000000A", [])}, ["a", "b"],
     "duplicate sub-module builder '0000000A'"),
])
def test_sub_module_faults_are_refused(tmp_path, files, order, message):
    with pytest.raises(ModelError, match=message):
        validate(nested_model(tmp_path, files, order))


# ---- the C# emitter ------------------------------------------------------------------

LACKING = Path(ROOT) / "clr" / "mirrox" / "lacking_members.txt"


def thing(tmp_path, methods):
    """The probe model with one class Thing: `methods`, and a writable property."""
    return load(model(tmp_path, """\
        - name: Thing
          host: "11111111"
          wrapper: "22222222"
          methods: |
%s
          properties: |
            name = Name: str rw
        """ % textwrap.indent(methods, " " * 12)))


def csharp(module, lacking=frozenset()):
    return emit_clr.sources(module, lacking)["WrpInterop.Tovrin.Probe.cs"]


def test_the_reflection_assembly_defines_every_delegate_the_module_binds():
    mirrox = load(os.path.join(ROOT, "api", "mirrox"))
    files = emit_clr.sources(mirrox, load_lacking(LACKING, mirrox))
    text = "\n".join(files.values())
    defined = {}
    for namespace, body in re.findall(r"namespace (\S+)\n\{\n(.*?)\n\}\n", text, re.S):
        cls = re.search(r"class (\w+)", body).group(1)
        defined["%s.%s" % (namespace, cls)] = re.findall(r"^        static \S+ (\w+)\(", body, re.M)
    expected = {mirrox.wrapper_type_name(t): t.delegates() for t in mirrox.types}
    for element, eid in mirrox.arrays:
        expected[managed_type(eid)] = [name for name, _, _ in array_delegates(mirrox, element)]
        if element != "Object":
            expected[managed_type(eid, "Enumerable")] = [name for name, _, _ in ITERABLE_DELEGATES]
            expected[managed_type(eid, "Enumerator")] = [name for name, _, _ in ITER_DELEGATES]
    assert defined == expected


def test_the_runtimes_lacking_members_are_members_of_the_model(tmp_path):
    mirrox = load(os.path.join(ROOT, "api", "mirrox"))
    lacking = load_lacking(LACKING, mirrox)
    assert "System.Type.IsByRefLike" in lacking and "System.Type.IsSZArray" not in lacking
    stale = tmp_path / "lacking.txt"
    stale.write_text("# comment\nSystem.Type.IsByRefLike\n\nSystem.Type.NoSuchMember  # gone\n")
    with pytest.raises(ModelError, match=r"lacking.txt:4: 'System.Type.NoSuchMember' names no member"):
        load_lacking(stale, mirrox)


def test_a_lacking_member_raises_instead_of_calling(tmp_path):
    source = csharp(thing(tmp_path, "find = Find(name: str) -> Thing\nfind = Find(name: str, exact: bool) -> Thing"),
                    frozenset({"Probe.Thing.Find"}))
    assert source.count('Bridge.Report(Lacking.Member("Probe.Thing", "Find"));') == 2
    assert ".Find(" not in source
    # The property setter still calls the real member.
    assert "((global::Probe.Thing)Bridge.Target(a0)).Name = Strings.From(a1);" in source


def test_out_parameters_cross_as_by_reference_ones(tmp_path):
    module = thing(tmp_path, "take = Take(value: out object) -> bool\nput = Put(value: ref object)")
    take, put = [m.overloads[0].params[0] for m in module.find("Thing").methods]
    assert (take.by_ref, take.out, put.by_ref, put.out) == (True, True, True, False)
    signatures = {name: params for name, _, params in all_signatures(module, module.find("Thing"))}
    assert signatures["call_000_Take"] == signatures["call_000_Put"] == ["void*", "const VariantArg*", "PyObject**"]
    source = csharp(module)
    assert "var result = ((global::Probe.Thing)Bridge.Target(a0)).Take(out r0);" in source
    assert "object r0 = PyValues.FromPython(a1);" in source and ".Put(ref r0);" in source
    # A value kind passes its value and a pointer for the value it comes back as.
    source = csharp(thing(tmp_path, "step = Step(at: ref int, done: out bool)"))
    assert "int r0 = a1;\n                bool r1;\n                ((global::Probe.Thing)Bridge.Target(a0))" \
           ".Step(ref r0, out r1);\n                *a2 = r0;\n                *a4 = r1 ? (byte)1 : (byte)0;" in source


@pytest.mark.parametrize("line, named", [
    ("stamp = Stamp(at: datetime)", "datetime"),
    ("span = Span() -> timedelta", "timedelta"),
    ("count = Count(value: int?)", "nullable"),
])
def test_kinds_the_emitter_does_not_write_fail_the_generation(tmp_path, line, named):
    with pytest.raises(ClrEmitError, match="Thing: .*%s" % named):
        csharp(thing(tmp_path, line))
