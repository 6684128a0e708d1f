"""Module start-up on the real runtime: the three imports, and the failure
chains of an installation that lacks an assembly, a type or a member.

Each scenario runs in a fresh interpreter over an assembly folder of its own,
made of links to the build's assemblies and, in place of one of them, a broken
copy built for these tests.
"""
import os

import pytest

pytestmark = pytest.mark.clr_only

ASSEMBLIES = os.environ["NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin"]
BROKEN = os.path.join(os.path.dirname(ASSEMBLIES), "startup")

REPORT = """
for attempt in range(2):
    try:
        import {module}
    except ImportError as error:
        cause = error.__cause__
        print("ERROR", error)
        print("CAUSE", type(cause).__name__, cause)
    else:
        print("IMPORTED")
"""


def installation(root, replace=None, drop=None):
    """An assembly folder of links to the build's, with `drop` (a file name)
    left out of the wrapper assemblies and `replace` ((case, file name)) put
    into a folder of its own."""
    for folder in os.listdir(ASSEMBLIES):
        os.makedirs(os.path.join(root, folder))
        for name in os.listdir(os.path.join(ASSEMBLIES, folder)):
            if name not in (drop, replace and replace[1]):
                os.symlink(os.path.join(ASSEMBLIES, folder, name), os.path.join(root, folder, name))
    if replace:
        case, name = replace
        os.makedirs(os.path.join(root, case))
        os.symlink(os.path.join(BROKEN, case, name), os.path.join(root, case, name))
    return str(root)


def binding_message(type_name, assembly, method, status):
    return ("While initializing the host for the '%s (Assembly=%s)' type, an error occurred - "
            "Method '%s' not found (error=%d)" % (type_name, assembly, method, status))


def test_the_three_modules_start_on_the_real_runtime(isolated):
    result = isolated("""
        import tovrin.sweepa, tovrin.kernova, tovrin.mirrox
        import clr_control
        print(clr_control.domain_up(), clr_control.runtime_major())
        print(tovrin.sweepa.VERSION, tovrin.mirrox.Type.__module__)
    """)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["True 2", "22.12.0.0 tovrin.mirrox"]
    assert result.stderr == ""


# Statuses of the runtime's delegate binding: assembly file not found, type
# not found, member not found.
FILE_NOT_FOUND = -2147024894
TYPE_LOAD = -2146233054
MISSING_METHOD = -2146233069


@pytest.mark.parametrize("module, setup, code, cause", [
    ("tovrin.mirrox", dict(drop="WrpInterop.Tovrin.Mirrox.dll"), -1007,
     binding_message("Tovrin.WrpGen.Interop.ExchangeHost", "WrpInterop.Tovrin.Mirrox", "GetTypeName", FILE_NOT_FOUND)),
    ("tovrin.mirrox", dict(replace=("no_interop", "WrpInterop.Tovrin.Mirrox.dll")), -1007,
     binding_message("Tovrin.WrpGen.Interop.ExchangeHost", "WrpInterop.Tovrin.Mirrox", "GetTypeName", TYPE_LOAD)),
    ("tovrin.sweepa", dict(replace=("no_gil_member", "Tovrin.Sweepa.dll")), -1011,
     binding_message("Tovrin.Sweepa.PyGilHost", "Tovrin.Sweepa", "SetPyGilCallbacks", MISSING_METHOD)),
], ids=["missing assembly", "missing type", "missing member"])
def test_an_incomplete_installation_fails_the_import_with_its_binding_message(
        isolated, tmp_path, module, setup, code, cause):
    root = installation(tmp_path / "assemblies", **setup)
    result = isolated(REPORT.format(module=module), NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin=root)
    assert result.returncode == 0, result.stderr
    error = "ERROR One or more errors occurred while loading the module '%s' (%d)" % (module, code)
    # A second import fails the same way instead of using what never bound.
    assert result.stdout.splitlines() == [error, "CAUSE TypeError " + cause] * 2
