import { FIRST_WRITTEN } from "tavrel";
import { extremesIn } from "./extremes.js";

// Rows after which the start-up swing from zero history is gone.
export { settlingSpan } from "tavrel";

// The value scales: the price pane from every visible price and the filter's
// settled rows, the oscillator pane from its settled rows (from the first
// written row while the whole view is inside the warm-up), with a margin.
// parts: [{ values, start, pyramid? }]; with its extremes pyramid a part costs
// a few dozen steps, not one per row.
export function visibleRange(parts, from, to) {
  let low = Infinity, high = -Infinity;
  for (const { values, start, pyramid } of parts) {
    if (pyramid) {
      const [lo, hi] = extremesIn(values, pyramid, Math.max(from, start), to);
      if (lo >= 0) {
        low = Math.min(low, values[lo]);
        high = Math.max(high, values[hi]);
      }
      continue;
    }
    for (let i = Math.max(from, start); i < to; i++) {
      const v = values[i];
      if (v < low) low = v;
      if (v > high) high = v;
    }
  }
  if (!(low <= high)) return null;
  const pad = (high - low) * 0.05 || Math.abs(high) * 0.05 || 1;
  return [low - pad, high + pad];
}

// view: { price, filter, oscillator, settled, pyramids? } (pyramids: { price, filter, oscillator }).
export function priceRange(view, from, to) {
  const p = view.pyramids ?? {};
  return visibleRange([{ values: view.price, start: 0, pyramid: p.price },
                       { values: view.filter, start: view.settled, pyramid: p.filter }], from, to) ?? [0, 1];
}

export function oscillatorRange(view, from, to) {
  const pyramid = view.pyramids?.oscillator;
  return visibleRange([{ values: view.oscillator, start: view.settled, pyramid }], from, to) ??
    visibleRange([{ values: view.oscillator, start: FIRST_WRITTEN, pyramid }], from, to) ?? [-1, 1];
}
