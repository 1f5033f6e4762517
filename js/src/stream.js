// Both indicators one price at a time, through the library's TavrelStreamPush
// in the same WebAssembly module as the batch routines: after the prices
// x[0] .. x[i], each value is, bit for bit, filter(x)[i] and oscillator(x)[i].
// A stream's state is its 128-byte struct in the module's memory, freed when
// the stream is collected.
import { FIRST_WRITTEN } from "./heap.js";
import { wasm } from "./instance.js";
import { checkPeriod, describe } from "./checks.js";

const kStateBytes = 128;
// Saved states carry the struct's bytes; a later layout gets a new number.
const kStateFormat = 2;
const kNanPolicies = ["throw", "skip", "propagate"];
const kLargestCount = 2 ** 24;  // series of a panel, well within any heap
// One view of the module's memory, made again only when it grows.
let heap = null;
function heapSingles(module) {
  if (!heap || heap.buffer !== module.memory.buffer) heap = new Float32Array(module.memory.buffer);
  return heap;
}
const released = typeof FinalizationRegistry === "function"
  ? new FinalizationRegistry((address) => { wasm().free(address); })
  : null;

function readOptions(options) {
  if (options === undefined) return { period: 10, hpPeriod: 48, nan: "throw" };
  if (typeof options !== "object" || options === null)
    throw new TypeError(`options must be an object, not ${describe(options)}`);
  const nan = options.nan === undefined ? "throw" : options.nan;
  if (!kNanPolicies.includes(nan))
    throw new TypeError(`options.nan must be "throw", "skip" or "propagate", not ${describe(nan)}`);
  return {
    period: checkPeriod("period", options.period === undefined ? 10 : options.period),
    hpPeriod: checkPeriod("hpPeriod", options.hpPeriod === undefined ? 48 : options.hpPeriod),
    nan,
  };
}

function single(price, where) {
  if (typeof price !== "number") throw new TypeError(`${where} is ${describe(price)}, not a number`);
  const rounded = Math.fround(price);
  if ((rounded === Infinity || rounded === -Infinity) && Number.isFinite(price))
    throw new RangeError(`${where} = ${price} is beyond the range of a single-precision float`);
  return rounded;
}

function nanError(where) {
  return new RangeError(`${where} is NaN: pass { nan: "skip" } to skip such updates (a halted symbol) or ` +
                        `{ nan: "propagate" } to push it as the library takes it`);
}

// count states and, after them, three singles per state: a stream's two
// results, a panel's price and two results of each series.
function allocate(owner, count) {
  const module = wasm();
  const address = module.malloc(count * (kStateBytes + 12) || 12);
  if (!address) throw new RangeError(`not enough WebAssembly memory for ${count} streams`);
  if (released) released.register(owner, address);
  return address;
}

function initialise(address, count, period, hpPeriod) {
  const module = wasm();
  if (count === 0) return;
  module.TavrelStreamInit(address, period, hpPeriod);
  const bytes = new Uint8Array(module.memory.buffer, address, kStateBytes * count);
  for (let k = 1; k < count; k++) bytes.copyWithin(k * kStateBytes, 0, kStateBytes);
}

function savedState(saved, count) {
  if (typeof saved !== "object" || saved === null || saved.format !== kStateFormat || !(saved.state instanceof Uint8Array))
    throw new TypeError("not a saved stream: pass what save() returned");
  if (saved.state.length !== count * kStateBytes)
    throw new RangeError(`a saved stream of ${saved.state.length} state bytes, not ${count * kStateBytes}`);
  return saved.state;
}

// (Fields named with an underscore are the stream's own: private fields would
// not bundle for every browser the package serves.)
export class Stream {
  constructor(options = undefined) {
    this._options = readOptions(options);
    this._address = allocate(this, 1);
    initialise(this._address, 1, this._options.period, this._options.hpPeriod);
  }

  get period() { return this._options.period; }
  get hpPeriod() { return this._options.hpPeriod; }

  update(price) {
    const value = single(price, "price");
    if (value !== value) {
      if (this._options.nan === "throw") throw nanError("price");
      if (this._options.nan === "skip") return { filter: NaN, oscillator: NaN };
    }
    const module = wasm();
    const results = this._address + kStateBytes;
    if (module.TavrelStreamPush(this._address, value, results, results + 4) === 0)
      return { filter: NaN, oscillator: NaN };
    const singles = heapSingles(module);
    return { filter: singles[results >> 2], oscillator: singles[(results >> 2) + 1] };
  }

