"""The import of the document and drawing modules against their import floors:
time and resident memory, in fresh interpreters.

Runs against a build tree (the stand-in platform) that built `bench_import`:

    cmake -S . -B <build folder> -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build <build folder> --target bench_import
    /usr/bin/python3 bench/scrivel_import_bench.py [build folder] [--repeat R]

The floor of a module (`bench_import_floor_<word>`, written by
bench/import_floor.py from the same API model) readies the same static types
with tables of the same sizes, builds the same sub-modules and creates the same
`IntEnum`s from constant values, without a managed side. Each run starts a new
interpreter that first imports what the real import needs before it (the
runtime's start-up of those modules included: tovrin.sweepa and tovrin.mirrox,
and tovrin.canvix before the document module), then imports one module alone,
timing it and reading the resident memory (VmRSS) before and after. The real
module and its floor take turns, after the same imports.

Before timing, one interpreter imports each module and its floor and compares
what Python sees of them: every sub-module's attributes and every type's
dictionary, counted by kind (methods, static methods, descriptors, slot
wrappers, marks, nested types, enumerations, capsules). A floor that no longer
readies what the module readies is reported, not hidden in the ratio.

Prints per module the best and the median import time of both and their
ratios, and the median memory each import adds and its ratio. Nothing is
asserted.
"""
import argparse
import collections
import json
import os
import statistics
import subprocess
import sys

# (module, its floor, what its import needs first)
MODULES = [
    ("tovrin.canvix", "bench_import_floor_canvix", "tovrin.sweepa, tovrin.mirrox"),
    ("tovrin.scrivel", "bench_import_floor_scrivel", "tovrin.sweepa, tovrin.mirrox, tovrin.canvix"),
]

PROBE = """
import time
import {pre}


def resident():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])


before = resident()
start = time.perf_counter()
import {module}
elapsed = time.perf_counter() - start
print(elapsed, resident() - before)
"""

# Kinds of what a module or a type holds, by the type name of the value: the
# runtime's own descriptors count with their plain CPython counterparts.
KINDS = {
    "method_descriptor": "method", "_InstanceMethodDescrType": "method",
    "staticmethod": "static method", "_StaticMethodDescrType": "static method",
    "getset_descriptor": "descriptor", "member_descriptor": "descriptor", "_FieldDescrType": "descriptor",
    "_MixMethodDescrType": "descriptor",
    "wrapper_descriptor": "slot wrapper", "builtin_function_or_method": "builtin", "PyCapsule": "capsule",
}


def kind(value):
    import enum
    import types
    if isinstance(value, types.ModuleType):
        return "module"
    if isinstance(value, type):
        return "enumeration" if issubclass(value, enum.Enum) else "type"
    return KINDS.get(type(value).__name__, "value")


def outline(module):
    """What Python sees of a module: per sub-module, type and enumeration (by
    its path below the module) the count of what it holds, by kind."""
    import types
    root = module.__name__
    out = {}

    def visit_type(cls, path):
        held = vars(cls)
        out["%s %s" % (kind(cls), path)] = collections.Counter(kind(v) for v in held.values())
        for name, value in held.items():
            # Nested classes; an enumeration's member type is no part of it.
            if isinstance(value, type) and value.__module__.startswith(root) and value is not cls:
                visit_type(value, path + "." + name)

    def visit_module(mod, path):
        counts = collections.Counter()
        for name, value in vars(mod).items():
            if name.startswith("__") and name.endswith("__"):
                continue
            counts[kind(value)] += 1
            if isinstance(value, types.ModuleType):
                visit_module(value, path + "." + name)
            elif isinstance(value, type):
                visit_type(value, path + "." + name)
        out["module " + path] = counts

    visit_module(module, "")
    return out


def environment(build):
    build = os.path.abspath(build)
    env = dict(os.environ)
    env.setdefault("NETCORE_WRAPPER_NETCORE_DIR_tovrin", os.path.join(build, "runtime", "netcore"))
    env.setdefault("NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin", os.path.join(build, "runtime", "assemblies"))
    paths = [os.path.join(build, "python"), os.path.join(build, "bench", "python_modules"), env.get("PYTHONPATH")]
    env["PYTHONPATH"] = os.pathsep.join(filter(None, paths))
    return env


def compare(module, floor, pre, env):
    """The differences between the outlines of a module and its floor, and
    the number of types and enumerations they hold."""
    out = subprocess.run([sys.executable, __file__, "--outline", module, floor, "--pre", pre], env=env,
                         capture_output=True, text=True, check=True)
    real, floored = (dict((k, collections.Counter(v)) for k, v in o.items()) for o in json.loads(out.stdout))
    differences = ["%s: %s against %s" % (key, dict(real.get(key, {})), dict(floored.get(key, {})))
                   for key in sorted(set(real) | set(floored)) if real.get(key) != floored.get(key)]
    types = sum(1 for key in real if key.startswith("type "))
    enumerations = sum(1 for key in real if key.startswith("enumeration "))
    return differences, types, enumerations


def measure(module, pre, env):
    out = subprocess.run([sys.executable, "-c", PROBE.format(module=module, pre=pre)], env=env,
                         capture_output=True, text=True, check=True)
    seconds, kilobytes = out.stdout.split()
    return float(seconds), int(kilobytes)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--repeat", type=int, default=15)
    parser.add_argument("--outline", nargs=2, help=argparse.SUPPRESS)
    parser.add_argument("--pre", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.outline:
        import importlib
        for name in args.pre.split(", "):
            importlib.import_module(name)
        print(json.dumps([outline(importlib.import_module(name)) for name in args.outline]))
        return
    env = environment(args.build)

    for module, floor, pre in MODULES:
        differences, types, enumerations = compare(module, floor, pre, env)
        verdict = "alike" if not differences else "%d differences:" % len(differences)
        print("%s and %s: %d types, %d enumerations; %s" % (module, floor, types, enumerations, verdict))
        for line in differences[:10]:
            print("    " + line)
    print()

    rows = []
    for module, floor, pre in MODULES:
        runs = {module: [], floor: []}
        for _ in range(args.repeat):
            for name in (module, floor):
                runs[name].append(measure(name, pre, env))
        rows.append((module, [t for t, _ in runs[module]], [t for t, _ in runs[floor]],
                     statistics.median(k for _, k in runs[module]) / 1024,
                     statistics.median(k for _, k in runs[floor]) / 1024))

    print("time, ms (%d runs)   real best  median   floor best  median   ratio best  median" % args.repeat)
    for module, real, floored, _, _ in rows:
        print("%-20s %12.1f %7.1f %12.1f %7.1f %12.2f %7.2f" % (
            module, min(real) * 1000, statistics.median(real) * 1000, min(floored) * 1000,
            statistics.median(floored) * 1000, min(real) / min(floored),
            statistics.median(real) / statistics.median(floored)))
    print()
    print("resident memory added, MB (median)     real    floor    ratio")
    for module, _, _, real_mb, floor_mb in rows:
        print("%-36s %8.1f %8.1f %8.2f" % (module, real_mb, floor_mb, real_mb / floor_mb if floor_mb else float("nan")))


if __name__ == "__main__":
    main()
