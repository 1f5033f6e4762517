// Speed of the package in Node beside the native library, in one run:
// nanoseconds per sample at 1e6 samples and per call at 10 samples, with new
// results and with { out } arrays.
//   node bench/speed.mjs NATIVE.json [OTHER.wasm...]
// NATIVE.json is Google Benchmark's JSON output of tavrel_benchmarks for
// Filter/1000000, Oscillator/1000000, Filter/call/10 and Oscillator/call/10;
// each OTHER.wasm (another build of the module) is timed beside the package.
import { readFileSync } from "node:fs";

import { Stream, StreamPanel, filter, oscillator } from "../dist/index.js";

const [nativeJson, ...otherModules] = process.argv.slice(2);
if (!nativeJson) {
  console.error("usage: node bench/speed.mjs NATIVE.json [OTHER.wasm...]");
  process.exit(2);
}

function walk(n) {
  let state = 42, price = 1000;
  const values = new Float32Array(n);
  for (let i = 0; i < n; i++) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    price += (state / 2 ** 32 - 0.5) * 2;
    values[i] = price;
  }
  return values;
}

// Best of several rounds of at least 0.2 s each, in nanoseconds per call.
function time(call) {
  let calls = 1;
  for (let start = performance.now(); performance.now() - start < 20; calls *= 2)
    for (let i = 0; i < calls; i++) call();
  let best = Infinity;
  for (let round = 0; round < 5; round++) {
    let done = 0;
    const start = performance.now();
    let elapsed = 0;
    while (elapsed < 200) {
      for (let i = 0; i < calls; i++) call();
      done += calls;
      elapsed = performance.now() - start;
    }
    best = Math.min(best, (elapsed * 1e6) / done);
  }
  return best;
}

async function rawModule(path) {
  const { instance } = await WebAssembly.instantiate(readFileSync(path), {
    env: { emscripten_notify_memory_growth() {} },
  });
  const w = instance.exports;
  w._initialize();
  return (prices) => {
    const n = prices.length, input = w.malloc(4 * n), output = w.malloc(4 * n);
    new Float32Array(w.memory.buffer, input, n).set(prices);
    return {
      filter: () => w.TavrelFilter(input, 10, n, output),
      oscillator: () => w.TavrelOscillator(input, 10, 48, n, output),
    };
  };
}

const native = new Map(JSON.parse(readFileSync(nativeJson, "utf8")).benchmarks
  .filter((b) => b.run_type === "iteration")
  .map((b) => [b.name, b.time_unit === "ns" ? b.cpu_time : NaN]));
function nativeNs(name) {
  const ns = native.get(name);
  if (!(ns > 0)) throw new Error(`${nativeJson}: no time for ${name} in nanoseconds`);
  return ns;
}

const long = walk(1_000_000), short = walk(10);
const rows = [];
const out = { long: new Float32Array(long.length), short: new Float32Array(short.length) };
const into = (p) => ({ out: p.length === long.length ? out.long : out.short });
for (const [name, call] of [["filter", (p) => filter(p)], ["oscillator", (p) => oscillator(p)],
                            ["filter out", (p) => filter(p, 10, into(p))], ["oscillator out", (p) => oscillator(p, 10, 48, into(p))]]) {
  const routine = name.startsWith("filter") ? "Filter" : "Oscillator";
  const perSample = time(() => call(long)) / long.length, perCall = time(() => call(short));
  const nativePerSample = nativeNs(`${routine}/1000000`) / long.length, nativePerCall = nativeNs(`${routine}/call/10`);
  rows.push([name, perSample, nativePerSample, perCall, nativePerCall]);
}

const f = (x, digits = 2) => x.toFixed(digits).padStart(9);
console.log("routine         Node ns/sample  native ns/sample  ratio   Node ns/call(10)  native ns/call(10)  ratio");
for (const [name, js, c, jsCall, cCall] of rows)
  console.log(`${name.padEnd(15)} ${f(js)}       ${f(c)}         ${f(js / c)}  ${f(jsCall, 0)}         ${f(cCall, 0)}           ${f(jsCall / cCall, 1)}`);

// The streams against both batch calls over the same prices, per sample.
const both = time(() => { filter(long); oscillator(long); }) / long.length;
// A panel gets bars of 5000 walks, one after another, as a live feed brings them (the same bar
// again and again would drive every oscillator into the subnormals within a thousand updates).
const prices = long.subarray(0, 100_000), panel = new StreamPanel(5000);
const bars = Array.from({ length: 200 }, (_, b) => long.slice(b * 5000, (b + 1) * 5000));
let nextBar = 0;
const perUpdate = time(() => { const stream = new Stream(); for (let i = 0; i < prices.length; i++) stream.update(prices[i]); }) / prices.length;
const perPrice = time(() => new Stream().updateMany(prices)) / prices.length;
const perSeries = time(() => panel.update(bars[nextBar++ % bars.length])) / 5000;
console.log(`\nstreams, ns (x: against filter and oscillator together at 1e6, ${both.toFixed(2)} ns/sample)`);
for (const [name, ns] of [["Stream.update, per call", perUpdate], ["Stream.updateMany, per price", perPrice],
                          ["StreamPanel(5000).update, per series", perSeries]])
  console.log(`${name.padEnd(38)} ${f(ns)}   ${f(ns / both)}x`);

for (const path of otherModules) {
  const prepare = await rawModule(path);
  const calls = prepare(long);
  console.log(`${path}: module alone, ns/sample at 1e6: filter ${(time(calls.filter) / long.length).toFixed(2)}, ` +
              `oscillator ${(time(calls.oscillator) / long.length).toFixed(2)}`);
}
