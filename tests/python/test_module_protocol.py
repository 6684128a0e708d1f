"""Dependency imports with the version check, and the start-up error reports."""
import sys
import types

import pytest

import tovrin.sweepa  # noqa: F401  (starts the runtime first, as in every module)
import tovrin_probe

REFERENCED = (22, 12, 0, 0)
PREFIX = "Unable to import module dependencies. Cannot import the fake_dep module. "


def _version(text):
    return tovrin_probe.make_version(*map(int, text.split(".")), text)


@pytest.fixture
def dependency():
    """Installs a module `fake_dep` with the given version attributes."""
    def install(version="22.12.0.0", threshold="22.6.0.0"):
        module = types.ModuleType("fake_dep")
        if version is not None:
            module.VERSION = _version(version) if isinstance(version, str) else version
        if threshold is not None:
            module._BACKWARD_COMPATIBILITY_THRESHOLD = (
                _version(threshold) if isinstance(threshold, str) else threshold)
        sys.modules["fake_dep"] = module
        return module
    yield install
    sys.modules.pop("fake_dep", None)


@pytest.mark.parametrize("version, threshold", [
    ("22.12.0.0", "22.12.0.0"),   # both bounds are inclusive
    ("23.2.0.0", "22.6.0.0"),
    ("22.12.0.1", "9.99.0.0"),
])
def test_accepted_versions(dependency, version, threshold):
    module = dependency(version, threshold)
    assert tovrin_probe.import_ref_module("tovrin.importer", "fake_dep", REFERENCED) is module


def test_version_of_another_modules_type_is_read(dependency):
    module = dependency(tovrin.sweepa.VERSION, tovrin.sweepa._BACKWARD_COMPATIBILITY_THRESHOLD)
    assert tovrin_probe.import_ref_module("tovrin.importer", "fake_dep", REFERENCED) is module


@pytest.mark.parametrize("version, threshold, message", [
    ("22.11.9.9", "22.6.0.0",
     PREFIX + "The fake_dep module found has a version ('22.11.9.9') that is lower than the referenced version "
              "of that module ('22.12.0.0')."),
    ("23.2.0.0", "23.0.0.0",
     PREFIX + "The installed version of the module ('23.2.0.0') is not compatible with the referenced vesion of "
              "the module ('22.12.0.0'). The installed version of the module is not compatible with the module "
              "versions < '23.0.0.0'. Update dendend module 'tovrin.importer' to a latest version."),
    (None, "22.6.0.0",
     PREFIX + "The fake_dep module found does not have 'VERSION' attribute to check version compatibility."),
    ("22.12.0.0", None,
     PREFIX + "The fake_dep module found does not have 'BACKWARD_COMPATIBILITY_THRESHOLD' attribute to check "
              "version compatibility."),
    (22, "22.6.0.0",
     PREFIX + "The fake_dep module found has a 'VERSION' attribute that is not a version object."),
])
def test_rejected_versions(dependency, version, threshold, message):
    dependency(version, threshold)
    with pytest.raises(ImportError) as caught:
        tovrin_probe.import_ref_module("tovrin.importer", "fake_dep", REFERENCED)
    assert str(caught.value) == message
    assert caught.value.__cause__ is None


def test_missing_dependency_is_chained_to_the_import_error():
    with pytest.raises(ImportError) as caught:
        tovrin_probe.import_ref_module("tovrin.importer", "no_such_module_here", REFERENCED)
    assert str(caught.value) == (
        "Unable to import module dependencies. Cannot import the no_such_module_here module. The module not "
        "found or errors occurred while initializing it.")
    assert isinstance(caught.value.__cause__, ModuleNotFoundError)
    assert caught.value.__context__ is caught.value.__cause__


def test_start_up_report_chains_the_pending_error():
    def raising():
        raise ValueError("boom")

    try:
        raising()
    except ValueError as error:
        earlier = error
    with pytest.raises(ImportError) as caught:
        tovrin_probe.fail_start("tovrin.scrivel", -1006, earlier)
    assert str(caught.value) == "One or more errors occurred while loading the module 'tovrin.scrivel' (-1006)"
    assert caught.value.__cause__ is earlier and caught.value.__context__ is earlier
    assert caught.value.__cause__.__traceback__ is not None


def test_start_up_report_without_pending_error():
    with pytest.raises(ImportError) as caught:
        tovrin_probe.fail_start("tovrin.kernova", -1010)
    assert caught.value.__cause__ is None
    assert str(caught.value).endswith("(-1010)")
