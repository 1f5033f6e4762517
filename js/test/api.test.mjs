// Conversions, errors and memory of the checked API.
import assert from "node:assert/strict";
import { test } from "node:test";

import { heapBytes } from "../dist/heap.js";
import { filter, oscillator, settlingSpan } from "../dist/index.js";

const walk = Array.from({ length: 300 }, (_, i) => 1000 + 10 * Math.sin(i / 7) + i / 3.3);
const bitsOf = (values) => Array.from(new Uint32Array(values.buffer, values.byteOffset, values.length));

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
  assert.deepEqual(bitsOf(filter(prices, 4)), bitsOf(filter(asSingles, 4)));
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

test("infinities are prices", () => {
  const result = filter([1, 2, 3, 4, 5, 6, Infinity, -Infinity, 9, 10, 11, 12], 4);
  assert.equal(result.length, 12);
  assert.ok(result.slice(4).every((v) => !Number.isNaN(v)));
});

// The series runs from its first number to its last: NaN outside are left NaN
// and the numbers between are computed as a series of their own.
test("NaN before the first number and after the last are skipped", () => {
  const inner = walk.slice(0, 50);
  const nan = (n) => Array(n).fill(NaN);
  for (const [lead, trail] of [[1, 0], [0, 1], [7, 3], [0, 0]]) {
    const prices = [...nan(lead), ...inner, ...nan(trail)];
    for (const [routine, call] of [["filter", (p, o) => filter(p, 10, o)], ["oscillator", (p, o) => oscillator(p, 10, 48, o)]]) {
      const alone = call(inner);
      for (const input of [prices, new Float32Array(prices)]) {
        const result = call(input);
        assert.equal(result.length, prices.length, routine);
        assert.deepEqual(bitsOf(result.subarray(lead, lead + inner.length)), bitsOf(alone), `${routine} ${lead}/${trail}`);
        assert.ok([...result.subarray(0, lead + 4), ...result.subarray(lead + inner.length)].every(Number.isNaN));
      }
    }
  }
  for (const prices of [nan(9), [], [NaN, 1, 2, 3, 4, NaN]]) assert.ok(filter(prices).every(Number.isNaN));
});

test("a NaN between numbers is a RangeError naming its index, or spoils later values when asked", () => {
  const prices = [NaN, ...walk.slice(0, 20)];
  prices[12] = NaN;
  for (const call of [() => filter(prices), () => oscillator(new Float64Array(prices), 10, 48, { nan: "trim" })])
    assert.throws(call, (e) => e instanceof RangeError && /prices\[12\] is NaN, between the first number \(index 1\) and the last \(index 20\)/.test(e.message)
                             && /nan: "propagate"/.test(e.message));
  for (const [at, n] of [[1, 20], [18, 20], [2, 4]]) {
    const edge = walk.slice(0, n);
    edge[at] = NaN;
    const out = new Float32Array(n).fill(7);
    assert.throws(() => oscillator(edge, 10, 48, { out }), new RegExp(`prices\\[${at}\\] is NaN`), `NaN at ${at} of ${n}`);
    assert.ok(out.every((v) => v === 7), "an error leaves out as it was");
  }
  const propagated = filter(prices, 10, { nan: "propagate" });
  assert.ok(propagated.every(Number.isNaN), "the library's behaviour: a leading NaN spoils everything");
  prices[0] = 1000;
  const spoiled = oscillator(prices, 10, 48, { nan: "propagate" });
  assert.ok(spoiled.slice(4, 12).every(Number.isFinite));
  assert.ok(spoiled.slice(12).every(Number.isNaN));
});

test("{ out } writes the result into the caller's Float32Array and returns it", () => {
  const prices = new Float32Array(walk);
  for (const [fresh, into] of [
    [() => filter(prices, 12), (out) => filter(prices, 12, { out })],
    [() => oscillator(walk, 12, 30), (out) => oscillator(walk, 12, 30, { out })],
  ]) {
    const out = new Float32Array(walk.length).fill(7);
    assert.equal(into(out), out);
    assert.deepEqual(bitsOf(out), bitsOf(fresh()));
    const shared = new Float32Array(new ArrayBuffer(4 * (walk.length + 8)), 16, walk.length);
    into(shared);
    assert.deepEqual(bitsOf(shared.slice()), bitsOf(fresh()));
  }
  const ends = [NaN, NaN, ...walk.slice(0, 30), NaN];
  const out = new Float32Array(ends.length).fill(7);
  filter(ends, 10, { out });
  assert.ok(out.every((v) => v !== 7));
  const inPlace = new Float32Array(walk);
  filter(inPlace, 10, { out: inPlace });
  assert.deepEqual(bitsOf(inPlace), bitsOf(filter(walk)), "the prices are read before the result is written");
  assert.equal(filter([], 10, { out: new Float32Array(0) }).length, 0);
});

