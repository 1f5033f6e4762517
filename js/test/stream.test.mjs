// Stream and StreamPanel against the batch: every value written one price at
// a time, in batches of random sizes, across save() and Stream.restore() (and
// structuredClone of what save() gives) at random points, is the batch's
// value at that index, bit for bit; a panel is one Stream per series.
import assert from "node:assert/strict";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import { filterSingles, oscillatorSingles } from "../dist/heap.js";
import { Stream, StreamPanel } from "../dist/index.js";
import { readCases } from "./support/cases-file.mjs";

const goldenFile = fileURLToPath(new URL("../../tests/golden/cases.txt", import.meta.url));

function xorshift(seed) {
  let state = seed >>> 0 || 1;
  return () => {
    state ^= state << 13; state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5; state >>>= 0;
    return state;
  };
}

const fromBits = (bits) => new Float32Array(new Uint32Array([bits]).buffer)[0];

function randomSeries(next, kind, length) {
  const values = new Float32Array(length);
  const spikes = [Infinity, -Infinity, 3.4e38, -3.4e38, 1e10, -1e10];
  let price = 1000;
  for (let i = 0; i < length; i++) {
    const r = next();
    price += ((r % 2001) - 1000) / 100;
    values[i] = kind === "walk" ? price
      : kind === "constant" ? 100
      : kind === "ties" ? (r % 5 === 2 ? fromBits((r & 8) << 28) : (r % 5) - 2)
      : kind === "spikes" ? (r % 7 === 0 ? spikes[(r >>> 8) % 6] : price)
      : fromBits((r & 0x807fffff) >>> 0);  // subnormals
  }
  return values;
}

const same = (a, b) => Object.is(a, b) || (Number.isNaN(a) && Number.isNaN(b)) ||
  new Uint32Array(new Float32Array([a]).buffer)[0] === new Uint32Array(new Float32Array([b]).buffer)[0];

function cases() {
  const next = xorshift(2027);
  const periods = [4, 10, 48, 2 ** 31 - 1], hpPeriods = [3, 4, 48, 2 ** 31 - 1];
  const found = [];
  for (let k = 0; k < 80; k++) {
    const kind = ["walk", "constant", "ties", "spikes", "subnormals"][k % 5];
    found.push({ name: `${kind} #${k}`, prices: randomSeries(next, kind, next() % 160),
                 period: k % 3 ? periods[k % 4] : 4 + (next() % 200), hpPeriod: k % 2 ? hpPeriods[(k >> 2) % 4] : 3 + (next() % 200) });
  }
  for (const [name, prices] of readCases(goldenFile).series)
    found.push({ name: `golden ${name}`, prices, period: 10, hpPeriod: 48 });
  return found;
}

test("every update is the batch's value at its index, across saves, restores and batches", () => {
  for (const c of cases()) {
    const expectedFilter = filterSingles(c.prices, c.period), expectedOscillator = oscillatorSingles(c.prices, c.period, c.hpPeriod);
    const next = xorshift(c.prices.length * 7919 + 1);
    let stream = new Stream({ period: c.period, hpPeriod: c.hpPeriod, nan: "propagate" });
    const filters = [], oscillators = [];
    for (let i = 0; i < c.prices.length;) {
      const how = next() % 4;
      if (how === 0) stream = Stream.restore(structuredClone(stream.save()));
      if (how === 1) {
        const batch = c.prices.subarray(i, i + (next() % 12));
        const { filters: f, oscillators: o } = stream.updateMany(batch);
        filters.push(...f);
        oscillators.push(...o);
        i += batch.length;
        continue;
      }
      const { filter, oscillator } = stream.update(c.prices[i++]);
      filters.push(filter);
      oscillators.push(oscillator);
    }
    for (let i = 0; i < c.prices.length; i++) {
      if (i < 4) {
        assert.ok(Number.isNaN(filters[i]) && Number.isNaN(oscillators[i]), `${c.name}: a value before the fifth price`);
        continue;
      }
      assert.ok(same(filters[i], expectedFilter[i]), `${c.name} p${c.period}: filter at ${i}`);
      assert.ok(same(oscillators[i], expectedOscillator[i]), `${c.name} p${c.period}/${c.hpPeriod}: oscillator at ${i}`);
    }
  }
});

