"""The generator's C# emitter for the real runtime: the members a runtime
version lacks, kept as data beside the C# side, and what the emitter refuses
to write rather than guess. What the generated assembly does is tested on the
real runtime (test_clr_mirrox.py and the tests marked `clr`)."""

import os
import sys
import textwrap
from pathlib import Path

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "codegen"))

from tovrin_codegen import emit_clr  # noqa: E402
from tovrin_codegen.clr_common import ClrEmitError, load_lacking  # noqa: E402
from tovrin_codegen.model import ModelError, load  # noqa: E402
from tovrin_codegen.signatures import all_signatures  # noqa: E402

MIRROX = load(os.path.join(ROOT, "api", "mirrox"))
LACKING = Path(ROOT) / "clr" / "mirrox" / "lacking_members.txt"

PROBE = """\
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


def probe(tmp_path, methods):
    (tmp_path / "module.yaml").write_text(PROBE)
    (tmp_path / "Probe.yaml").write_text(textwrap.dedent("""\
        namespace: Probe
        types:
        - name: Thing
          host: "11111111"
          wrapper: "22222222"
          methods: |
        %s
          properties: |
            name = Name: str rw
        """) % textwrap.indent(methods, " " * 4))
    return load(tmp_path)


def test_the_runtimes_lacking_members_are_members_of_the_model(tmp_path):
    lacking = load_lacking(LACKING, MIRROX)
    assert "System.Type.IsByRefLike" in lacking and "System.Type.IsSZArray" not in lacking
    stale = tmp_path / "lacking.txt"
    stale.write_text("# comment\nSystem.Type.IsByRefLike\n\nSystem.Type.NoSuchMember  # gone\n")
    with pytest.raises(ModelError, match=r"lacking.txt:4: 'System.Type.NoSuchMember' names no member"):
        load_lacking(stale, MIRROX)


def test_a_lacking_member_raises_instead_of_calling(tmp_path):
    module = probe(tmp_path, "find = Find(name: str) -> Thing\nfind = Find(name: str, exact: bool) -> Thing")
    source = emit_clr.sources(module, frozenset({"Probe.Thing.Find"}))["WrpInterop.Tovrin.Probe.cs"]
    assert source.count('Bridge.Report(Lacking.Member("Probe.Thing", "Find"));') == 2
    assert ".Find(" not in source
    # The property setter still calls the real member.
    assert "((global::Probe.Thing)Bridge.Target(a0)).Name = Strings.From(a1);" in source


def test_out_parameters_cross_as_by_reference_ones(tmp_path):
    module = probe(tmp_path, "take = Take(value: out object) -> bool\nput = Put(value: ref object)")
    take, put = [m.overloads[0].params[0] for m in module.find("Thing").methods]
    assert (take.by_ref, take.out, put.by_ref, put.out) == (True, True, True, False)
    signatures = {name: params for name, _, params in all_signatures(module, module.find("Thing"))}
    assert signatures["call_000_Take"] == signatures["call_000_Put"] == ["void*", "const VariantArg*", "PyObject**"]
    source = emit_clr.sources(module, frozenset())["WrpInterop.Tovrin.Probe.cs"]
    assert "var result = ((global::Probe.Thing)Bridge.Target(a0)).Take(out r0);" in source
    assert "object r0 = MemberValues.Open(a1);" in source and ".Put(ref r0);" in source


@pytest.mark.parametrize("line, named", [
    ("stamp = Stamp(at: datetime)", "datetime"),
    ("span = Span() -> timedelta", "timedelta"),
    ("count = Count(value: int?)", "nullable"),
])
def test_kinds_the_emitter_does_not_write_fail_the_generation(tmp_path, line, named):
    with pytest.raises(ClrEmitError, match="Thing: .*%s" % named):
        emit_clr.sources(probe(tmp_path, line), frozenset())
