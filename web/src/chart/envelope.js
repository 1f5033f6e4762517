// What is drawn of a long series: per pixel column the first, lowest, highest
// and last row of each series (found through its extremes pyramid), so the
// lines look as they would with every row drawn while each series has at most
// four points per column. Series drawn together share one x array: at a row
// kept for another series a value is undefined (uPlot joins across it), and
// NaN is null (a gap).
import { extremesIn } from "./extremes.js";

export function envelope(x, series, pyramids, from, to, columns) {
  const count = to - from;
  if (count <= 4 * columns) {
    const rows = new Int32Array(Math.max(0, count));
    for (let i = 0; i < rows.length; i++) rows[i] = from + i;
    return pick(x, series, rows, series.map(() => rows));
  }
  const own = series.map((values, s) => columnRows(values, pyramids[s], from, to, columns));
  return pick(x, series, merged(own), own);
}

// Each column's first, lowest, highest and last non-NaN row, in row order.
function columnRows(values, pyramid, from, to, columns) {
  const rows = new Int32Array(4 * columns);
  let k = 0;
  const perColumn = (to - from) / columns;
  const four = [0, 0, 0, 0];
  for (let c = 0; c < columns; c++) {
    const start = from + Math.floor(c * perColumn), end = Math.min(to, from + Math.floor((c + 1) * perColumn));
    if (start >= end) continue;
    const [low, high] = extremesIn(values, pyramid, start, end);
    if (low < 0) continue;
    let first = start, last = end - 1;
    while (values[first] !== values[first]) first++;
    while (values[last] !== values[last]) last--;
    four[0] = first; four[1] = Math.min(low, high); four[2] = Math.max(low, high); four[3] = last;
    for (let j = 0; j < 4; j++) if (k === 0 || four[j] > rows[k - 1]) rows[k++] = four[j];
  }
  return rows.subarray(0, k);
}

function merged(lists) {
  if (lists.length === 1) return lists[0];
  const all = new Int32Array(lists.reduce((sum, rows) => sum + rows.length, 0));
  let k = 0;
  for (const rows of lists) all.set(rows, (k += rows.length) - rows.length);
  all.sort();
  let unique = 0;
  for (let i = 0; i < all.length; i++) if (unique === 0 || all[i] !== all[unique - 1]) all[unique++] = all[i];
  return all.subarray(0, unique);
}

function pick(x, series, rows, own) {
  const xs = new Float64Array(rows.length);
  for (let k = 0; k < rows.length; k++) xs[k] = x[rows[k]];
  return {
    rows,
    x: xs,
    series: series.map((values, s) => {
      const out = new Array(rows.length);
      const mine = own[s];
      for (let k = 0, j = 0; k < rows.length; k++) {
        if (mine === rows || mine[j] === rows[k]) {
          const v = values[rows[k]];
          out[k] = v === v ? v : null;
          j++;
        }
      }
      return out;
    }),
  };
}
