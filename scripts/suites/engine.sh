#!/usr/bin/env bash
# The web page's engine (web/engine), the tool's own code compiled to
# WebAssembly: in Node, against every plain case of the tool's byte-pinned
# cases and the native tool on a million rows.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/packages.sh
tavrel_require engine
# emscripten's optimizer finds Debian's acorn only through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:${NODE_PATH}}

cmake --preset wasm >/dev/null
cmake --build --preset wasm --target tavrel_engine
cmake --preset default >/dev/null
cmake --build --preset default --target tavrel

TAVREL_TOOL="${PWD}/build/default/tavrel" node --test web/engine/test/*.test.mjs
