// Results are Float32Array<ArrayBuffer>, which a Blob, a fetch body or a
// postMessage transfer takes as it stands; before TypeScript 5.7 typed
// arrays had no parameter, and the build writes plain-types/ with
// Float32Array alone for those versions.

/** Prices: singles as they stand, or numbers rounded to the nearest single (Math.fround). */
export type Prices = Float32Array | Float64Array | readonly number[];

/**
 * What a NaN among the prices means. "trim" (the default): NaN before the first number and after
 * the last are gaps, left NaN in the result, and the series is computed from its first number to
 * its last; a NaN between them throws a RangeError naming its index. "propagate": the library's
 * own behaviour over the whole array, where a NaN makes every later value NaN.
 */
export type NanPolicy = "trim" | "propagate";

export interface Options {
  nan?: NanPolicy;
}

export interface OptionsInto<Out extends Float32Array> extends Options {
  /** Written with the result instead of a new array; of the same length as the prices. */
  out: Out;
}

/** The first index of the series that a result is written at: 4 (entries 0 to 3 are NaN). */
export const FIRST_WRITTEN: 4;
/** The least period that filter, oscillator and settlingSpan take: 4. */
export const SMALLEST_PERIOD: 4;
/** The least hpPeriod that oscillator and settlingSpan take: 3. */
export const SMALLEST_HP_PERIOD: 3;
/** The most either period may be: 2147483647, the most a 32-bit int holds. */
export const LARGEST_PERIOD: 2147483647;

/**
 * Resolves when the WebAssembly module is compiled. Only needed where the platform does not
 * compile synchronously (the main thread of older Chrome, for modules over 4 KB); there a call
 * made first throws an Error that says to await this. Always safe to call.
 */
export function ready(): Promise<void>;

/**
 * The median of the last five samples, smoothed by a first-order recursive low-pass filter.
 * Returns a Float32Array of the same length (options.out when given); entries before the
 * first number + 4 are NaN, and so are those after the last number.
 * Throws TypeError for non-numeric prices or a period that is not a whole number, RangeError for
 * a period below 4 or above 2^31 - 1, a finite price beyond the range of a single, or (unless
 * nan is "propagate") a NaN between numbers.
 */
export function filter(prices: Prices, period?: number, options?: Options): Float32Array<ArrayBuffer>;
export function filter<Out extends Float32Array>(prices: Prices, period: number | undefined,
                                                 options: OptionsInto<Out>): Out;

/**
 * A two-pole recursive high-pass filter of the smoothed median line, swinging around zero.
 * Same shape of result and same errors as filter; hpPeriod must be at least 3.
 */
export function oscillator(prices: Prices, period?: number, hpPeriod?: number,
                           options?: Options): Float32Array<ArrayBuffer>;
export function oscillator<Out extends Float32Array>(prices: Prices, period: number | undefined,
                                                     hpPeriod: number | undefined, options: OptionsInto<Out>): Out;

/**
 * The rows after which the start-up swing from zero history is gone, for charts to shade and
 * tables to mask: 4 + 3 * max(period, hpPeriod). Checks the periods as oscillator does.
 */
export function settlingSpan(period?: number, hpPeriod?: number): number;

/**
 * What a NaN price means to a stream: "throw" (the default) throws a RangeError naming this
 * option; "skip" leaves the stream as it was and gives NaN (a halted symbol); "propagate" pushes
 * it as the library takes it, and every value for the next five prices is NaN.
 */
export type StreamNanPolicy = "throw" | "skip" | "propagate";

export interface StreamOptions {
  /** At least 4; 10 when not given. */
  period?: number;
  /** At least 3; 48 when not given. */
  hpPeriod?: number;
  nan?: StreamNanPolicy;
}

/** What save() gives: plain data, which structuredClone and postMessage carry. */
export interface SavedStream {
  readonly format: 2;
  readonly period: number;
  readonly hpPeriod: number;
  readonly nan: StreamNanPolicy;
  readonly state: Uint8Array;
}

export interface SavedStreamPanel extends SavedStream {
  readonly count: number;
}

/**
 * Both indicators one price at a time. After the prices x[0] .. x[i], update gives, bit for bit,
 * filter(x)[i] and oscillator(x)[i]; NaN for the first four prices.
 */
export class Stream {
  constructor(options?: StreamOptions);
  readonly period: number;
  readonly hpPeriod: number;
  update(price: number): { filter: number; oscillator: number };
  /** Several prices, oldest first (to catch up): the values of each, NaN where none was written. */
  updateMany(prices: Float32Array): { filters: Float32Array<ArrayBuffer>; oscillators: Float32Array<ArrayBuffer> };
  save(): SavedStream;
  /** A stream that continues exactly as the saved one would have. */
  static restore(saved: SavedStream): Stream;
}

/** Many series, one new price of each at a time; series k gets what a Stream of its prices gets. */
export class StreamPanel {
  constructor(count: number, options?: StreamOptions);
  readonly length: number;
  update(prices: Float32Array): { filters: Float32Array<ArrayBuffer>; oscillators: Float32Array<ArrayBuffer> };
  save(): SavedStreamPanel;
  static restore(saved: SavedStreamPanel): StreamPanel;
}
