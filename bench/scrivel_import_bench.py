"""The import time of the document module, in fresh interpreters.

Runs against a build tree (the stand-in platform):

    /usr/bin/python3 bench/scrivel_import_bench.py [build folder] [--repeat R]

Each run starts a new interpreter that first imports the modules the document
module depends on (their start-up, the runtime's included) and then times
`import tovrin.scrivel` alone: its start-up, 26 sub-modules, every enumeration
(each member read from the managed side), every class readied and registered,
and `_wrpgen`. Prints the best and the median of the runs, and the same for
the drawing module measured the same way as a yardstick. Nothing is asserted.
"""
import argparse
import os
import statistics
import subprocess
import sys

PROBE = """
import time
import tovrin.sweepa, tovrin.mirrox{pre}
start = time.perf_counter()
import {module}
print(time.perf_counter() - start)
"""


def environment(build):
    build = os.path.abspath(build)
    env = dict(os.environ)
    env.setdefault("NETCORE_WRAPPER_NETCORE_DIR_tovrin", os.path.join(build, "runtime", "netcore"))
    env.setdefault("NETCORE_WRAPPER_ASSEMBLY_DIR_tovrin", os.path.join(build, "runtime", "assemblies"))
    env["PYTHONPATH"] = os.pathsep.join(filter(None, [os.path.join(build, "python"), env.get("PYTHONPATH")]))
    return env


def measure(module, pre, repeat, env):
    times = []
    for _ in range(repeat):
        out = subprocess.run([sys.executable, "-c", PROBE.format(module=module, pre=pre)], env=env,
                             capture_output=True, text=True, check=True)
        times.append(float(out.stdout.strip()))
    return min(times), statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--repeat", type=int, default=15)
    args = parser.parse_args()
    env = environment(args.build)
    print("%-16s %10s %10s" % ("module", "best ms", "median ms"))
    for module, pre in (("tovrin.canvix", ""), ("tovrin.scrivel", ", tovrin.canvix")):
        best, median = measure(module, pre, args.repeat, env)
        print("%-16s %10.1f %10.1f" % (module, best * 1000, median * 1000))


if __name__ == "__main__":
    main()
