#!/usr/bin/env bash
# The main job: builds the tavrel tool and runs it over the DAX closes of the
# bundled sample series, writing the indicator CSV and its chart.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh
tavrel_require tool

cmake --preset tool >/dev/null
cmake --build --preset tool
mkdir -p build/sample
build/tool/tavrel --column DAX --period 10 --hp-period 48 \
    -o build/sample/dax.csv --chart build/sample/dax.svg data/eu-stock-markets.csv
echo "wrote build/sample/dax.csv ($(wc -l < build/sample/dax.csv) lines) and build/sample/dax.svg"
