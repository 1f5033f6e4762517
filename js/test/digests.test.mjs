// The module's bits against the native library's: the golden data file, and
// long generated series whose digests the native build writes
// (write_binding_series, path in TAVREL_BINDING_SERIES).
import assert from "node:assert/strict";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import { filterSingles, oscillatorSingles } from "../dist/heap.js";
import { filter, oscillator } from "../dist/index.js";
import { digestsOf, readCases } from "./support/cases-file.mjs";

const golden = readCases(fileURLToPath(new URL("../../tests/golden/cases.txt", import.meta.url)));
const nativeSeries = process.env.TAVREL_BINDING_SERIES;

// Every period, through the unchecked calls.
function runAnyPeriod(c, input) {
  return c.routine === "filter" ? filterSingles(input, c.period) : oscillatorSingles(input, c.period, c.highPassPeriod);
}

function assertAllMatch(digests) {
  const wrong = digests.filter((d) => d.expected !== d.actual);
  assert.deepEqual(wrong, [], `${wrong.length} of ${digests.length} cases differ`);
}

test("golden cases, bit for bit", () => {
  assert.ok(golden.cases.length > 300);
  assertAllMatch(digestsOf(golden, runAnyPeriod));
});

// The library's behaviour is { nan: "propagate" }; where a series holds no
// NaN the default gives the same bits.
test("golden cases through the checked API, where the periods are at or above the floors", () => {
  const valid = { ...golden, cases: golden.cases.filter((c) => c.period >= 4 && (c.routine === "filter" || c.highPassPeriod >= 3)) };
  assert.ok(valid.cases.length > 100);
  const withNaN = new Set([...golden.series].filter(([, input]) => input.some(Number.isNaN)).map(([name]) => name));
  assert.ok(withNaN.size > 0 && withNaN.size < golden.series.size);
  for (const options of [{ nan: "propagate" }, undefined]) {
    const cases = valid.cases.filter((c) => options || !withNaN.has(c.series));
    assertAllMatch(digestsOf({ ...valid, cases }, (c, input) =>
      c.routine === "filter" ? filter(input, c.period, options) : oscillator(input, c.period, c.highPassPeriod, options)));
  }
});

test("long series against the native build's digests", { skip: nativeSeries ? false : "TAVREL_BINDING_SERIES is not set" }, () => {
  const generated = readCases(nativeSeries);
  assert.ok(generated.cases.length >= 40);
  for (const input of generated.series.values()) assert.equal(input.length, 200000);
  assertAllMatch(digestsOf(generated, runAnyPeriod));
});
