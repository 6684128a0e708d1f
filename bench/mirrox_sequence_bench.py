"""The managed-list benchmark's operations over the reflection module's typed
arrays, against Python lists of the same items and against the contract
floor; made for the real runtime, where the arrays are real .NET arrays.

Runs against a build tree with the reflection module, the test-only module
interop_probe and bench_sequence_floor (`cmake --build <build folder>
--target bench_sequences`), on the platform the environment names (see
bench/interop_list_bench.py):

    source <build folder>/clr/env.sh
    /usr/bin/python3 bench/mirrox_sequence_bench.py [build folder] [--items N] [--repeat R]

The sequences: a `String[]` (its items are str objects the managed side
builds), the `Type[]` that `Type.get_type_array` returns for a list of ints
(each item read makes a handle and a `Type` wrapper around it) and, on the
real runtime, an `Object[]` of boxed 32-bit integers behind the interop array
wrapper (the stand-in's test control makes no array that kind reads). Prints
what bench/scrivel_sequence_bench.py prints for them; nothing is asserted
about the ratios.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from interop_list_bench import generic_floor, interop_floor, measure, print_ratios, sequence_arguments  # noqa: E402

ASSEMBLY = "WrpInterop.Tovrin.Mirrox"


def strings(n):
    import interop_probe
    import platform_objects
    import tovrin.mirrox as mirrox
    typed = interop_probe.wrap(mirrox._wrpgen._generic._ArrayWrapper_CBE911FC,
                               platform_objects.new_sequence("System.String[]", "System.String", n))
    return typed, generic_floor(typed, ASSEMBLY, "_ArrayWrapper_CBE911FC", "object")


def types(n):
    import tovrin.mirrox as mirrox
    typed = mirrox.Type.get_type_array(list(range(n)))
    return typed, generic_floor(typed, ASSEMBLY, "_ArrayWrapper_C6480AB9", mirrox.Type)


def objects(n):
    import interop_probe
    import platform_objects
    import tovrin.mirrox as mirrox
    typed = interop_probe.wrap(mirrox._wrpgen._interop._ArrayWrapper,
                               platform_objects.new_sequence("System.Object[]", "System.Int32", n))
    return typed, interop_floor(typed, ASSEMBLY, "array")


# (label, make(n) -> (sequence, its floor), platforms)
SEQUENCES = [
    ("String[]", strings, ("standin", "clr")),
    ("Type[]", types, ("standin", "clr")),
    ("Object[] of Int32", objects, ("clr",)),
]


def main():
    args, platform = sequence_arguments(__doc__)

    print("%s: %d items, best of %d runs" % (platform, args.items, args.repeat))
    ratios = {}
    for label, make, platforms in SEQUENCES:
        if platform not in platforms:
            continue
        typed, floor = make(args.items)
        items = typed[:]
        print("\n%s (%s)" % (label, type(typed).__name__))
        ratios[label] = measure(typed, floor, items, args.repeat, indent="  ")
        del typed, floor, items
    print_ratios(list(ratios), ratios)


if __name__ == "__main__":
    main()
