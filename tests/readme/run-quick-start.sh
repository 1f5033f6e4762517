#!/usr/bin/env bash
# Runs a quick start of the README as a user pastes it: the fenced blocks
# after the markers `<!-- quick start: NAME -->`, in a fresh directory, with
# the tool and the library installed from this build into a prefix of its own.
#   run-quick-start.sh README BUILD trader FIXTURE   the trader's lines over FIXTURE as prices.csv
#   run-quick-start.sh README BUILD host             host.c built and run, its output the README's
#   run-quick-start.sh README BUILD picture SAMPLE   the chart the README shows is the one the tool
#                                                    draws of SAMPLE as scripts/sample.sh asks
set -euo pipefail
readme=$(realpath "$1") build=$(realpath "$2") which=$3
fixture=${4:+$(realpath "$4")}

# The lines between the fences of the block after the marker.
block() {
    awk -v marker="<!-- quick start: $1 -->" '
        $0 == marker { found = 1; next }
        found && /^```/ { if (inside) exit; inside = 1; next }
        inside { print }' "${readme}"
}

work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
cmake --install "${build}" --prefix "${work}/prefix" >/dev/null
export PATH="${work}/prefix/bin:${PATH}"
export PKG_CONFIG_PATH="${work}/prefix/lib/pkgconfig"
export LD_LIBRARY_PATH="${work}/prefix/lib"  # where ldconfig would find a system install
mkdir "${work}/user"
cd "${work}/user"

case "${which}" in
    trader)
        cp "${fixture}" prices.csv
        block trader >commands.sh
        [ -s commands.sh ] || { echo "README: no trader quick start"; exit 1; }
        bash -euo pipefail commands.sh
        for written in indicators.csv chart.svg; do
            [ -s "${written}" ] || { echo "the trader's quick start wrote no ${written}"; exit 1; }
        done
        head -n 1 indicators.csv | grep -q ',filter,oscillator' ||
            { echo "indicators.csv has no filter and oscillator columns:"; head -n 2 indicators.csv; exit 1; }
        ;;
    host)
        block host.c >host.c
        block "host build" >commands.sh
        block "host output" >expected.txt
        [ -s host.c ] && [ -s commands.sh ] && [ -s expected.txt ] || { echo "README: no complete host quick start"; exit 1; }
        bash -euo pipefail commands.sh >output.txt
        diff -u expected.txt output.txt || { echo "./host printed other lines than the README shows"; exit 1; }
        ;;
    picture)
        picture=$(sed -n 's/^!\[[^]]*\](\([^)]*\.svg\))$/\1/p' "${readme}")
        [ -n "${picture}" ] || { echo "README: no chart picture"; exit 1; }
        tavrel --column DAX --period 10 --hp-period 48 -o sample.csv --chart sample.svg "${fixture}" 2>/dev/null
        cmp "$(dirname "${readme}")/${picture}" sample.svg ||
            { echo "${picture} is not the chart of the sample: run scripts/sample.sh and copy build/sample/dax.svg"; exit 1; }
        ;;
    *)
        echo "usage: run-quick-start.sh README BUILD trader FIXTURE | host | picture SAMPLE" >&2
        exit 2
        ;;
esac