test("a panel is one stream per series, halted symbols skipped", () => {
  const next = xorshift(5);
  const count = 37, bars = 60;
  let panel = new StreamPanel(count, { period: 12, hpPeriod: 30, nan: "skip" });
  const streams = Array.from({ length: count }, () => new Stream({ period: 12, hpPeriod: 30, nan: "skip" }));
  const prices = new Float32Array(count).map(() => 100);
  for (let bar = 0; bar < bars; bar++) {
    for (let k = 0; k < count; k++) prices[k] = next() % 10 === 0 ? NaN : (prices[k] === prices[k] ? prices[k] : 100) + ((next() % 201) - 100) / 50;
    if (bar === bars / 2) panel = StreamPanel.restore(structuredClone(panel.save()));
    const { filters, oscillators } = panel.update(prices);
    for (let k = 0; k < count; k++) {
      const { filter, oscillator } = streams[k].update(prices[k]);
      assert.ok(same(filters[k], filter) && same(oscillators[k], oscillator), `bar ${bar}, series ${k}`);
      if (Number.isNaN(prices[k])) assert.ok(Number.isNaN(filters[k]) && Number.isNaN(oscillators[k]));
    }
  }
});

test("a panel of every kind of series, with either NaN policy, is one stream per series", () => {
  // Walks, constants, ties with both zeros, spikes, subnormals and the golden
  // inputs side by side, 4 to a vector and a few more; one series NaN at some bars.
  const bars = 70;
  const columns = cases().filter((c) => c.prices.length > 0).slice(0, 39)
    .map((c) => Float32Array.from({ length: bars }, (_, i) => c.prices[i % c.prices.length]));
  const count = columns.length, halted = [5, 6, 30, 31, 32, 33, 34, 50];
  for (const nan of ["skip", "propagate"])
    for (const [period, hpPeriod] of [[10, 48], [4, 3], [2 ** 31 - 1, 4], [37, 2 ** 31 - 1]]) {
      const next = xorshift(period % 977 + hpPeriod % 89);
      let panel = new StreamPanel(count, { period, hpPeriod, nan });
      const streams = columns.map(() => new Stream({ period, hpPeriod, nan }));
      const prices = new Float32Array(count);
      for (let bar = 0; bar < bars; bar++) {
        for (let k = 0; k < count; k++) prices[k] = k === 7 && halted.includes(bar) ? NaN : columns[k][bar];
        if (next() % 9 === 0) panel = StreamPanel.restore(structuredClone(panel.save()));
        const { filters, oscillators } = panel.update(prices);
        for (let k = 0; k < count; k++) {
          const { filter, oscillator } = streams[k].update(prices[k]);
          assert.ok(same(filters[k], filter) && same(oscillators[k], oscillator),
                    `${nan} p${period}/${hpPeriod}: bar ${bar}, series ${k}`);
        }
      }
    }
});

test("a NaN price throws naming the option, and changes nothing", () => {
  const stream = new Stream(), panel = new StreamPanel(3);
  for (const price of [1, 2, 3, 4]) {
    stream.update(price);
    panel.update(new Float32Array([price, price, price]));
  }
  const before = [stream.save().state, panel.save().state];
  assert.throws(() => stream.update(NaN), /price is NaN: pass \{ nan: "skip" \}/);
  assert.throws(() => stream.updateMany(new Float32Array([5, NaN])), /prices\[1\] is NaN/);
  assert.throws(() => panel.update(new Float32Array([5, 5, NaN])), /series 2 is NaN/);
  assert.deepEqual([stream.save().state, panel.save().state], before);
  assert.throws(() => new Stream({ period: 3 }), /period must be at least 4/);
  assert.throws(() => new Stream({ nan: "trim" }), /options.nan must be "throw", "skip" or "propagate"/);
});
