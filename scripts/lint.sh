#!/usr/bin/env bash
# Checks the code's habits: `format` (the tree as .clang-format writes it), `tidy` (clang-tidy
# with .clang-tidy reports nothing), or both when no argument is given. `format --fix` rewrites
# the files instead of checking them. tidy configures its own build folder, build/tidy.
set -euo pipefail
cd "$(dirname "$0")/.."
what="${1:-all}"

sources() { git ls-files '*.cpp' '*.h' | grep -v '/node_modules/'; }

check_format() {
  if [ "${1:-}" = "--fix" ]; then
    sources | xargs clang-format -i
    return
  fi
  # --Werror makes every file that would change an error, with the lines that differ.
  if ! sources | xargs clang-format --dry-run --Werror; then
    echo "format: the files above differ from .clang-format (scripts/lint.sh format --fix rewrites them)"
    return 1
  fi
  echo "format: ok"
}

check_tidy() {
  # clang cannot read GCC's precompiled headers: the compile commands come from a configure
  # of the test preset without them.
  # The only generated header (the shaders) is written by the configure: nothing needs building.
  cmake --preset test -B build/tidy -DGAME_PCH=OFF >/dev/null
  local files
  files=$(git ls-files '*.cpp' | grep -E '^(platform|region|consent|ads|gameplay|app|resources)/')
  # clang-tidy 22, not the distribution's default 14: it no longer matches its checks inside the
  # system headers, which took about half of each file's time. The compile commands are GCC's:
  # clang would call its tuning options unused, and its deprecation of get_temporary_buffer
  # fires inside libstdc++ 12's own stable_sort (GCC's -Werror builds still stop at any
  # deprecated call of ours).
  run-clang-tidy-22 -clang-tidy-binary clang-tidy-22 -p build/tidy -quiet -j "$(nproc)" \
    -extra-arg=-Wno-unused-command-line-argument -extra-arg=-Wno-error=deprecated-declarations \
    $files >build/tidy/clang-tidy.log 2>&1 || {
    grep -E 'warning:|error:' build/tidy/clang-tidy.log | sed 's/\x1b\[[0-9;]*m//g' | sort -u
    echo "tidy: clang-tidy reported the lines above (full log: build/tidy/clang-tidy.log)"
    return 1
  }
  echo "tidy: ok"
}

case "$what" in
  format) check_format "${2:-}" ;;
  tidy) check_tidy ;;
  # One after the other, not joined by &&: inside such a list errexit would not stop a step.
  all) check_format; check_tidy ;;
  *) echo "usage: scripts/lint.sh [format [--fix] | tidy]" >&2; exit 2 ;;
esac
