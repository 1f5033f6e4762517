#!/bin/sh
# Runs one of the tool's byte-pinned cases (tests/tool/cases/AREA/CASE: cmd,
# the files it reads, expout, experr, expstatus, expected/) with tavrel.exe
# under Wine and compares every byte: standard output, standard error, the
# exit status, and each file the run created or changed. As the Linux case
# runner does: a copy of the case in a fresh folder, an empty standard input
# unless cmd redirects it, TZ=UTC.
#   run-tool-case.sh TAVREL.EXE CASE-FOLDER SCRATCH-FOLDER
set -eu
tool=$1 case=$2 scratch=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch/work"
(cd "$case" && find . -mindepth 1 -maxdepth 1 ! -name cmd ! -name expout ! -name experr ! -name expstatus \
    ! -name expected -exec cp -R {} "$scratch/work/" \;)
# "NAME HASH" a line, for every file (the cases' names have no spaces).
listing() {
    (cd "$scratch/work" && find . -type f -exec sha256sum {} + | sed 's/^\([0-9a-f]*\)  \.\/\(.*\)$/\2 \1/' | LC_ALL=C sort)
}
listing > "$scratch/before"
{
    echo "tavrel() { timeout 60 '$here/run-under-wine.sh' '$tool' \"\$@\"; }"
    cat "$case/cmd"
} > "$scratch/script"
: > "$scratch/stdin"
status=0
# A UTF-8 locale: Wine turns the Unix names and arguments into UTF-16 by it.
(cd "$scratch/work" && env LC_ALL=C.UTF-8 TZ=UTC sh ../script < ../stdin > ../stdout 2> ../stderr) || status=$?
listing > "$scratch/after"

failed=0
fail() { echo "FAILED: $*"; failed=1; }
same() {  # file, expected file (absent: empty)
    if [ -e "$2" ]; then cmp -s "$1" "$2" || { fail "$3 differs:"; diff "$2" "$1" | head -20; }
    elif [ -s "$1" ]; then fail "$3: expected nothing, got:"; head -c 2000 "$1"; fi
}
same "$scratch/stdout" "$case/expout" "standard output"
same "$scratch/stderr" "$case/experr" "standard error"
expected_status=0
[ -e "$case/expstatus" ] && expected_status=$(cat "$case/expstatus")
[ "$status" -eq "$expected_status" ] || fail "exit status $status, expected $expected_status"
# Files created or changed, against expected/.
written=$(LC_ALL=C comm -13 "$scratch/before" "$scratch/after" | cut -d' ' -f1)
for name in $written; do
    if [ -e "$case/expected/$name" ]; then same "$scratch/work/$name" "$case/expected/$name" "$name"
    else fail "$name: written, but the case expects no such file"; fi
done
if [ -d "$case/expected" ]; then
    for name in $(cd "$case/expected" && find . -type f | sed 's/^\.\///'); do
        echo "$written" | grep -qxF "$name" || fail "$name: not written"
    done
fi
for name in $(cut -d' ' -f1 "$scratch/before"); do
    [ -e "$scratch/work/$name" ] || fail "$name: removed"
done
[ "$failed" -eq 0 ] && echo "passed: $(cat "$case/cmd")"
exit "$failed"
