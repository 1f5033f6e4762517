// A CSV price file read as the tavrel tool reads it: a header row, the
// dialect's delimiter and decimal mark, every row with the header's number
// of fields; and written back with the filter and oscillator columns.
import Papa from "papaparse";

import { decimalMarkOf, detectDelimiter, lineEndOf, splitSeparatorLine } from "./dialect.js";
import { readSingle, shortestDecimal } from "./numbers.js";

export class InputError extends Error {}

const kByteOrderMark = "\uFEFF";

// A table: header, length, row(i) (its fields), column(c) (its cells),
// rowText(i) (the row as written back) and lines (the line of each row, for
// messages). A file without quotes and with one kind of line end is kept as
// its lines, cut into cells only where a column is asked for; any other file
// is read by Papa Parse. The line of each row is found by a slower pass when
// first asked for, and a file with an error is read by that pass, which names
// the line.
export function readTable(text, source) {
  const byteOrderMark = text.startsWith(kByteOrderMark);
  let body = byteOrderMark ? text.slice(1) : text;
  const separator = splitSeparatorLine(body);
  if (separator) body = separator.rest;
  const delimiter = separator ? separator.delimiter : detectDelimiter(body);
  const lineEnd = lineEndOf(body);
  const options = { delimiter, quoteChar: '"', escapeChar: '"', newline: lineEnd === "\r\n" ? "\r\n" : "\n", skipEmptyLines: true };
  const firstLine = 1 + (separator ? 1 : 0);
  const base = { source, delimiter, byteOrderMark, separatorLine: separator?.separatorLine ?? "", lineEnd };
  let lines;
  const linesOnDemand = { get lines() { return (lines ??= readWithLines(body, options, firstLine, source).lines); } };
  const plain = plainLines(body, lineEnd, delimiter);
  if (plain) return Object.defineProperties(Object.assign(base, plain), Object.getOwnPropertyDescriptors(linesOnDemand));
  const parsed = Papa.parse(body, options);
  const rows = parsed.data;
  const fieldCount = rows[0]?.length;
  if (parsed.errors.length || rows.length === 0 || rows.some((row) => row.length !== fieldCount))
    return Object.assign(base, fieldTable(readWithLines(body, options, firstLine, source)));
  const header = rows.shift();
  return Object.defineProperties(Object.assign(base, fieldTable({ header, rows })), Object.getOwnPropertyDescriptors(linesOnDemand));
}

function fieldTable({ header, rows, lines }) {
  return {
    header, length: rows.length, ...(lines ? { lines } : {}),
    row: (i) => rows[i],
    column: (c) => rows.map((row) => row[c]),
    rowText(i) { return formatRow(rows[i], this.delimiter); },
  };
}

function plainLines(body, lineEnd, delimiter) {
  if (body.includes('"')) return null;
  const all = body.split(lineEnd);
  const stray = lineEnd === "\n" ? "\r" : "\n";
  const kept = [];
  for (const line of all) {
    if (line === "") continue;
    if (line.includes(stray) || line.includes("\r")) return null;
    kept.push(line);
  }
  if (kept.length === 0) return null;
  const header = kept.shift().split(delimiter);
  for (const line of kept) {
    let count = 0;
    for (let at = line.indexOf(delimiter); at >= 0; at = line.indexOf(delimiter, at + 1)) count++;
    if (count !== header.length - 1) return null;
  }
  const cells = new Map();
  return {
    header, length: kept.length,
    row: (i) => kept[i].split(delimiter),
    column(c) {
      if (!cells.has(c)) cells.set(c, kept.map((line) => nthField(line, c, delimiter)));
      return cells.get(c);
    },
    rowText: (i) => kept[i],
  };
}

function nthField(line, n, delimiter) {
  let start = 0;
  for (let k = 0; k < n; k++) start = line.indexOf(delimiter, start) + 1;
  const end = line.indexOf(delimiter, start);
  return end < 0 ? line.slice(start) : line.slice(start, end);
}

