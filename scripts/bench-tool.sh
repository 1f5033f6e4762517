#!/usr/bin/env bash
# The tavrel tool on a 1e6-row file of one-minute OHLCV bars, beside Miller's
# EWMA and the same work in pandas, in one run: best of 3 wall-clock times
# each, printed as ratios, and the tool's peak memory; the tool with one
# thread and with 8 against `cat FILE > copy`. Outputs go to files in a
# RAM-backed temporary directory (/dev/shm when there is one), removed at the end.
#   scripts/bench-tool.sh [ROWS]        (default 1000000; 10000000 for the ratios to cat)
#   BASELINE=path/to/other/tavrel scripts/bench-tool.sh   also times another build (at 1 and 8 threads too)
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-1000000}

source scripts/lib/packages.sh
source scripts/lib/bench.sh
tavrel_require build
tavrel_offer tool-bench || { echo "bench-tool: Miller, GNU time and pandas are needed"; exit 77; }

cmake --preset default >/dev/null
cmake --build --preset default --target tavrel >/dev/null
tool=$PWD/build/default/tavrel

if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
tavrel_minute_bars "$work/bars.csv" "$rows"
cat > "$work/pandas_run.py" <<'PY'
import sys, pandas as pd
frame = pd.read_csv(sys.argv[1])
frame["median"] = frame["Close"].rolling(5).median()
frame["ewma"] = frame["median"].ewm(alpha=0.49, adjust=False).mean()
frame.to_csv(sys.argv[2], index=False)
PY

run_tool() { "$tool" "$work/bars.csv" > "$work/tool.csv" 2>/dev/null; }
run_tool_1() { "$tool" --threads 1 "$work/bars.csv" > "$work/tool.csv" 2>/dev/null; }
run_tool_8() { "$tool" --threads 8 "$work/bars.csv" > "$work/tool.csv" 2>/dev/null; }
run_baseline() { "$BASELINE" "$work/bars.csv" > "$work/baseline.csv" 2>/dev/null; }
run_baseline_1() { "$BASELINE" --threads 1 "$work/bars.csv" > "$work/baseline.csv" 2>/dev/null; }
run_baseline_8() { "$BASELINE" --threads 8 "$work/bars.csv" > "$work/baseline.csv" 2>/dev/null; }
run_mlr() { mlr --icsv --ocsv step -a ewma -d 0.49 -f Close "$work/bars.csv" > "$work/mlr.csv"; }
run_pandas() { /usr/bin/python3 "$work/pandas_run.py" "$work/bars.csv" "$work/pandas.csv"; }
run_cat() { cat "$work/bars.csv" > "$work/cat.csv"; }

bytes=$(stat -c %s "$work/bars.csv")
tool_s=$(best_of_3 run_tool)
mlr_s=$(best_of_3 run_mlr)
pandas_s=$(best_of_3 run_pandas)
cat_s=$(best_of_3 run_cat)
tool1_s=$(best_of_3 run_tool_1)
tool8_s=$(best_of_3 run_tool_8)
peak1_kib=$(/usr/bin/time -f %M "$tool" --threads 1 "$work/bars.csv" 2>&1 >"$work/tool.csv" | tail -1)
peak8_kib=$(/usr/bin/time -f %M "$tool" --threads 8 "$work/bars.csv" 2>&1 >"$work/tool.csv" | tail -1)
peak15_kib=$(/usr/bin/time -f %M "$tool" --threads 15 "$work/bars.csv" 2>&1 >"$work/tool.csv" | tail -1)

echo "tavrel on $rows rows of one-minute OHLCV bars ($((bytes / 1000000)) MB), best of 3, one run:"
printf '  %-34s %7ss  %6.0f MB/s\n' "tavrel FILE > out.csv" "$tool_s" "$(calc "$bytes / $tool_s / 1000000")"
printf '  %-34s %7ss  %6.1fx tavrel\n' "mlr step -a ewma -f Close" "$mlr_s" "$(calc "$mlr_s / $tool_s")"
printf '  %-34s %7ss  %6.1fx tavrel\n' "pandas rolling median + ewm" "$pandas_s" "$(calc "$pandas_s / $tool_s")"
printf '  %-34s %7ss  %6.2fx tavrel\n' "cat FILE > copy" "$cat_s" "$(calc "$cat_s / $tool_s")"
printf '  %-34s %7ss  %6.2fx cat\n' "tavrel --threads 1" "$tool1_s" "$(calc "$tool1_s / $cat_s")"
printf '  %-34s %7ss  %6.2fx cat\n' "tavrel --threads 8" "$tool8_s" "$(calc "$tool8_s / $cat_s")"
if [ -n "${BASELINE:-}" ]; then
    base_s=$(best_of_3 run_baseline)
    printf '  %-34s %7ss  %6.1fx tavrel\n' "baseline: $BASELINE" "$base_s" "$(calc "$base_s / $tool_s")"
    # A build from before --threads has its one path only.
    if run_baseline_1; then
        base1_s=$(best_of_3 run_baseline_1)
        base8_s=$(best_of_3 run_baseline_8)
        printf '  %-34s %7ss  %6.2fx cat\n' "baseline --threads 1" "$base1_s" "$(calc "$base1_s / $cat_s")"
        printf '  %-34s %7ss  %6.2fx cat\n' "baseline --threads 8" "$base8_s" "$(calc "$base8_s / $cat_s")"
        base_peak8_kib=$(/usr/bin/time -f %M "$BASELINE" --threads 8 "$work/bars.csv" 2>&1 >"$work/baseline.csv" | tail -1)
        printf '  baseline peak memory with 8 threads: %.1f MiB\n' "$(calc "$base_peak8_kib / 1024")"
    else
        base_peak_kib=$(/usr/bin/time -f %M "$BASELINE" "$work/bars.csv" 2>&1 >"$work/baseline.csv" | tail -1)
        printf '  baseline peak memory (it has no --threads): %.1f MiB\n' "$(calc "$base_peak_kib / 1024")"
    fi
fi
# The budget: 64 MiB, 16 bytes a row, and 4 MiB a thread for its two pieces in
# flight (each at least 256 KiB of input, to the next checkpoint when writing, and its output).
budget() { calc "64 + 16 * $rows / 1048576 + 4 * $1"; }
printf '  tavrel peak memory: %.1f MiB with 1 thread, %.1f MiB with 8, %.1f MiB with 15\n' \
    "$(calc "$peak1_kib / 1024")" "$(calc "$peak8_kib / 1024")" "$(calc "$peak15_kib / 1024")"
printf '  the budget, 64 MiB + 16 bytes a row + 4 MiB a thread: %.1f, %.1f, %.1f MiB\n' \
    "$(budget 1)" "$(budget 8)" "$(budget 15)"
