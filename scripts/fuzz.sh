#!/usr/bin/env bash
# Builds the fuzz preset and runs a libFuzzer target for SECONDS, seeded from the shipped files.
#   scripts/fuzz.sh scene|script|geo|style|catalogue|all SECONDS
# The corpus grows in build/fuzz/corpus/TARGET; a crash leaves its input in build/fuzz/crashes/.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/fuzz.sh scene|script|geo|style|catalogue|all SECONDS"
target="${1:?$usage}"
seconds="${2:?$usage}"
case "$target" in
  all) targets=(scene script geo style catalogue) ;;
  scene|script|geo|style|catalogue) targets=("$target") ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }

bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

seed() {
  local dir="$1"; shift
  for file in "$@"; do
    # Density folders hold files of the same name.
    cp "$file" "$dir/$(basename "$(dirname "$file")")-$(basename "$file")"
  done
}

# One run: seeds the corpus, fuzzes, and leaves the exit status beside the log.
run() {
  local t="$1" corpus="build/fuzz/corpus/$1" log="build/fuzz/$1.log"
  mkdir -p "$corpus" build/fuzz/crashes
  case "$t" in
    scene) seed "$corpus" scenes/*.json ;;
    script) seed "$corpus" examples/*.txt ;;
    geo) seed "$corpus" fuzz/seeds/geo/* ;;
    style) seed "$corpus" resources/styles/*/*.json ;;
    catalogue)
      for file in build/fuzz/resources/locale/*/LC_MESSAGES/game.mo; do
        cp "$file" "$corpus/$(basename "$(dirname "$(dirname "$file")")").mo"
      done ;;
  esac
  local status=0
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "build/fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build/fuzz/crashes/$t-" "$corpus" >"$log" 2>&1 || status=$?
  echo "$status" >"build/fuzz/$t.status"
}

# A fuzzer is one process: the targets run side by side, as many at once as there are cores.
slots=$(nproc)
for t in "${targets[@]}"; do
  rm -f "build/fuzz/$t.status"
  while (($(jobs -rp | wc -l) >= slots)); do
    wait -n || true
  done
  echo "fuzz: $t for ${seconds}s"
  run "$t" &
done
wait

failed=0
for t in "${targets[@]}"; do
  log="build/fuzz/$t.log"
  if [[ "$(cat "build/fuzz/$t.status" 2>/dev/null)" != 0 ]]; then
    tail -n 60 "$log" >&2
    echo "fuzz: $t failed; the input is in build/fuzz/crashes/, the whole output in $log" >&2
    failed=1
    continue
  fi
  echo "fuzz: $t"
  grep -E "^Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb" "$log" || true
done
exit "$failed"
