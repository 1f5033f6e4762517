// tavrel: the smoothed median filter and the median high-pass oscillator,
// the same bits as the native library, with the tool's checks of periods
// and prices.
import { FIRST_WRITTEN, filterSingles, oscillatorSingles } from "./heap.js";
import { ready } from "./instance.js";
import { checkPeriod, describe, kLargestPeriod } from "./checks.js";

export { FIRST_WRITTEN, ready };
export { LARGEST_PERIOD, SMALLEST_HP_PERIOD, SMALLEST_PERIOD } from "./contract.js";
export { Stream, StreamPanel } from "./stream.js";

const kNanPolicies = ["trim", "propagate"];

// Every price rounded to the nearest single; a finite number that no single
// can hold is an error rather than an infinity.
function toSingles(prices) {
  if (prices instanceof Float32Array) return prices;
  if (!(prices instanceof Float64Array) && !Array.isArray(prices))
    throw new TypeError(`prices must be a Float32Array, a Float64Array or an array of numbers, not ${describe(prices)}`);
  if (prices.length > kLargestPeriod) throw new RangeError(`too many prices: ${prices.length}`);
  const singles = new Float32Array(prices.length);
  for (let i = 0; i < prices.length; i++) {
    const value = prices[i];
    if (typeof value !== "number") throw new TypeError(`prices[${i}] is ${describe(value)}, not a number`);
    const single = Math.fround(value);
    if ((single === Infinity || single === -Infinity) && Number.isFinite(value))
      throw new RangeError(`prices[${i}] = ${value} is beyond the range of a single-precision float`);
    singles[i] = single;
  }
  return singles;
}

function readOptions(options, length) {
  if (options === undefined) return { out: undefined, nan: "trim" };
  if (typeof options !== "object" || options === null)
    throw new TypeError(`options must be an object, not ${describe(options)}`);
  const out = options.out, nan = options.nan === undefined ? "trim" : options.nan;
  if (!kNanPolicies.includes(nan))
    throw new TypeError(`options.nan must be "trim" or "propagate", not ${describe(nan)}`);
  if (out !== undefined) {
    if (!(out instanceof Float32Array)) throw new TypeError(`options.out must be a Float32Array, not ${describe(out)}`);
    if (out.length !== length)
      throw new RangeError(`options.out holds ${out.length} values, the prices ${length}: they must be the same length`);
  }
  return { out, nan };
}

// The series runs from its first number to its last: NaN before and after
// are gaps in the data, not prices, and a NaN between them is an error that
// would turn every later value into NaN.
function numberSpan(singles) {
  let first = 0, last = singles.length - 1;
  while (first <= last && Number.isNaN(singles[first])) first++;
  while (last > first && Number.isNaN(singles[last])) last--;
  return { begin: first, end: last + 1 };
}

function refuseNaNInside(singles, span) {
  for (let i = span.begin + 1; i < span.end - 1; i++) {
    if (Number.isNaN(singles[i]))
      throw new RangeError(`prices[${i}] is NaN, between the first number (index ${span.begin}) and the last ` +
                           `(index ${span.end - 1}); pass { nan: "propagate" } to have it spoil every later value instead`);
  }
}

function run(prices, options, call) {
  const singles = toSingles(prices);
  const checked = readOptions(options, singles.length);
  if (checked.nan === "propagate") return call(singles, checked.out);
  const span = numberSpan(singles);
  const length = span.end - span.begin;
  // A NaN inside spoils every later window, the last one included, so only a
  // NaN last result needs the prices searched; a span too short to compute is
  // searched at once.
  if (length <= FIRST_WRITTEN) refuseNaNInside(singles, span);
  const inspect = (written) => {
    if (Number.isNaN(written[length - 1])) refuseNaNInside(singles, span);
  };
  if (length === singles.length) return call(singles, checked.out, inspect);
  const result = checked.out || new Float32Array(singles.length);
  call(singles.subarray(span.begin, span.end), result.subarray(span.begin, span.end), inspect);
  return result.fill(NaN, 0, span.begin).fill(NaN, span.end);
}

export function filter(prices, period = 10, options = undefined) {
  checkPeriod("period", period);
  return run(prices, options, (singles, out, inspect) => filterSingles(singles, period, out, inspect));
}

export function oscillator(prices, period = 10, hpPeriod = 48, options = undefined) {
  checkPeriod("period", period);
  checkPeriod("hpPeriod", hpPeriod);
  return run(prices, options, (singles, out, inspect) => oscillatorSingles(singles, period, hpPeriod, out, inspect));
}

// The rows after which the start-up swing from zero history is gone: the
// first written index and three of the longer period.
export function settlingSpan(period = 10, hpPeriod = 48) {
  checkPeriod("period", period);
  checkPeriod("hpPeriod", hpPeriod);
  return FIRST_WRITTEN + 3 * Math.max(period, hpPeriod, 1);
}
