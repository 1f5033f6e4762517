#!/usr/bin/env bash
# The whole test suite. Builds and tests every native variant - the results
# must be the same bits at -O0 and -O3, with gcc and clang, with
# -march=native, and under AddressSanitizer and UndefinedBehaviorSanitizer;
# a differential fuzzer against the slow model; then the 32- and 64-bit
# Windows DLLs under Wine. Presets may be named on
# the command line to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."

native=(default gcc-O0 clang-O3 native clang-native sanitize fuzz)
windows=(win32 win64)
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=("${native[@]}" "${windows[@]}")

windows_tools_missing() {
    local tool
    for tool in i686-w64-mingw32-g++ x86_64-w64-mingw32-g++ wine; do
        command -v "$tool" >/dev/null || return 0
    done
    return 1
}

skipped=()
for preset in "${presets[@]}"; do
    if [[ " ${windows[*]} " == *" ${preset} "* ]] && windows_tools_missing; then
        echo "=== ${preset}: SKIPPED - the Windows tests need the Debian packages" \
             "g++-mingw-w64-i686 g++-mingw-w64-x86-64 wine wine64 wine32:i386" \
             "(after dpkg --add-architecture i386)"
        skipped+=("${preset}")
        continue
    fi
    echo "=== ${preset}"
    cmake --preset "${preset}" >/dev/null
    cmake --build --preset "${preset}"
    ctest --preset "${preset}"
done

if [ ${#skipped[@]} -gt 0 ]; then
    echo "=== passed, but SKIPPED (not run): ${skipped[*]}"
else
    echo "=== all passed: ${presets[*]}"
fi
