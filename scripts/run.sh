#!/usr/bin/env bash
# run.sh: installs what is missing, builds, and runs the program's main job.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/install-deps.sh
bash scripts/build.sh build
echo "built; executables are in build/bin"