test("settlingSpan is 4 + 3 * the longer period", () => {
  assert.equal(settlingSpan(), 148);
  assert.equal(settlingSpan(10), 148);
  assert.equal(settlingSpan(200, 48), 604);
  assert.equal(settlingSpan(4, 3), 16);
  assert.equal(settlingSpan(2 ** 31 - 1, 2 ** 31 - 1), 4 + 3 * (2 ** 31 - 1));
});

test("errors", async (t) => {
  const cases = [
    ["a string of prices", () => filter("1,2,3,4,5"), TypeError, /Float32Array, a Float64Array or an array/],
    ["an Int32Array", () => filter(new Int32Array(8)), TypeError, /Int32Array/],
    ["nothing", () => oscillator(undefined), TypeError, /undefined/],
    ["a numeric string among prices", () => filter([1, 2, "3", 4, 5]), TypeError, /prices\[2\] is "3"/],
    ["null among prices", () => oscillator([1, 2, 3, null, 5]), TypeError, /prices\[3\] is null/],
    ["a BigInt among prices", () => filter([1n, 2, 3, 4, 5]), TypeError, /prices\[0\] is bigint/],
    ["a hole among prices", () => filter([1, 2, , 4, 5]), TypeError, /prices\[2\] is undefined/],  // eslint-disable-line no-sparse-arrays
    ["a finite price beyond a single", () => filter([1, 2, 3, 4, 3.5e38]), RangeError, /prices\[4\] = 3.5e\+38/],
    ["the midpoint above the largest single, which rounds to infinity", () => filter([3.4028235677973366e38, 1, 2, 3, 4]), RangeError, /prices\[0\]/],
    ["a Float64Array price beyond a single", () => oscillator(new Float64Array([1, -1e39, 3, 4, 5])), RangeError, /prices\[1\]/],
    ["a fractional period", () => filter(walk, 10.5), TypeError, /period must be a whole number, not 10.5/],
    ["a string period", () => filter(walk, "10"), TypeError, /not "10"/],
    ["a NaN period", () => oscillator(walk, NaN), TypeError, /not NaN/],
    ["an infinite high-pass period", () => oscillator(walk, 10, Infinity), TypeError, /hpPeriod/],
    ["period 0", () => filter(walk, 0), RangeError, /period must be at least 4, not 0/],
    ["period 1, which does not smooth", () => filter(walk, 1), RangeError, /at least 4, not 1: below 4 the smoothing coefficient leaves \(0, 1\]/],
    ["period 3", () => oscillator(walk, 3), RangeError, /period must be at least 4, not 3/],
    ["high-pass period 1, which does not smooth", () => oscillator(walk, 10, 1), RangeError, /hpPeriod must be at least 3, not 1: below 3 the high-pass coefficient/],
    ["high-pass period 2", () => oscillator(walk, 10, 2), RangeError, /hpPeriod must be at least 3, not 2/],
    ["a negative high-pass period", () => oscillator(walk, 10, -48), RangeError, /hpPeriod .* not -48/],
    ["a period of 2^31", () => filter(walk, 2 ** 31), RangeError, /at most 2147483647, not 2147483648/],
    ["a period that is checked before short prices", () => filter([], 0), RangeError, /period/],
    ["settlingSpan of period 2", () => settlingSpan(2, 48), RangeError, /period must be at least 4/],
    ["settlingSpan of a string", () => settlingSpan(10, "48"), TypeError, /hpPeriod must be a whole number/],
    ["options that are not an object", () => filter(walk, 10, "propagate"), TypeError, /options must be an object/],
    ["an unknown NaN policy", () => filter(walk, 10, { nan: "skip" }), TypeError, /options.nan must be "trim" or "propagate", not "skip"/],
    ["an out that is not singles", () => filter(walk, 10, { out: new Float64Array(walk.length) }), TypeError, /options.out must be a Float32Array, not Float64Array/],
    ["an out of another length", () => oscillator(walk, 10, 48, { out: new Float32Array(10) }), RangeError, /options.out holds 10 values, the prices 300/],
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
