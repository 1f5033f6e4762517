// The legend's number format against the tool's (written by the native
// build: "shortest BITS TEXT" records in TAVREL_BINDING_SERIES).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { shortestDecimal } from "../src/chart/shortest-decimal.js";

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
