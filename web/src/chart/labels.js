// Numbers on the value axes and in the legend, readable at any magnitude:
// as many decimals as the tick step needs, powers of ten where fixed
// decimals would be too long or too many.
const kSmallest = 1e-3, kLargest = 1e9;

export function tickLabels(ticks, step, mark = ".") {
  const largest = Math.max(...ticks.map(Math.abs));
  const stepExponent = Math.floor(Math.log10(step) + 1e-9);
  let texts;
  if (largest >= kLargest || (largest > 0 && largest < kSmallest) || (largest > 0 && step < largest * 1e-6)) {
    const digits = Math.max(0, Math.min(14, Math.floor(Math.log10(largest)) - stepExponent));
    texts = ticks.map((t) => (Math.abs(t) < step * 1e-6 ? "0" : t.toExponential(digits)));
  } else {
    const decimals = Math.max(0, Math.min(20, -stepExponent));
    texts = ticks.map((t) => (Math.abs(t) < step * 1e-6 ? 0 : t).toFixed(decimals));
  }
  return texts.map((text) => withMark(text.replace(/^-(0(\.0*)?)$/, "$1"), mark));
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

// A value with the decimals the price column is written with.
export function fixedLabel(value, decimals, mark = ".") {
  if (!Number.isFinite(value)) return "–";
  return withMark(value.toFixed(decimals).replace(/^-(0(\.0*)?)$/, "$1"), mark);
}

function withMark(text, mark) {
  return mark === "." ? text : text.replace(".", mark);
}
