// Compiled by the web suite with tsc --noEmit: the package's declarations
// accept what the functions accept and refuse what they refuse.
import { filter, oscillator, type Prices } from "tavrel";

const fromArray: Float32Array = filter([1, 2, 3, 4, 5]);
const fromSingles: Float32Array = oscillator(new Float32Array(8), 10, 48);
const fromDoubles: Float32Array = filter(new Float64Array(8), 20);
const readOnly: readonly number[] = [1, 2, 3];
const prices: Prices = readOnly;
oscillator(prices);

// @ts-expect-error a string is not prices
filter("1,2,3");
// @ts-expect-error periods are numbers
oscillator([1], "10");
// @ts-expect-error the result is singles
const wrong: Float64Array = filter([1]);

export { fromArray, fromSingles, fromDoubles, wrong };
