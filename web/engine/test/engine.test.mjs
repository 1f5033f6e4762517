// The engine as the page calls it: options by name, the file's name for
// messages, the chart's series and ticks, and files of a million rows.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import { argumentsFor } from "../engine.mjs";
import { casesRoot, engine, samplePath } from "./engine-under-test.mjs";

const caseFile = (...path) => readFileSync(join(casesRoot, ...path));
const svgLabels = (svg) => [...svg.matchAll(/text-anchor="middle">([^<]*)<\/text>/g)].map((m) => m[1]);

test("the sample with --column DAX writes the tool's bytes", () => {
  const run = engine.run(readFileSync(samplePath), { name: "eu-stock-markets.csv", options: { column: "DAX" } });
  assert.equal(run.status, 0);
  assert.deepEqual(run.messages, []);
  assert.ok(Buffer.from(run.csv).equals(caseFile("sample", "dax", "expected", "dax.csv")));
  assert.equal(run.chart.axis, "numbers");
  assert.equal(run.chart.settlingSpan, 4 + 3 * 48);
});

test("the chart's SVG is drawn only when asked for, and is then what --chart writes", () => {
  const bytes = readFileSync(samplePath), name = "eu-stock-markets.csv";
  const opened = engine.run(bytes, { name, options: { column: "DAX" }, write: false });
  assert.equal(opened.chart.svg, null, "opening draws no SVG");
  const asked = engine.run(bytes, { name, options: { column: "DAX" }, write: false, svg: true });
  assert.equal(asked.chart.svg, caseFile("sample", "dax", "expected", "dax.svg").toString("utf8"));
});

test("options become tavrel's arguments as typed, and a bad one is refused as tavrel refuses it", () => {
  assert.deepEqual(argumentsFor({ column: "Close", period: 20, hpPeriod: "30", order: "file", delimiter: undefined }), [
    "--column", "Close", "--period", "20", "--hp-period", "30", "--order", "file",
  ]);
  assert.throws(() => argumentsFor({ colour: "red" }), TypeError);
  const run = engine.run(caseFile("dialects", "ohlcv", "ohlcv.csv"), { name: "ohlcv.csv", options: { period: "2147483648" } });
  assert.equal(run.status, 2);
  assert.equal(run.kind, "usage");
  assert.deepEqual(run.messages, ["--period 2147483648: too large (at most 2147483647)", "Run with --help for more information."]);
  assert.equal(run.csv, null);
  assert.equal(run.chart, null);
});

test("errors and notes name the file as the caller names it", () => {
  const run = engine.run(caseFile("columns", "duplicate-close", "duplicate-close.csv"), { name: "Mein Depot.csv" });
  assert.equal(run.kind, "data");
  assert.match(run.messages.at(-1), /^Mein Depot\.csv/);
  const stdin = engine.run(caseFile("columns", "duplicate-close", "duplicate-close.csv"));
  assert.match(stdin.messages.at(-1), /^<stdin>/);
});

test("a run that fails on the column leaves the header's names to choose from", () => {
  const table = [
    // file, options, the tool's error, the names
    [["columns", "missing-column", "quoted-bom-crlf.csv"], { column: "Price" }, /no column "Price"/, ["Symbol", "Note", "close"]],
    [["dialects", "european-semicolon-decimal-comma", "european.csv"], { column: "Kurs" },
     /no column "Kurs"/, null],
    [["dialects", "utf16le", "utf16le.txt"], { column: "Nope" }, /no column "Nope"/, null],
  ];
  for (const [path, options, error, names] of table) {
    const bytes = caseFile(...path);
    const failed = engine.run(bytes, { name: path.at(-1), options });
    assert.equal(failed.status, 1, path.at(-1));
    assert.match(failed.messages.at(-1), error);
    assert.deepEqual(failed.columns, []);
    const header = engine.header(bytes, { name: path.at(-1), options });
    const listed = JSON.parse(`[${/the columns are (.*) \(choose/.exec(failed.messages.at(-1))[1]}]`);
    assert.deepEqual(header, names ?? listed, `${path.at(-1)}: the names the error lists`);
  }
  assert.deepEqual(engine.header(new Uint8Array(0), { name: "empty.csv" }), [], "no header, no names");
});

