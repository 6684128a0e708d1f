"""Import-and-use check of tovrin.scrivel on an interpreter without pytest.

Runs against the build tree (ctest sets the package path and the stand-in's
folders); the exit status is the verdict.
"""

import enum
import sys

import tovrin.canvix as canvix
import tovrin.scrivel as scrivel


def check(condition, what):
    if not condition:
        sys.exit("%s: %s" % (sys.version.split()[0], what))


check(type(scrivel.VERSION) is scrivel._ModuleVersionType, "VERSION has the module's version type")
check(str(scrivel.VERSION) == "23.2.0.0", "VERSION is %r" % str(scrivel.VERSION))
check(type(scrivel.saving) is type(sys) and scrivel.saving.__name__ == "tovrin.scrivel.saving",
      "the sub-module saving is there")
check(issubclass(scrivel.SaveFormat, enum.IntEnum), "SaveFormat is an IntEnum")
check(scrivel.SaveFormat.DOC == 1 and scrivel.SaveFormat(1) is scrivel.SaveFormat.DOC, "SaveFormat.DOC is 1")
check(type(canvix.Color()) is canvix.Color, "a canvix Color can be made")
check(scrivel.Document.__base__ is scrivel.DocumentBase, "Document derives from DocumentBase")
check(scrivel.Document._type_of().full_name == "Tovrin.Scrivel.Document", "Document's host binds")
check(scrivel.Document.__dict__["_additional_interfaces"] == {scrivel._wrpgen._interop._IterableWrapper},
      "Document is marked as enumerable")
check(len(scrivel.ControlChar.CELL_CHAR) == 1, "a static field reads from the class")
check(len([n for n in vars(scrivel._wrpgen._generic) if not n.startswith("__")]) == 80, "_generic has 80 types")
print("tovrin.scrivel on Python %s: ok" % sys.version.split()[0])
