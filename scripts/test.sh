#!/usr/bin/env bash
# The whole test suite. Builds and tests every native variant - the results
# must be the same bits at -O0 and -O3, with gcc and clang, with
# -march=native, and under AddressSanitizer and UndefinedBehaviorSanitizer;
# a differential fuzzer against the slow model; medians by the strike-out
# alone; the 32- and 64-bit Windows DLLs under Wine; the 64-bit ARM build
# under qemu; then the suites in scripts/suites (the bindings). Presets or
# suites may be named on the command line to run only those.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

native=(default gcc-O0 clang-O3 native clang-native sanitize scalar-median fuzz)
windows=(win32 win64)
arm=(aarch64 aarch64-scalar-median)
suites=()
for script in scripts/suites/*.sh; do
    [ -e "${script}" ] && suites+=("$(basename "${script}" .sh)")
done
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=("${native[@]}" "${windows[@]}" "${arm[@]}" "${suites[@]}")

# Whether any of the given presets or suites is to run.
selected() {
    local run
    for run in "${runs[@]}"; do
        [[ " $* " == *" ${run} "* ]] && return 0
    done
    return 1
}

if selected "${native[@]}"; then
    tavrel_require build
else
    tavrel_require tool
fi
windows_ready=1
if selected "${windows[@]}"; then
    tavrel_offer windows || windows_ready=0
fi
arm_ready=1
if selected "${arm[@]}"; then
    tavrel_offer aarch64 || arm_ready=0
fi

skipped=()
for run in "${runs[@]}"; do
    if [[ " ${suites[*]} " == *" ${run} "* ]]; then
        echo "=== ${run}"
        status=0
        bash "scripts/suites/${run}.sh" || status=$?
        if [ "${status}" -eq 77 ]; then
            echo "=== ${run}: SKIPPED (see above)"
            skipped+=("${run}")
        elif [ "${status}" -ne 0 ]; then
            echo "=== ${run}: FAILED"
            exit "${status}"
        fi
        continue
    fi
    if [[ " ${windows[*]} " == *" ${run} "* ]] && [ "${windows_ready}" -eq 0 ]; then
        echo "=== ${run}: SKIPPED - the Windows tests need the Debian packages" \
             "$(tavrel_packages windows | tr '\n' ' ')(see scripts/packages/windows.txt)"
        skipped+=("${run}")
        continue
    fi
    if [[ " ${arm[*]} " == *" ${run} "* ]] && [ "${arm_ready}" -eq 0 ]; then
        echo "=== ${run}: SKIPPED - the 64-bit ARM tests need the Debian packages" \
             "$(tavrel_packages aarch64 | tr '\n' ' ')(see scripts/packages/aarch64.txt)"
        skipped+=("${run}")
        continue
    fi
    echo "=== ${run}"
    cmake --preset "${run}" >/dev/null
    cmake --build --preset "${run}"
    ctest --preset "${run}"
done

if [ ${#skipped[@]} -gt 0 ]; then
    echo "=== passed, but SKIPPED (not run): ${skipped[*]}"
else
    echo "=== all passed: ${runs[*]}"
fi
