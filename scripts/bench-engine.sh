#!/usr/bin/env bash
# The web page's engine (WebAssembly, in Node) beside the native tavrel on the
# 1e6-row file of one-minute bars that scripts/bench-tool.sh times: best of 3
# wall-clock times each, in one run, printed with their ratios. The native
# tool writes with a thread a core; the engine has one, so the native tool
# with --threads 1 is timed beside it too.
#   scripts/bench-engine.sh [ROWS]      (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-1000000}
source scripts/lib/packages.sh
source scripts/lib/bench.sh
tavrel_require engine
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:${NODE_PATH}}

cmake --preset wasm >/dev/null
cmake --build --preset wasm --target tavrel_engine >/dev/null
cmake --preset default >/dev/null
cmake --build --preset default --target tavrel >/dev/null
tool=$PWD/build/default/tavrel

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tavrel_minute_bars "$work/bars.csv" "$rows"
# The same rows as ten symbols, one after another in turn, each a tenth of them.
awk -F, 'NR == 1 { print "Symbol,Date,Close"; next } { print "S" (NR - 2) % 10 "," $1 "," $5 }' "$work/bars.csv" \
    > "$work/symbols.csv"

native_csv=$(best_of_3 sh -c "'$tool' '$work/bars.csv' > '$work/native.csv'")
native_one=$(best_of_3 sh -c "'$tool' --threads 1 '$work/bars.csv' > '$work/native.csv'")
native_chart=$(best_of_3 sh -c "'$tool' -o '$work/native.csv' --chart '$work/native.svg' '$work/bars.csv'")
engine=$(node web/engine/bench/speed.mjs build/wasm/tavrel-engine.wasm "$work/bars.csv" "$work/symbols.csv")
engine_csv=$(awk '$1 == "engine-csv" { print $2 }' <<<"$engine")
engine_chart=$(awk '$1 == "engine-csv-and-chart" { print $2 }' <<<"$engine")
engine_open=$(awk '$1 == "engine-chart" { print $2 }' <<<"$engine")
open_memory=$(awk '$1 == "engine-open-memory" { print $2 }' <<<"$engine")
symbols_open=$(awk '$1 == "engine-symbols-open" { print $2 }' <<<"$engine")
symbols_switch=$(awk '$1 == "engine-symbols-switch" { print $2 }' <<<"$engine")
echo "rows: ${rows} ($(stat -c %s "$work/bars.csv") bytes), best of 3 wall-clock seconds"
printf '  native tavrel, CSV:                 %s\n' "$native_csv"
printf '  native tavrel, CSV, --threads 1:    %s\n' "$native_one"
printf '  engine in Node, CSV:                %s  (%.2fx the native tool, %.2fx with --threads 1)\n' "$engine_csv" \
    "$(calc "$engine_csv / $native_csv")" "$(calc "$engine_csv / $native_one")"
printf '  native tavrel, CSV and --chart:     %s\n' "$native_chart"
printf '  engine in Node, CSV and the chart:  %s  (%.2fx the native tool)\n' "$engine_chart" "$(calc "$engine_chart / $native_chart")"
printf '  engine in Node, the chart, no CSV:  %s  (as the page opens a file)\n' "$engine_open"
printf '  engine memory after opening:        %s bytes  (%.2fx the file)\n' "$open_memory" \
    "$(calc "$open_memory / $(stat -c %s "$work/bars.csv")")"
printf '  engine in Node, ten symbols:        open %s, another symbol charted %s\n' "$symbols_open" "$symbols_switch"
