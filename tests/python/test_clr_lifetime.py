"""Lifetimes on the real runtime: handles released as Python lets go, a full
managed collection in the middle of use, eight Python threads calling into
the runtime at once, and interpreter exit with managed objects alive."""
import gc
import sys
import threading

import pytest

import clr_control
import tovrin.kernova as kernova
import tovrin.mirrox as mirrox

pytestmark = [pytest.mark.clr_only, pytest.mark.usefixtures("no_leaked_handles")]

# Types of the core library: a name without an assembly finds no other (the
# runtime's ArrayList lives in System.Runtime.Extensions).
NAMES = ["System.String", "System.Int32", "System.DayOfWeek", "System.Collections.Generic.List`1",
         "System.IO.MemoryStream", "System.Text.StringBuilder"]


def test_a_handle_is_released_when_its_wrapper_goes():
    before = clr_control.live_handles()
    types = [mirrox.Type.get_type(name) for name in NAMES]
    assert clr_control.live_handles() == before + len(NAMES)
    del types  # no cycle: reference counting alone releases them, at once
    assert clr_control.live_handles() == before


def test_a_collection_in_the_middle_of_use_keeps_what_python_holds():
    types = [mirrox.Type.get_type(name) for name in NAMES]
    interfaces = types[0].get_interfaces()
    clr_control.collect()
    assert [t.full_name for t in types] == NAMES
    assert all(i.is_interface for i in interfaces)
    assert kernova.type_of(mirrox.Type).is_assignable_from(types[0].get_type())


def work(errors, rounds):
    try:
        for i in range(rounds):
            name = NAMES[i % len(NAMES)]
            t = mirrox.Type.get_type(name)
            assert t.full_name == name
            assert all(i.is_interface for i in t.get_interfaces())
            list_type = mirrox.Type.get_type("System.Collections.Generic.List`1")
            made = list_type.make_generic_type([t if not t.is_generic_type_definition else list_type])
            assert made.is_constructed_generic_type
            assert hash(t) == hash(mirrox.Type.get_type(name)) and t == mirrox.Type.get_type(name)
            with pytest.raises(RuntimeError, match=r"^Proxy error\(System\.TypeLoadException\)"):
                mirrox.Type.get_type("No.Such.Type%d" % i, True)
    except BaseException as error:  # any failure of a worker fails the test
        errors.append(error)


def test_eight_threads_call_into_the_runtime_at_once():
    errors = []
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-5)  # the threads interleave densely
    try:
        threads = [threading.Thread(target=work, args=(errors, 150)) for _ in range(8)]
        for thread in threads:
            thread.start()
        # Collections run meanwhile on this thread, the interpreter lock given up.
        while any(thread.is_alive() for thread in threads):
            clr_control.collect()
            for thread in threads:
                thread.join(0.01)
    finally:
        sys.setswitchinterval(interval)
    assert errors == []
    gc.collect()


def test_exit_with_managed_objects_alive_ends_cleanly(isolated):
    result = isolated("""
        import threading
        import tovrin.sweepa, tovrin.kernova, tovrin.mirrox as mirrox
        kept = [mirrox.Type.get_type("System.String").get_interfaces(), mirrox.Type.get_type("System.Int32")]
        cycle = [mirrox.Type.get_type("System.DayOfWeek")]
        cycle.append(cycle)
        stop = threading.Event()
        def spin():
            while not stop.is_set():
                mirrox.Type.get_type("System.Guid").full_name
        worker = threading.Thread(target=spin, daemon=True)
        worker.start()
        print("leaving with", len(kept[0]), "interfaces alive")
    """, COREHOST_TRACE="1")
    assert result.returncode == 0, result.stderr
    assert result.stderr == ""
    out = result.stdout
    assert "leaving with" in out
    # The collector host is joined and the runtime shut down, in that order.
    assert out.rstrip().endswith("Shutdowning .NET Core host...\r\n.NET Core host is down: 0")
