#!/usr/bin/env bash
# Installs the game into a temporary prefix, moves the prefix elsewhere, and plays the first
# start from there: the installed binary must find its scenes and resources beside itself,
# never in the source or build tree.
# Arguments: BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
mv "$work/prefix" "$work/moved"
cp "$source_dir/examples/first-start.txt" "$work/script.txt"
cd "$work"

out="$(XDG_DATA_DIRS=/nonexistent XDG_DATA_HOME="$work/data" moved/bin/sceneplay --offline-geo DE \
  --input script.txt --seconds 12 Startup)"
for line in "CountryCode from IP: DE" "AGEGROUP4" "NAP0"; do
  grep -qxF "$line" <<<"$out" || { echo "missing log line: $line"; echo "$out"; exit 1; }
done
[ -f "$work/data/gdpr_game/prefs.db" ] || { echo "no store in the default data folder"; exit 1; }

# Without its data beside it, the binary says where it looked instead of running.
rm -rf moved/share
if XDG_DATA_DIRS=/nonexistent moved/bin/sceneplay --prefs "$work/p.db" --seconds 0 2>"$work/err"; then
  echo "ran without data"; exit 1
fi
grep -q "cannot find the game's data" "$work/err" || { cat "$work/err"; exit 1; }
grep -qxF "  /nonexistent/gdpr_game" "$work/err" || { echo "the places looked in are not one a line:"; cat "$work/err"; exit 1; }
echo "installed first start: ok"
