// The value scales: the price pane from every visible price and the filter's
// settled rows, the oscillator pane from its settled rows (from the first
// written row while the whole view is inside the warm-up), with a margin.
import { FIRST_WRITTEN } from "tavrel";

// Rows after which the start-up swing from zero history is gone.
export { settlingSpan } from "tavrel";

export function visibleRange(parts, from, to) {
  let low = Infinity, high = -Infinity;
  for (const { values, start } of parts)
    for (let i = Math.max(from, start); i < to; i++) {
      const v = values[i];
      if (v < low) low = v;
      if (v > high) high = v;
    }
  if (!(low <= high)) return null;
  const pad = (high - low) * 0.05 || Math.abs(high) * 0.05 || 1;
  return [low - pad, high + pad];
}

export function priceRange(view, from, to) {
  return visibleRange([{ values: view.price, start: 0 }, { values: view.filter, start: view.settled }], from, to) ?? [0, 1];
}

export function oscillatorRange(view, from, to) {
  return visibleRange([{ values: view.oscillator, start: view.settled }], from, to) ??
    visibleRange([{ values: view.oscillator, start: FIRST_WRITTEN }], from, to) ?? [-1, 1];
}
