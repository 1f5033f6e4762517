#!/usr/bin/env bash
# Builds and tests every native variant: the results must be the same bits
# at -O0 and -O3, with gcc and clang, with -march=native, and under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default gcc-O0 clang-O3 native clang-native sanitize)

for preset in "${presets[@]}"; do
    echo "=== ${preset}"
    cmake --preset "${preset}" >/dev/null
    cmake --build --preset "${preset}"
    ctest --preset "${preset}"
done
echo "=== all passed: ${presets[*]}"
