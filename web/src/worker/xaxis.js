// The x axis from the first column: ISO dates and date-times, DD.MM.YYYY
// dates or rising numbers; else the row number. Times are Unix seconds. A
// column that strictly falls (newest first) is turned into time order:
// newestFirst says the rows are to be taken last to first.
const kIso = /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?)?$/;
const kDotted = /^(\d{2})\.(\d{2})\.(\d{4})$/;

// The day of the last date read, as most files hold many rows a day.
let lastDay = "", lastDaySeconds = 0;

// "YYYY-MM-DD", "YYYY-MM-DD hh:mm" and "YYYY-MM-DD hh:mm:ss" (T or space) without
// the regular expression; anything else is left to it.
function quickSeconds(text) {
  const n = text.length;
  if (n !== 10 && n !== 16 && n !== 19) return NaN;
  const day = text.slice(0, 10);
  if (day !== lastDay) {
    if (!kIso.test(day)) return NaN;
    lastDaySeconds = Date.UTC(+day.slice(0, 4), +day.slice(5, 7) - 1, +day.slice(8, 10)) / 1000;
    lastDay = day;
  }
  if (n === 10) return lastDaySeconds;
  const c = text.charCodeAt(10);
  if ((c !== 32 && c !== 84) || text.charCodeAt(13) !== 58 || (n === 19 && text.charCodeAt(16) !== 58)) return NaN;
  const digits = (from) => {
    const a = text.charCodeAt(from) - 48, b = text.charCodeAt(from + 1) - 48;
    return a >= 0 && a <= 9 && b >= 0 && b <= 9 ? 10 * a + b : NaN;
  };
  return lastDaySeconds + 3600 * digits(11) + 60 * digits(14) + (n === 19 ? digits(17) : 0);
}

function seconds(cell) {
  const text = cell.trim();
  const quick = quickSeconds(text);
  if (!Number.isNaN(quick)) return quick;
  let m = kIso.exec(text);
  if (m) {
    const [, y, mo, d, h = "0", mi = "0", s = "0", frac = "", zone] = m;
    let t = Date.UTC(+y, +mo - 1, +d, +h, +mi, +s) / 1000 + (frac ? Number(frac) : 0);
    if (zone && zone !== "Z") {
      const sign = zone[0] === "-" ? -1 : 1, digits = zone.slice(1).replace(":", "");
      t -= sign * (Number(digits.slice(0, 2)) * 3600 + Number(digits.slice(2)) * 60);
    }
    return t;
  }
  m = kDotted.exec(text);
  if (m) return Date.UTC(+m[3], +m[2] - 1, +m[1]) / 1000;
  return NaN;
}

function rising(values) {
  for (let i = 1; i < values.length; i++) if (!(values[i] > values[i - 1])) return false;
  return values.every(Number.isFinite);
}

function inOrder(kind, label, values) {
  if (rising(values)) return { kind, label, values, newestFirst: false };
  const reversed = values.slice().reverse();
  return values.length > 1 && rising(reversed) ? { kind, label, values: reversed, newestFirst: true } : null;
}

export function xAxis(table, column) {
  const rowNumbers = () => ({ kind: "row", label: "row", values: Float64Array.from({ length: table.length }, (_, i) => i + 1), newestFirst: false });
  if (column === 0 || table.length === 0) return rowNumbers();
  const cells = table.column(0);
  const times = inOrder("time", table.header[0], Float64Array.from(cells, seconds));
  if (times) return times;
  const numbers = Float64Array.from(cells, (cell) => (/^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$/.test(cell) ? Number(cell) : NaN));
  return inOrder("number", table.header[0], numbers) ?? rowNumbers();
}
