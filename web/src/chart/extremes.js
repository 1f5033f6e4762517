// A series' lowest and highest rows over any span in a few dozen steps, from
// a pyramid made once per series (in the worker): at each level, for every
// aligned block of 2^level rows, the row of its lowest and of its highest
// value (-1 when the block is all NaN). A span is split into the largest
// aligned blocks that fit, so an envelope costs per pixel column, not per row.
const kFirstLevel = 3;

// { levels: [{ low: Int32Array, high: Int32Array }] }, level kFirstLevel first; the arrays can be moved.
export function extremesPyramid(values) {
  const levels = [];
  let size = 1 << kFirstLevel;
  let count = Math.floor(values.length / size);
  if (count === 0) return { levels };
  let low = new Int32Array(count), high = new Int32Array(count);
  for (let b = 0; b < count; b++) {
    let lo = -1, hi = -1;
    for (let i = b * size, end = i + size; i < end; i++) {
      const v = values[i];
      if (v !== v) continue;
      if (lo < 0 || v < values[lo]) lo = i;
      if (hi < 0 || v > values[hi]) hi = i;
    }
    low[b] = lo;
    high[b] = hi;
  }
  levels.push({ low, high });
  for (count >>= 1; count > 0; count >>= 1) {
    const below = levels[levels.length - 1];
    low = new Int32Array(count);
    high = new Int32Array(count);
    for (let b = 0; b < count; b++) {
      low[b] = lower(values, below.low[2 * b], below.low[2 * b + 1]);
      high[b] = higher(values, below.high[2 * b], below.high[2 * b + 1]);
    }
    levels.push({ low, high });
  }
  return { levels };
}

// Ties go to the earlier row.
function lower(values, a, b) {
  return a < 0 ? b : b < 0 ? a : values[b] < values[a] ? b : a;
}

function higher(values, a, b) {
  return a < 0 ? b : b < 0 ? a : values[b] > values[a] ? b : a;
}

export const pyramidBuffers = (pyramid) => pyramid.levels.flatMap(({ low, high }) => [low.buffer, high.buffer]);

// The rows of the lowest and highest non-NaN values in [from, to): [low, high], -1 when none.
export function extremesIn(values, pyramid, from, to) {
  const { levels } = pyramid;
  let lo = -1, hi = -1;
  for (let s = from; s < to;) {
    let level = kFirstLevel;
    if ((s & ((1 << level) - 1)) !== 0 || s + (1 << level) > to || levels.length === 0) {
      const v = values[s];
      if (v === v) {
        if (lo < 0 || v < values[lo]) lo = s;
        if (hi < 0 || v > values[hi]) hi = s;
      }
      s++;
      continue;
    }
    while (level + 1 - kFirstLevel < levels.length && (s & ((1 << (level + 1)) - 1)) === 0 && s + (1 << (level + 1)) <= to)
      level++;
    const block = levels[level - kFirstLevel], b = s >> level;
    lo = lower(values, lo, block.low[b]);
    hi = higher(values, hi, block.high[b]);
    s += 1 << level;
  }
  return [lo, hi];
}
