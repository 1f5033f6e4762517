#!/bin/sh
# tavrel.exe under Wine with names Windows users have: a folder with spaces,
# non-ASCII file names for the input and both outputs, an error naming one,
# whose UTF-8 bytes must reach standard error unchanged, and a path longer
# than MAX_PATH. The results
# must be the sample case's bytes.
#   run-tool-names.sh TAVREL.EXE SAMPLE-CASE-FOLDER SCRATCH-FOLDER
set -eu
tool=$1 case=$2 scratch=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch/Kurse und Charts"
cp "$case/eu-stock-markets.csv" "$scratch/Kurse und Charts/Kurse_März.csv"
cd "$scratch"
export LC_ALL=C.UTF-8
failed=0
"$here/run-under-wine.sh" "$tool" --column DAX --period 10 --hp-period 48 -o "Kurse und Charts/DAX Ergebnis_Ä.csv" \
    --chart "Kurse und Charts/Grafik €.svg" "Kurse und Charts/Kurse_März.csv" > stdout 2> stderr || failed=1
cmp "Kurse und Charts/DAX Ergebnis_Ä.csv" "$case/expected/dax.csv" || failed=1
cmp "Kurse und Charts/Grafik €.svg" "$case/expected/dax.svg" || failed=1
[ ! -s stdout ] && [ ! -s stderr ] || { echo "unexpected output:"; cat stdout stderr; failed=1; }
# The name as typed, in UTF-8, then the system's reason.
status=0
"$here/run-under-wine.sh" "$tool" "Kurse und Charts/Fehlt_März.csv" > stdout 2> stderr || status=$?
head -c 54 stderr > start
printf 'tavrel: cannot read Kurse und Charts/Fehlt_März.csv: ' > wanted
[ "$status" -eq 1 ] && cmp start wanted || { echo "status $status, error:"; cat stderr; failed=1; }
# Past MAX_PATH (260), where the \\?\ form of the path takes over.
deep="Kurse und Charts/$(printf 'Ordner mit einem langen Namen %02d/' 1 2 3 4 5 6 7 8 9 10)"
mkdir -p "$deep"
cp "Kurse und Charts/Kurse_März.csv" "$deep/Kurse_März.csv"
"$here/run-under-wine.sh" "$tool" --column DAX -o "$deep/DAX Ergebnis_Ä.csv" "$deep/Kurse_März.csv" 2> stderr || failed=1
cmp "$deep/DAX Ergebnis_Ä.csv" "$case/expected/dax.csv" || { echo "past MAX_PATH:"; cat stderr; failed=1; }
# Nothing staged is left behind.
leftovers=$(find . -name '.*.tmp-*' -o -name '.*.old-*')
[ -z "$leftovers" ] || { echo "left behind: $leftovers"; failed=1; }
[ "$failed" -eq 0 ] && echo "passed"
exit "$failed"
