// Long series and a module memory that grows during a call. This file runs in
// a process of its own, so the first test meets the module's initial memory.
import assert from "node:assert/strict";
import { test } from "node:test";

import { heapBytes } from "../dist/heap.js";
import { filter, oscillator } from "../dist/index.js";
import { readCases, writtenDigest } from "./support/cases-file.mjs";

const bitsOf = (values) => new Uint32Array(values.buffer, values.byteOffset, values.length);

function walk(n, seed) {
  const values = new Float32Array(n);
  let state = seed, price = 1000;
  for (let i = 0; i < n; i++) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    price += (state / 2 ** 32 - 0.5) * 2;
    values[i] = price;
  }
  return values;
}

// Each call mallocs the prices, then the result: prices of 0.6 of the initial
// memory fit, and the result's malloc grows it, detaching every view of the
// old memory.
test("a call whose second malloc grows the memory", () => {
  const initial = heapBytes();
  const prices = walk(Math.floor((0.6 * initial) / 4), 7);
  const grown = filter(prices, 10);
  assert.ok(heapBytes() > initial, `the memory grew from ${initial} bytes`);
  const again = filter(prices, 10);
  assert.equal(heapBytes(), heapBytes());
  assert.deepEqual(bitsOf(grown), bitsOf(again));
  assert.ok(grown.subarray(4).every(Number.isFinite));
  const before = heapBytes();
  const bigger = walk(Math.floor((0.6 * before) / 4), 8);
  const out = new Float32Array(bigger.length);
  oscillator(bigger, 10, 48, { out });
  assert.ok(heapBytes() > before);
  assert.deepEqual(bitsOf(out), bitsOf(oscillator(bigger, 10, 48)));
});

// 3e6 samples whose first 200,000 are a series the native build wrote digests
// for (when TAVREL_BINDING_SERIES names its file): the start of the long
// result is the native result, since every value depends only on earlier ones.
test("3,000,000 samples", () => {
  const native = process.env.TAVREL_BINDING_SERIES ? readCases(process.env.TAVREL_BINDING_SERIES) : null;
  const head = native ? native.series.get("walk/200000") : walk(200000, 1);
  assert.equal(head.length, 200000);
  const n = 3_000_000;
  const prices = new Float32Array(n);
  prices.set(head);
  prices.set(walk(n - head.length, 2).map((v) => v - 1000 + head[head.length - 1]), head.length);
  const padded = new Float32Array(n + 5).fill(NaN);
  padded.set(prices, 3);
  for (const [name, call, period, hp] of [["filter", (p, o) => filter(p, 10, o), 10, 0],
                                          ["oscillator", (p, o) => oscillator(p, 10, 48, o), 10, 48]]) {
    const result = call(prices);
    assert.equal(result.length, n);
    assert.ok(result.subarray(4).every(Number.isFinite), name);
    assert.deepEqual(bitsOf(result.subarray(0, head.length)), bitsOf(call(head)), `${name}: the start is the short call`);
    if (native) {
      const c = native.cases.find((c) => c.routine === name && c.series === "walk/200000" && c.period === period && c.highPassPeriod === hp);
      assert.equal(writtenDigest(result.subarray(0, head.length)).toString(16), c.digest.toString(16), `${name}: native digest`);
    }
    const trimmed = call(padded, { out: new Float32Array(n + 5) });
    const expected = bitsOf(result);
    assert.ok(bitsOf(trimmed.subarray(3, n + 3)).every((bits, i) => bits === expected[i]), `${name}: the same series between NaN ends`);
    assert.ok([...trimmed.subarray(0, 7), ...trimmed.subarray(n + 3)].every(Number.isNaN));
  }
});