function readWithLines(body, options, firstLine, source) {
  const rows = [], lines = [];
  let line = firstLine, consumed = 0;
  const parsed = Papa.parse(body, {
    ...options,
    step(result) {
      const end = result.meta.cursor;
      const start = body.slice(consumed, end).search(/[^\r\n]/);
      line += countLineEnds(body, consumed, start < 0 ? end : consumed + start);
      lines.push(line);
      line += countLineEnds(body, consumed + Math.max(start, 0), end);
      consumed = end;
      rows.push(result.data);
      for (const error of result.errors) throw new InputError(`${source}:${lines.at(-1)}: malformed CSV: ${quoteProblem(error)}`);
    },
  });
  if (parsed?.errors?.length) throw new InputError(`${source}: malformed CSV: ${quoteProblem(parsed.errors[0])}`);
  if (rows.length === 0) throw new InputError(`${source}: empty input, expected a header row`);
  const header = rows.shift();
  lines.shift();
  rows.forEach((row, i) => {
    if (row.length !== header.length)
      throw new InputError(`${source}:${lines[i]}: the row has ${row.length} ${row.length === 1 ? "field" : "fields"}, the header ${header.length}`);
  });
  return { header, rows, lines };
}

function countLineEnds(text, from, to) {
  let count = 0;
  for (let i = from; i < to; i++) if (text[i] === "\n" || (text[i] === "\r" && text[i + 1] !== "\n")) count++;
  return count;
}

function quoteProblem(error) {
  if (error.type === "Quotes" && error.code === "MissingQuotes") return "a quoted field is never closed";
  if (error.type === "Quotes") return "a quote inside an unquoted field, or text after a closing quote";
  return error.message;
}

// The column named Close (any case), else the first column after the first
// whose first cell reads as a number.
export function defaultColumn(table) {
  const close = table.header.findIndex((name) => name.trim().toLowerCase() === "close");
  if (close >= 0) return close;
  const first = table.length ? table.row(0) : [];
  const numeric = table.header.findIndex((_, i) => i > 0 && first[i] !== undefined &&
    (readSingle(first[i], ".").value !== undefined || readSingle(first[i], ",").value !== undefined));
  return numeric >= 0 ? numeric : table.header.length - 1;
}

export function decimalMarkFor(table, column) {
  return decimalMarkOf(table.delimiter, table.column(column));
}

export function priceColumn(table, column) {
  const mark = decimalMarkFor(table, column);
  const name = table.header[column];
  const cells = table.column(column);
  const prices = new Float32Array(cells.length);
  cells.forEach((cell, i) => {
    const read = readSingle(cell, mark);
    if (read.problem)
      throw new InputError(`${table.source}:${table.lines[i]}: column "${name}": "${cell}" is ${read.problem} ` +
                           "(every cell of the price column must be a finite number)");
    prices[i] = read.value;
  });
  return prices;
}

function formatField(field, delimiter) {
  return /["\r\n]/.test(field) || field.includes(delimiter) ? `"${field.replaceAll('"', '""')}"` : field;
}

// A row whose joined text holds no quote, line end or more delimiters than
// its fields need is written as it is.
function formatRow(row, delimiter) {
  const joined = row.join(delimiter);
  if (!/["\r\n]/.test(joined) && joined.split(delimiter).length === row.length) return joined;
  return row.map((field) => formatField(field, delimiter)).join(delimiter);
}

// The file with two more columns, in its own dialect, values given in file
// order; the first four rows in time order have them empty.
export function indicatorCsv(table, column, filter, oscillator, newestFirst = false) {
  const mark = decimalMarkFor(table, column);
  const { delimiter, lineEnd } = table;
  const parts = [table.byteOrderMark ? kByteOrderMark : "", table.separatorLine,
                 formatRow([...table.header, "filter", "oscillator"], delimiter) + lineEnd];
  const n = table.length;
  for (let i = 0; i < n; i++) {
    const written = newestFirst ? i < n - 4 : i >= 4;
    parts.push(table.rowText(i) + delimiter + (written ? shortestDecimal(filter[i], mark) : "") + delimiter +
               (written ? shortestDecimal(oscillator[i], mark) : "") + lineEnd);
  }
  return parts.join("");
}
