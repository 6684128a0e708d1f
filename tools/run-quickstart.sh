#!/usr/bin/env bash
# Fresh machine to a running example: install what is missing, build, run the quickstart.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh" "$root/build"
source "$root/build/env.sh"
/usr/bin/python3 "$root/examples/quickstart.py"
