#!/usr/bin/env bash
# Builds the optimised benchmarks and runs every program with interleaved repetitions, then
# prints each figure: the medians of its baseline and measured cases, their ratio and the target
# from bench/targets.txt. Options: --repetitions N (default 9), --filter REGEX (benchmark names).
# `--smoke` builds the benchmarks of the test preset and runs each case once for a few
# iterations, so they cannot rot; it never judges timings.
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=0
repetitions=9
filter=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --smoke) smoke=1 ;;
    --repetitions) repetitions="$2"; shift ;;
    --filter) filter="$2"; shift ;;
    *) echo "bench.sh: unknown option '$1'" >&2; exit 2 ;;
  esac
  shift
done

preset=bench
[[ $smoke == 1 ]] && preset=test
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"

programs=(build/"$preset"/bench/bench_*)
[[ -e "${programs[0]}" ]] || { echo "bench.sh: no benchmark programs in build/$preset/bench" >&2; exit 1; }
filterArgs=()
[[ -n "$filter" ]] && filterArgs=(--benchmark_filter="$filter")

if [[ $smoke == 1 ]]; then
  for p in "${programs[@]}"; do
    echo "== $p"
    "$p" --benchmark_min_time=0.001 "${filterArgs[@]}" >/dev/null
  done
  echo "bench.sh: every benchmark ran"
  exit 0
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for p in "${programs[@]}"; do
  echo "== $p" >&2
  "$p" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=json "${filterArgs[@]}" \
    >"$out/$(basename "$p").json"
done

python3 - "$out" bench/targets.txt <<'PY'
import json, pathlib, re, sys

out, targets_file = pathlib.Path(sys.argv[1]), sys.argv[2]
targets = {}
for line in open(targets_file):
    parts = line.split(None, 2)
    if len(parts) >= 2 and not line.startswith("#"):
        targets[parts[0].removeprefix("Figure_")] = float(parts[1])

medians, others = {}, []
for f in sorted(out.glob("*.json")):
    for b in json.load(open(f)).get("benchmarks", []):
        if b.get("aggregate_name") != "median":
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

rows = []
for name, measured in medians.items():
    m = re.fullmatch(r"Figure_(\w+?)_Measured(/.*)?", name)
    if not m:
        continue
    base = medians.get(f"Figure_{m.group(1)}_Baseline{m.group(2) or ''}")
    if base is None:
        continue
    target = targets.get(m.group(1))
    rows.append((m.group(1) + (m.group(2) or ""), base, measured, measured / base, target))

print(f"{'figure':<28} {'baseline':>10} {'measured':>10} {'ratio':>7} {'target':>7}")
for fig, base, measured, ratio, target in sorted(rows):
    t = f"{target:g}" if target is not None else "-"
    flag = "" if target is None or ratio <= target else "  over"
    print(f"{fig:<28} {show(base):>10} {show(measured):>10} {ratio:>6.2f}x {t:>7}{flag}")
if others:
    print()
    for name, seconds, counters in sorted(others):
        extra = "".join(f"  {k} {v:.0%}" for k, v in counters.items())
        print(f"{name:<40} {show(seconds):>10}{extra}")
PY
