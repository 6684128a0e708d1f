"""Helpers of the tests of tovrin.canvix's members: those of every module
(module_members) bound to the drawing module."""

from module_members import ModuleNames, fresh_log, handle, managed_calls  # noqa: F401
from scrivel_members import check_items_read_only, colour, single, texts  # noqa: F401

ModuleNames("canvix", "tovrin.canvix").bind(globals())


def failures_with_member_hidden(isolated, cls, member, calls, survivor):
    """Runs, in a fresh interpreter where `member` of `cls`'s wrapper is hidden,
    each callable of `calls` (source of a tuple over the drawing module `c`) and
    prints its TypeError as "<error> | <cause>" ("None" without a cause), then the
    type name of `survivor` (source of an expression): the output lines."""
    result = isolated("""
        import standin
        standin.hide(%r, %r, %r)
        import tovrin.canvix as c
        for make in %s:
            try:
                make()
            except TypeError as error:
                cause = error.__cause__
                print(error, "|", cause if cause is None else "cause: " + str(cause))
        print(type(%s).__name__)
    """ % (ASSEMBLY, host(cls), member, calls, survivor))  # noqa: F821  (bound above)
    assert result.returncode == 0, result.stderr
    return result.stdout.splitlines()
