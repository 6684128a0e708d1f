#!/usr/bin/env bash
# Fresh machine to running examples: install what is missing, build what the
# examples need (in a tree of its own, build-quickstart/, which a second run
# reuses), then run the document example on the stand-in and the reflection
# example on the real .NET runtime.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-quickstart"
phase() { printf '\n==> %s\n' "$*"; }

phase "installing what this machine lacks (Debian packages, the .NET Core runtime)"
bash "$root/tools/install-deps.sh"

phase "configuring $build (the modules for $(/usr/bin/python3 -V 2>&1) and the two platforms, no tests)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTOVRIN_BUILD_TESTS=OFF -DTOVRIN_EXTRA_PYTHONS= >/dev/null

phase "building with $(nproc) jobs (a few minutes the first time; ninja shows its progress)"
cmake --build "$build" -j "$(nproc)"

phase "running examples/quickstart.py on the stand-in"
(source "$build/env.sh" && /usr/bin/python3 "$root/examples/quickstart.py")

phase "running examples/real_runtime.py on .NET Core $(basename "$(ls -d "$build"/clr/netcore/netcore*)" | sed 's/netcore//')"
(source "$build/clr/env.sh" && /usr/bin/python3 "$root/examples/real_runtime.py")
