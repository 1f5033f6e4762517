// The checks every entry of the package makes of its arguments.
import { LARGEST_PERIOD, SMALLEST_HP_PERIOD, SMALLEST_PERIOD } from "./contract.js";

export const kLargestPeriod = LARGEST_PERIOD;
const kSmallest = {
  period: {
    value: SMALLEST_PERIOD,
    why: `below ${SMALLEST_PERIOD} the smoothing coefficient leaves (0, 1] and the filter no longer smooths`,
  },
  hpPeriod: {
    value: SMALLEST_HP_PERIOD,
    why: `below ${SMALLEST_HP_PERIOD} the high-pass coefficient leaves (0, 1] and the oscillator no longer smooths`,
  },
};

export function describe(value) {
  if (typeof value === "number") return String(value);
  if (typeof value === "string") return JSON.stringify(value);
  if (value === null) return "null";
  return typeof value === "object" ? ((value.constructor && value.constructor.name) || "an object") : typeof value;
}

export function checkPeriod(name, value) {
  if (typeof value !== "number" || !Number.isInteger(value))
    throw new TypeError(`${name} must be a whole number, not ${describe(value)}`);
  const smallest = kSmallest[name];
  if (value < smallest.value) throw new RangeError(`${name} must be at least ${smallest.value}, not ${value}: ${smallest.why}`);
  if (value > kLargestPeriod) throw new RangeError(`${name} must be at most ${kLargestPeriod}, not ${value}`);
  return value;
}
