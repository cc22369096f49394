#!/usr/bin/env bash
# Builds the game and takes the README's pictures of a first start (examples/screens.txt) into
# docs/screens/. The run is deterministic: running it again writes the same files, byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >&2
cmake --preset release >&2
cmake --build --preset release -j "$(nproc)" --target sceneplay >&2
store_dir="$(mktemp -d)"
trap 'rm -rf "$store_dir"' EXIT
mkdir -p docs/screens
# In English whatever the machine's locale, so that the pictures are the same everywhere.
build/release/app/sceneplay --prefs "$store_dir/prefs.db" --offline-geo DE --language en --date 2024-06-01 \
  --screen 1280x720 --dpi 96 --input examples/screens.txt --seconds 9.5 "$@" Startup >/dev/null
# The consent panel as a first start shows it in a few of the region's countries, in their language.
for pair in de:DE fr:FR pl:PL el:GR bg:BG; do
  language="${pair%%:*}"
  country="${pair##*:}"
  rm -f "$store_dir/prefs.db"
  build/release/app/sceneplay --prefs "$store_dir/prefs.db" --offline-geo "$country" --language "$language" \
    --date 2024-06-01 --screen 1280x720 --dpi 96 --seconds 1.1 --snapshot-at 1.0 "docs/screens/consent-$language.png" \
    "$@" Startup >/dev/null
done
rm -f "$store_dir/prefs.db"
build/release/app/sceneplay --prefs "$store_dir/prefs.db" --offline-geo FR --date 2024-06-01 \
  --screen 1280x720 --dpi 96 --language en --setting consent.style=by-the-book --input examples/screens-by-the-book.txt \
  --seconds 2 "$@" Startup >/dev/null
ls docs/screens/*.png
