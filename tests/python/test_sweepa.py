"""tovrin.sweepa as a Python user and the other modules see it."""
import ctypes
import struct

import pytest

import tovrin.sweepa as sweepa


def _capsule_table():
    get_pointer = ctypes.pythonapi.PyCapsule_GetPointer
    get_pointer.restype = ctypes.c_void_p
    get_pointer.argtypes = [ctypes.py_object, ctypes.c_char_p]
    table = get_pointer(sweepa._C_APIF, b"tovrin.sweepa._C_APIF")
    return (ctypes.c_void_p * 2).from_address(table)


_TABLE = _capsule_table()
make_result = ctypes.PYFUNCTYPE(ctypes.py_object, ctypes.c_int32, ctypes.py_object)(_TABLE[0])
is_result = ctypes.PYFUNCTYPE(ctypes.c_int32, ctypes.py_object)(_TABLE[1])


def test_module_surface():
    public = [name for name in vars(sweepa) if not name.startswith("__")]
    assert public == ["_PyFinalizeTriggerType", "_CastOpResultType", "_C_APIF", "_ModuleVersionType",
                      "VERSION", "_BACKWARD_COMPATIBILITY_THRESHOLD"]
    assert sweepa.__doc__ is None
    assert str(sweepa.VERSION) == "22.12.0.0"
    assert str(sweepa._BACKWARD_COMPATIBILITY_THRESHOLD) == "22.6.0.0"


def test_second_import_returns_the_started_module(standin_control):
    import importlib
    import tovrin.sweepa as again
    assert again is sweepa
    assert importlib.import_module("tovrin.sweepa") is sweepa
    assert standin_control.initialize_count() == 1


@pytest.mark.parametrize("make", [lambda: sweepa._CastOpResultType(),
                                  lambda: type("Sub", (sweepa._CastOpResultType,), {})])
def test_cast_result_type_cannot_be_created_or_subclassed(make):
    with pytest.raises(TypeError):
        make()


@pytest.mark.parametrize("success, item, text, expected_item", [
    (1, 5, "True:5", 5),
    (1, "x", "True:x", "x"),
    (0, 5, "False:None", None),      # the item of a failed cast is ignored
    (0, None, "False:None", None),
])
def test_cast_result_fields_and_text(success, item, text, expected_item):
    result = make_result(success, item)
    assert type(result) is sweepa._CastOpResultType
    assert result.success is bool(success)
    assert result.item == expected_item
    assert str(result) == text
    with pytest.raises(AttributeError):
        result.success = False


def test_cast_result_equality_and_hash():
    a, b = make_result(1, (1, 2)), make_result(1, (1, 2))
    assert a == b and not (a != b)
    assert hash(a) == hash(b) == hash(True) ^ hash((1, 2))
    assert make_result(1, 1) != make_result(0, None)
    assert make_result(1, 1) != make_result(1, 2)
    assert make_result(0, None) == make_result(0, None)
    # Other types fall back to identity; ordering is not defined.
    assert (a == (True, (1, 2))) is False
    assert a != 5
    with pytest.raises(TypeError):
        a < b  # noqa: B015


def test_cast_result_hash_of_unhashable_item_raises():
    with pytest.raises(TypeError, match="unhashable"):
        hash(make_result(1, []))


def test_cast_result_is_tracked_by_the_collector():
    import gc
    result = make_result(1, [])
    result.item.append(result)       # a cycle through the item
    assert gc.is_tracked(result)
    del result
    gc.collect()


@pytest.mark.parametrize("candidate, expected", [
    (make_result(1, 3), 1),
    (None, 0),
    (3, 0),
    (sweepa._CastOpResultType, 0),
])
def test_capsule_type_test(candidate, expected):
    assert is_result(candidate) == expected


def _fnv1a(*parts):
    value = 2166136261
    for byte in struct.pack("<4i", *parts):
        value = ((value ^ byte) * 16777619) % 2 ** 32
    return value - 2 ** 32 if value >= 2 ** 31 else value


def test_version_objects():
    version, threshold = sweepa.VERSION, sweepa._BACKWARD_COMPATIBILITY_THRESHOLD
    assert (version.major, version.minor, version.patch, version.sub) == (22, 12, 0, 0)
    assert version.view == "22.12.0.0" and str(version) is version.view
    assert repr(version) == "<tovrin.sweepa._ModuleVersionType: 22.12.0.0>"
    assert version > threshold and threshold < version and version != threshold
    assert version >= version and version <= version and version == version
    assert hash(version) == _fnv1a(22, 12, 0, 0)
    assert hash(threshold) == _fnv1a(22, 6, 0, 0)
    with pytest.raises(AttributeError):
        version.major = 1
    with pytest.raises(TypeError):
        sweepa._ModuleVersionType()
    with pytest.raises(TypeError):
        type("Sub", (sweepa._ModuleVersionType,), {})
    assert version.__eq__(object()) is NotImplemented


def test_version_types_of_two_modules_do_not_compare():
    import tovrin_probe
    other = tovrin_probe.make_version(22, 12, 0, 0, "22.12.0.0")
    assert type(other) is not type(sweepa.VERSION)
    assert (other == sweepa.VERSION) is False
    assert hash(other) == hash(sweepa.VERSION)
    with pytest.raises(TypeError):
        other < sweepa.VERSION  # noqa: B015


def test_runtime_started_with_the_app_domain_properties(standin_control):
    import os
    import sys
    assert standin_control.domain_name() == "TovrinCLRHostDomain"
    assert standin_control.app_path() == os.path.realpath(sys.executable)
    netcore = os.path.join(os.environ["NETCORE_WRAPPER_NETCORE_DIR_tovrin"], "netcore8.0")
    assemblies = os.path.join(os.environ["NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin"], "wrappers")
    search_path = assemblies + ":" + netcore
    assert standin_control.domain_property("TRUSTED_PLATFORM_ASSEMBLIES") == ""
    for key in ("APP_PATHS", "APP_NI_PATHS", "NATIVE_DLL_SEARCH_DIRECTORIES"):
        assert standin_control.domain_property(key) == search_path
    assert standin_control.domain_property("AppDomainCompatSwitch") == "UseLatestBehaviorWhenTFMNotSpecified"


def test_managed_threads_take_the_interpreter_lock_through_the_callbacks(standin_control):
    # The probe runs on the managed collector thread while this thread waits
    # with the lock released; PyGILState_UNLOCKED is 1.
    assert standin_control.sweepa_gil_probe() == 1
    assert standin_control.sweepa_gil_probe() == 1
