// A refusal that a choice settles, as the page can offer it: what is
// undecided, the choices as run options and as tavrel's options, each choice
// taken by a run that then succeeds; the message stays the tool's.
import { test } from "node:test";
import assert from "node:assert/strict";

import { engine } from "./engine-under-test.mjs";

const bytes = (text) => new TextEncoder().encode(text);
const bars = "2024-03-11,10\n2024-03-12,11\n2024-03-13,12\n2024-03-14,11\n2024-03-15,13\n";

test("each refusal that a choice settles says what is undecided and offers the choices", () => {
  const table = [
    // file, options, what is undecided, the choices as [choice, run options, tavrel's words], a part of the message
    ["Date\tClose\n2024-03-11\t149,442\n2024-03-12\t149,512\n", {}, "decimalMark",
     [[".", { decimal: "." }, "--decimal ."], [",", { decimal: "," }, "--decimal ,"]],
     "no cell of the file decides which"],
    ["Datum,Schluss\n15.03.2024,\"149,442\"\n18.03.2024,\"149,512\"\n", {}, "decimalMark",
     [[".", { decimal: "." }, "--decimal ."], [",", { decimal: "," }, "--decimal ,"]],
     "say which with --decimal , or --decimal ."],
    ["Date,Close\n2024-03-11,1\n2024-03-13,2\n2024-03-12,3\n", {}, "order",
     [["file", { order: "file" }, "--order file"]], "compute in file order with --order file"],
    [bars, {}, "headerLine", [["none", { noHeader: true }, "--no-header"]], "say so with --no-header"],
    [bars, { noHeader: true }, "priceColumn",
     [["1", { column: "1" }, "--column 1"], ["2", { column: "2" }, "--column 2"]], "for example --column 5"],
    ["Date,Close\n" + bars, { headerLine: 40 }, "headerLine", [], "--header-line 40: the input ends"],
  ];
  for (const [text, options, undecided, choices, words] of table) {
    const run = engine.run(bytes(text), { name: "in.csv", options });
    assert.equal(run.status, 2, text);
    assert.ok(run.messages.at(-1).includes(words), run.messages.at(-1));
    const { parts, ...offered } = run.remedy;
    assert.deepEqual(offered, {
      undecided,
      choices: choices.map(([choice, settles, tool]) => ({ choice, options: settles, words: tool })),
    }, text);
    const joined = parts.map((part) => (typeof part === "string" ? part : part.words)).join("");
    assert.equal(joined, run.messages.at(-1), text);
  }
});

test("a refusal's message holds the options it names apart, for the page to word", () => {
  const run = engine.run(bytes("Datum,Schluss\n15.03.2024,\"149,442\"\n18.03.2024,\"149,512\"\n"), { name: "in.csv" });
  const options = run.remedy.parts.filter((part) => typeof part !== "string");
  assert.deepEqual(options, [
    { undecided: "decimalMark", choice: ",", words: "--decimal ," },
    { undecided: "decimalMark", choice: ".", words: "--decimal ." },
  ]);
  assert.equal(run.remedy.parts.at(-2), " or ");
  const noHeader = engine.run(bytes(bars), { name: "in.csv", options: { noHeader: true } });
  assert.deepEqual(noHeader.remedy.parts, [
    "in.csv: ", { undecided: "headerLine", choice: "none", words: "--no-header" },
    ": choose the price column by number, for example ", { undecided: "priceColumn", choice: "5", words: "--column 5" },
  ]);
});

test("a choice taken as its run options settles the run", () => {
  const steps = [
    ["Date\tClose\n2024-03-11\t149,442\n2024-03-12\t149,512\n", {}, 1, "2024-03-11\t149,442\t\t\n"],
    ["Date,Close\n2024-03-11,1\n2024-03-13,2\n2024-03-12,3\n", {}, 0, "2024-03-12,3,,\n"],
    [bars, {}, 0, null],  // --no-header, which then asks for the column
    [bars, { noHeader: true }, 1, "2024-03-15,13,"],
  ];
  for (const [text, options, pick, tail] of steps) {
    const refused = engine.run(bytes(text), { name: "in.csv", options });
    const taken = engine.run(bytes(text), {
      name: "in.csv",
      options: { ...options, ...refused.remedy.choices[pick].options },
    });
    if (tail === null) {
      assert.equal(taken.remedy.undecided, "priceColumn");
      continue;
    }
    assert.equal(taken.status, 0, taken.stderr);
    assert.equal(taken.remedy, null);
    assert.ok(new TextDecoder().decode(taken.csv).includes(tail), new TextDecoder().decode(taken.csv));
  }
});

test("a refusal that no choice settles offers none", () => {
  const bad = engine.run(bytes("Date,Close\n2024-03-11,1\n2024-03-12,x\n"), { name: "in.csv" });
  assert.equal(bad.status, 1);
  assert.equal(bad.remedy, null);
  const usage = engine.run(bytes(bars), { name: "in.csv", options: { period: "3" } });
  assert.equal(usage.status, 2);
  assert.equal(usage.remedy, null);
});
