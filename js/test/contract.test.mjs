// The package's first written index and settling span against the numbers
// the header states, as tests/golden/constants.txt records them.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { FIRST_WRITTEN, filter, settlingSpan } from "../dist/index.js";

const records = readFileSync(new URL("../../tests/golden/constants.txt", import.meta.url), "utf8")
  .split("\n").filter((line) => line && !line.startsWith("#")).map((line) => line.split(" "));

test("the first written index", () => {
  const [[, index]] = records.filter(([kind]) => kind === "first-written");
  assert.equal(FIRST_WRITTEN, Number(index));
  const result = filter(new Float32Array(FIRST_WRITTEN + 3).fill(100));
  assert.ok(result.subarray(0, FIRST_WRITTEN).every(Number.isNaN));
  assert.ok(result.subarray(FIRST_WRITTEN).every(Number.isFinite));
});

test("settlingSpan", () => {
  const spans = records.filter(([kind]) => kind === "settling-span");
  assert.ok(spans.length >= 5);
  for (const [, period, hpPeriod, rows] of spans)
    assert.equal(settlingSpan(Number(period), Number(hpPeriod)), Number(rows), `${period} ${hpPeriod}`);
});
