// Runs the golden cases whose periods the package accepts through filter and
// oscillator as given (an installed package's, by import or require), with
// the library's own NaN behaviour, and says how many match.
import { digestsOf, readCases } from "./cases-file.mjs";

export function goldenReport(tavrel, casesPath, how) {
  const golden = readCases(casesPath);
  const cases = golden.cases.filter((c) => c.period >= 4 && (c.routine === "filter" || c.highPassPeriod >= 3));
  const options = { nan: "propagate" };
  const digests = digestsOf({ ...golden, cases }, (c, input) => c.routine === "filter"
    ? tavrel.filter(input, c.period, options) : tavrel.oscillator(input, c.period, c.highPassPeriod, options));
  const wrong = digests.filter((d) => d.expected !== d.actual).map((d) => d.name);
  return `${how}: ${digests.length} golden cases, ${wrong.length ? `differ: ${wrong.join(", ")}` : "all match"}`;
}
