#!/bin/sh
# tavrel.exe under Wine writes the same bytes, and stops at the same error,
# with 1, 2 and 7 threads: 300,000 rows, cut into many pieces, with quoted
# fields that hold line ends of each kind, CRLF rows and blank lines falling
# across the cuts (where a piece is read again in order beside the workers'
# reads at offsets). The output with one thread is pinned by its digest.
#   run-tool-threads.sh TAVREL.EXE SCRATCH-FOLDER
set -eu
tool=$1 scratch=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
# Prices by a fixed recurrence, in whole hundredths (awk's doubles hold them exactly).
awk 'BEGIN {
    printf "Date,Note,Close\n"
    split("31 29 31 30 31 30 31 31 30 31 30 31", days, " ")  # 2000
    seed = 7; price = 500000; month = 1; day = 1
    for (i = 0; i < 300000; i++) {
        seed = (seed * 1103515245 + 12345) % 4294967296
        price += int(seed / 65536) % 256 - 127
        if (price < 100000) price = 200000 - price
        m = i % 11
        note = m == 3 ? "\"two\nlines\"" : m == 5 ? "\"two\r\nlines\"" : m == 7 ? "\"a \"\"quoted\"\" \rword\"" : ""
        if (i > 0 && i % 1440 == 0 && ++day > days[month]) { day = 1; month++ }
        printf "2000-%02d-%02d %02d:%02d,%s,%d.%02d%s", month, day, i / 60 % 24, i % 60, note,
            price / 100, price % 100, i % 13 == 4 ? "\r\n" : "\n"
        if (i % 5003 == 17) printf "\n"
    }
}' > prices.csv
# And a cell no number can be read from, far down.
awk 'NR == 250001 { sub(/,[0-9]+\./, ",12x") } { print }' prices.csv > bad.csv
failed=0
run() {  # name threads file
    status=0
    "$here/run-under-wine.sh" "$tool" --threads "$2" "$3" > "$1.out" 2> "$1.err" || status=$?
    echo "$status" > "$1.status"
}
run one 1 prices.csv
run bad-one 1 bad.csv
digest=$(sha256sum < one.out | cut -d' ' -f1)
[ "$digest" = bbf1b6baccfa035d5b3567e12628cbc3456f0a3f20f65a682e0f6cdd506b41df ] || {
    echo "FAILED: one thread wrote $digest"
    failed=1
}
[ "$(cat bad-one.status)" -ne 0 ] && [ -s bad-one.err ] || { echo "FAILED: bad.csv not refused"; failed=1; }
for threads in 2 7; do
    run many "$threads" prices.csv
    cmp -s many.out one.out && cmp -s many.err one.err && cmp -s many.status one.status ||
        { echo "FAILED: prices.csv with $threads threads differs from one thread"; failed=1; }
    run bad-many "$threads" bad.csv
    cmp -s bad-many.out bad-one.out && cmp -s bad-many.err bad-one.err && cmp -s bad-many.status bad-one.status ||
        { echo "FAILED: bad.csv with $threads threads differs from one thread:"; cat bad-many.err; failed=1; }
done
[ "$failed" -eq 0 ] && echo "passed: 1, 2 and 7 threads alike"
exit "$failed"
