#!/usr/bin/env bash
# Builds the optimised benchmarks and runs every program with interleaved repetitions, then
# prints each figure: the medians of its baseline and measured cases, their ratio and the target
# from bench/targets.txt. Options: --repetitions N (default 9), --filter REGEX (benchmark names),
# --cpus LIST (run pinned to those cores with taskset, for steadier ratios on a busy machine).
# `--smoke` builds the benchmarks of the test preset and runs each case once for a few
# iterations, so they cannot rot; it never judges timings.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/bench.sh [--smoke] [--repetitions N] [--filter REGEX] [--cpus LIST]" >&2
  exit 2
}
valueOf() {
  [[ $# -ge 2 && -n "$2" ]] || { echo "bench.sh: $1 needs a value" >&2; usage; }
}

smoke=0
repetitions=9
filter=""
cpus=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --smoke) smoke=1 ;;
    --repetitions) valueOf "$@"; repetitions="$2"; shift ;;
    --filter) valueOf "$@"; filter="$2"; shift ;;
    --cpus) valueOf "$@"; cpus="$2"; shift ;;
    -h|--help) usage ;;
    *) echo "bench.sh: unknown option '$1'" >&2; usage ;;
  esac
  shift
done
if ! [[ "$repetitions" =~ ^[0-9]+$ ]] || ((repetitions < 1)); then
  echo "bench.sh: --repetitions needs a whole number of at least 1, not '$repetitions'" >&2
  exit 2
fi
pin=()
if [[ -n "$cpus" ]]; then
  command -v taskset >/dev/null || { echo "bench.sh: --cpus needs taskset (util-linux)" >&2; exit 2; }
  taskset -c "$cpus" true 2>/dev/null || { echo "bench.sh: --cpus '$cpus' is not a usable core list" >&2; exit 2; }
  pin=(taskset -c "$cpus")
fi

preset=bench
[[ $smoke == 1 ]] && preset="test"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"

programs=(build/"$preset"/bench/bench_*)
[[ -e "${programs[0]}" ]] || { echo "bench.sh: no benchmark programs in build/$preset/bench" >&2; exit 1; }
filterArgs=()
[[ -n "$filter" ]] && filterArgs=(--benchmark_filter="$filter")

# Google Benchmark exits 0 and writes nothing when the filter matches none of a program's
# cases; that is told apart here from a program that failed.
matches() {
  [[ -z "$filter" ]] || "$1" --benchmark_list_tests "${filterArgs[@]}" 2>/dev/null | grep -q .
}

if [[ $smoke == 1 ]]; then
  ran=0
  for p in "${programs[@]}"; do
    if ! matches "$p"; then
      echo "== $p: no case matches '$filter'"
      continue
    fi
    echo "== $p"
    "$p" --benchmark_min_time=0.001 "${filterArgs[@]}" >/dev/null
    ran=$((ran + 1))
  done
  ((ran > 0)) || { echo "bench.sh: no benchmark matches '$filter'" >&2; exit 1; }
  echo "bench.sh: every benchmark ran"
  exit 0
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
skipped=()
for p in "${programs[@]}"; do
  if ! matches "$p"; then
    skipped+=("$(basename "$p")")
    continue
  fi
  echo "== $p" >&2
  "${pin[@]}" "$p" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=json "${filterArgs[@]}" \
    >"$out/$(basename "$p").json"
done
if ((${#skipped[@]} > 0)); then
  echo "bench.sh: no case matches '$filter' in ${skipped[*]}" >&2
fi
if ((${#skipped[@]} == ${#programs[@]})); then
  echo "bench.sh: no benchmark matches '$filter'" >&2
  exit 1
fi

python3 - "$out" bench/targets.txt "$repetitions" <<'PY'
import json, pathlib, re, sys

out, targets_file, repetitions = pathlib.Path(sys.argv[1]), sys.argv[2], int(sys.argv[3])
targets = {}
for line in open(targets_file):
    parts = line.split(None, 2)
    if len(parts) >= 2 and not line.startswith("#"):
        targets[parts[0].removeprefix("Figure_")] = float(parts[1])

# With one repetition there are no aggregates: each case's single run stands for its median.
wanted = "iteration" if repetitions == 1 else "aggregate"
medians, others, counters = {}, [], {}
for f in sorted(out.glob("*.json")):
    try:
        benchmarks = json.load(open(f)).get("benchmarks", [])
    except json.JSONDecodeError:
        print(f"bench.sh: {f.stem} wrote no readable results; its figures are missing", file=sys.stderr)
        continue
    for b in benchmarks:
        if b.get("run_type") != wanted or (wanted == "aggregate" and b.get("aggregate_name") != "median"):
            continue
        name = b["run_name"].removesuffix("/manual_time").removesuffix("/real_time")
        seconds = b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        medians[name] = seconds
        if not name.startswith("Figure_"):
            others.append((name, seconds, {k: v for k, v in b.items() if k in ("gui_share",)}))

def show(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6), ("ns", 1e-9)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"

rows, halves = [], []
for name, seconds in medians.items():
    m = re.fullmatch(r"Figure_(\w+?)_(Measured|Baseline)(/.*)?", name)
    if not m:
        continue
    figure, side, arg = m.group(1), m.group(2), m.group(3) or ""
    if side == "Baseline":
        if f"Figure_{figure}_Measured{arg}" not in medians:
            halves.append(f"{figure}{arg}: only its baseline ran")
        continue
    base = medians.get(f"Figure_{figure}_Baseline{arg}")
    if base is None:
        halves.append(f"{figure}{arg}: only its measured case ran, no ratio")
        continue
    rows.append((figure + arg, base, seconds, seconds / base, targets.get(figure)))

if repetitions == 1:
    print("One repetition: each figure is a single run, not a median, and its ratio is noisy.")
print(f"{'figure':<28} {'baseline':>10} {'measured':>10} {'ratio':>7} {'target':>7}")
for fig, base, measured, ratio, target in sorted(rows):
    t = f"{target:g}" if target is not None else "-"
    flag = "" if target is None or ratio <= target else "  over"
    print(f"{fig:<28} {show(base):>10} {show(measured):>10} {ratio:>6.2f}x {t:>7}{flag}")
for h in sorted(halves):
    print(f"{h} (the filter left out the other half)")
if others:
    print()
    for name, seconds, extra in sorted(others):
        shown = "".join(f"  {k} {v:.0%}" for k, v in extra.items())
        print(f"{name:<40} {show(seconds):>10}{shown}")
PY
