// The page: controls, the chart and the legend on this thread; reading,
// computing and writing files in a worker (worker/compute.worker.js), so the
// page stays responsive with files of millions of rows.
import "uplot/dist/uPlot.min.css";
import "./style.css";

import { Panes } from "./chart/panes.js";
import { darkScheme, palette } from "./chart/palette.js";
import { fixedLabel, valueLabel } from "./chart/labels.js";
import { settlingSpan } from "./chart/scale.js";
import { SMALLEST_HP_PERIOD, SMALLEST_PERIOD } from "tavrel";
import { PeriodInput } from "./controls/period-input.js";
import { RemedyPanel } from "./controls/remedy-panel.js";
import { bindSeparator } from "./controls/separator.js";
import { shortestDecimal } from "./chart/shortest-decimal.js";
import { ValuesTable } from "./readout/values-table.js";

const $ = (id) => document.getElementById(id);
const timings = { load: [], redraw: [], download: [] };
const state = { picks: 0, data: null, periods: { period: 10, hp: 48 }, header: [], column: 0, pending: new Map(), busy: true, reading: 0 };

function showError(message) {
  $("error").textContent = message;
}

// The status line is a live region: it changes only when there is news.
function showStatus(text) {
  if ($("status").textContent !== text) $("status").textContent = text;
}

function failed(message) {
  showError(`The page cannot go on: ${message}. Reload the page to start again.`);
  $("download").disabled = true;
}

if (typeof WebAssembly !== "object" || typeof Worker !== "function") {
  failed(`this browser has no ${typeof WebAssembly !== "object" ? "WebAssembly" : "Web Workers"}, which the page needs to compute the indicators`);
  throw new Error("no WebAssembly or Web Workers");
}
window.addEventListener("error", (event) => failed(`a script error (${event.message})`));
window.addEventListener("unhandledrejection", (event) => failed(`a script error (${event.reason?.message ?? event.reason})`));

const valuesTable = new ValuesTable({ details: $("values"), body: $("values-body"), caption: $("values-caption"), head: $("values-head") });
const remedyPanel = new RemedyPanel({
  panel: $("remedy"), legend: $("remedy-legend"), choices: $("remedy-choices"),
  onChoose: (options) => {
    const { source, options: tried } = state.remedy;
    state.loadStartedAt = performance.now();
    openSource(source, { options: { ...tried, ...options } });
  },
});
const panes = new Panes({ top: $("top-pane"), bottom: $("bottom-pane") }, $("chart"), showLegend, showValues);
darkScheme?.addEventListener("change", () => showLegend(state.hoveredRow ?? null));
bindSeparator($("separator"), $("chart"), () => panes.resize());

// A worker per file: a new pick or Cancel ends the one still reading (at
// once, wherever its engine is) and the next file starts in a fresh one, so
// that the memory a large file took is given back.
let worker = null;
function startWorker() {
  worker?.terminate();
  const started = new Worker("worker.js", { type: "module" });
  started.addEventListener("error", (event) => {
    event.preventDefault();
    if (started === worker)
      failed(`the computing part of the page did not start (${event.message || "its script or WebAssembly could not be loaded"})`);
  });
  started.addEventListener("message", ({ data }) => started === worker && handlers[data.type](data));
  worker = started;
  state.busy = true;
  state.running = null;
  state.pending.clear();
}

