"""Helpers of the tests of tovrin.canvix's members: those of every module
(module_members) bound to the drawing module."""

from module_members import ModuleNames, fresh_log, handle, managed_calls  # noqa: F401
from scrivel_members import check_items_read_only, colour, single, texts  # noqa: F401

ModuleNames("canvix", "tovrin.canvix").bind(globals())
