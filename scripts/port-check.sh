#!/usr/bin/env bash
# Builds every library for the browser (emscripten), and the port probe for the desktop and for
# the browser (run under node), and compares what the two probes print: number text, every catalogue's messages, the artwork's pixels and a
# store's round trip must be the same letter for letter. The names and formats of each language
# come from two copies of the locale data (ICU here, Intl in the browser): their differences are
# listed, not failed.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${PORT_CHECK_JOBS:-4}"
bash scripts/install-deps.sh >/dev/null
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" NODE_PATH=/usr/share/nodejs

cmake --preset test >/dev/null
cmake --build --preset test --target port_probe game_resources -j "$jobs"
cmake --preset web >/dev/null
# Every library of the browser build, not only the probe's.
cmake --build --preset web --target game_libraries port_probe -j "$jobs"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
args=(build/test/resources resources/locale/game.pot)
./build/test/tests/port/port_probe "${args[@]}" "$out/desktop.db" >"$out/desktop.txt"
node --no-experimental-fetch build/web/tests/port/port_probe.js "${args[@]}" "$out/browser.db" >"$out/browser.txt"

# Everything before the [regional] section must match.
exact() { sed '/^\[regional\]$/,$d' "$1"; }
regional() { sed -n '/^\[regional\]$/,$p' "$1"; }
lines=$(exact "$out/desktop.txt" | wc -l)
if ! diff <(exact "$out/desktop.txt") <(exact "$out/browser.txt") >"$out/diff.txt"; then
  echo "port-check: the browser build prints differently (< desktop, > browser):"
  head -40 "$out/diff.txt"
  echo "0 passed, 1 failed"
  exit 1
fi
if ! diff <(regional "$out/desktop.txt") <(regional "$out/browser.txt") >"$out/regional.txt"; then
  echo "port-check: names and formats where ICU and the JavaScript engine's Intl differ (< ICU, > Intl):"
  cat "$out/regional.txt"
fi
echo "port-check: $lines lines alike on the desktop and in the browser build"
echo "1 passed, 0 failed"
