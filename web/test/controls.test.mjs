// What a period box accepts: the tool's rule, whole numbers from the floor.
import assert from "node:assert/strict";
import { test } from "node:test";

import { periodProblem } from "../src/controls/period-input.js";

test("a period box refuses what the tool refuses and says why", () => {
  const cases = [
    ["10", 4, ""], [" 48 ", 3, ""], ["2147483647", 4, ""],
    ["3", 4, "period 3 is too small: below 4 the recursion no longer smooths"],
    ["2147483648", 4, "period 2147483648 is too large: at most 2147483647"],
    ["1.5", 4, 'period: "1.5" is not a whole number'], ["", 4, 'period: "" is not a whole number'],
    ["1e3", 4, 'period: "1e3" is not a whole number'], ["-5", 4, "period -5 is too small: below 4 the recursion no longer smooths"],
  ];
  for (const [text, smallest, problem] of cases) assert.equal(periodProblem("period", text, smallest), problem, text);
});