test("intraday bars are placed by row, with the tool's session ticks", () => {
  const run = engine.run(caseFile("dates", "intraday", "intraday.csv"), { name: "intraday.csv", args: ["--chart", "c.svg", "intraday.csv"] });
  const chart = run.chart;
  assert.equal(chart.axis, "sessions");
  assert.deepEqual(chart.x, Float64Array.from(chart.x, (_, i) => i));
  assert.equal(chart.value[0], Date.UTC(2024, 2, 13, 9, 0) / 1000, "times on the file's own clock");
  assert.deepEqual({ ...chart.range }, { low: 0, high: chart.x.length - 1 });
  // The ticks of the whole axis are those the tool draws.
  const labels = engine.ticks(chart.range.low, chart.range.high, 12).map((tick) => tick.label);
  assert.ok(labels.length > 0);
  assert.deepEqual(labels, svgLabels(chart.svg).slice(0, labels.length));
  // A stretch of the axis gets ticks within it.
  const some = engine.ticks(40, 80, 6);
  assert.ok(some.length > 0 && some.length <= 6);
  for (const tick of some) assert.ok(tick.value >= 40 && tick.value <= 80, `${tick.value} within 40 to 80`);
  assert.ok(Number.isNaN(chart.filter[3]) && !Number.isNaN(chart.filter[4]), "values from the fifth row on");
});

test("daily dates are a time axis, with the tool's ticks", () => {
  const run = engine.run(caseFile("dates", "dd-mm-yyyy", "dd-mm-yyyy.csv"), { name: "dd-mm-yyyy.csv", svg: true });
  const chart = run.chart;
  assert.equal(chart.axis, "time");
  assert.deepEqual(chart.x, chart.value);
  const labels = engine.ticks(chart.range.low, chart.range.high, 12).map((t) => t.label);
  assert.ok(labels.length > 0);
  assert.deepEqual(labels, svgLabels(chart.svg).slice(0, labels.length));
  assert.deepEqual(engine.numberTicks(0, 1, 5).map((t) => t.label), ["0.0", "0.2", "0.4", "0.6", "0.8", "1.0"]);
});

// One-minute bars, as scripts/bench-tool.sh makes them.
export function minuteBars(rows) {
  const lines = ["Date,Open,High,Low,Close,Volume"];
  let price = 5400, seed = 8;
  const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
  const start = Date.UTC(2020, 0, 2, 9, 30);
  for (let i = 0; i < rows; i++) {
    const t = new Date(start + 60000 * i).toISOString().slice(0, 16).replace("T", " ");
    const open = price;
    price = Math.max(1, price + (random() - 0.5) * 3);
    const high = Math.max(open, price) + random(), low = Math.min(open, price) - random();
    lines.push(`${t},${open.toFixed(2)},${high.toFixed(2)},${low.toFixed(2)},${price.toFixed(2)},${Math.floor(random() * 99900) + 100}`);
  }
  return new TextEncoder().encode(lines.join("\n") + "\n");
}

