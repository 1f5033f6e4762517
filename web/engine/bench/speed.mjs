// The engine on one file in Node: best of three wall-clock times of a run
// without the chart (what Download needs), the chart without the CSV (what
// opening needs) and both,
// and of the copy into the module; prints one line each, in seconds.
//   node web/engine/bench/speed.mjs ENGINE.wasm FILE.csv
import { readFileSync } from "node:fs";

import { loadEngine } from "../engine.mjs";

const [wasm, file] = process.argv.slice(2);
const engine = await loadEngine(readFileSync(wasm));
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

console.log(`engine-csv ${best(() => engine.run(bytes, { name: "bars.csv", chart: false })).toFixed(3)}`);
console.log(`engine-chart ${best(() => engine.run(bytes, { name: "bars.csv", write: false })).toFixed(3)}`);
console.log(`engine-csv-and-chart ${best(() => engine.run(bytes, { name: "bars.csv" })).toFixed(3)}`);
