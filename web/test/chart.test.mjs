// The chart's arithmetic: the envelope drawn of long series (and the extremes under it), the bounded
// view, the value scales, the labels of the value axes and the time axis.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { test } from "node:test";

import { boundedView, kFewestRows, panned, zoomed } from "../src/chart/bounds.js";
import { envelope } from "../src/chart/envelope.js";
import { extremesIn, extremesPyramid } from "../src/chart/extremes.js";
import { tickLabels, valueLabel } from "../src/chart/labels.js";
import { oscillatorRange, priceRange, settlingSpan } from "../src/chart/scale.js";
import { sessionBreaks, timeTicks } from "../src/chart/time-axis.js";

function series(n, seed) {
  const values = new Float32Array(n);
  let v = 100;
  for (let i = 0; i < n; i++) {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    values[i] = v += seed / 2 ** 32 - 0.5;
  }
  return values;
}

test("the envelope keeps every column's first, lowest, highest and last value of each series, at most four", () => {
  const n = 100003, columns = 997;
  const x = Float64Array.from({ length: n }, (_, i) => 1000 + 2 * i);
  const a = series(n, 1), b = series(n, 2);
  b.fill(NaN, 0, 4);
  const from = 17, to = n - 5;
  const drawn = envelope(x, [a, b], [extremesPyramid(a), extremesPyramid(b)], from, to, columns);
  for (let k = 1; k < drawn.rows.length; k++) assert.ok(drawn.rows[k] > drawn.rows[k - 1]);
  const perColumn = (to - from) / columns;
  for (const [s, values] of [a, b].entries()) {
    const own = Array.from(drawn.rows).filter((row, k) => drawn.series[s][k] !== undefined);
    assert.ok(own.length <= 4 * columns, `series ${s}: ${own.length} points for ${columns} columns`);
    for (let c = 0; c < columns; c++) {
      const start = from + Math.floor(c * perColumn), end = from + Math.floor((c + 1) * perColumn);
      const truth = Array.from(values.subarray(start, end)).filter((v) => !Number.isNaN(v));
      const shown = own.filter((row) => row >= start && row < end).map((row) => values[row]).filter((v) => !Number.isNaN(v));
      assert.deepEqual([Math.min(...shown), Math.max(...shown)], [Math.min(...truth), Math.max(...truth)], `series ${s}, column ${c}`);
      assert.deepEqual([shown[0], shown.at(-1)], [truth[0], truth.at(-1)], `series ${s}, column ${c}: its ends`);
    }
  }
  const few = envelope(x, [a], [extremesPyramid(a)], 10, 30, 100);
  assert.deepEqual(Array.from(few.rows), Array.from({ length: 20 }, (_, i) => 10 + i));
});

test("the extremes pyramid finds the lowest and highest row of any span, NaN skipped", () => {
  const values = series(5000, 3);
  values.fill(NaN, 0, 37);
  values.fill(NaN, 1000, 1100);
  const pyramid = extremesPyramid(values);
  const spans = [[0, 5000], [0, 37], [36, 38], [37, 4096], [999, 1101], [1000, 1100], [513, 514], [8, 16], [4095, 5000], [1234, 3333]];
  for (const [from, to] of spans) {
    let low = -1, high = -1;
    for (let i = from; i < to; i++) {
      if (Number.isNaN(values[i])) continue;
      if (low < 0 || values[i] < values[low]) low = i;
      if (high < 0 || values[i] > values[high]) high = i;
    }
    assert.deepEqual(extremesIn(values, pyramid, from, to), [low, high], `rows ${from} to ${to}`);
  }
});

