"""The managed-list benchmark's operations over the document module's typed
arrays and lists, against Python lists of the same items.

Runs against a build tree (the stand-in platform, the document module and the
test-only module interop_probe):

    /usr/bin/python3 bench/scrivel_sequence_bench.py [build folder] [--items N] [--repeat R]

For each typed sequence (an array of nodes, of strings, of 32-bit integers,
of objects, and a list of fields) and each operation of
bench/interop_list_bench.py, prints the best time per run of a Python list
holding the same items, of the typed sequence, and their ratio. Everything is
measured in this one run so that the ratios compare like with like; nothing is
asserted about them.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "python"))

from interop_list_bench import best, operations, use_build_tree  # noqa: E402

# name: (managed type, element type, attribute of `_generic`)
SEQUENCES = [
    ("Node[]", "Tovrin.Scrivel.Node[]", "Tovrin.Scrivel.Node", "_ArrayWrapper_835DB32F"),
    ("String[]", "System.String[]", "System.String", "_ArrayWrapper_CBE911FC"),
    ("Int32[]", "System.Int32[]", "System.Int32", "_ArrayWrapper_A4A29720"),
    ("Object[] of Int32", "System.Object[]", "System.Int32", "_ArrayWrapper_F372CE9B"),
    ("List<Field>", "System.Collections.Generic.List`1[Tovrin.Scrivel.Fields.Field]", "Tovrin.Scrivel.Fields.Field",
     "_IListWrapper_B603EEB6"),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--items", type=int, default=20000)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    use_build_tree(args.build)
    import interop_probe
    import standin
    import tovrin.scrivel as scrivel

    generic = scrivel._wrpgen._generic
    print("%d items, best of %d runs; ratio = typed sequence / Python list" % (args.items, args.repeat))
    ratios = {}
    for label, managed, element, attribute in SEQUENCES:
        typed = interop_probe.wrap(getattr(generic, attribute), standin.new_sequence(managed, element, args.items))
        items = typed[:]
        assert len(items) == args.items
        print("\n%s (%s)" % (label, attribute))
        print("  %-28s %12s %12s %10s" % ("operation", "list (ms)", "typed (ms)", "ratio"))
        for name, operation in operations(args.items):
            plain = best(operation, items, args.repeat)
            wrapped = best(operation, typed, args.repeat)
            ratios[label, name] = wrapped / plain
            print("  %-28s %12.3f %12.3f %9.1fx" % (name, plain * 1e3, wrapped * 1e3, wrapped / plain))
        del typed, items

    names = [name for name, _ in operations(args.items)]
    labels = [s[0] for s in SEQUENCES]
    print("\nratios")
    print("  %-28s" % "operation" + "".join("%19s" % label for label in labels))
    for name in names:
        print("  %-28s" % name + "".join("%18.1fx" % ratios[label, name] for label in labels))


if __name__ == "__main__":
    main()
