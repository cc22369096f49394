#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the tests. Optional argument: the
# CMake preset ("test" by default, "asan" for the sanitizer run).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-test}"
bash scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset"
