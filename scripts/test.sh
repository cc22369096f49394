#!/usr/bin/env bash
# Installs what is missing, then configures, builds and runs the tests in one CMake workflow.
# Optional argument: the preset ("test" by default, "asan" for the sanitizer run).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-test}"
bash scripts/install-deps.sh
# Test jobs follow the machine's core count.
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
cmake --workflow --preset "$preset"
