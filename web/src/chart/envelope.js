// What is drawn of a long series: per pixel column the first, lowest, highest
// and last row of every series, so the lines look as they would with every
// row drawn while the chart holds a few points per column. The rows kept are
// shared by all series (one x array for uPlot), in row order. NaN is a gap.
export function envelope(x, series, from, to, columns) {
  const count = to - from;
  if (count <= 4 * columns) return pick(x, series, rangeIndices(from, to));
  const keep = new Uint8Array(count);
  const perColumn = count / columns;
  for (const values of series) {
    for (let c = 0; c < columns; c++) {
      const start = from + Math.floor(c * perColumn), end = Math.min(to, from + Math.floor((c + 1) * perColumn));
      if (start >= end) continue;
      let low = -1, high = -1, first = -1, last = -1;
      for (let i = start; i < end; i++) {
        const v = values[i];
        if (v !== v) continue;
        if (first < 0) { first = i; low = i; high = i; }
        else {
          if (v < values[low]) low = i;
          if (v > values[high]) high = i;
        }
        last = i;
      }
      if (first < 0) continue;
      keep[first - from] = keep[low - from] = keep[high - from] = keep[last - from] = 1;
    }
  }
  let kept = 0;
  for (let i = 0; i < count; i++) kept += keep[i];
  const rows = new Int32Array(kept);
  for (let i = 0, k = 0; i < count; i++) if (keep[i]) rows[k++] = from + i;
  return pick(x, series, rows);
}

function rangeIndices(from, to) {
  const rows = new Int32Array(Math.max(0, to - from));
  for (let i = 0; i < rows.length; i++) rows[i] = from + i;
  return rows;
}

function pick(x, series, rows) {
  const xs = new Float64Array(rows.length);
  for (let k = 0; k < rows.length; k++) xs[k] = x[rows[k]];
  return {
    rows,
    x: xs,
    series: series.map((values) => {
      const out = new Array(rows.length);
      for (let k = 0; k < rows.length; k++) {
        const v = values[rows[k]];
        out[k] = v === v ? v : null;
      }
      return out;
    }),
  };
}