test("a million rows: memory grows, the bytes are the tool's, and the next run starts afresh", (t) => {
  const bytes = minuteBars(1_000_000);
  const before = engine.memoryBytes();
  const passes = new Set();
  const run = engine.run(bytes, { name: "bars.csv", onProgress: ({ pass }) => passes.add(pass) });
  assert.equal(run.status, 0, run.stderr);
  assert.ok(engine.memoryBytes() > before + bytes.length, "the module's memory grew");
  assert.deepEqual([...passes], ["reading", "charting", "writing"]);
  assert.equal(run.chart.x.length, 1_000_000);
  // Opened as a page opens it: the same chart, and no writing pass at all.
  const drawnPasses = new Set();
  const drawn = engine.run(bytes, { name: "bars.csv", write: false, onProgress: ({ pass }) => drawnPasses.add(pass) });
  assert.deepEqual([drawn.status, drawn.csv, [...drawnPasses]], [0, null, ["reading", "charting"]]);
  assert.deepEqual(drawn.chart.oscillator, run.chart.oscillator);
  const small = engine.run(caseFile("dialects", "ohlcv", "ohlcv.csv"), { name: "ohlcv.csv" });
  assert.ok(Buffer.from(small.csv).equals(caseFile("dialects", "ohlcv", "expout")));
  if (!process.env.TAVREL_TOOL) {
    t.skip("TAVREL_TOOL (the native tavrel) not given: the bytes are not compared");
    return;
  }
  const work = mkdtempSync(join(tmpdir(), "tavrel-engine-"));
  try {
    writeFileSync(join(work, "bars.csv"), bytes);
    const native = execFileSync(process.env.TAVREL_TOOL, ["bars.csv"], { cwd: work, maxBuffer: 1 << 30 });
    assert.ok(Buffer.from(run.csv).equals(native), "the CSV of a million rows, byte for byte");
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});

test("with several symbols, each can be charted, with the values the CSV has for it", () => {
  const bytes = caseFile("symbols", "ticker-blocks-newest-first-chart-first", "in.csv");
  const first = engine.run(bytes, { name: "in.csv" });
  assert.deepEqual(first.symbols, ["ZZZ", "AAA"]);
  assert.deepEqual(first.columns, ["Ticker", "Date", "Close"]);
  assert.equal(first.priceColumn, 2);
  const rows = new TextDecoder().decode(first.csv).trim().split("\n").slice(1).map((line) => line.split(","));
  for (const [index, symbol] of first.symbols.entries()) {
    const run = engine.run(bytes, { name: "in.csv", symbol: index });
    assert.equal(run.chartedSymbol, index);
    assert.equal(run.stderr, first.stderr, "the notes of the file, whichever symbol is charted");
    assert.ok(Buffer.from(run.csv).equals(first.csv), "the CSV, whichever symbol is charted");
    const mine = rows.filter((cells) => cells[0] === symbol).sort((a, b) => a[1].localeCompare(b[1]));
    const cell = (text) => (text === "" ? NaN : Math.fround(Number(text)));
    assert.deepEqual(Array.from(run.chart.price), mine.map((cells) => cell(cells[2])), `${symbol}: prices in time order`);
    assert.deepEqual(Array.from(run.chart.filter), mine.map((cells) => cell(cells[3])), `${symbol}: filter`);
    assert.deepEqual(Array.from(run.chart.oscillator), mine.map((cells) => cell(cells[4])), `${symbol}: oscillator`);
  }
});

test("any symbol's chart, from the one run, is that symbol's own file's, over many blocks in either order", () => {
  // Three symbols interleaved unevenly over more than two checkpoint blocks (4096 rows each).
  const symbols = ["AAA", "BBB", "CCC"], rows = [];
  for (let i = 0; i < 9000; i++) {
    const symbol = symbols[i % 7 < 4 ? 0 : i % 7 < 6 ? 1 : 2];
    const time = new Date(Date.UTC(2024, 0, 1) + 60000 * i).toISOString().slice(0, 16).replace("T", " ");
    rows.push([symbol, time, (100 + ((i * 37) % 101) / 10).toFixed(2)]);
  }
  const file = (lines) => new TextEncoder().encode(["Ticker,Date,Close", ...lines.map((r) => r.join(","))].join("\n") + "\n");
  const table = [
    // order of the rows
    ["oldest first", rows],
    ["newest first", [...rows].reverse()],
  ];
  const fields = ["axis", "x", "value", "price", "filter", "oscillator", "range", "warmUpEnd", "labels", "priceDecimals"];
  for (const [order, lines] of table) {
    const appearing = engine.run(file(lines), { name: "s.csv", chart: false, write: false }).symbols;
    assert.deepEqual([...appearing].sort(), symbols);
    for (const [index, symbol] of appearing.entries()) {
      const run = engine.run(file(lines), { name: "s.csv", symbol: index, write: false });
      assert.equal(run.status, 0, run.stderr);
      assert.equal(run.chartedSymbol, index);
      const own = engine.run(file(lines.filter((r) => r[0] === symbol)), { name: "s.csv", write: false }).chart;
      for (const field of fields) assert.deepEqual(run.chart[field], own[field], `${order}, ${symbol}: ${field}`);
    }
  }
});

test("each charted row is labelled with its date (and time) as the file writes them, in time order", () => {
  const label = (chart, i) => new TextDecoder().decode(chart.labels.bytes.subarray(i ? chart.labels.ends[i - 1] : 0, chart.labels.ends[i]));
  const newest = engine.run(caseFile("order", "newest-first", "newest-first.csv"), { name: "newest-first.csv" }).chart;
  assert.deepEqual([label(newest, 0), label(newest, newest.x.length - 1)], ["2024-03-11", "2024-03-20"]);
  assert.equal(newest.labels.ends.length, newest.x.length);
  const intraday = engine.run(caseFile("dates", "intraday", "intraday.csv"), { name: "intraday.csv" }).chart;
  assert.equal(label(intraday, 1), "2024-03-13 09:10:00");
  const rows = engine.run(new TextEncoder().encode("Close\n1\n2\n3\n4\n5\n6\n"), { name: "close.csv" }).chart;
  assert.equal(rows.axis, "rows");
  assert.equal(rows.labels, null);
});

test("a column by its place is never read as a name: header Date,Close,2 computes Close at place 1", () => {
  const lines = ["Date,Close,2"];
  for (let i = 0; i < 30; i++) lines.push(`2024-01-${String(i + 1).padStart(2, "0")},${100 + (i % 7)},${5 + (i % 3)}`);
  const bytes = new TextEncoder().encode(lines.join("\n") + "\n");
  const byName = engine.run(bytes, { name: "n.csv", options: { column: "Close" } });
  const table = [
    // place, the column computed
    [1, 1],
    [2, 2],
    [0, 0],
  ];
  for (const [at, computed] of table) {
    const run = engine.run(bytes, { name: "n.csv", options: { columnAt: at } });
    assert.equal(run.priceColumn, computed, `place ${at}`);
    if (at === 1) assert.ok(Buffer.from(run.csv).equals(byName.csv), "the bytes of --column Close");
  }
  const unnamed = engine.run(new TextEncoder().encode("Date,,2\n2024-01-01,1,2\n"), { name: "u.csv", options: { columnAt: 1 } });
  assert.equal(unnamed.status, 2);
  assert.match(unnamed.messages[0], /^u\.csv: column 2 has no name and another column is named 2/);
});

test("standard input goes by the tool's name in the messages the page writes itself", async () => {
  const gzip = gzipSync(Buffer.from("Date,Close\n2024-01-01,1\n"));
  const table = [
    // a run without a file name, the message
    [() => engine.run(new TextEncoder().encode("Date,,2\n2024-01-01,1,2\n"), { options: { columnAt: 1 } }),
     /^<stdin>: column 2 has no name/],
    [() => engine.runFile(gzip.subarray(0, gzip.length - 4)), /^<stdin>: the gzip data ends too soon/],
  ];
  for (const [run, message] of table) assert.match((await run()).messages[0], message);
});

test("the chart says how many decimals its prices are written with, an exponent counted in", () => {
  const table = [
    // price cells, options, decimals
    [["100.50", "101.00", "99.25"], {}, 2],
    [["2.5e-5", "3.1E-05", "2.75e-5"], {}, 7],
    [["1.5e+3", "1600", "17e2"], {}, 0],
    [["12", "13", "14"], {}, 0],
    [["1.234,5", "1.240,25", "1.250,125"], { delimiter: ";", decimal: "," }, 3],
  ];
  for (const [cells, options, decimals] of table) {
    const delimiter = options.delimiter ?? ",";
    const lines = [`Date${delimiter}Close`];
    for (let i = 0; i < 12; i++) lines.push(`2024-01-${String(i + 1).padStart(2, "0")}${delimiter}${cells[i % cells.length]}`);
    const run = engine.run(new TextEncoder().encode(lines.join("\n") + "\n"), { name: "d.csv", options });
    assert.equal(run.status, 0, run.stderr);
    assert.equal(run.chart.priceDecimals, decimals, cells.join(" "));
  }
});

test("an axis of rows has ticks on whole rows only, however short the stretch", () => {
  const lines = ["Close", ...Array.from({ length: 40 }, (_, i) => String(100 + (i % 6)))];
  const run = engine.run(new TextEncoder().encode(lines.join("\n") + "\n"), { name: "rows.csv" });
  assert.equal(run.chart.axis, "rows");
  for (const [low, high] of [[3, 6], [1, 40], [10.5, 12.5]]) {
    const ticks = engine.ticks(low, high, 12);
    assert.ok(ticks.length > 0, `${low} to ${high}`);
    for (const tick of ticks) {
      assert.ok(Number.isInteger(tick.value) && /^\d+$/.test(tick.label), `${low} to ${high}: ${tick.value} "${tick.label}"`);
      assert.ok(tick.value >= low && tick.value <= high);
    }
  }
});
