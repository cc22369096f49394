#!/usr/bin/env bash
# Installs what is missing, builds the game and plays its first start headless: a fresh store,
# the country answered as DE by the built-in geolocation responder, and a script that ticks
# "16 or older" and accepts. With --window the player plays it in a window until closing it
# (no script, no time limit, unless given), with the game's own store, which stays. Arguments go to sceneplay and replace these
# defaults where they say the same thing (e.g. `./scripts/play.sh --seconds 3 Menu`).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=(--seconds 12)
input=(--input examples/first-start.txt)
geo=(--offline-geo DE)
prefs=()
scene=(Startup)
input_given=false
seconds_given=false
window=false
rest=()
# The value after an option, or a plain message when there is none.
value() {
  if (($# < 2)); then
    echo "play.sh: $1 needs a value" >&2
    exit 2
  fi
  printf '%s' "$2"
}
# A subcommand (tree, classes, prefs, geo-check, consent) goes to sceneplay as it stands.
subcommand=false
case "${1:-}" in
  tree|classes|prefs|geo-check|consent) subcommand=true ;;
esac
while [[ $subcommand == false ]] && (($#)); do
  case "$1" in
    --seconds|--frames) seconds=("$1" "$(value "$@")"); seconds_given=true; shift 2 ;;
    --seconds=*|--frames=*) seconds=("$1"); seconds_given=true; shift ;;
    --window) window=true; rest+=("$1"); shift ;;
    --input) input=("$1" "$(value "$@")"); input_given=true; shift 2 ;;
    --input=*) input=("$1"); input_given=true; shift ;;
    --offline-geo|--geo-url) geo=("$1" "$(value "$@")"); shift 2 ;;
    --offline-geo=*|--geo-url=*) geo=("$1"); shift ;;
    --prefs) prefs=("$1" "$(value "$@")"); shift 2 ;;
    --prefs=*) prefs=("$1"); shift ;;
    --state-at|--snapshot-at)
      (($# >= 3)) || { echo "play.sh: $1 needs SECONDS FILE" >&2; exit 2; }
      rest+=("$1" "$2" "$3"); shift 3 ;;
    --realtime|--strict|--help|-h|--version) rest+=("$1"); shift ;;
    -*=*) rest+=("$1"); shift ;;
    -*) rest+=("$1" "$(value "$@")"); shift 2 ;;
    *) scene=("$1"); shift ;;
  esac
done
# The default script plays the first start; another scene starts without it.
if [[ "${scene[0]}" != Startup && $input_given == false ]]; then input=(); fi
# In a window the player plays.
if [[ $window == true && $input_given == false ]]; then input=(); fi
if [[ $window == true && $seconds_given == false ]]; then seconds=(); fi

bash scripts/install-deps.sh >&2
if [[ $subcommand == true ]]; then
  cmake --preset release >&2
  cmake --build --preset release -j "$(nproc)" --target sceneplay >&2
  exec build/release/app/sceneplay "$@"
fi
# Build output goes to stderr, so standard output carries the game's log alone.
cmake --preset release >&2
cmake --build --preset release -j "$(nproc)" --target sceneplay >&2
# The scripted first start needs a fresh store each time; a player's window keeps the game's own
# store (sceneplay's default in the XDG data home), so that a restart remembers the choices.
if ((${#prefs[@]} == 0)) && [[ $window == false ]]; then
  store_dir="$(mktemp -d)"
  trap 'rm -rf "$store_dir"' EXIT
  prefs=(--prefs "$store_dir/prefs.db")
fi
build/release/app/sceneplay "${prefs[@]}" "${geo[@]}" "${input[@]}" "${seconds[@]}" "${rest[@]}" "${scene[@]}"
