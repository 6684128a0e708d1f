#!/usr/bin/env bash
# Fresh machine to a full test run: install what is missing, build, run every
# test; then the same suites again in a sanitizer build (ASan + UBSan).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"

bash "$root/tools/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"

bash "$root/tools/build.sh" "$root/build-sanitize" -DTOVRIN_SANITIZE=ON -DTOVRIN_EXTRA_PYTHONS= -DTOVRIN_CLR=OFF
ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$(nproc)"
