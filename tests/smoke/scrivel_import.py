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
print("tovrin.scrivel on Python %s: ok" % sys.version.split()[0])
