// The visible span of the time axis, kept inside the data and never narrower
// than a few rows; zooming and panning are arithmetic on it.
export const kFewestRows = 10;

// The first index whose x is at least value.
export function firstAtOrAfter(x, value) {
  let lo = 0, hi = x.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (x[mid] < value) lo = mid + 1; else hi = mid;
  }
  return lo;
}

// The index whose x is closest to value.
export function nearestRow(x, value) {
  const i = firstAtOrAfter(x, value);
  if (i === 0) return 0;
  if (i === x.length) return x.length - 1;
  return value - x[i - 1] <= x[i] - value ? i - 1 : i;
}

// [min, max] moved inside [first x, last x] and widened to kFewestRows rows.
export function boundedView(x, min, max) {
  const n = x.length, first = x[0], last = x[n - 1];
  if (n === 0) return { min: 0, max: 1 };
  if (first === last) return { min: first - 1, max: last + 1 };
  if (!(max > min) || max - min >= last - first) return { min: first, max: last };
  if (min < first) { max += first - min; min = first; }
  if (max > last) { min -= max - last; max = last; }
  const i0 = firstAtOrAfter(x, min), i1 = firstAtOrAfter(x, max + (max - min) * 1e-12) - 1;
  if (n >= kFewestRows && i1 - i0 + 1 < kFewestRows) {
    const centre = nearestRow(x, (min + max) / 2);
    const start = Math.max(0, Math.min(n - kFewestRows, centre - (kFewestRows >> 1)));
    return { min: x[start], max: x[start + kFewestRows - 1] };
  }
  return { min, max };
}

// Zoomed by factor (below 1 zooms in) around the value at, then bounded.
export function zoomed(x, view, factor, at) {
  return boundedView(x, at - (at - view.min) * factor, at + (view.max - at) * factor);
}

// Moved by shift (in x units), its width kept, then bounded.
export function panned(x, view, shift) {
  const width = view.max - view.min, first = x[0], last = x[x.length - 1];
  const min = Math.max(first, Math.min(last - width, view.min + shift));
  return boundedView(x, min, min + width);
}
