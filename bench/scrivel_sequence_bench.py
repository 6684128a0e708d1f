"""The managed-list benchmark's operations over the document module's typed
arrays and lists, against Python lists of the same items and against the
contract floor.

Runs against a build tree on the stand-in platform (the document module's
managed library is not available to the real runtime), with the document
module, the test-only module interop_probe and bench_sequence_floor (`cmake
--build <build folder> --target bench_sequences`):

    /usr/bin/python3 bench/scrivel_sequence_bench.py [build folder] [--items N] [--repeat R]

For each typed sequence (an array of nodes, of strings, of 32-bit integers,
of objects, and a list of fields) and each operation of
bench/interop_list_bench.py, prints the best time per run of a Python list
holding the same items, of the typed sequence and, for iterating, indexing
every item and slicing all, of the floor over the same sequence: a
hand-written type making one call of the generic item delegate per item and
building the same Python objects (a `Node` or `Field` wrapper around each
returned handle), and the ratios. Everything is measured in this one run so
that the ratios compare like with like; nothing is asserted about them.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from interop_list_bench import generic_floor, measure, print_ratios, sequence_arguments  # noqa: E402

ASSEMBLY = "WrpInterop.Tovrin.Scrivel"

# label: (managed type, element type, attribute of `_generic`, the floor's
# element: the name of the element's wrapper type in tovrin.scrivel, or the
# kind of value the managed side hands out)
SEQUENCES = [
    ("Node[]", "Tovrin.Scrivel.Node[]", "Tovrin.Scrivel.Node", "_ArrayWrapper_835DB32F", "Node"),
    ("String[]", "System.String[]", "System.String", "_ArrayWrapper_CBE911FC", "object"),
    ("Int32[]", "System.Int32[]", "System.Int32", "_ArrayWrapper_A4A29720", "int32"),
    ("Object[] of Int32", "System.Object[]", "System.Int32", "_ArrayWrapper_F372CE9B", "object"),
    ("List<Field>", "System.Collections.Generic.List`1[Tovrin.Scrivel.Fields.Field]", "Tovrin.Scrivel.Fields.Field",
     "_IListWrapper_B603EEB6", "fields.Field"),
]


def element_of(scrivel, element):
    if element in ("object", "int32"):
        return element
    owner = scrivel
    for part in element.split("."):
        owner = getattr(owner, part)
    return owner


def main():
    args, platform = sequence_arguments(__doc__, items=20000)
    if platform != "standin":
        sys.exit("the document module runs on the stand-in only: run without clr/env.sh")
    import interop_probe
    import platform_objects
    import tovrin.scrivel as scrivel

    generic = scrivel._wrpgen._generic
    print("%s: %d items, best of %d runs" % (platform, args.items, args.repeat))
    ratios = {}
    for label, managed, element, attribute, floor_element in SEQUENCES:
        typed = interop_probe.wrap(getattr(generic, attribute),
                                   platform_objects.new_sequence(managed, element, args.items))
        floor = generic_floor(typed, ASSEMBLY, attribute, element_of(scrivel, floor_element))
        items = typed[:]
        assert len(items) == args.items
        print("\n%s (%s)" % (label, attribute))
        ratios[label] = measure(typed, floor, items, args.repeat, indent="  ")
        del typed, floor, items

    print_ratios([s[0] for s in SEQUENCES], ratios)


if __name__ == "__main__":
    main()
