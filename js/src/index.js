// tavrel: the smoothed median filter and the median high-pass oscillator,
// the same bits as the native library.
import { filterSingles, oscillatorSingles } from "./core.js";

const kLargestPeriod = 2 ** 31 - 1;

function checkPeriod(name, value) {
  if (typeof value !== "number" || !Number.isInteger(value))
    throw new TypeError(`${name} must be a whole number, not ${describe(value)}`);
  if (value < 1 || value > kLargestPeriod)
    throw new RangeError(`${name} must be between 1 and ${kLargestPeriod}, not ${value}`);
  return value;
}

function describe(value) {
  if (typeof value === "number") return String(value);
  if (typeof value === "string") return JSON.stringify(value);
  if (value === null) return "null";
  return typeof value === "object" ? (value.constructor?.name ?? "an object") : typeof value;
}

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
    if (single === Infinity || single === -Infinity) {
      if (Number.isFinite(value))
        throw new RangeError(`prices[${i}] = ${value} is beyond the range of a single-precision float`);
    }
    singles[i] = single;
  }
  return singles;
}

export function filter(prices, period = 10) {
  checkPeriod("period", period);
  return filterSingles(toSingles(prices), period);
}

export function oscillator(prices, period = 10, hpPeriod = 48) {
  checkPeriod("period", period);
  checkPeriod("hpPeriod", hpPeriod);
  return oscillatorSingles(toSingles(prices), period, hpPeriod);
}
