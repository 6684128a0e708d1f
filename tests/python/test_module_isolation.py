"""Every extension module keeps its own copy of the runtime.

The copies only stay apart if no module exports a symbol another could bind
to: the dynamic loader unifies exported (and STB_GNU_UNIQUE) symbols across
shared objects. The behaviour itself (separate runtime hosts in one process)
is shown in test_startup.py.
"""
import os
import re
import shutil
import subprocess

import pytest

import tovrin.kernova
import tovrin.sweepa
import tovrin_probe

MODULES = {"PyInit_sweepa": tovrin.sweepa.__file__, "PyInit_kernova": tovrin.kernova.__file__,
           "PyInit_tovrin_probe": tovrin_probe.__file__}


@pytest.mark.skipif(shutil.which("readelf") is None, reason="needs binutils' readelf")
@pytest.mark.parametrize("init_name, path", sorted(MODULES.items()))
def test_module_exports_only_its_init_function(init_name, path):
    listing = subprocess.run(["readelf", "--dyn-syms", "-W", path], stdout=subprocess.PIPE,
                             universal_newlines=True, check=True).stdout
    exported, unique = [], []
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) < 8 or not re.match(r"\d+:$", fields[0]):
            continue
        bind, section, name = fields[4], fields[6], fields[7]
        if bind == "UNIQUE":
            unique.append(name)
        if bind != "LOCAL" and section != "UND":
            exported.append(name)
    assert unique == []
    assert exported == [init_name], os.path.basename(path)
