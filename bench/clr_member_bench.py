"""Per-call cost of the reflection module's generated `Type` members against a
hand-written floor calling the same delegates, on the real runtime.

The floor (`bench_type_floor`, bench/bench_type_floor.cpp) is a hand-written
CPython type whose members call the delegates tovrin.mirrox binds for
System.Type (its wrapper assembly's "WrpCs_Type_C6480AB9") with no argument
parsing beyond what the call needs, and build the same Python objects: a
bool, the str the managed side builds, a `tovrin.mirrox.Type` wrapper around
a returned handle. Build it, then run against the build tree with the real
runtime's environment:

    cmake --build <build folder> --target bench_clr_members
    source <build folder>/clr/env.sh
    /usr/bin/python3 bench/clr_member_bench.py [build folder] [--calls N] [--repeat R]

(Without clr/env.sh it runs on the build's stand-in, whose members do next
to nothing: a check of the binding alone.)

Prints per member the best time per call of each and their ratio. Both are
measured in this one run, so the ratio compares like with like; nothing is
asserted about it.
"""
import argparse
import os
import sys
import timeit

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from interop_list_bench import BENCH, use_build_tree  # noqa: E402

# (member, statement over `t`, System.DayOfWeek's Type through either binding,
# and `c`, its tovrin.mirrox.Type): get_interface resolves its overload group
# on the second overload, the one of two arguments.
MEMBERS = [
    ("property get, bool", "t.is_public"),
    ("property get, str", "t.full_name"),
    ("property get, Type", "t.base_type"),
    ("method, 1 argument (Type)", "t.is_assignable_from(c)"),
    ("method, 2 arguments", "t.get_interface('IComparable', False)"),
]


def per_call(statement, bindings, calls, repeat):
    """The best time per call of `statement` through each binding; the runs
    take turns, so that a busy spell of the machine falls on both alike."""
    timers = [timeit.Timer(statement, globals=names) for names in bindings]
    times = [[timer.timeit(number=calls) / calls for timer in timers] for _ in range(repeat)]
    return [min(column) for column in zip(*times)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=os.path.join(BENCH, "..", "build"))
    parser.add_argument("--calls", type=int, default=200000)
    parser.add_argument("--repeat", type=int, default=7)
    args = parser.parse_args()
    platform = use_build_tree(args.build)

    from tovrin.mirrox import Type
    import bench_type_floor

    generated = Type.get_type("System.DayOfWeek")
    floor = bench_type_floor.Type(generated)
    bindings = [{"t": t, "c": generated} for t in (generated, floor)]
    for _, statement in MEMBERS:  # both reach the same managed members
        results = [eval(statement, names) for names in bindings]
        assert results[0] == results[1], (statement, results)

    print("%s, best of %d runs of %d calls" % (platform, args.repeat, args.calls))
    print("%-28s%16s%14s%14s" % ("member", "generated ns", "floor ns", "gen/floor"))
    for member, statement in MEMBERS:
        times = per_call(statement, bindings, args.calls, args.repeat)
        print("%-28s%16.1f%14.1f%14.2f" % (member, times[0] * 1e9, times[1] * 1e9, times[0] / times[1]))


if __name__ == "__main__":
    main()
