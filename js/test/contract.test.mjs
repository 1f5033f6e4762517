// The package's first written index, period limits and settling span against
// the numbers the header states, as tests/golden/constants.txt records them.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import {
  FIRST_WRITTEN, LARGEST_PERIOD, SMALLEST_HP_PERIOD, SMALLEST_PERIOD, filter, oscillator, settlingSpan,
} from "../dist/index.js";

const records = readFileSync(new URL("../../tests/golden/constants.txt", import.meta.url), "utf8")
  .split("\n").filter((line) => line && !line.startsWith("#")).map((line) => line.split(" "));

test("the first written index", () => {
  const [[, index]] = records.filter(([kind]) => kind === "first-written");
  assert.equal(FIRST_WRITTEN, Number(index));
  const result = filter(new Float32Array(FIRST_WRITTEN + 3).fill(100));
  assert.ok(result.subarray(0, FIRST_WRITTEN).every(Number.isNaN));
  assert.ok(result.subarray(FIRST_WRITTEN).every(Number.isFinite));
});

const only = (kind) => {
  const found = records.filter(([name]) => name === kind);
  assert.equal(found.length, 1, kind);
  return Number(found[0][1]);
};

// Every entry refuses a period below its floor or above the largest, and
// settlingSpan refuses just what oscillator does.
test("the periods taken", () => {
  const [smallest, smallestHp, largest] = [only("smallest-period"), only("smallest-hp-period"), only("largest-period")];
  assert.deepEqual([SMALLEST_PERIOD, SMALLEST_HP_PERIOD, LARGEST_PERIOD], [smallest, smallestHp, largest]);
  const prices = new Float32Array(8).fill(100);
  const entries = [
    ["filter", (period) => filter(prices, period)],
    ["oscillator", (period, hp) => oscillator(prices, period, hp)],
    ["settlingSpan", (period, hp) => settlingSpan(period, hp)],
  ];
  for (const [name, call] of entries) {
    for (const [period, hp] of [[smallest, smallestHp], [largest, largest]]) call(period, hp);
    assert.throws(() => call(smallest - 1, smallestHp), RangeError, `${name} period ${smallest - 1}`);
    assert.throws(() => call(largest + 1, smallestHp), RangeError, `${name} period ${largest + 1}`);
    if (name === "filter") continue;
    assert.throws(() => call(smallest, smallestHp - 1), RangeError, `${name} hpPeriod ${smallestHp - 1}`);
    assert.throws(() => call(smallest, largest + 1), RangeError, `${name} hpPeriod ${largest + 1}`);
  }
});

test("settlingSpan", () => {
  const spans = records.filter(([kind]) => kind === "settling-span");
  assert.ok(spans.length >= 5);
  for (const [, period, hpPeriod, rows] of spans)
    assert.equal(settlingSpan(Number(period), Number(hpPeriod)), Number(rows), `${period} ${hpPeriod}`);
});
