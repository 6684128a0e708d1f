"""Per-call cost of generated members against two baselines over the same
stand-in functions.

The generated module `tovrin.benchx` (model: bench/api/benchx) has one class,
`Counter`, with a writable property, a method of two arguments and an overload
group. The same delegates are also bound by a hand-written CPython type
(`bench_floor`, the floor: no argument parsing beyond what the call needs) and
by a pybind11 binding (`bench_pybind`). Build them first, then run against the
build tree:

    cmake -S . -B <build folder> -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build <build folder> --target bench_members
    /usr/bin/python3 bench/member_call_bench.py [build folder] [--calls N] [--repeat R]

(An unoptimised build measures mostly the compiler's settings: pybind11's
templates in particular are many times slower without optimisation.)

Prints per member the best time per call of each binding and the ratios of the
generated member to the floor and to pybind11. All are measured in this one
run, so the ratios compare like with like; nothing is asserted about them.
"""
import argparse
import os
import sys
import timeit


def use_build_tree(build):
    build = os.path.abspath(build)
    os.environ.setdefault("NETCORE_WRAPPER_NETCORE_DIR_tovrin", os.path.join(build, "runtime", "netcore"))
    os.environ.setdefault("NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin", os.path.join(build, "runtime", "assemblies"))
    sys.path[:0] = [os.path.join(build, "python"), os.path.join(build, "bench", "python_modules")]


# (member, statement over the object `c`): the overload group is called with
# an int, so it resolves on its second overload after the first refused.
MEMBERS = [
    ("property get", "c.value"),
    ("property set", "c.value = 7"),
    ("method, two arguments", "c.add(3, 4)"),
    ("overload, second of two", "c.pick(5)"),
]


def per_call(statement, obj, calls, repeat):
    timer = timeit.Timer(statement, globals={"c": obj})
    return min(timer.repeat(repeat=repeat, number=calls)) / calls


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--calls", type=int, default=200000)
    parser.add_argument("--repeat", type=int, default=7)
    args = parser.parse_args()
    use_build_tree(args.build)

    import tovrin.benchx as generated
    import bench_floor
    try:
        import bench_pybind
    except ImportError:
        bench_pybind = None  # built only where pybind11's headers are installed

    bindings = [("generated", generated.Counter()), ("floor", bench_floor.Counter())]
    if bench_pybind is not None:
        bindings.append(("pybind11", bench_pybind.Counter()))
    for _, c in bindings:  # every binding reaches the same managed members
        c.value = 7
        assert c.value == 7 and c.add(3, 4) == 0 and c.pick(5) == 0 and c.pick("x") == 0

    names = [name for name, _ in bindings]
    header = "%-26s" % "member" + "".join("%14s" % ("%s ns" % n) for n in names)
    header += "%14s" % "gen/floor" + ("%14s" % "gen/pybind11" if bench_pybind else "")
    print(header)
    for member, statement in MEMBERS:
        times = [per_call(statement, obj, args.calls, args.repeat) for _, obj in bindings]
        line = "%-26s" % member + "".join("%14.1f" % (t * 1e9) for t in times)
        line += "%14.2f" % (times[0] / times[1])
        if bench_pybind is not None:
            line += "%14.2f" % (times[0] / times[2])
        print(line)


if __name__ == "__main__":
    main()
