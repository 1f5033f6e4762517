// Numbers on the value axes and in the legend, readable at any magnitude:
// as many decimals as the tick step needs, powers of ten where fixed
// decimals would be too long or too many.
const kSmallest = 1e-3, kLargest = 1e9;

export function tickLabels(ticks, step, mark = ".") {
  const largest = Math.max(...ticks.map(Math.abs));
  const stepExponent = Math.floor(Math.log10(step) + 1e-9);
  const zero = (t) => Math.abs(t) < step * 1e-6;
  let texts;
  if (largest >= kLargest || (largest > 0 && largest < kSmallest) || (largest > 0 && step < largest * 1e-6)) {
    const digits = fewest(Math.max(0, Math.floor(Math.log10(largest)) - stepExponent), 14, ticks, step, zero,
                          (t, d) => t.toExponential(d));
    texts = ticks.map((t) => (zero(t) ? "0" : t.toExponential(digits)));
  } else {
    const decimals = fewest(Math.max(0, -stepExponent), 20, ticks, step, zero, (t, d) => t.toFixed(d));
    texts = ticks.map((t) => (zero(t) ? 0 : t).toFixed(decimals));
  }
  return texts.map((text) => withMark(text.replace(/^-(0(\.0*)?)$/, "$1"), mark));
}

// The fewest digits, from `least`, that write every tick as the value its
// gridline stands at (a step of 0.5 through -0.75 needs two decimals).
function fewest(least, most, ticks, step, zero, write) {
  for (let digits = least; digits < most; digits++)
    if (ticks.every((t) => zero(t) || Math.abs(Number(write(t, digits)) - t) <= step * 1e-6)) return digits;
  return most;
}

// Gridlines as the value axes place them: multiples of a step of 1, 2, 2.5 or
// 5 times a power of ten, about `count` of them from low to high.
export function roundTicks(low, high, count = 5) {
  const raw = (high - low) / count, power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 2.5, 5, 10].map((m) => m * power).find((candidate) => candidate >= raw * 0.999);
  const ticks = [];
  for (let k = Math.ceil(low / step); k * step <= high && ticks.length <= 2 * count + 2; k++) ticks.push(k * step);
  return { ticks, step };
}

// One value with a given number of significant digits, in the same forms.
export function valueLabel(value, digits = 6, mark = ".") {
  if (!Number.isFinite(value)) return "–";
  if (value === 0) return "0";
  const size = Math.abs(value);
  if (size >= kLargest || size < kSmallest) return withMark(value.toExponential(digits - 1), mark);
  const decimals = Math.max(0, digits - 1 - Math.floor(Math.log10(size)));
  return withMark(value.toFixed(decimals), mark);
}

// A value with the decimals the price column is written with; past
// kMostFixed of them, as a power of ten with as many digits.
const kMostFixed = 10;
export function fixedLabel(value, decimals, mark = ".") {
  if (!Number.isFinite(value)) return "–";
  if (decimals > kMostFixed && value !== 0) {
    const digits = Math.max(0, Math.min(100, decimals + Math.floor(Math.log10(Math.abs(value)))));
    return withMark(value.toExponential(digits), mark);
  }
  return withMark(value.toFixed(decimals).replace(/^-(0(\.0*)?)$/, "$1"), mark);
}

function withMark(text, mark) {
  return mark === "." ? text : text.replace(".", mark);
}
