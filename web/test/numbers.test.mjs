// The page's number format against the tool's (written by the native build:
// "shortest BITS TEXT" records in TAVREL_BINDING_SERIES), and its reading of
// cells in both decimal marks.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { readSingle, shortestDecimal } from "../src/worker/numbers.js";

const nativeSeries = process.env.TAVREL_BINDING_SERIES;

test("shortest decimals: the same text as the tool for every single it wrote", { skip: nativeSeries ? false : "TAVREL_BINDING_SERIES is not set" }, () => {
  const records = readFileSync(nativeSeries, "utf8").split("\n").filter((line) => line.startsWith("shortest "));
  assert.ok(records.length > 100000);
  const wrong = [];
  for (const line of records) {
    const [, bits, text] = line.split(" ");
    const value = new Float32Array(new Uint32Array([parseInt(bits, 16)]).buffer)[0];
    const ours = shortestDecimal(value);
    if (ours !== text) wrong.push(`${bits}: tool ${text}, page ${ours}`);
  }
  assert.deepEqual(wrong.slice(0, 20), [], `${wrong.length} differ`);
});

test("shortest decimals with a decimal comma", () => {
  assert.equal(shortestDecimal(1234.5, ","), "1234,5");
  assert.equal(shortestDecimal(1e-7, ","), "1e-07");
  assert.equal(shortestDecimal(Math.fround(0.1), ","), "0,1");
});

test("cells as singles", () => {
  const cases = [
    ["1628.75", ".", Math.fround(1628.75)],
    [" 17 ", ".", 17],
    ["+5", ".", 5],
    ["-.5", ".", -0.5],
    ["1e3", ".", 1000],
    ["1,234.5", ".", 1234.5],
    ["17.932,50", ",", 17932.5],
    ["17932,5", ",", 17932.5],
    ["1.5", ",", "not a number"],
    ["3.4028235e38", ".", 3.4028234663852886e38],
    ["", ".", "empty"],
    ["   ", ".", "empty"],
    ["+-1", ".", "not a number"],
    ["null", ".", "not a number"],
    ["0x10", ".", "not a number"],
    ["Infinity", ".", "not a number"],
    ["1,23.5", ".", "not a number"],
    ["12,34", ".", "not a number"],
    ["1.234,5", ".", "not a number"],
    ["1.2.3", ",", "not a number"],
    ["4e38", ".", "beyond the range of a single-precision float"],
  ];
  for (const [cell, mark, expected] of cases) {
    const read = readSingle(cell, mark);
    if (typeof expected === "string") assert.equal(read.problem, expected, `${JSON.stringify(cell)} (${mark})`);
    else assert.equal(read.value, expected, `${JSON.stringify(cell)} (${mark})`);
  }
});
