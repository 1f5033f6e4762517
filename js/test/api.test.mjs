// Conversions, errors and memory of the checked API.
import assert from "node:assert/strict";
import { test } from "node:test";

import { heapBytes } from "../dist/core.js";
import { filter, oscillator } from "../dist/index.js";

const walk = Array.from({ length: 300 }, (_, i) => 1000 + 10 * Math.sin(i / 7) + i / 3.3);
const bitsOf = (values) => Array.from(new Uint32Array(values.buffer));

test("an array, a Float64Array and a Float32Array of the same prices give the same bits", () => {
  const singles = new Float32Array(walk);
  for (const routine of [filter, oscillator]) {
    const expected = bitsOf(routine(singles));
    assert.deepEqual(bitsOf(routine(walk)), expected);
    assert.deepEqual(bitsOf(routine(new Float64Array(walk))), expected);
  }
});

test("numbers are rounded to the nearest single, ties to even", () => {
  const tie = 1 + 2 ** -24; // halfway between 1 and the next single: rounds to 1
  const above = 1 + 2 ** -24 + 2 ** -40; // just above halfway: rounds up
  const prices = [tie, above, 3.4028235e38, -1e-46, 0.1, 0.1, 0.1, 0.1];
  const asSingles = new Float32Array([1, 1 + 2 ** -23, 3.4028234663852886e38, -0, 0.1, 0.1, 0.1, 0.1]);
  assert.deepEqual(bitsOf(filter(prices, 3)), bitsOf(filter(asSingles, 3)));
});

test("results: a new Float32Array of the same length, NaN in entries 0 to 3, all NaN when short", () => {
  const prices = new Float32Array(walk);
  const before = bitsOf(prices);
  const result = oscillator(prices, 10, 48);
  assert.ok(result instanceof Float32Array);
  assert.equal(result.length, prices.length);
  assert.notEqual(result.buffer, prices.buffer);
  assert.deepEqual(bitsOf(prices), before);
  assert.ok(result.slice(0, 4).every(Number.isNaN));
  assert.ok(result.slice(4).every(Number.isFinite));
  for (const n of [0, 1, 4]) {
    for (const routine of [filter, oscillator]) {
      const short = routine(walk.slice(0, n));
      assert.equal(short.length, n);
      assert.ok(short.every(Number.isNaN));
    }
  }
});

test("defaults are period 10 and high-pass period 48", () => {
  assert.deepEqual(bitsOf(filter(walk)), bitsOf(filter(walk, 10)));
  assert.deepEqual(bitsOf(oscillator(walk)), bitsOf(oscillator(walk, 10, 48)));
  assert.deepEqual(bitsOf(oscillator(walk, 20)), bitsOf(oscillator(walk, 20, 48)));
});

test("NaN and infinities pass through as prices", () => {
  const result = filter([1, 2, NaN, 4, 5, 6, Infinity, -Infinity, 9, 10], 3);
  assert.equal(result.length, 10);
  assert.ok(Number.isNaN(result[4]));
});

test("errors", async (t) => {
  const cases = [
    ["a string of prices", () => filter("1,2,3,4,5"), TypeError, /Float32Array, a Float64Array or an array/],
    ["an Int32Array", () => filter(new Int32Array(8)), TypeError, /Int32Array/],
    ["nothing", () => oscillator(undefined), TypeError, /undefined/],
    ["a numeric string among prices", () => filter([1, 2, "3", 4, 5]), TypeError, /prices\[2\] is "3"/],
    ["null among prices", () => oscillator([1, 2, 3, null, 5]), TypeError, /prices\[3\] is null/],
    ["a BigInt among prices", () => filter([1n, 2, 3, 4, 5]), TypeError, /prices\[0\] is bigint/],
    ["a hole among prices", () => filter([1, 2, , 4, 5]), TypeError, /prices\[2\] is undefined/],
    ["a finite price beyond a single", () => filter([1, 2, 3, 4, 3.5e38]), RangeError, /prices\[4\] = 3.5e\+38/],
    ["the midpoint above the largest single, which rounds to infinity", () => filter([3.4028235677973366e38, 1, 2, 3, 4]), RangeError, /prices\[0\]/],
    ["a Float64Array price beyond a single", () => oscillator(new Float64Array([1, -1e39, 3, 4, 5])), RangeError, /prices\[1\]/],
    ["a fractional period", () => filter(walk, 10.5), TypeError, /period must be a whole number, not 10.5/],
    ["a string period", () => filter(walk, "10"), TypeError, /not "10"/],
    ["a NaN period", () => oscillator(walk, NaN), TypeError, /not NaN/],
    ["an infinite high-pass period", () => oscillator(walk, 10, Infinity), TypeError, /hpPeriod/],
    ["period 0", () => filter(walk, 0), RangeError, /between 1 and 2147483647, not 0/],
    ["a negative high-pass period", () => oscillator(walk, 10, -48), RangeError, /hpPeriod .* not -48/],
    ["a period of 2^31", () => filter(walk, 2 ** 31), RangeError, /not 2147483648/],
    ["a period that is checked before short prices", () => filter([], 0), RangeError, /period/],
  ];
  for (const [name, call, type, message] of cases)
    await t.test(name, () => assert.throws(call, (error) => error instanceof type && message.test(error.message)));
  assert.equal(filter(walk, 2 ** 31 - 1).length, walk.length);
});

test("WebAssembly memory stays flat over 10,000 calls, errors included", () => {
  const prices = new Float32Array(20000).map((_, i) => 1000 + Math.sin(i));
  filter(prices);
  oscillator(prices);
  const before = heapBytes();
  for (let i = 0; i < 10000; i++) {
    const result = i % 2 ? filter(prices.subarray(0, 5000 + (i % 7) * 2000)) : oscillator(prices);
    assert.equal(result.length > 0, true);
    if (i % 1000 === 0) assert.throws(() => filter([1, 2, 3, 4, "x"]), TypeError);
  }
  assert.equal(heapBytes(), before);
});
