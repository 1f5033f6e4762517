/** Prices: singles as they stand, or numbers rounded to the nearest single (Math.fround). */
export type Prices = Float32Array | Float64Array | readonly number[];

/**
 * The median of the last five samples, smoothed by a first-order recursive low-pass filter.
 * Returns a new Float32Array of the same length; entries 0 to 3 are NaN (a short input gives
 * all NaN). Throws TypeError for non-numeric prices or a period that is not a whole number,
 * RangeError for a period outside 1 .. 2^31 - 1 or a finite price beyond the range of a single.
 */
export function filter(prices: Prices, period?: number): Float32Array;

/**
 * A two-pole recursive high-pass filter of the smoothed median line, swinging around zero.
 * Same shape of result and same errors as filter; hpPeriod is checked as period is.
 */
export function oscillator(prices: Prices, period?: number, hpPeriod?: number): Float32Array;
