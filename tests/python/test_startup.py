"""Module start-up as the user sees it when the platform is incomplete or broken.

Each scenario runs in a fresh interpreter: a failed start leaves process state
(a loaded library, bound hosts) behind by design.
"""
import os

import pytest

MEMBER_NOT_FOUND = -2146233069

REPORT = """
import sys, standin, traceback
{setup}
for attempt in range(2):
    try:
        import tovrin.sweepa
    except ImportError as error:
        cause = error.__cause__
        print("ERROR", error)
        print("CAUSE", type(cause).__name__, cause)
        print("CONTEXT-IS-CAUSE", error.__context__ is cause)
    else:
        print("IMPORTED")
print("JOINS", sum(line.endswith("GcHost::Join()") for line in standin.log_lines()))
"""


def _binding_message(type_name, method, status=MEMBER_NOT_FOUND):
    return ("While initializing the host for the '%s (Assembly=Tovrin.Sweepa)' type, an error occurred - "
            "Method '%s' not found (error=%d)" % (type_name, method, status))


@pytest.mark.parametrize("type_name, method, code, joins", [
    ("Tovrin.Sweepa.PyGilHost", "SetPyGilCallbacks", -1011, 0),
    ("Tovrin.Sweepa.GcHost", "Initialize", -1011, 0),
    ("Tovrin.Sweepa.GcHost", "Join", -1011, 0),
    ("Tovrin.WrpGen.Interop.ExchangeHost", "InitServices", -1007, 0),
    ("Tovrin.WrpGen.Interop.ExchangeHost", "GetTypeName", -1007, 0),
])
def test_missing_member_fails_the_import_with_its_binding_message(isolated, type_name, method, code, joins):
    setup = "standin.log(True)\nstandin.hide('Tovrin.Sweepa', %r, %r)" % (type_name, method)
    result = isolated(REPORT.format(setup=setup))
    assert result.returncode == 0, result.stderr
    error = "ERROR One or more errors occurred while loading the module 'tovrin.sweepa' (%d)" % code
    cause = "CAUSE TypeError " + _binding_message(type_name, method)
    # A second import fails the same way instead of using what never bound.
    assert result.stdout.splitlines() == [error, cause, "CONTEXT-IS-CAUSE True"] * 2 + ["JOINS %d" % joins]


def test_unraisable_builder_is_bound_before_the_str_builder(isolated):
    setup = ("standin.hide('Tovrin.Sweepa', 'Tovrin.WrpGen.Interop.ExchangeHost', 'SetPyStrBuilderCallback')\n"
             "standin.hide('Tovrin.Sweepa', 'Tovrin.WrpGen.Interop.ExchangeHost', "
             "'SetPyUnraisableStrBuilderCallback')")
    result = isolated(REPORT.format(setup=setup))
    assert "Method 'SetPyUnraisableStrBuilderCallback' not found" in result.stdout


def test_sweepa_starts_without_an_object_host(isolated):
    setup = "standin.hide('Tovrin.Sweepa', 'Tovrin.WrpGen.Interop.ObjectHost')"
    result = isolated(REPORT.format(setup=setup))
    assert result.stdout.splitlines()[:2] == ["IMPORTED", "IMPORTED"], result.stderr


def test_missing_wrapper_library_fails_with_1007(isolated, tmp_path):
    # No runtime folder under the variable: the executable's folder is used,
    # and it holds no wrapper library.
    result = isolated(REPORT.format(setup=""), NETCORE_WRAPPER_NETCORE_DIR_tovrin=str(tmp_path))
    lines = result.stdout.splitlines()
    assert lines[:3] == ["ERROR One or more errors occurred while loading the module 'tovrin.sweepa' (-1007)",
                         "CAUSE TypeError DynamicLibrary::load", "CONTEXT-IS-CAUSE True"], result.stderr
    assert lines[3].startswith("ERROR One or more errors occurred while loading the module 'tovrin.sweepa'")


def test_failed_domain_start_reports_the_status_in_hex(isolated):
    setup = "standin.script_result(None, None, 'coreclr_initialize', -2147024894)"
    result = isolated(REPORT.format(setup=setup))
    assert "CAUSE TypeError coreclr_initialize failed - status:0x80070002" in result.stdout, result.stderr


def test_interpreter_exit_joins_the_collector_then_shuts_the_runtime_down(isolated, tmp_path):
    log_file = tmp_path / "calls.log"
    result = isolated("import tovrin.sweepa", TOVRIN_STANDIN_LOG_FILE=str(log_file))
    assert result.returncode == 0, result.stderr
    lines = log_file.read_text().splitlines()
    calls = [line for line in lines if "GcHost::" in line and not line.startswith("bind ") or line.startswith("coreclr_")]
    assert calls == ["coreclr_initialize TovrinCLRHostDomain",
                     "Tovrin.Sweepa Tovrin.Sweepa.GcHost::Initialize()",
                     "Tovrin.Sweepa Tovrin.Sweepa.GcHost::Join()",
                     "coreclr_shutdown"]


def test_tracing_and_a_second_module_reusing_the_runtime(isolated, tmp_path):
    log_file = tmp_path / "calls.log"
    code = """
        import tovrin.sweepa, tovrin_probe
        print("PROBE-BEFORE", tovrin_probe.host_state()["started"])
        tovrin_probe.start("WrpInterop.Tovrin.Kernova")
        state = tovrin_probe.host_state()
        print("PROBE-AFTER", state["first_load"], state["domain_ready"])
    """
    result = isolated(code, COREHOST_TRACE="1", TOVRIN_STANDIN_LOG_FILE=str(log_file))
    assert result.returncode == 0, result.stderr
    out = result.stdout
    # Separate state: the probe's runtime host is not sweepa's, and finds the
    # runtime loaded instead of loading it.
    assert "PROBE-BEFORE False\n" in out and "PROBE-AFTER False True\n" in out
    assert out.startswith("CLR host tracing enabled\r\nInitializing .NET Core host...\r\n")
    assert out.count("Using existed module...\r\n") == 1
    assert out.count("Creating default AppDomain...\r\n") == 1
    assert "Shutdowning .NET Core host...\r\n.NET Core host is down: 0\r\n" in out
    calls = log_file.read_text().splitlines()
    assert sum(line.startswith("coreclr_initialize") for line in calls) == 1
    assert sum(line == "coreclr_shutdown" for line in calls) == 1


@pytest.mark.parametrize("value", ["0", "-1", "abc", ""])
def test_tracing_stays_off_unless_positive(isolated, value):
    result = isolated("import tovrin.sweepa", COREHOST_TRACE=value)
    assert result.returncode == 0, result.stderr
    assert result.stdout == ""


def test_kernova_style_start_needs_the_object_host(isolated):
    code = """
        import tovrin.sweepa, tovrin_probe, standin
        standin.hide('WrpInterop.Tovrin.Kernova', 'Tovrin.WrpGen.Interop.ObjectHost', 'Dispose')
        try:
            tovrin_probe.start("WrpInterop.Tovrin.Kernova")
        except TypeError as error:
            print(error)
    """
    result = isolated(code)
    assert result.stdout.strip() == (
        "While initializing the host for the 'Tovrin.WrpGen.Interop.ObjectHost "
        "(Assembly=WrpInterop.Tovrin.Kernova)' type, an error occurred - Method 'Dispose' not found "
        "(error=%d)" % MEMBER_NOT_FOUND), result.stderr
