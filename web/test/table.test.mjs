// The page's reading of CSV files: dialects, errors with their lines, and the
// file written back in its own dialect.
import assert from "node:assert/strict";
import { test } from "node:test";

import { InputError, defaultColumn, indicatorCsv, priceColumn, readTable } from "../src/worker/table.js";

test("dialects: delimiter, decimal mark, sep= line, quotes, byte-order mark and line ends", () => {
  const cases = [
    ["comma", "Date,Close\n2024-01-02,1.5\n", ",", [1.5]],
    ["semicolon, decimal comma, thousands", "Datum;Schluss\r\n15.03.2024;17.932,50\r\n", ";", [17932.5]],
    ["semicolon, decimal point", "Datum;Close\n15.03.2024;17932.5\n", ";", [17932.5]],
    ["tab", "Date\tClose\n2024-01-02\t3,25\n", "\t", [3.25]],
    ["bar", "Date|Close\n2024-01-02|7\n", "|", [7]],
    ["sep= line", "sep=;\nDate;Close\n2024-01-02;1,5\n", ";", [1.5]],
    ["quoted delimiters in the header", '"Date;x",Close,"a;b"\n1,2,3\n', ",", [2]],
    ["BOM, quoted cells", '\uFEFFDate,Close\n"2024-01-02","1,234.5"\n', ",", [1234.5]],
    ["blank lines", "Date,Close\n\n1,2\n\n2,3\n", ",", [2, 3]],
  ];
  for (const [name, text, delimiter, prices] of cases) {
    const table = readTable(text, "f.csv");
    assert.equal(table.delimiter, delimiter, name);
    assert.deepEqual(Array.from(priceColumn(table, defaultColumn(table))), prices, name);
  }
});

test("errors name the file and the line", () => {
  const cases = [
    ["", /f\.csv: empty input/],
    ["Date,Close\n1,2\n2\n", /f\.csv:3: the row has 1 field, the header 2/],
    ["Date,Close\n1,2\n\n2,3,4\n", /f\.csv:4: the row has 3 fields/],
    ["Date,Close\r\n1,2\r\n2,null\r\n", /f\.csv:3: column "Close": "null" is not a number/],
    ["Date,Close\n1,2\n2,\n", /f\.csv:3: column "Close": "" is empty/],
    ["Date,Close\n\"1\nx\",2\n2,+-1\n", /f\.csv:4: column "Close": "\+-1" is not a number/],
    ["Date,Close\n1,5e38\n", /f\.csv:2: .*beyond the range of a single/],
    ["Date,Close\n1,2\n2,\"3\n", /f\.csv:3: malformed CSV: a quoted field is never closed/],
  ];
  for (const [text, message] of cases)
    assert.throws(() => priceColumn(readTable(text, "f.csv"), 1), (e) => e instanceof InputError && message.test(e.message), JSON.stringify(text));
});

test("written back in the file's dialect, the first four rows empty", () => {
  const text = 'sep=;\r\nDatum;"Na;me";Schluss\r\n' +
    ["01.01.2024;a;1,5", "02.01.2024;b;2", "03.01.2024;c;2,5", "04.01.2024;\"q\"\"\";3", "05.01.2024;e;3,5"].join("\r\n") + "\r\n";
  const table = readTable(text, "f.csv");
  const filter = Float32Array.of(NaN, NaN, NaN, NaN, 1234.5), oscillator = Float32Array.of(NaN, NaN, NaN, NaN, -0.25);
  assert.equal(indicatorCsv(table, 2, filter, oscillator),
    'sep=;\r\nDatum;"Na;me";Schluss;filter;oscillator\r\n01.01.2024;a;1,5;;\r\n02.01.2024;b;2;;\r\n' +
    '03.01.2024;c;2,5;;\r\n04.01.2024;"q""";3;;\r\n05.01.2024;e;3,5;1234,5;-0,25\r\n');
});

test("a file without quotes is written back line for line", () => {
  const text = "Date,Open,Close\r\n 2024-01-01 ,1,1.5\r\n2024-01-02,2, 2\r\n\r\n2024-01-03,3,2.5\r\n2024-01-04,4,3\r\n2024-01-05,5,3.5\r\n";
  const table = readTable(text, "f.csv");
  const filter = Float32Array.of(NaN, NaN, NaN, NaN, 0.5), oscillator = Float32Array.of(NaN, NaN, NaN, NaN, 1e-7);
  assert.equal(indicatorCsv(table, 2, filter, oscillator),
    "Date,Open,Close,filter,oscillator\r\n 2024-01-01 ,1,1.5,,\r\n2024-01-02,2, 2,,\r\n2024-01-03,3,2.5,,\r\n" +
    "2024-01-04,4,3,,\r\n2024-01-05,5,3.5,0.5,1e-07\r\n");
  assert.deepEqual(Array.from(priceColumn(table, 2)), [1.5, 2, 2.5, 3, 3.5]);
  assert.deepEqual(table.lines, [2, 3, 5, 6, 7]);
});
