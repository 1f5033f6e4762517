// Everything that reads, computes and writes runs here, off the page's
// thread: the page sends a file's bytes and the periods and gets back typed
// arrays (moved, not copied) to draw, and the bytes of the file to download.
//   in:  open { name, bytes | sample, periods }, column { column, periods },
//        compute { periods, seq }, download { periods }
//   out: ready (once, when it listens), progress { text }, opened {...}, computed { seq, filter, oscillator },
//        file { name, bytes }, refused { message, during }, failed { message }
import { filter, oscillator, ready } from "tavrel";

import sampleText from "../../../data/eu-stock-markets.csv";
import { delimiterName } from "./dialect.js";
import { decodeBytes, encodeText } from "./encoding.js";
import { InputError, decimalMarkFor, defaultColumn, indicatorCsv, priceColumn, readTable } from "./table.js";
import { xAxis } from "./xaxis.js";

const kFirstWritten = 4;
let state = null;

const progress = (text) => postMessage({ type: "progress", text });
const megabytes = (bytes) => `${(bytes / 1e6).toFixed(1)} MB`;

function open({ name, bytes, sample, periods }) {
  let text = sampleText, encoding = "utf-8";
  if (!sample) {
    progress(`${name}: decoding ${megabytes(bytes.byteLength)}…`);
    ({ text, encoding } = decodeBytes(new Uint8Array(bytes)));
  }
  progress(`${name}: reading rows…`);
  const table = readTable(text, name);
  if (table.length <= kFirstWritten)
    throw new InputError(`${name}: ${table.length} data rows: nothing to draw (each value needs a window of five samples)`);
  const column = defaultColumn(table);
  const next = { table, encoding, ...chartColumn(table, column, name) };
  state = next;
  send(periods);
}

function chartColumn(table, column, name) {
  progress(`${name}: reading the column “${table.header[column]}” of ${table.length} rows…`);
  const prices = priceColumn(table, column);
  const axis = xAxis(table, column);
  if (axis.newestFirst) prices.reverse();
  return { column, prices, axis, mark: decimalMarkFor(table, column) };
}

function computed({ period, hp }) {
  return { filter: filter(state.prices, period), oscillator: oscillator(state.prices, period, hp) };
}

// The first column's cells in time order as one string and where each starts,
// for the page to label rows with.
function rowLabels() {
  const { table, axis } = state;
  if (axis.kind === "row") return null;
  const cells = table.column(0);
  if (axis.newestFirst) cells.reverse();
  const offsets = new Uint32Array(cells.length + 1);
  for (let i = 0; i < cells.length; i++) offsets[i + 1] = offsets[i] + cells[i].length;
  const text = cells.join("");
  if (axis.newestFirst) cells.reverse();
  // Plain ASCII goes as bytes, which move to the page without a copy.
  return /^[\x00-\x7f]*$/.test(text) ? { bytes: new TextEncoder().encode(text), offsets } : { text, offsets };
}

// The most decimals the price column is written with, for the legend.
function decimalsOf(cells, mark) {
  let most = 0;
  const step = Math.max(1, Math.floor(cells.length / 5000));
  for (let i = 0; i < cells.length; i += step) {
    const at = cells[i].indexOf(mark);
    if (at >= 0) most = Math.max(most, cells[i].trim().length - at - 1);
  }
  return Math.min(most, 8);
}

function send(periods) {
  const { table, column, prices, axis, mark } = state;
  progress(`${table.source}: computing…`);
  const lines = computed(periods);
  const labels = rowLabels();
  const notes = [`${table.length} rows, ${delimiterName(table.delimiter)}-separated`];
  if (mark === ",") notes.push("decimal comma");
  if (axis.newestFirst) notes.push("newest first: computed in time order, written back in file order");
  const message = {
    type: "opened", source: table.source, notes, header: table.header, column, xKind: axis.kind, x: axis.values,
    price: prices, ...lines, labels, mark, decimals: decimalsOf(table.column(column), mark), periods,
  };
  state = { ...state, prices: prices.slice() };
  postMessage(message, [axis.values.buffer, prices.buffer, lines.filter.buffer, lines.oscillator.buffer,
                        ...(labels ? [labels.offsets.buffer] : []), ...(labels?.bytes ? [labels.bytes.buffer] : [])]);
  state.axis = { ...axis, values: null };
}

function inFileOrder(values) {
  return state.axis.newestFirst ? values.slice().reverse() : values;
}

function download({ periods }) {
  const { table, column, encoding } = state;
  progress(`${table.source}: writing ${table.length} rows…`);
  const lines = computed(periods);
  const csv = indicatorCsv(table, column, inFileOrder(lines.filter), inFileOrder(lines.oscillator), state.axis.newestFirst);
  const bytes = encodeText(csv, encoding);
  const base = table.source.replace(/\.[^.]*$/, "");
  postMessage({ type: "file", name: `${base}-tavrel-p${periods.period}-hp${periods.hp}.csv`, bytes }, [bytes.buffer]);
}

const handlers = {
  open,
  column({ column, periods }) {
    state = { ...state, ...chartColumn(state.table, column, state.table.source) };
    send(periods);
  },
  compute({ periods, seq }) {
    if (state.table.length > 200000) progress(`${state.table.source}: computing…`);
    const lines = computed(periods);
    postMessage({ type: "computed", seq, periods, ...lines }, [lines.filter.buffer, lines.oscillator.buffer]);
  },
  download,
};

onmessage = ({ data }) => {
  try {
    handlers[data.type](data);
  } catch (error) {
    if (error instanceof InputError) postMessage({ type: "refused", during: data.type, message: error.message });
    else postMessage({ type: "failed", message: `${error.name}: ${error.message}` });
  }
};
ready().then(() => postMessage({ type: "ready" }),
              (error) => postMessage({ type: "failed", message: `the WebAssembly module did not load (${error.message})` }));
