// The engine the tests run: TAVREL_ENGINE_WASM, or the wasm preset's build.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

import { loadEngine } from "../engine.mjs";

const repository = fileURLToPath(new URL("../../..", import.meta.url)).replace(/\/$/, "");
export const wasmPath = process.env.TAVREL_ENGINE_WASM || `${repository}/build/wasm/tavrel-engine.wasm`;
export const casesRoot = `${repository}/tests/tool/cases`;
export const samplePath = `${repository}/data/eu-stock-markets.csv`;
export const engine = await loadEngine(readFileSync(wasmPath));
