#!/usr/bin/env bash
# The WebAssembly package and the web page: the package's tests in Node (the
# golden file, long series against the native build's digests, conversions,
# errors, memory, loading through bundlers and in Chromium, the declarations
# under two TypeScripts, the packed tarball installed and run), the page's
# TypeScript check of the package's declarations, the page's reading
# and writing of CSV against the tool's, and the page in Chromium against the
# tool's values and bytes.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
tavrel_require build

if ! tavrel_offer web; then
    echo "web: SKIPPED - needs the Debian packages $(tavrel_packages web | tr '\n' ' ')(scripts/packages/web.txt)"
    exit 77
fi
if ! command -v npm >/dev/null && ! tavrel_offer web-npm; then
    echo "web: SKIPPED - no npm beside node, and Debian's npm could not be installed"
    exit 77
fi
if ! (cd js && npm ci --no-audit --no-fund >/dev/null) || ! (cd web && npm ci --no-audit --no-fund >/dev/null); then
    echo "web: SKIPPED - npm ci could not install the package's and the page's npm packages (is the npm registry reachable?)"
    exit 77
fi

scripts/web.sh build
cmake --preset default >/dev/null
cmake --build --preset default --target tavrel write_binding_series

work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
build/default/tests/write_binding_series "${work}/binding-series.txt"
export TAVREL_BINDING_SERIES="${work}/binding-series.txt"
export TAVREL_TOOL="${PWD}/build/default/tavrel"
export TAVREL_CHROMIUM="${TAVREL_CHROMIUM:-$(command -v chromium)}"

# TAVREL_JS_RUNTIMES (paths, ":" between) adds runtimes for the installed tarball to run in.
(cd js && npm test)
(cd web && npm run --silent check-types && node --test test/*.test.mjs)