test("the view stays inside the data and is never narrower than a few rows", () => {
  const x = Float64Array.from({ length: 1000 }, (_, i) => 50 + i);
  const cases = [
    ["inside", 100, 200, [100, 200]],
    ["past the start", -40, 60, [50, 150]],
    ["past the end", 1000, 1200, [849, 1049]],
    ["wider than the data", -1e9, 1e9, [50, 1049]],
    ["empty", 300, 300, [50, 1049]],
    ["too narrow", 500.2, 501.1, [496, 505]],
    ["too narrow at the end", 1048.5, 1049, [1040, 1049]],
  ];
  for (const [name, min, max, expected] of cases) {
    const view = boundedView(x, min, max);
    assert.deepEqual([view.min, view.max], expected, name);
  }
  let view = { min: 50, max: 1049 };
  for (let i = 0; i < 200; i++) view = zoomed(x, view, 0.5, 700);
  assert.equal(view.max - view.min + 1, kFewestRows);
  for (let i = 0; i < 200; i++) view = zoomed(x, view, 3, 700);
  assert.deepEqual(view, { min: 50, max: 1049 });
  view = { min: 100, max: 200 };
  assert.deepEqual(panned(x, view, 1e6), { min: 949, max: 1049 });
  assert.deepEqual(panned(x, view, -1e6), { min: 50, max: 150 });
});

test("the price scale takes every visible price, the indicator lines only after their warm-up", () => {
  const price = Float32Array.from({ length: 600 }, (_, i) => (i < 100 ? 10 : 50 + (i % 7)));
  const filter = Float32Array.from({ length: 600 }, (_, i) => (i < 4 ? NaN : i < 300 ? 1 : 52));
  const oscillator = Float32Array.from({ length: 600 }, (_, i) => (i < 4 ? NaN : i < 300 ? -500 : (i % 2) - 0.5));
  const view = { price, filter, oscillator, settled: 300 };
  const [low, high] = priceRange(view, 0, 600);
  assert.ok(low < 10 && low > 7 && high > 56 && high < 60, `${low} … ${high}`);
  const [oscLow, oscHigh] = oscillatorRange(view, 0, 600);
  assert.ok(oscLow > -1 && oscHigh < 1, `${oscLow} … ${oscHigh}`);
  assert.ok(oscillatorRange(view, 0, 200)[0] < -500, "inside the warm-up the oscillator is scaled by what is there");
});

test("the settling span is the library's", () => {
  const constants = readFileSync(new URL("../../tests/golden/constants.txt", import.meta.url), "utf8");
  const records = constants.split("\n").filter((line) => line.startsWith("settling-span "));
  assert.ok(records.length > 0);
  for (const line of records) {
    const [, period, hp, rows] = line.split(" ").map(Number);
    assert.equal(settlingSpan(period, hp), rows, line);
  }
});

test("axis labels are distinct and readable at any magnitude", () => {
  const cases = [
    [[0.0001, 0.00012, 0.00014], 0.00002, ["1.0e-4", "1.2e-4", "1.4e-4"]],
    [[1e15, 1.5e15, 2e15], 5e14, ["1.0e+15", "1.5e+15", "2.0e+15"]],
    [[-2e-6, -1e-6, 0, 1e-6], 1e-6, ["-2e-6", "-1e-6", "0", "1e-6"]],
    [[-0.002, -0.001, -1e-19, 0.001], 0.001, ["-0.002", "-0.001", "0.000", "0.001"]],
    [[5000, 5500, 6000], 500, ["5000", "5500", "6000"]],
    [[1.2, 1.25, 1.3], 0.05, ["1.20", "1.25", "1.30"]],
    [[100000.5, 100001, 100001.5], 0.5, ["100000.5", "100001.0", "100001.5"]],
    // Gridlines off the step's own decimals: a label never disagrees with its line.
    [[-0.75, -0.25, 0.25, 0.75], 0.5, ["-0.75", "-0.25", "0.25", "0.75"]],
    [[100, 102.5, 105], 2.5, ["100.0", "102.5", "105.0"]],
    [[0.1 + 0.2, 0.6000000000000001], 0.3, ["0.3", "0.6"]],
    [[1.25e-4, 1.5e-4], 2.5e-5, ["1.25e-4", "1.50e-4"]],
  ];
  for (const [ticks, step, expected] of cases) assert.deepEqual(tickLabels(ticks, step), expected, String(ticks));
  assert.deepEqual(tickLabels([1.5, 2], 0.5, ","), ["1,5", "2,0"]);
  assert.deepEqual([valueLabel(1.23456e-6), valueLabel(5473.7236), valueLabel(2e15, 3), valueLabel(NaN)],
                   ["1.23456e-6", "5473.72", "2.00e+15", "–"]);
});

