"""Iterating, indexing and slicing a managed list against a Python list.

Runs against a build tree (the stand-in platform and the test-only module
interop_probe, which carries the interop wrapper types):

    /usr/bin/python3 bench/interop_list_bench.py [build folder] [--items N] [--repeat R]

Prints, for each operation, the best time per run of the Python list, of the
`_IListWrapper` over a managed list of the same items, and their ratio. Both
are measured in this one run, so the ratios compare like with like; nothing is
asserted about them.
"""
import argparse
import os
import sys
import timeit


def use_build_tree(build):
    build = os.path.abspath(build)
    os.environ.setdefault("NETCORE_WRAPPER_NETCORE_DIR_tovrin", os.path.join(build, "runtime", "netcore"))
    os.environ.setdefault("NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin", os.path.join(build, "runtime", "assemblies"))
    sys.path[:0] = [os.path.join(build, "python"), os.path.join(build, "tests", "python_modules")]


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


def best(operation, sequence, repeat):
    return min(timeit.repeat(lambda: operation(sequence), number=1, repeat=repeat))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--items", type=int, default=100000)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    use_build_tree(args.build)
    import interop_probe

    items = list(range(args.items))
    managed = interop_probe.new_ilist(items)
    assert managed[:] == items
    print("%d items, best of %d runs" % (args.items, args.repeat))
    print("%-28s %12s %12s %10s" % ("operation", "list (ms)", "managed (ms)", "ratio"))
    for name, operation in operations(args.items):
        plain = best(operation, items, args.repeat)
        wrapped = best(operation, managed, args.repeat)
        print("%-28s %12.3f %12.3f %9.1fx" % (name, plain * 1e3, wrapped * 1e3, wrapped / plain))


if __name__ == "__main__":
    main()
