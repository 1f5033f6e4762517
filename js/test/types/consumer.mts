// Compiled with --strict by types.test.mjs, for each TypeScript and module
// resolution there: what the functions accept and refuse, and results that a
// Blob takes as they stand.
import { FIRST_WRITTEN, filter, oscillator, ready, settlingSpan, type Prices } from "tavrel";

const prices: Prices = [1, 2, 3, 4, 5] as readonly number[];
const blob: Blob = new Blob([filter(prices), oscillator(new Float64Array(8), 10, 48)]);
const out = new Float32Array(5);
const into: Float32Array = filter(prices, 10, { out, nan: "propagate" });
const span: number = settlingSpan(10, 48);
const first: 4 = FIRST_WRITTEN;
const loaded: Promise<void> = ready();

// @ts-expect-error a string is not prices
filter("1,2,3");
// @ts-expect-error periods are numbers
oscillator([1], "10");
// @ts-expect-error the NaN policies are "trim" and "propagate"
filter(prices, 10, { nan: "skip" });
// @ts-expect-error out is singles
filter(prices, 10, { out: new Float64Array(5) });
// @ts-expect-error the result is singles
const wrong: Float64Array = filter([1]);

export { blob, into, span, first, loaded, wrong };
