// Ticks of a time axis as the file's own clock shows it. Times are seconds
// since 1970 on that clock, so they are read and written as UTC: a naive
// 09:30 is labelled 09:30 in every time zone, and a time written with an
// offset keeps the hour the file gives it. Labels are in the browser's
// locale. The step is the smallest calendar step (a second to a century)
// whose ticks fit; a tick says its time, and under it the day or year it
// belongs to where that changes.
//
// On an axis of sessions (intraday bars drawn by row, nights and weekends
// left out) a tick sits on the first bar of each step, labelled with that
// bar's own time: where a session opens, the open's time and its day.
import { firstAtOrAfter } from "./bounds.js";

const kMinute = 60, kHour = 3600, kDay = 86400;
const kMonday = 4 * kDay;  // 1970-01-05, the first Monday after the epoch

// unit: "fixed" steps of `seconds` from the epoch (or from a Monday), or months.
const kSteps = [
  ...[1, 5, 15, 30].map((n) => ({ fixed: n, grain: "second" })),
  ...[1, 5, 15, 30].map((n) => ({ fixed: n * kMinute, grain: "minute" })),
  ...[1, 2, 3, 6, 12].map((n) => ({ fixed: n * kHour, grain: "minute" })),
  { fixed: kDay, grain: "day" }, { fixed: 7 * kDay, from: kMonday, grain: "day" },
  ...[1, 3, 6].map((n) => ({ months: n, grain: "month" })),
  ...[1, 2, 5, 10, 20, 50, 100, 200, 500, 1000].map((n) => ({ months: 12 * n, grain: "year" })),
];

// The step's boundary at or before t, and the one after a boundary.
function floorTo(step, t) {
  if (step.fixed) {
    const from = step.from ?? 0;
    return from + Math.floor((t - from) / step.fixed) * step.fixed;
  }
  const date = new Date(Math.floor(t) * 1000);
  const months = date.getUTCFullYear() * 12 + date.getUTCMonth();
  const start = Math.floor(months / step.months) * step.months;
  return Date.UTC(Math.floor(start / 12), start % 12, 1) / 1000;
}

function after(step, boundary) {
  if (step.fixed) return boundary + step.fixed;
  const date = new Date(boundary * 1000);
  return Date.UTC(date.getUTCFullYear(), date.getUTCMonth() + step.months, 1) / 1000;
}

const formats = new Map();
function format(locale, options, seconds) {
  const key = `${locale} ${JSON.stringify(options)}`;
  if (!formats.has(key)) formats.set(key, new Intl.DateTimeFormat(locale, { ...options, timeZone: "UTC" }));
  return formats.get(key).format(new Date(seconds * 1000));
}

const kLabel = {
  second: { hour: "2-digit", minute: "2-digit", second: "2-digit" },
  minute: { hour: "2-digit", minute: "2-digit" },
  day: { day: "numeric", month: "short" },
  month: { month: "short" },
  year: { year: "numeric" },
};
const kContext = { second: kLabel.day, minute: kLabel.day, day: kLabel.year, month: kLabel.year };
const kContextKey = { second: dayOf, minute: dayOf, day: yearOf, month: yearOf };
function dayOf(seconds) { return Math.floor(seconds / kDay); }
function yearOf(seconds) { return new Date(seconds * 1000).getUTCFullYear(); }

// The times (positions on the axis, and the time each stands for) of the
// ticks of one step from min to max, at most `limit` of them.
function stepTicks(step, axis, min, max, limit) {
  const ticks = [];
  if (axis.sessions) {
    const { value } = axis;
    let row = firstAtOrAfter(axis.x, min);
    const last = firstAtOrAfter(axis.x, max * (1 + 1e-15) + 1e-9) - 1;
    // The first bar shown begins a step only if the bar before it is in an earlier one.
    if (row > 0 && row <= last && floorTo(step, value[row - 1]) === floorTo(step, value[row]))
      row = firstAtOrAfter(value, after(step, floorTo(step, value[row])));
    while (row <= last && ticks.length < limit) {
      ticks.push({ x: axis.x[row], time: value[row] });
      row = firstAtOrAfter(value, after(step, floorTo(step, value[row])));
    }
    return ticks;
  }
  let boundary = floorTo(step, min);
  if (boundary < min) boundary = after(step, boundary);
  for (; boundary <= max && ticks.length < limit; boundary = after(step, boundary)) ticks.push({ x: boundary, time: boundary });
  return ticks;
}

// About half a label's width in CSS pixels (12 px type), and the room right of the plot.
const kRightRoom = 8;
function labelHalfWidth(label) {
  return 3.5 * Math.max(...label.split("\n").map((line) => line.length));
}

// Where the sessions of an axis of sessions break (a new day's first bar):
// positions halfway between the bars, from min to max; none on other axes,
// or when more than `most` are in view.
export function sessionBreaks(axis, min, max, most) {
  if (!axis.sessions || !(max > min)) return [];
  const { x, value } = axis;
  const breaks = [];
  const last = firstAtOrAfter(x, max * (1 + 1e-15) + 1e-9) - 1;
  let row = Math.max(1, firstAtOrAfter(x, min));
  while (row <= last) {
    if (dayOf(value[row]) !== dayOf(value[row - 1])) {
      if (breaks.length === most) return [];
      breaks.push((x[row - 1] + x[row]) / 2);
    }
    row = Math.max(row + 1, firstAtOrAfter(value, (dayOf(value[row]) + 1) * kDay));
  }
  return breaks;
}

// axis: { x, value, sessions } (x: the positions, value: each one's time; the
// same array on a time axis); min, max: the visible stretch of x; width in
// CSS pixels; locale: the browser's unless given. Returns [{ x, label }],
// label of one or two lines.
export function timeTicks(axis, min, max, width, { spacing = 96, closest = 64, locale = undefined } = {}) {
  if (!(max > min) || axis.x.length === 0) return [];
  const most = Math.max(2, Math.floor(width / spacing));
  let step = kSteps.at(-1), ticks = null;
  for (const candidate of kSteps) {
    const found = stepTicks(candidate, axis, min, max, most + 1);
    if (found.length <= most) {
      step = candidate;
      ticks = found;
      break;
    }
  }
  ticks ??= stepTicks(step, axis, min, max, most);
  const perPixel = (max - min) / width;
  const labelled = [];
  let context = null;
  for (const tick of ticks) {
    const key = kContextKey[step.grain]?.(tick.time);
    const opens = key !== undefined && key !== context;
    context = key;
    const label = format(locale, kLabel[step.grain], tick.time) + (opens ? `\n${format(locale, kContext[step.grain], tick.time)}` : "");
    // A label centred past the plot's right edge would be cut off.
    if (labelled.length > 0 && (max - tick.x) / perPixel < labelHalfWidth(label) - kRightRoom) continue;
    const previous = labelled.at(-1);
    // Bars drawn by row can put two steps' first bars side by side: the one that opens a day stays.
    if (previous && (tick.x - previous.x) / perPixel < closest) {
      if (opens && !previous.opens) labelled[labelled.length - 1] = { x: tick.x, label, opens };
      continue;
    }
    labelled.push({ x: tick.x, label, opens });
  }
  return labelled.map(({ x, label }) => ({ x, label }));
}
