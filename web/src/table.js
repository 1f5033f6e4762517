// A CSV price file read as the tavrel tool reads it: a header row, the
// dialect's delimiter and decimal mark, every row with the header's number
// of fields; and written back with the filter and oscillator columns.
import Papa from "papaparse";

import { decimalMarkOf, detectDelimiter, lineEndOf, splitSeparatorLine } from "./dialect.js";
import { readSingle, shortestDecimal } from "./numbers.js";

export class InputError extends Error {}

const kByteOrderMark = "\uFEFF";

export function readTable(text, source) {
  const byteOrderMark = text.startsWith(kByteOrderMark);
  let body = byteOrderMark ? text.slice(1) : text;
  const separator = splitSeparatorLine(body);
  if (separator) body = separator.rest;
  const delimiter = separator ? separator.delimiter : detectDelimiter(body);
  const rows = [], lines = [];
  let line = 1 + (separator ? 1 : 0), consumed = 0;
  const parsed = Papa.parse(body, {
    delimiter, quoteChar: '"', escapeChar: '"', newline: lineEndOf(body) === "\r\n" ? "\r\n" : "\n",
    skipEmptyLines: true,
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
  return { source, header, rows, lines, delimiter, byteOrderMark, separatorLine: separator?.separatorLine ?? "",
           lineEnd: lineEndOf(body) };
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
  const first = table.rows[0] ?? [];
  const numeric = table.header.findIndex((_, i) => i > 0 && first[i] !== undefined &&
    (readSingle(first[i], ".").value !== undefined || readSingle(first[i], ",").value !== undefined));
  return numeric >= 0 ? numeric : table.header.length - 1;
}

export function decimalMarkFor(table, column) {
  return decimalMarkOf(table.delimiter, table.rows.map((row) => row[column]));
}

export function priceColumn(table, column) {
  const mark = decimalMarkFor(table, column);
  const name = table.header[column];
  const prices = new Float32Array(table.rows.length);
  table.rows.forEach((row, i) => {
    const read = readSingle(row[column], mark);
    if (read.problem)
      throw new InputError(`${table.source}:${table.lines[i]}: column "${name}": "${row[column]}" is ${read.problem} ` +
                           "(every cell of the price column must be a finite number)");
    prices[i] = read.value;
  });
  return prices;
}

function formatRecord(fields, delimiter, lineEnd) {
  return fields.map((field) => (/["\r\n]/.test(field) || field.includes(delimiter)
    ? `"${field.replaceAll('"', '""')}"` : field)).join(delimiter) + lineEnd;
}

// The file with two more columns, in its own dialect, values given in file
// order; the first four rows in time order have them empty.
export function indicatorCsv(table, column, filter, oscillator, newestFirst = false) {
  const mark = decimalMarkFor(table, column);
  const { delimiter, lineEnd } = table;
  const parts = [table.byteOrderMark ? kByteOrderMark : "", table.separatorLine,
                 formatRecord([...table.header, "filter", "oscillator"], delimiter, lineEnd)];
  table.rows.forEach((row, i) => {
    const written = newestFirst ? i < table.rows.length - 4 : i >= 4;
    parts.push(formatRecord([...row, written ? shortestDecimal(filter[i], mark) : "",
                             written ? shortestDecimal(oscillator[i], mark) : ""], delimiter, lineEnd));
  });
  return parts.join("");
}
