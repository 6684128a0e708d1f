"""Iterating, indexing and slicing a managed list against a Python list and
against the contract floor.

Runs against a build tree (the test-only module interop_probe, which carries
the interop wrapper types, and bench_sequence_floor: `cmake --build <build
folder> --target bench_sequences`) on the platform the environment names:
the stand-in by default or after `source <build folder>/env.sh`, the real
runtime after `source <build folder>/clr/env.sh`:

    /usr/bin/python3 bench/interop_list_bench.py [build folder] [--items N] [--repeat R]

Prints, for each operation, the best time per run of the Python list, of the
`_IListWrapper` over a managed list of the same items and, for iterating,
indexing every item and slicing all, of the floor: a hand-written CPython
type (bench/bench_sequence_floor.cpp) over the same managed list that makes
one call of the item delegate the operation uses per item and builds the same
Python objects. A Python list is not a floor any managed sequence can reach;
the floor is. All are measured in this one run, so the ratios compare like
with like; nothing is asserted about them.
"""
import argparse
import os
import sys
import timeit

BENCH = os.path.dirname(os.path.abspath(__file__))
NETCORE_VAR = "NETCORE_WRAPPER_NETCORE_DIR_tovrin"
ASSEMBLY_VAR = "NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin"


def use_build_tree(build):
    """Puts the build tree's modules on the path and returns the platform,
    "standin" or "clr". The runtime folders are the environment's when it
    names them (an env.sh of the build tree), else the build's stand-in."""
    build = os.path.abspath(build)
    os.environ.setdefault(NETCORE_VAR, os.path.join(build, "runtime", "netcore"))
    os.environ.setdefault(ASSEMBLY_VAR, os.path.join(build, "runtime", "assemblies"))
    sys.path[:0] = [os.path.join(build, "python"), os.path.join(build, "tests", "python_modules"),
                    os.path.join(build, "bench", "python_modules"),
                    os.path.join(os.path.dirname(BENCH), "tests", "python")]
    import clr_control
    platform = "clr" if os.path.isfile(clr_control.wrap_path()) else "standin"
    # What tests/python/platform_objects reads to pick its factories.
    os.environ["TOVRIN_PLATFORM"] = platform
    return platform


def operations(n):
    middle = n // 2
    return [
        ("iterate", lambda x: sum(1 for _ in x)),
        ("index every item", lambda x: [x[i] for i in range(n)]),
        ("negative index every item", lambda x: [x[-i] for i in range(1, n + 1)]),
        ("slice all", lambda x: x[:]),
        ("slice every 2nd", lambda x: x[::2]),
        ("slice reversed", lambda x: x[::-1]),
        ("1000 short slices", lambda x: [x[middle:middle + 10] for _ in range(1000)]),
        ("copy", lambda x: x.copy()),
        ("len x 10000", lambda x: [len(x) for _ in range(10000)]),
    ]


# The operations the floor stands for: one item delegate call per item.
FLOORED = ("iterate", "index every item", "slice all")


def best(operation, sequences, repeat):
    """The best time of one run of `operation` over each of `sequences`. The
    runs take turns, so that a busy spell of the machine falls on all of
    them alike rather than on whichever was being timed."""
    timers = [timeit.Timer(lambda x=x: operation(x)) for x in sequences]
    times = [[timer.timeit(number=1) for timer in timers] for _ in range(repeat)]
    return [min(column) for column in zip(*times)]


# ---- the floor of a wrapper ------------------------------------------------------

def interop_floor(wrapper, assembly, kind):
    """The floor over a wrapper of an interop kind ("list" or "array") whose
    delegates lie in `assembly`; its items are the objects the managed side builds."""
    import bench_sequence_floor
    interop = "Tovrin.WrpGen.Interop."
    length, item = {"list": ("SiApiCntCollection", "SiApiCntList"), "array": ("SiApiArray", "SiApiArray")}[kind]
    return bench_sequence_floor.Sequence(wrapper, assembly, interop + length, interop + item,
                                         interop + "SiApiEnumerable", interop + "SiApiEnumerator", "object")


def generic_floor(wrapper, assembly, attribute, element):
    """The floor over a wrapper of the generic type `_generic.<attribute>`
    ("_ArrayWrapper_<id>" or "_IListWrapper_<id>") of the module whose wrapper
    assembly is `assembly`; `element` as bench_sequence_floor.Sequence takes it."""
    import bench_sequence_floor
    kind, ident = attribute.lstrip("_").rsplit("_", 1)
    generic = "Tovrin.WrpGen.Generic.%s_" + ident
    length, item = {"ArrayWrapper": ("SiApiArray", "SiApiArray"),
                    "IListWrapper": ("SiApiCntCollection", "SiApiCntList")}[kind]
    return bench_sequence_floor.Sequence(wrapper, assembly, generic % length, generic % item,
                                         generic % "SiApiEnumerable", generic % "SiApiEnumerator", element)


# ---- measuring -----------------------------------------------------------------------

def measure(sequence, floor, items, repeat, indent=""):
    """Times every operation over the Python list `items`, the managed
    `sequence` and, for the floored operations, `floor`; prints a table and
    returns {operation: (sequence / list, sequence / floor or None)}."""
    assert floor[:] == sequence[:] == items and list(floor) == items
    print(indent + "%-28s %10s %12s %10s %9s %9s" % ("operation", "list (ms)", "managed (ms)", "floor (ms)",
                                                     "/ list", "/ floor"))
    ratios = {}
    for name, operation in operations(len(items)):
        timed = [items, sequence] + ([floor] if name in FLOORED else [])
        plain, wrapped, lowest = (best(operation, timed, repeat) + [None])[:3]
        ratios[name] = (wrapped / plain, wrapped / lowest if lowest else None)
        print(indent + "%-28s %10.3f %12.3f %10s %8.1fx %9s" % (
            name, plain * 1e3, wrapped * 1e3, "%.3f" % (lowest * 1e3) if lowest else "-", wrapped / plain,
            "%.2fx" % (wrapped / lowest) if lowest else "-"))
    return ratios


def print_ratios(labels, ratios, names=None):
    """The ratio table over several sequences: `ratios[label][operation]`."""
    names = names or [name for name, _ in operations(1)]
    print("\nratios: / Python list, / floor")
    print("  %-28s" % "operation" + "".join("%22s" % label for label in labels))
    for name in names:
        cells = []
        for label in labels:
            to_list, to_floor = ratios[label][name]
            cells.append("%21s" % ("%.1fx, %s" % (to_list, "%.2fx" % to_floor if to_floor else "-")))
        print("  %-28s" % name + " ".join(cells))


def sequence_arguments(doc, items=100000):
    """The command line of a sequence benchmark, with the build tree put to
    use: (arguments, platform)."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("build", nargs="?", default=os.path.join(BENCH, "..", "build"))
    parser.add_argument("--items", type=int, default=items)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    return args, use_build_tree(args.build)


def main():
    args, platform = sequence_arguments(__doc__)
    import interop_probe

    items = list(range(args.items))
    managed = interop_probe.new_ilist(items)
    floor = interop_floor(managed, "Tovrin.Testing.Interop", "list")
    print("%s: untyped managed list of %d items, best of %d runs" % (platform, args.items, args.repeat))
    measure(managed, floor, items, args.repeat)


if __name__ == "__main__":
    main()
