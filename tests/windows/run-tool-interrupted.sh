#!/bin/sh
# Ctrl+C in the middle of a run: Wine turns SIGINT into the console's
# CTRL_C_EVENT, so the tool's control handler must remove its staged file,
# and the target must not appear.
#   run-tool-interrupted.sh TAVREL.EXE SCRATCH-FOLDER
set -eu
tool=$1 scratch=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
# Long enough to be caught between staging and the commit (a few seconds).
awk 'BEGIN { print "Close"; for (i = 0; i < 4000000; ++i) printf "%d.25\n", 100 + i % 17 }' > long.csv
target="interrupted-$$.csv"
"$here/run-under-wine.sh" "$tool" -o "$target" long.csv 2> stderr &
launcher=$!
staged=""
for _ in $(seq 1 2000); do
    staged=$(find . -name ".$target.tmp-*")
    [ -n "$staged" ] && break
    sleep 0.01
done
[ -n "$staged" ] || { echo "FAILED: no staged file appeared"; cat stderr; exit 1; }
# Wine runs the program as a Unix process of its own, named by its command line.
process=$(ps -eo pid=,args= | awk -v target="-o $target long.csv" 'index($0, "tavrel.exe " target) && !/start\.exe/ {print $1}')
[ -n "$process" ] || { echo "FAILED: the tool's process is not to be found"; exit 1; }
kill -INT $process
wait "$launcher" || true
failed=0
[ ! -e "$target" ] || { echo "FAILED: $target was written: the run ended before the interrupt (make long.csv longer)"; failed=1; }
left=$(find . -name ".$target.*")
[ -z "$left" ] || { echo "FAILED: left behind: $left"; failed=1; }
[ "$failed" -eq 0 ] && echo "passed: staged $staged, removed on Ctrl+C"
exit "$failed"
