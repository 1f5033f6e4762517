// Everything that reads, computes and writes runs here, off the page's
// thread, with the tavrel tool's own engine compiled to WebAssembly
// (web/engine): the page gets the tool's reading of a file (its defaults,
// notes and errors), typed arrays (moved, not copied) to draw, and for
// Download the bytes tavrel writes with the same options. A slider step
// recomputes the lines from the prices in time order with the package.
//   in:  open { name, bytes | sample, periods, column?, symbol?, restore?, options? }, column { column, periods, refused },
//        symbol { symbol, periods }, compute { periods, seq }, download { periods }
//   out: ready (once, when it listens), progress { text }, opened {...}, computed { seq, filter, oscillator, pyramids },
//        file { name, bytes }, refused { message, during, columns, remedy, options }, failed { message }
// options: run options a refusal's choices added (decimal, noHeader, order...), kept for every later run of the file.
import { filter, oscillator, ready } from "tavrel";

import engineModule from "../../../build/wasm/tavrel-engine.wasm";
import sampleText from "../../../data/eu-stock-markets.csv";
import { loadEngine } from "../../engine/engine.mjs";
import { extremesPyramid, pyramidBuffers } from "../chart/extremes.js";

const kSampleColumn = 1;  // DAX
const kDelimiterNames = { ",": "comma", ";": "semicolon", "\t": "tab", "|": "bar" };
let engine = null;
let state = null;  // the open file: { name, bytes, column, symbol, prices, ... }
let refusedFile = null;  // the last file refused, while its columns are offered: { name, bytes, options }

class InputError extends Error {
  constructor(message, remedy = null) {
    super(message);
    this.columns = [];
    this.remedy = remedy;
  }
}

const progress = (text) => postMessage({ type: "progress", text });
const megabytes = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;
const kPassWords = { reading: "reading rows", charting: "computing", writing: "writing rows" };

// A run of the engine as tavrel with these options; its error refuses the file.
async function run(name, bytes, { column, periods, symbol = 0, options = {} }, chart) {
  // Each pass counts from its own start.
  let pass = null, shown = -1;
  const result = await engine.runFile(bytes, {
    name,
    chart,
    // Opening draws; only Download writes the CSV.
    write: !chart,
    symbol,
    options: { ...options, columnAt: column, period: periods.period, hpPeriod: periods.hp },
    onProgress: ({ pass: now, done, total }) => {
      const percent = Math.floor((100 * done) / Math.max(1, total));
      if (now !== pass) [pass, shown] = [now, -10];
      if (percent >= shown + 10) progress(`${name}: ${kPassWords[pass]}… ${(shown = percent)}%`);
    },
  });
  if (result.status !== 0) throw new InputError(result.messages.join("\n"), result.remedy);
  return result;
}

// What the tool said about the file, without its "tavrel: NAME: " prefix.
function notesOf(result, name) {
  const prefix = `${name}: `;
  return result.messages.map((line) => (line.startsWith(prefix) ? line.slice(prefix.length) : line));
}

