// The engine against the tool's byte-pinned cases (tests/tool/cases): every
// case whose command is a plain `tavrel ARGS FILE` (or `tavrel ARGS - < FILE`)
// runs in the engine with the same arguments, and must give the exit status,
// standard error (every byte, "tavrel: " included), the CSV (expout or
// expected/ for -o) and the SVG (expected/ for --chart) the tool gives; and
// run as a page opens a file (the chart, no CSV), the same status and words.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { casesRoot, engine } from "./engine-under-test.mjs";

// The case folders, and the plain command lines among them.
function caseFolders(root) {
  const found = [];
  const walk = (dir) => {
    const names = readdirSync(dir, { withFileTypes: true });
    if (names.some((entry) => entry.name === "cmd" && entry.isFile())) found.push(dir);
    for (const entry of names) if (entry.isDirectory() && entry.name !== "expected") walk(join(dir, entry.name));
  };
  walk(root);
  return found.sort();
}

// { args, file, output, chart } for `tavrel ARGS FILE` or `tavrel ARGS - < FILE`; null otherwise.
export function plainCommand(cmd, folder) {
  const line = cmd.trim();
  if (line.includes("\n") || /["'\\$`|&;>(){}*?]/.test(line)) return null;
  const match = /^tavrel((?: \S+)*?)(?: < (\S+))?$/.exec(line);
  if (!match) return null;
  const args = match[1].trim() === "" ? [] : match[1].trim().split(/ +/);
  // FILE: the last argument naming a file of the case that no option writes.
  let file = null, output = null, chart = null;
  for (let i = 0; i < args.length; i++) {
    if (["-o", "--output"].includes(args[i])) output = args[++i];
    else if (args[i] === "--chart") chart = args[++i];
    else if (args[i] === "-" || existsSync(join(folder, args[i]))) file = args[i];
  }
  const source = match[2] ? (file === "-" ? match[2] : null) : file;
  if (source === null || source === "-" || !existsSync(join(folder, source))) return null;
  return { args, file: source, output, chart };
}

const optional = (path, encoding) => (existsSync(path) ? readFileSync(path, encoding) : encoding ? "" : Buffer.alloc(0));

const folders = caseFolders(casesRoot).map((folder) => ({
  folder,
  name: folder.slice(casesRoot.length + 1),
  command: plainCommand(readFileSync(join(folder, "cmd"), "utf8"), folder),
}));

test("plain command lines are told from the others", () => {
  const dir = join(casesRoot, "sample", "dax");
  assert.deepEqual(plainCommand("tavrel --column DAX -o dax.csv eu-stock-markets.csv\n", dir), {
    args: ["--column", "DAX", "-o", "dax.csv", "eu-stock-markets.csv"],
    file: "eu-stock-markets.csv",
    output: "dax.csv",
    chart: null,
  });
  assert.equal(plainCommand("tavrel eu-stock-markets.csv > eu-stock-markets.csv", dir), null);
  assert.equal(plainCommand("cat eu-stock-markets.csv | tavrel", dir), null);
  assert.equal(plainCommand("tavrel no-such-file.csv", dir), null);
  const plain = folders.filter((c) => c.command).map((c) => c.name);
  for (const name of ["sample/dax", "dialects/utf16le", "dialects/from-standard-input", "options/period-too-small"])
    assert.ok(plain.includes(name), `${name} runs in the engine`);
});

for (const { folder, name, command } of folders.filter((c) => c.command)) {
  test(`case ${name}`, async () => {
    const bytes = readFileSync(join(folder, command.file));
    const run = await engine.runFile(bytes, { args: command.args, chart: command.chart !== null });
    const status = Number(optional(join(folder, "expstatus"), "utf8").trim() || "0");
    assert.equal(run.stderr, optional(join(folder, "experr"), "utf8"), "standard error");
    assert.equal(run.status, status, "exit status");
    if (status !== 0) {
      assert.equal(run.csv, null);
      return;
    }
    // Standard output holds the CSV, unless -o writes it and --chart - the SVG there.
    const csv = command.output ? readFileSync(join(folder, "expected", command.output)) : optional(join(folder, "expout"));
    assert.ok(Buffer.from(run.csv).equals(csv), "the CSV, byte for byte");
    const svg = command.chart === "-" ? join(folder, "expout") : command.chart && join(folder, "expected", command.chart);
    if (svg) assert.equal(run.chart.svg, readFileSync(svg, "utf8"), "the SVG");
  });
  // As a page opens a file: the chart without the CSV, and the tool's status and words all the same.
  test(`case ${name}, drawn without writing`, async () => {
    const bytes = readFileSync(join(folder, command.file));
    const drawn = await engine.runFile(bytes, { args: command.args, chart: true, write: false });
    assert.equal(drawn.stderr, optional(join(folder, "experr"), "utf8"), "standard error");
    assert.equal(drawn.status, Number(optional(join(folder, "expstatus"), "utf8").trim() || "0"), "exit status");
    assert.equal(drawn.csv, null, "no CSV written");
    if (drawn.status !== 0) return;
    const svg = command.chart === "-" ? join(folder, "expout") : command.chart && join(folder, "expected", command.chart);
    if (svg) assert.equal(drawn.chart.svg, readFileSync(svg, "utf8"), "the SVG");
    else assert.ok(drawn.chart, "the chart's series");
  });
}
