#!/usr/bin/env bash
# Installs what is missing, builds the game and plays its first start headless: a fresh store,
# the country answered as DE by the built-in geolocation responder, and a script that ticks
# "16 or older" and accepts. Extra arguments go to sceneplay.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
# Build output goes to stderr, so standard output carries the game's log alone.
cmake --preset release >&2
cmake --build --preset release -j "$(nproc)" --target sceneplay >&2
store_dir="$(mktemp -d)"
trap 'rm -rf "$store_dir"' EXIT
build/release/app/sceneplay --prefs "$store_dir/prefs.db" --offline-geo DE \
  --input examples/first-start.txt --seconds 12 "$@" Startup