// Sessions of one-minute bars from 09:30 to 15:59 on the given days of March 2024, drawn by row.
function sessions(days) {
  const value = Float64Array.from(days.flatMap((day) => Array.from({ length: 390 }, (_, m) => Date.UTC(2024, 2, day, 9, 30 + m) / 1000)));
  return { x: Float64Array.from(value, (_, i) => i), value, sessions: true };
}

test("time ticks: on the file's clock in any zone, in the locale, one calendar step that fits", () => {
  const days = Float64Array.from({ length: 730 }, (_, i) => Date.UTC(2024, 0, 1 + i) / 1000);
  const daily = { x: days, value: days, sessions: false };
  const session = sessions([4, 5, 6, 7, 8, 11]);
  const table = [
    // axis, stretch, width, locale, ticks (x, label)
    [daily, [days[0], days.at(-1)], 1000, "en-GB", [0, 3, 6, 9, 12, 15, 18, 21].map((m) =>
      [Date.UTC(2024, m, 1) / 1000, ["Jan\n2024", "Apr", "Jul", "Oct", "Jan\n2025", "Apr", "Jul", "Oct"][m / 3]])],
    // The last day is at the right edge, where its label would be cut off: it has none.
    [daily, [days[40], days[50]], 1100, "de-DE", [[days[40], "10. Feb.\n2024"], ...[41, 42, 43, 44, 45, 46, 47, 48, 49].map((d) =>
      [days[d], `${d - 30}. Feb.`])]],
    [session, [0, 2339], 1200, "en-GB", [4, 5, 6, 7, 8, 11].flatMap((day, i) =>
      [[390 * i, `09:30\n${day} Mar`], [390 * i + 150, "12:00"]])],
    [session, [400, 700], 1200, "en-US", [[420, "10:00 AM\nMar 5"], ...[450, 480, 510, 540, 570, 600, 630, 660, 690].map((row) =>
      [row, new Date(session.value[row] * 1000).toISOString().slice(11, 16).replace(/^(\d\d):(\d\d)$/, (_, h, m) =>
        `${String(((Number(h) + 11) % 12) + 1).padStart(2, "0")}:${m} ${Number(h) < 12 ? "AM" : "PM"}`)])]],
  ];
  for (const zone of ["UTC", "America/New_York", "Europe/Berlin"]) {
    process.env.TZ = zone;
    for (const [axis, [min, max], width, locale, expected] of table) {
      const ticks = timeTicks(axis, min, max, width, { locale });
      assert.deepEqual(ticks.map(({ x, label }) => [x, label]), expected, `${zone}, ${locale}, ${min} to ${max}`);
    }
  }
  process.env.TZ = "UTC";
});

test("sessions break where a day's first bar follows the last day's", () => {
  const session = sessions([4, 5, 6, 7, 8, 11]);
  const table = [
    // stretch, most, breaks
    [[0, 2339], 10, [389.5, 779.5, 1169.5, 1559.5, 1949.5]],
    [[400, 1000], 10, [779.5]],
    [[400, 700], 10, []],
    [[0, 2339], 4, []],
  ];
  for (const [[min, max], most, expected] of table)
    assert.deepEqual(sessionBreaks(session, min, max, most), expected, `${min} to ${max}, at most ${most}`);
  const days = Float64Array.from({ length: 30 }, (_, i) => Date.UTC(2024, 0, 1 + i) / 1000);
  assert.deepEqual(sessionBreaks({ x: days, value: days, sessions: false }, days[0], days[29], 100), [], "none on a time axis");
});

test("weekly ticks fall on Mondays", () => {
  const days = Float64Array.from({ length: 120 }, (_, i) => Date.UTC(2024, 0, 1 + i) / 1000);
  const axis = { x: days, value: days, sessions: false };
  for (const [from, to, width] of [[0, 60, 1000], [3, 80, 1200], [10, 100, 1500]]) {
    const ticks = timeTicks(axis, days[from], days[to], width, { locale: "en-GB" });
    const gaps = new Set(ticks.slice(1).map((tick, i) => tick.x - ticks[i].x));
    assert.deepEqual([...gaps], [7 * 86400], `a week apart, from day ${from} to ${to}`);
    for (const tick of ticks) assert.equal(new Date(tick.x * 1000).getUTCDay(), 1, `${new Date(tick.x * 1000).toISOString()} is a Monday`);
  }
});