const handlers = {
  // Messages sent before the worker has loaded its WebAssembly would be lost.
  ready() {
    state.busy = false;
    sendPending();
  },
  progress: ({ text }) => state.quiet || showStatus(text),
  opened(message) {
    const data = {
      x: message.x, value: message.value ?? message.x, sessions: message.sessions,
      price: message.price, filter: message.filter, oscillator: message.oscillator, pyramids: message.pyramids,
      time: message.xKind === "time", mark: message.mark, decimals: message.decimals, source: message.source,
      ...rowLabels(rowLabel(message.labels, message.xKind), message.xKind === "time" ? message.value ?? message.x : null),
      columnName: message.header[message.column],
      settled: settled(message.periods, message.x.length),
    };
    state.data = data;
    state.engineMemory = message.memory;
    state.drawnPeriods = message.periods;
    state.drawn = { source: state.opening, column: message.column, symbol: message.symbol, options: message.options };
    if (message.header !== state.header) {
      state.header = message.header;
      $("column").replaceChildren(...message.header.map((name, i) => new Option(name || `column ${i + 1}`, String(i))));
    }
    state.column = message.column;
    $("column").value = String(message.column);
    showSymbols(message.symbols, message.symbol);
    if (state.running?.kind !== "restore") {
      showRetry(null);
      remedyPanel.show(null);
    }
    panes.show(data, false);
    showLegend(null);
    state.about = `${message.source}: ${message.notes.join(", ")}`;
    if (!state.quiet) {
      showStatus(state.cancelling ? `${state.about}; ${state.cancelled}` : state.about);
      showError("");
    }
    state.quiet = state.cancelling = false;
    finish("load");
    state.busy = false;
    sendPending();
  },
  computed(message) {
    const data = { ...state.data, filter: message.filter, oscillator: message.oscillator,
                   pyramids: { ...state.data.pyramids, ...message.pyramids },
                   settled: settled(message.periods, state.data.x.length) };
    state.data = data;
    state.drawnPeriods = message.periods;
    panes.show(data, true);
    showLegend(state.hoveredRow ?? null);
    if (state.about) showStatus(state.about);
    finish("redraw");
    state.busy = false;
    sendPending();
  },
  file(message) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([message.bytes], { type: "text/csv" }));
    link.download = message.name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    showStatus(`${state.about}; written to ${message.name}`);
    finish("download");
    state.busy = false;
    sendPending();
  },
  refused({ message, during, columns, name, remedy, options }) {
    showError(message);
    showRetry(columns?.length ? { columns, name } : null);
    // A choice settles it: the file is opened again with the options tried so far and the one chosen.
    state.remedy = remedy ? { source: state.opening, options } : null;
    remedyPanel.show(remedy);
    if (during === "column") $("column").value = String(state.column);
    if (during === "symbol") $("symbol").value = String(state.symbol);
    if (state.data) showStatus(`${state.data.source} is still drawn: the file just opened could not be read`);
    finish(null);
    state.busy = false;
    // This worker holds the refused file (to retry with another column); it reads the drawn one again.
    if (during === "open") state.refusedSource = state.opening;
    if (during === "open" && state.drawn && state.opening !== state.drawn.source)
      openSource(state.drawn.source, { ...state.drawn, restore: true });
    sendPending();
  },
  failed: ({ message }) => failed(`an error while computing (${message})`),
};

// One request at a time; while one runs, a newer one of the same kind replaces
// the one waiting, so a fast slider draws its latest position, not every step.
function request(message, transfer = [], kind = message.type, startedAt = performance.now()) {
  state.pending.set(kind, { message, transfer, kind, startedAt });
  sendPending();
}

function sendPending() {
  if (state.busy || state.pending.size === 0) return;
  const [kind, next] = state.pending.entries().next().value;
  state.pending.delete(kind);
  state.running = next;
  state.busy = true;
  worker.postMessage(next.message, next.transfer);
  showCancel();
}

function finish(kind) {
  const running = state.running;
  if (kind && running && running.kind === kind) {
    const took = performance.now() - running.startedAt;
    timings[kind].push(took);
  }
  state.running = null;
  showCancel();
}

// With several symbols, the one charted; the download is the whole file.
function showSymbols(symbols, charted) {
  if (symbols.join("\0") !== state.symbols?.join("\0"))
    $("symbol").replaceChildren(...symbols.map((name, i) => new Option(name, String(i))));
  state.symbols = symbols;
  state.symbol = charted;
  $("symbol-picker").hidden = symbols.length < 2;
  if (symbols.length > 1) $("symbol").value = String(charted);
}

// A file refused with the tool's own column: the columns of its header to chart instead.
function showRetry(refused) {
  $("retry").hidden = !refused;
  if (!refused) return;
  $("retry-name").textContent = refused.name;
  $("retry-column").replaceChildren(new Option("choose…", ""),
    ...refused.columns.map((name, i) => new Option(name || `column ${i + 1}`, String(i))));
}

