// The x axis from the first column, and the order the series is taken in.
import assert from "node:assert/strict";
import { test } from "node:test";

import { readTable } from "../src/worker/table.js";
import { xAxis } from "../src/worker/xaxis.js";

test("dates, date-times, numbers and row numbers; newest first turned into time order", () => {
  const day = 86400, jan2 = Date.UTC(2024, 0, 2) / 1000;
  const cases = [
    ["Date", ["2024-01-02", "2024-01-03", "2024-01-05"], "time", [jan2, jan2 + day, jan2 + 3 * day], false],
    ["Time", ["2024-01-02 09:30", "2024-01-02T09:31:00Z", "2024-01-02 10:32:00+01:00"], "time", [jan2 + 34200, jan2 + 34260, jan2 + 34320], false],
    ["Time", ["2024-01-02 09:30", "2024-01-02 09:30:15", "2024-01-02T09:31", "2024-01-03"], "time", [jan2 + 34200, jan2 + 34215, jan2 + 34260, jan2 + day], false],
    ["Datum", ["05.01.2024", "03.01.2024", "02.01.2024"], "time", [jan2, jan2 + day, jan2 + 3 * day], true],
    ["day", ["1", "2", "10"], "number", [1, 2, 10], false],
    ["day", ["10", "2", "1"], "number", [1, 2, 10], true],
    ["day", ["1", "3", "2"], "row", [1, 2, 3], false],
    ["Date", ["2024-01-02", "2024-01-02", "2024-01-03"], "row", [1, 2, 3], false],
  ];
  for (const [name, cells, kind, values, newestFirst] of cases) {
    const table = readTable(`${name},Close\n${cells.map((c) => `${c},1`).join("\n")}\n`, "f.csv");
    const axis = xAxis(table, 1);
    assert.deepEqual([axis.kind, Array.from(axis.values), axis.newestFirst], [kind, values, newestFirst], cells.join(" "));
  }
});
