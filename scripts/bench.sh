#!/usr/bin/env bash
# Speed of both routines beside the floor of their recursions and the plain
# strike-out version, native and (when MinGW-w64 and Wine are there) for the
# 32-bit DLL under Wine. Extra arguments go to Google Benchmark, e.g.
#   scripts/bench.sh --benchmark_filter=/1000000
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
cmake --build --preset default --target tavrel_benchmarks
build/default/bench/tavrel_benchmarks --benchmark_repetitions=5 --benchmark_min_time=0.3 \
    --benchmark_enable_random_interleaving=true "$@"

if command -v i686-w64-mingw32-g++ >/dev/null && command -v wine >/dev/null; then
    cmake --preset win32 >/dev/null
    cmake --build --preset win32
    echo
    echo "32-bit DLL under Wine (best of 40 runs, alternating with the floor):"
    TAVREL_WINEPREFIX="$PWD/build/win32/wineprefix" \
        tests/windows/run-under-wine.sh build/win32/WindowsHost.exe time
else
    echo "32-bit DLL not timed: needs g++-mingw-w64-i686 and wine (see README)"
fi
