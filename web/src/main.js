// The page: opens the bundled sample, reads a user's CSV from the file
// picker or a drop, and redraws both panes whenever a period or the column
// changes.
import "uplot/dist/uPlot.min.css";
import "./style.css";

import { filter, oscillator } from "tavrel";

import sampleText from "../../data/eu-stock-markets.csv";
import { Panes, kColors } from "./chart.js";
import { delimiterName } from "./dialect.js";
import { decodeBytes, encodeText } from "./encoding.js";
import { shortestDecimal } from "./numbers.js";
import { InputError, decimalMarkFor, defaultColumn, indicatorCsv, priceColumn, readTable } from "./table.js";
import { xAxis } from "./xaxis.js";

const kFirstWritten = 4;
const kLargestPeriod = 2 ** 31 - 1;
const kSmallest = { period: 4, hp: 3 };

const $ = (id) => document.getElementById(id);
const state = { table: null, encoding: "utf-8", column: 0, prices: null, axis: null, filter: null, oscillator: null, mark: ".",
                periods: { period: 10, hp: 48 } };

const panes = new Panes($("top-pane"), $("bottom-pane"), showReadout);
new ResizeObserver(() => panes.resize($("panes").clientWidth - 32)).observe($("panes"));

function showError(message) {
  $("error").textContent = message;
  $("error").hidden = !message;
}

// The last valid periods: a box being typed into keeps them until it holds one.
function periods() {
  return state.periods;
}

// The tool's rule for both periods: whole numbers, from the smallest that smooths.
function periodProblem(name, text, smallest) {
  if (!/^\s*\d+\s*$/.test(text)) return `${name}: "${text}" is not a whole number`;
  const value = Number(text);
  if (value < smallest) return `${name} ${value} is too small: below ${smallest} the recursion no longer smooths`;
  if (value > kLargestPeriod) return `${name} ${value} is too large: at most ${kLargestPeriod}`;
  return "";
}

function redraw(keepZoom) {
  if (!state.prices) return;
  const { period, hp } = periods();
  state.filter = filter(state.prices, period);
  state.oscillator = oscillator(state.prices, period, hp);
  const settled = Math.min(state.prices.length, kFirstWritten + 3 * Math.max(period, hp));
  panes.show({ x: state.axis.values, xKind: state.axis.kind, price: state.prices, filter: state.filter,
               oscillator: state.oscillator, settled }, keepZoom);
}

// Rows of the file by index in time order, and back.
function fileRow(index) {
  return state.axis.newestFirst ? state.prices.length - 1 - index : index;
}

function inFileOrder(values) {
  return state.axis.newestFirst ? values.slice().reverse() : values;
}

function useColumn(column) {
  const prices = priceColumn(state.table, column);
  state.column = column;
  state.mark = decimalMarkFor(state.table, column);
  state.axis = xAxis(state.table, column);
  state.prices = state.axis.newestFirst ? prices.reverse() : prices;
  $("column").value = String(column);
  redraw(false);
}

function openText(text, name, encoding = "utf-8") {
  try {
    const table = readTable(text, name);
    if (table.rows.length <= kFirstWritten)
      throw new InputError(`${name}: ${table.rows.length} data rows: nothing to draw (each value needs a window of five samples)`);
    const column = defaultColumn(table);
    priceColumn(table, column);
    state.table = table;
    state.encoding = encoding;
    $("column").replaceChildren(...table.header.map((header, i) => new Option(header || `column ${i + 1}`, String(i))));
    useColumn(column);
    $("source").textContent = `${name}: ${table.rows.length} rows, ${delimiterName(table.delimiter)}-separated` +
      (state.mark === "," ? ", decimal comma" : "") +
      (state.axis.newestFirst ? "; newest first: computed in time order, written back in file order" : "");
    showError("");
  } catch (error) {
    if (!(error instanceof InputError)) throw error;
    showError(`${error.message}\nThe chart still shows the previous file.`);
  }
}

async function openFile(file) {
  const { text, encoding } = decodeBytes(new Uint8Array(await file.arrayBuffer()));
  openText(text, file.name, encoding);
}

function showReadout(index) {
  if (index == null || !state.table || index >= state.table.rows.length) return;
  const first = state.column === 0 ? String(index + 1) : state.table.rows[fileRow(index)][0];
  const value = (v) => (Number.isNaN(v) ? "–" : shortestDecimal(v, state.mark));
  const cells = [[state.column === 0 ? "row" : state.table.header[0], first, "date"],
                 [state.table.header[state.column], value(state.prices[index]), "price"],
                 ["filter", value(state.filter[index]), "filter"],
                 ["oscillator", value(state.oscillator[index]), "oscillator"]];
  $("readout").replaceChildren(...cells.map(([label, text, role]) => {
    const b = document.createElement("b");
    b.dataset.role = role;
    if (kColors[role]) b.style.color = kColors[role];
    b.textContent = `${label}: `;
    const span = document.createElement("span");
    span.textContent = text;
    b.append(span);
    return b;
  }));
  $("readout").dataset.index = String(index);
}

function bindPeriod(name, sliderId, boxId) {
  const slider = $(sliderId), box = $(boxId);
  const label = name === "period" ? "period" : "high-pass period";
  slider.addEventListener("input", () => {
    box.value = slider.value;
    state.periods[name] = Number(slider.value);
    showError("");
    redraw(true);
  });
  box.addEventListener("input", () => {
    const problem = periodProblem(label, box.value, kSmallest[name]);
    if (problem) return showError(problem);
    showError("");
    state.periods[name] = Number(box.value);
    slider.value = String(Math.min(Number(box.value), Number(slider.max)));
    redraw(true);
  });
}

function download() {
  if (!state.table) return;
  const { period, hp } = periods();
  const csv = indicatorCsv(state.table, state.column, inFileOrder(state.filter), inFileOrder(state.oscillator),
                           state.axis.newestFirst);
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([encodeText(csv, state.encoding)], { type: "text/csv" }));
  const base = state.table.source.replace(/\.[^.]*$/, "");
  link.download = `${base}-tavrel-p${period}-hp${hp}.csv`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}

bindPeriod("period", "period-slider", "period");
bindPeriod("hp", "hp-slider", "hp");
$("column").addEventListener("change", () => {
  try {
    useColumn(Number($("column").value));
    showError("");
  } catch (error) {
    if (!(error instanceof InputError)) throw error;
    showError(error.message);
    $("column").value = String(state.column);
  }
});
$("file").addEventListener("change", () => $("file").files[0] && openFile($("file").files[0]));
$("download").addEventListener("click", download);
for (const type of ["dragenter", "dragover"])
  document.addEventListener(type, (event) => { event.preventDefault(); $("panes").classList.add("dragging"); });
document.addEventListener("dragleave", () => $("panes").classList.remove("dragging"));
document.addEventListener("drop", (event) => {
  event.preventDefault();
  $("panes").classList.remove("dragging");
  const file = event.dataTransfer?.files?.[0];
  if (file) openFile(file);
});

openText(sampleText, "eu-stock-markets.csv");
window.tavrelPage = { panes, state, openText };
