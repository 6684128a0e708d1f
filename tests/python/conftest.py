import gc
import os
import subprocess
import sys
import textwrap

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
# The test helpers, and the stand-in of the platform package tovrin.streva
# (a namespace portion that merges with the built tovrin package).
TEST_PATHS = [HERE, os.path.join(HERE, "streva_standin")]
for path in reversed(TEST_PATHS):
    if path not in sys.path:
        sys.path.insert(0, path)

for variable in ("NETCORE_WRAPPER_NETCORE_DIR_tovrin", "NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin"):
    if variable not in os.environ:
        raise pytest.UsageError(
            "%s is not set: run the tests through ctest, or `source build/env.sh` first" % variable)

import standin  # noqa: E402  (needs the variables above)

# The platform the modules of this run are hosted on: the project's stand-in
# (the default; it scripts failures and logs calls), or the real .NET runtime
# ("clr", with the variables of clr/env.sh), on which only the tests marked
# for it run.
PLATFORM = os.environ.get("TOVRIN_PLATFORM", "standin")
if PLATFORM not in ("standin", "clr"):
    raise pytest.UsageError("TOVRIN_PLATFORM is %r: 'standin' or 'clr'" % PLATFORM)
ON_CLR = PLATFORM == "clr"
if ON_CLR:
    import clr_control as platform_control  # noqa: E402
else:
    platform_control = standin


@pytest.fixture(autouse=True)
def standin_control():
    """The stand-in's scripts, hidden members and log are reset around every test."""
    if ON_CLR:
        yield None
        return
    standin.reset()
    yield standin
    standin.reset()


@pytest.fixture(scope="session")
def platform():
    """The control of this run's platform: `standin`, or `clr_control` on the real
    runtime. Both make objects of the test assemblies' types (`new_object`) and
    count live handles."""
    return platform_control


class Isolated:
    """Runs Python code in a fresh interpreter: for scenarios whose state lives for the process."""

    def __call__(self, code, env=None, **extra_env):
        environment = dict(os.environ)
        environment["PYTHONPATH"] = os.pathsep.join(
            TEST_PATHS + [p for p in environment.get("PYTHONPATH", "").split(os.pathsep) if p])
        environment.update(env or {})
        environment.update(extra_env)
        result = subprocess.run(
            [sys.executable, "-c", textwrap.dedent(code)],
            env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        # Decoded without newline translation: the runtime host's trace lines end with "\r\n".
        result.stdout = result.stdout.decode("utf-8", "replace")
        result.stderr = result.stderr.decode("utf-8", "replace")
        return result


@pytest.fixture
def isolated():
    return Isolated()


@pytest.fixture
def no_leaked_handles(request):
    """The test leaves as many managed objects alive as it found (the call log is switched off
    before the count). A module takes it with `pytestmark = pytest.mark.usefixtures("no_leaked_handles")`.
    A table of many cases that make no reference cycles is marked `no_cycles`: reference
    counting alone frees what they make, and a full collection per case would cost more than
    the cases themselves."""
    collect = request.node.get_closest_marker("no_cycles") is None
    if collect:
        gc.collect()
    before = platform_control.live_handles()
    yield
    if not ON_CLR:
        standin.log(False)
    if collect:
        gc.collect()
    assert platform_control.live_handles() == before


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_teardown(item, nextitem):
    if nextitem is None:
        # The last test's teardown also ends the session's fixtures, which
        # count live handles: its fixture values must be gone before that.
        item.funcargs.clear()
    yield
    # pytest keeps a finished test's fixture values until the session ends;
    # drop them so that the objects they hold are released now.
    item.funcargs.clear()


@pytest.fixture(scope="session", autouse=True)
def no_managed_handle_left():
    """Every managed object the suite created is released by the end of it."""
    yield
    gc.collect()
    if ON_CLR and not platform_control.domain_up():
        return  # nothing started the runtime: no handle can be live
    assert platform_control.live_handles() == 0


def pytest_configure(config):
    config.addinivalue_line("markers", "no_cycles: the test makes no reference cycles (see no_leaked_handles)")
    config.addinivalue_line("markers", "clr: the test also runs on the real runtime (it needs no call log and no script)")
    config.addinivalue_line("markers", "clr_only: the test runs on the real runtime only")


def pytest_collection_modifyitems(config, items):
    """Each platform runs its own tests: the real runtime those marked for it,
    the stand-in all but those marked for the real runtime alone."""
    keep, drop = [], []
    for item in items:
        marked_clr = item.get_closest_marker("clr") is not None
        clr_only = item.get_closest_marker("clr_only") is not None
        runs = (marked_clr or clr_only) if ON_CLR else not clr_only
        (keep if runs else drop).append(item)
    if drop:
        config.hook.pytest_deselected(items=drop)
        items[:] = keep
