// The engine on one file in Node: best of three wall-clock times of a run
// without the chart (what Download needs), the chart without the CSV (what
// opening needs) and both; the module's memory after a fresh engine opens
// it; and with a file of several symbols, opening it and charting its fourth
// symbol (a switch). Prints one line each, in seconds or bytes.
//   node web/engine/bench/speed.mjs ENGINE.wasm FILE.csv [SYMBOLS.csv]
import { readFileSync } from "node:fs";

import { loadEngine } from "../engine.mjs";

const [wasm, file, symbolFile] = process.argv.slice(2);
const module = await WebAssembly.compile(readFileSync(wasm));
const engine = await loadEngine(module);
const bytes = readFileSync(file);

function best(run) {
  let fastest = Infinity;
  for (let i = 0; i < 3; i++) {
    const start = performance.now();
    const result = run();
    fastest = Math.min(fastest, performance.now() - start);
    if (result.status !== 0) throw new Error(result.stderr);
  }
  return fastest / 1000;
}

const opened = await loadEngine(module);
opened.run(bytes, { name: "bars.csv", write: false });
console.log(`engine-open-memory ${opened.memoryBytes()}`);
console.log(`engine-csv ${best(() => engine.run(bytes, { name: "bars.csv", chart: false })).toFixed(3)}`);
console.log(`engine-chart ${best(() => engine.run(bytes, { name: "bars.csv", write: false })).toFixed(3)}`);
console.log(`engine-csv-and-chart ${best(() => engine.run(bytes, { name: "bars.csv" })).toFixed(3)}`);
if (symbolFile) {
  const symbols = readFileSync(symbolFile);
  const open = (symbol) => engine.run(symbols, { name: "symbols.csv", write: false, symbol });
  console.log(`engine-symbols-open ${best(() => open(0)).toFixed(3)}`);
  console.log(`engine-symbols-switch ${best(() => open(3)).toFixed(3)}`);
}
