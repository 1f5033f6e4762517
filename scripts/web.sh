#!/usr/bin/env bash
# The library in the browser:
#   scripts/web.sh build   the WebAssembly module (build/wasm), the npm package (js/dist, with its
#                          devDependencies in js/node_modules)
#                          and the page (build/web)
#   scripts/web.sh serve   serves build/web on 127.0.0.1 (PORT, default 8080) and prints the address
#   scripts/web.sh bench   the package in Node beside the native library, in one run
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/packages.sh

# emscripten's optimizer finds Debian's acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:${NODE_PATH}}

npm_packages() {
    local dir
    for dir in js web; do
        if [ ! -f "${dir}/node_modules/.package-lock.json" ] || [ "${dir}/package-lock.json" -nt "${dir}/node_modules/.package-lock.json" ]; then
            (cd "${dir}" && npm ci --no-audit --no-fund)
        fi
    done
}

build() {
    tavrel_require web
    cmake --preset wasm >/dev/null
    cmake --build --preset wasm
    npm_packages
    node js/scripts/build.mjs build/wasm/tavrel.wasm
    node web/build.mjs build/web
}

case "${1:-}" in
    build)
        build
        ;;
    serve)
        [ -f build/web/index.html ] || build
        exec node web/serve.mjs build/web "${PORT:-8080}"
        ;;
    bench)
        build
        cmake -S . -B build/wasm-scalar --preset wasm -DTAVREL_WASM_SIMD=OFF >/dev/null
        cmake --build build/wasm-scalar
        cmake --preset default >/dev/null
        cmake --build --preset default --target tavrel_benchmarks
        native=$(mktemp)
        trap 'rm -f "${native}"' EXIT
        build/default/bench/tavrel_benchmarks '--benchmark_filter=^(Filter|Oscillator)/(1000000|call/10)$' \
            --benchmark_repetitions=3 --benchmark_min_time=0.3 \
            --benchmark_out="${native}" --benchmark_out_format=json >/dev/null
        node js/bench/speed.mjs "${native}" build/wasm/tavrel.wasm build/wasm-scalar/tavrel.wasm
        ;;
    *)
        echo "usage: scripts/web.sh build|serve|bench" >&2
        exit 2
        ;;
esac
