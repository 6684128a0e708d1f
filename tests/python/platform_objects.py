"""Managed objects and collections for tests that run on either platform.

`new_sequence(type_name, element_type_name, count)`, `new_object(type_name)`
and `free_handle(handle)` are the stand-in's test control on the stand-in and
the real runtime's ("Tovrin.Testing.Control.Objects", through clr_control)
on the real runtime, with the same names and rules (see
standin.new_sequence): a test that needs a managed collection of a given
type makes it here and runs unchanged on both.
"""
import os

if os.environ.get("TOVRIN_PLATFORM", "standin") == "clr":
    from clr_control import free_handle, new_object, new_sequence  # noqa: F401
else:
    from standin import free_handle, new_object, new_sequence  # noqa: F401