function settled(periods, rows) {
  return Math.min(rows, settlingSpan(periods.period, periods.hp));
}

function rowLabel(labels, kind) {
  if (!labels || kind === "row") return (row) => String(row + 1);
  const { text, bytes, offsets } = labels;
  if (bytes) {
    const decoder = new TextDecoder();
    return (row) => decoder.decode(bytes.subarray(offsets[row], offsets[row + 1]));
  }
  return (row) => text.slice(offsets[row], offsets[row + 1]);
}

// Each row's label as shown, and as the file writes it: times of day on the
// locale's clock, as the time axis writes them (a time in seconds since 1970
// with the file's own number beside it); dates alone as the file writes them.
function rowLabels(own, times) {
  let intraday = false, seconds = false;
  for (let i = 0; times && i < times.length && !seconds; i++) {
    if (times[i] % 86400 !== 0) intraday = true;
    if (times[i] % 60 !== 0) seconds = true;
  }
  if (!intraday) return { label: own, ownLabel: own };
  const format = new Intl.DateTimeFormat(undefined, { year: "numeric", month: "short", day: "numeric", hour: "2-digit",
    minute: "2-digit", ...(seconds ? { second: "2-digit" } : {}), timeZone: "UTC" });
  const label = (row) => {
    const text = format.format(new Date(times[row] * 1000)), written = own(row);
    return /^[0-9.]+$/.test(written) ? `${text} (${written})` : text;
  };
  return { label, ownLabel: own };
}

function legendItem(role, name, value, exact) {
  const item = document.createElement("span");
  item.className = "item";
  item.dataset.role = role;
  if (palette()[role]) item.style.setProperty("--swatch", palette()[role]);
  const valueText = document.createElement("span");
  valueText.className = "value";
  valueText.textContent = value;
  if (exact !== undefined) valueText.dataset.exact = exact;
  item.append(`${name} `, valueText);
  return item;
}

// A row's date, price, filter and oscillator as the legend writes them.
function rowTexts(data, row) {
  return [data.label(row), fixedLabel(data.price[row], data.decimals, data.mark), fixedLabel(data.filter[row], data.decimals, data.mark),
          valueLabel(data.oscillator[row], 4, data.mark)];
}

function showValues(first, last) {
  const data = state.data;
  if (!data) return;
  valuesTable.show(["Date", data.columnName, "filter", "oscillator"], (row) => rowTexts(data, row), first, last);
}

// The legend shows the row under the pointer or the arrow keys' readout, else
// the last row; the keys' readout is also said.
function showLegend(row, byKey = false) {
  const data = state.data;
  if (!data) return;
  state.hoveredRow = row;
  if (data.x.length === 0) {
    $("readout").replaceChildren(legendItem("date", "rows", "none"));
    $("legend-oscillator").replaceChildren();
    return;
  }
  const index = row ?? data.x.length - 1;
  const exact = (values) => (Number.isNaN(values[index]) ? "" : shortestDecimal(values[index], data.mark));
  const money = (values) => fixedLabel(values[index], data.decimals, data.mark);
  $("readout").replaceChildren(
    legendItem("date", row == null ? "last" : "at", data.label(index), data.ownLabel(index)),
    legendItem("price", data.columnName, money(data.price), exact(data.price)),
    legendItem("filter", "filter", money(data.filter), exact(data.filter)));
  $("legend-oscillator").replaceChildren(
    legendItem("oscillator", "oscillator", valueLabel(data.oscillator[index], 4, data.mark), exact(data.oscillator)));
  $("readout").dataset.index = String(index);
  if (byKey) {
    const [date, price, filter, oscillator] = rowTexts(data, index);
    $("spoken-readout").textContent = `${date}: ${data.columnName} ${price}, filter ${filter}, oscillator ${oscillator}`;
  }
}

function applyPeriods() {
  if (!state.data) return;
  request({ type: "compute", periods: { ...state.periods } }, [], "redraw");
}

function updateDownload() {
  $("download").disabled = !inputs.every((input) => input.valid);
}

