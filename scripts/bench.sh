#!/usr/bin/env bash
# Speed of both routines beside the floor of their recursions and the plain
# strike-out version, native and (when MinGW-w64 and Wine are there) for the
# 32- and 64-bit DLLs under Wine. Extra arguments go to Google Benchmark, e.g.
#   scripts/bench.sh --benchmark_filter=/1000000
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
cmake --build --preset default --target tavrel_benchmarks
build/default/bench/tavrel_benchmarks --benchmark_repetitions=5 --benchmark_min_time=0.3 \
    --benchmark_enable_random_interleaving=true "$@"

# Each DLL under Wine, beside both floors; a DLL whose cross compiler or Wine
# is missing is named and skipped.
for preset in win32 win64; do
    case $preset in
        win32) compiler=i686-w64-mingw32-g++ package=g++-mingw-w64-i686 bits=32 ;;
        win64) compiler=x86_64-w64-mingw32-g++ package=g++-mingw-w64-x86-64 bits=64 ;;
    esac
    if command -v "$compiler" >/dev/null && command -v wine >/dev/null; then
        cmake --preset $preset >/dev/null
        cmake --build --preset $preset
        echo
        echo "$bits-bit DLL under Wine (best of 40 runs, alternating with both floors):"
        TAVREL_WINEPREFIX="$PWD/build/$preset/wineprefix" \
            tests/windows/run-under-wine.sh build/$preset/WindowsHost.exe time
    else
        echo "$bits-bit DLL not timed: needs $package and wine (see README)"
    fi
done