  updateMany(prices) {
    if (!(prices instanceof Float32Array))
      throw new TypeError(`prices must be a Float32Array, not ${describe(prices)}`);
    if (this._options.nan === "throw") {
      const at = prices.findIndex(Number.isNaN);
      if (at >= 0) throw nanError(`prices[${at}]`);
    }
    // The prices, filters and oscillators in the module's memory for the loop.
    const module = wasm(), n = prices.length;
    const buffers = n ? module.malloc(12 * n) : 0;
    if (n && !buffers) throw new RangeError(`not enough WebAssembly memory for ${n} prices`);
    try {
      const first = buffers >> 2;
      heapSingles(module).set(prices, first);
      module.TavrelStreamManyLinked(this._address, buffers, n, this._options.nan === "skip" ? 1 : 0,
                                    buffers + 4 * n, buffers + 8 * n);
      const singles = heapSingles(module);
      return { filters: singles.slice(first + n, first + 2 * n), oscillators: singles.slice(first + 2 * n, first + 3 * n) };
    } finally {
      if (buffers) module.free(buffers);
    }
  }

  /** The whole state, as a plain object that structuredClone and postMessage carry. */
  save() {
    const module = wasm();
    return { format: kStateFormat, ...this._options, state: new Uint8Array(module.memory.buffer, this._address, kStateBytes).slice() };
  }

  static restore(saved) {
    const state = savedState(saved, 1);
    const stream = new Stream({ period: saved.period, hpPeriod: saved.hpPeriod, nan: saved.nan });
    new Uint8Array(wasm().memory.buffer, stream._address, kStateBytes).set(state);
    return stream;
  }
}

// A panel's series live in lanes, many a step (filters/StreamLanes.h): in one
// block of the module's memory, a stream with no prices for the shared
// coefficients, then per series four doubles, the last four prices and a
// count, then this bar's prices, filters and oscillators. save() holds one
// 128-byte stream per series, as a Stream's does.
const kNanCodes = { propagate: 0, skip: 1, throw: 2 };  // TavrelStreamLanesPush's

function panelLayout(address, count) {
  const doubles = address + kStateBytes, windows = doubles + 32 * count, earlier = windows + 16 * count;
  const prices = earlier + 4 * count;
  return { start: address, doubles, windows, earlier, prices, filters: prices + 4 * count,
           oscillators: prices + 8 * count, end: prices + 12 * count };
}

function laneArguments(layout) {
  return [layout.start, layout.windows, layout.doubles, layout.earlier];
}

export class StreamPanel {
  constructor(count, options = undefined) {
    if (typeof count !== "number" || !Number.isInteger(count) || count < 0 || count > kLargestCount)
      throw new RangeError(`the number of series must be a whole number from 0 to ${kLargestCount}, not ${describe(count)}`);
    this._count = count;
    this._options = readOptions(options);
    const module = wasm();
    this._address = module.malloc(kStateBytes + 64 * count);
    if (!this._address) throw new RangeError(`not enough WebAssembly memory for ${count} streams`);
    if (released) released.register(this, this._address);
    this._layout = panelLayout(this._address, count);
    new Uint8Array(module.memory.buffer, this._address, kStateBytes + 64 * count).fill(0);
    module.TavrelStreamInit(this._address, this._options.period, this._options.hpPeriod);
  }

  get length() { return this._count; }

  /** One price of every series; both values of every series, NaN where nothing was written. */
  update(prices) {
    if (!(prices instanceof Float32Array))
      throw new TypeError(`prices must be a Float32Array, not ${describe(prices)}`);
    if (prices.length !== this._count)
      throw new RangeError(`the panel has ${this._count} series, not ${prices.length} prices`);
    const module = wasm(), count = this._count, layout = this._layout, first = layout.prices >> 2;
    heapSingles(module).set(prices, first);
    const missing = module.TavrelStreamLanesPushLinked(...laneArguments(layout), layout.prices, count,
                                                       kNanCodes[this._options.nan], layout.filters,
                                                       layout.oscillators);
    if (missing >= 0) throw nanError(`the price of series ${missing}`);  // nothing was pushed
    // One copy out for both (they lie side by side), each a view of it.
    const values = heapSingles(module).slice(first + count, first + 3 * count);
    return { filters: values.subarray(0, count), oscillators: values.subarray(count) };
  }

  save() {
    const module = wasm(), bytes = this._count * kStateBytes;
    const streams = module.malloc(bytes || 8);
    if (!streams) throw new RangeError(`not enough WebAssembly memory to save ${this._count} streams`);
    try {
      module.TavrelStreamLanesSaveLinked(...laneArguments(this._layout), this._count, streams);
      return { format: kStateFormat, count: this._count, ...this._options,
               state: new Uint8Array(module.memory.buffer, streams, bytes).slice() };
    } finally {
      module.free(streams);
    }
  }

  static restore(saved) {
    const state = savedState(saved, saved && saved.count);
    const panel = new StreamPanel(saved.count, { period: saved.period, hpPeriod: saved.hpPeriod, nan: saved.nan });
    const module = wasm();
    const streams = module.malloc(state.length || 8);
    if (!streams) throw new RangeError(`not enough WebAssembly memory to restore ${saved.count} streams`);
    try {
      new Uint8Array(module.memory.buffer, streams, state.length).set(state);
      module.TavrelStreamLanesLoadLinked(...laneArguments(panel._layout), panel._count, streams);
    } finally {
      module.free(streams);
    }
    return panel;
  }
}

export { FIRST_WRITTEN };