const inputs = [["period", SMALLEST_PERIOD, "period-slider", "period", "period-message"],
  ["hp", SMALLEST_HP_PERIOD, "hp-slider", "hp", "hp-message"]]
  .map(([key, smallest, slider, box, message]) => new PeriodInput({
    name: key === "period" ? "period" : "high-pass period", slider: $(slider), box: $(box), message: $(message),
    smallest, value: state.periods[key],
    onApply: (value) => { state.periods[key] = value; applyPeriods(); },
    onValidity: updateDownload,
  }));

$("column").addEventListener("change", () => {
  request({ type: "column", column: Number($("column").value), periods: { ...state.periods } }, [], "load");
});
$("symbol").addEventListener("change", () => {
  request({ type: "symbol", symbol: Number($("symbol").value), periods: { ...state.periods } }, [], "load");
});
$("retry-column").addEventListener("change", () => {
  if ($("retry-column").value === "") return;
  state.opening = state.refusedSource;
  request({ type: "column", refused: true, column: Number($("retry-column").value), periods: { ...state.periods } }, [], "load");
});

// Opens a file, or the sample: in a fresh worker, or (`restore`) in this one
// again, to draw what was drawn. `column` and `symbol` as last drawn, when
// reopened. A file is read again from its File, its bytes moved, not copied.
async function openSource(source, { column, symbol, restore = false, options = {} } = {}) {
  const pick = (state.picks = (state.picks ?? 0) + 1);
  if (!restore) startWorker();
  state.quiet = restore || state.cancelling;
  state.reading += 1;
  showCancel();
  try {
    const periods = { ...state.periods };
    const bytes = source.sample ? null : await source.file.arrayBuffer();
    if (pick !== state.picks) return;
    state.opening = source;
    const message = source.sample
      ? { type: "open", name: "eu-stock-markets.csv", sample: true, periods, column, symbol, restore, options }
      : { type: "open", name: source.file.name, bytes, periods, column, symbol, restore, options };
    request(message, bytes ? [bytes] : [], restore ? "restore" : "load", state.loadStartedAt);
  } finally {
    state.reading -= 1;
    showCancel();
  }
}

function openFile(file) {
  state.loadStartedAt = performance.now();
  state.cancelling = false;
  showStatus(`${file.name}: reading ${(file.size / 1e6).toFixed(1)} MB…`);
  openSource({ file });
}

// Cancel is offered while a file is read or drawn.
function showCancel() {
  $("cancel").hidden = !(state.reading > 0 || state.running?.kind === "load" || state.pending.has("load"));
}

// Cancel: the load stops at once; the chart drawn before it is opened again
// in a fresh worker, quietly, so that it can still be redrawn and downloaded.
$("cancel").addEventListener("click", () => {
  const drawn = state.drawn;
  state.loadStartedAt = performance.now();
  state.cancelling = true;
  if (drawn) openSource(drawn.source, drawn);
  else startWorker();
  state.cancelled = drawn ? `cancelled; ${state.data.source} is still drawn` : "cancelled";
  showStatus(state.cancelled);
  showCancel();
  $("file").focus();
});

$("file").addEventListener("change", () => {
  const file = $("file").files[0];
  // Cleared, so that picking the same file again reads it again.
  $("file").value = "";
  if (file) openFile(file);
});
$("download").addEventListener("click", () => {
  if (state.data && inputs.every((input) => input.valid)) request({ type: "download", periods: { ...state.periods } });
});
for (const type of ["dragenter", "dragover"])
  document.addEventListener(type, (event) => { event.preventDefault(); $("chart").classList.add("dragging"); });
document.addEventListener("dragleave", () => $("chart").classList.remove("dragging"));
document.addEventListener("drop", (event) => {
  event.preventDefault();
  $("chart").classList.remove("dragging");
  const file = event.dataTransfer?.files?.[0];
  if (file) openFile(file);
});

showStatus("Opening the sample…");
openSource({ sample: true });
window.tavrelPage = { panes, state, timings, get busy() { return state.busy || state.pending.size > 0 || state.reading > 0; } };