async function open({ name, bytes, sample, periods, options = {} }, column, symbol = 0, offer = column === undefined,
                    restore = false) {
  const input = sample ? new TextEncoder().encode(sampleText) : new Uint8Array(bytes);
  progress(`${name}: reading ${megabytes(input.byteLength)}…`);
  let result;
  try {
    result = await run(name, input, { column, periods, symbol, options }, true);
  } catch (error) {
    if (error instanceof InputError) error.options = options;
    // A file the tool refuses with its own column: its header's names are offered instead.
    const columns = error instanceof InputError && offer && !error.remedy ? engine.header(input, { name, options }) : [];
    refusedFile = columns.length > 0 ? { name, bytes: input, options } : null;
    if (columns.length > 0) error.columns = columns;
    throw error;
  }
  if (!restore) refusedFile = null;
  const chart = result.chart;
  state = { name, bytes: input, column: result.priceColumn, symbol: result.chartedSymbol, prices: chart.price.slice(),
            header: result.columns, options };
  const time = chart.axis === "time" || chart.axis === "sessions";
  const sessions = chart.axis === "sessions";
  // Intraday bars by row, so that nights and weekends take no room; their times beside.
  const x = sessions ? chart.x : chart.axis === "rows" ? Float64Array.from(chart.x) : chart.value;
  const value = sessions ? chart.value : null;
  const rows = result.symbols.length > 1 ? `${chart.x.length} rows of "${result.symbols[result.chartedSymbol]}"` : `${chart.x.length} rows`;
  const notes = [rows, `${kDelimiterNames[result.delimiter] ?? JSON.stringify(result.delimiter)}-separated`];
  if (result.decimalMark === ",") notes.push("decimal comma");
  notes.push(...notesOf(result, name));
  const labels = chart.labels ? { bytes: chart.labels.bytes, offsets: withStart(chart.labels.ends) } : null;
  progress(`${name}: drawing…`);
  const pyramids = { price: extremesPyramid(chart.price), filter: extremesPyramid(chart.filter),
                     oscillator: extremesPyramid(chart.oscillator) };
  const message = {
    type: "opened", source: name, options, notes, header: result.columns, column: result.priceColumn,
    xKind: time ? "time" : chart.axis === "numbers" ? "number" : "row", x, value, sessions, price: chart.price,
    filter: chart.filter, oscillator: chart.oscillator, labels, mark: result.decimalMark,
    decimals: chart.priceDecimals, periods, symbols: result.symbols, symbol: result.chartedSymbol, pyramids,
    memory: engine.memoryBytes(),
  };
  postMessage(message, [...Object.values(pyramids).flatMap(pyramidBuffers), x.buffer, ...(value ? [value.buffer] : []), chart.price.buffer, chart.filter.buffer, chart.oscillator.buffer,
                        ...(labels ? [labels.offsets.buffer, labels.bytes.buffer] : [])]);
}

// Label offsets as the page takes them: where each label starts, and the end.
function withStart(ends) {
  const offsets = new Uint32Array(ends.length + 1);
  offsets.set(ends, 1);
  return offsets;
}

function computed({ period, hp }) {
  const lines = { filter: filter(state.prices, period), oscillator: oscillator(state.prices, period, hp) };
  return { ...lines, pyramids: { filter: extremesPyramid(lines.filter), oscillator: extremesPyramid(lines.oscillator) } };
}

async function download({ periods }) {
  progress(`${state.name}: writing…`);
  const result = await run(state.name, state.bytes, { column: state.column, periods, options: state.options }, false);
  const bytes = result.csv;
  // x.csv.gz is x, as x.csv is.
  const base = state.name.replace(/\.gz$/i, "").replace(/\.[^.]*$/, "");
  postMessage({ type: "file", name: `${base}-tavrel-p${periods.period}-hp${periods.hp}.csv`, bytes }, [bytes.buffer]);
}

const handlers = {
  // The sample has no Close column: it is drawn as tavrel --column DAX draws it.
  // Opened again (restore): the file refused meanwhile is still offered its columns.
  open: (message) => open(message, message.column ?? (message.sample ? kSampleColumn : undefined), message.symbol ?? 0,
                          message.column === undefined, message.restore),
  column: ({ column, periods, refused }) => refused
    ? open({ name: refusedFile.name, bytes: refusedFile.bytes, periods, options: refusedFile.options }, column, 0, true)
    : open({ name: state.name, bytes: state.bytes, periods, options: state.options }, column, state.symbol),
  symbol: ({ symbol, periods }) => open({ name: state.name, bytes: state.bytes, periods, options: state.options }, state.column,
                                        symbol),
  compute({ periods, seq }) {
    if (state.prices.length > 200000) progress(`${state.name}: computing…`);
    const lines = computed(periods);
    postMessage({ type: "computed", seq, periods, ...lines },
                [lines.filter.buffer, lines.oscillator.buffer, ...Object.values(lines.pyramids).flatMap(pyramidBuffers)]);
  },
  download,
};

onmessage = async ({ data }) => {
  try {
    await handlers[data.type](data);
  } catch (error) {
    if (error instanceof InputError)
      postMessage({ type: "refused", during: data.type, message: error.message, columns: error.columns,
                    name: refusedFile?.name, remedy: error.remedy, options: error.options ?? {} });
    else postMessage({ type: "failed", message: `${error.name}: ${error.message}` });
  }
};
Promise.all([ready(), loadEngine(engineModule)]).then(
  ([, loaded]) => {
    engine = loaded;
    postMessage({ type: "ready" });
  },
  (error) => postMessage({ type: "failed", message: `the WebAssembly module did not load (${error.message})` }));
