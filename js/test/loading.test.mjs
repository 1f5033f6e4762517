// How the package loads: with no top-level await, through esbuild's formats
// and old browser targets, and with ready() where the platform will not
// compile WebAssembly synchronously. Nothing here calls the package in this
// process before the test that refuses synchronous compilation.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import vm from "node:vm";

import { build, transform } from "esbuild";

const packageDir = fileURLToPath(new URL("..", import.meta.url));
const chromium = process.env.TAVREL_CHROMIUM;
const prices = Array.from({ length: 12 }, (_, i) => 100 + (i % 3));

// What every consumer below reports: the oscillator's bits and the settling span.
const consumerBody = `
ready().then(() => report(Array.from(new Uint32Array(oscillator(${JSON.stringify(prices)}, 4, 3).buffer))
                          .map((b) => b.toString(16)).join(" ") + " span " + settlingSpan(4, 3)));`;
const entries = {
  import: `import { oscillator, ready, settlingSpan } from "tavrel";\n${consumerBody}`,
  // (Without destructuring, which esbuild cannot lower for Safari 14.)
  require: `const tavrel = require("tavrel");
const oscillator = tavrel.oscillator, ready = tavrel.ready, settlingSpan = tavrel.settlingSpan;\n${consumerBody}`,
};
const consumers = [["commonjs", "import"], ["commonjs", "require"], ["module", "import"]];
const formats = ["iife", "cjs", "esm"];
const targets = ["es2020", "chrome87", "safari14"];

const expected = "7fc00000 7fc00000 7fc00000 7fc00000 41dc9d33 c1c8bb67 c0144e36 be21ad0d bc1c097b ba0cf4d5 b7f448df b5cdb490 span 16";
let work;
before(() => {
  work = mkdtempSync(join(tmpdir(), "tavrel-js-loading-"));
});
after(() => rmSync(work, { recursive: true, force: true }));

function consumerProject(type, style) {
  const dir = join(work, `${type}-${style}`);
  mkdirSync(join(dir, "node_modules"), { recursive: true });
  symlinkSync(packageDir, join(dir, "node_modules", "tavrel"));
  writeFileSync(join(dir, "package.json"), JSON.stringify({ name: `consumer-${type}`, private: true, type }));
  writeFileSync(join(dir, "app.js"), entries[style]);
  return dir;
}

let built = null;
async function bundles() {
  if (built) return built;
  const result = [];
  for (const [type, style] of consumers) {
    const dir = consumerProject(type, style);
    for (const format of formats) {
      for (const target of targets) {
        const { outputFiles } = await build({
          absWorkingDir: dir, entryPoints: ["app.js"], bundle: true, platform: "browser", format, target,
          write: false, outfile: "out.js", logLevel: "silent",
        });
        result.push({ name: `${type} consumer, ${style}, ${format}, ${target}`, format, code: outputFiles[0].text });
      }
    }
  }
  built = result;
  return result;
}

// A page's globals and nothing of Node's: no require, module, process or
// Buffer. (An ES module bundle runs as a script, as it has no imports; the
// Chromium test runs it as a module.)
async function runInBrowserLikeContext(code, format) {
  if (format === "esm") code = (await transform(code, { format: "iife", target: "es2020" })).code;
  return new Promise((resolve, reject) => {
    const context = vm.createContext({ atob, WebAssembly, console, report: resolve });
    context.globalThis = context;
    context.window = context.self = context;
    try {
      vm.runInContext(code, context);
    } catch (error) {
      reject(error);
    }
    setTimeout(() => reject(new Error("the bundle never reported")), 5000).unref();
  });
}

test("esbuild bundles every format for es2020, chrome87 and safari14, and each runs without Node's globals", async () => {
  const all = await bundles();
  assert.equal(all.length, consumers.length * formats.length * targets.length);
  for (const { name, format, code } of all) {
    assert.equal(await runInBrowserLikeContext(code, format), expected, name);
  }
});

test("the bundles in Chromium", { skip: chromium ? false : "TAVREL_CHROMIUM is not set" }, async () => {
  const chosen = (await bundles()).filter((b) => b.name.endsWith("chrome87"));
  // Each bundle reports under its own name.
  const scripts = chosen.map(({ name, format, code }) => {
    assert.equal(code.split("report(").length, 2, name);
    const named = code.replace("report(", `report(${JSON.stringify(name)}, `).replaceAll("</script", "<\\/script");
    return `<script${format === "esm" ? ' type="module"' : ""}>\n${named}\n</script>`;
  });
  const page = join(work, "page.html");
  writeFileSync(page, `<!doctype html><meta charset="utf-8"><pre id="out"></pre>
<script>
const out = document.getElementById("out");
window.report = (name, text) => { out.textContent += name + ": " + text + "\\n"; };
window.onerror = (message) => { out.textContent += "error: " + message + "\\n"; };
</script>
${scripts.join("\n")}`);
  const dom = execFileSync(chromium, ["--headless", "--no-sandbox", "--disable-gpu", "--virtual-time-budget=5000",
                                      `--user-data-dir=${join(work, "profile")}`, "--dump-dom", `file://${page}`],
                           { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"], timeout: 60000 });
  const lines = /<pre id="out">([^<]*)<\/pre>/.exec(dom)[1].trim().split("\n");
  assert.deepEqual(lines.sort(), chosen.map((b) => `${b.name}: ${expected}`).sort());
});

// Older Chrome refuses new WebAssembly.Module on its main thread for modules
// over 4 KB; asynchronous compilation is still allowed there.
test("where synchronous compilation is refused, a call says to await ready(), and works after it", async () => {
  const { Module } = WebAssembly;
  WebAssembly.Module = function () {
    throw new RangeError("WebAssembly.Module(): Buffer size is larger than 4KB on the main thread");
  };
  try {
    const esm = await import("../dist/index.js");
    const cjs = createRequire(import.meta.url)("../dist/index.cjs");
    for (const [kind, { filter, ready }] of [["import", esm], ["require", cjs]]) {
      assert.throws(() => filter(prices, 4), /tavrel: this platform does not compile WebAssembly synchronously here \(.*4KB.*\): await ready\(\) once before the first call/, kind);
      assert.equal(filter([1, 2, 3], 4).length, 3, "short series need no module");
      const loading = ready();
      assert.throws(() => filter(prices, 4), /still loading: await ready\(\) before the first call/, kind);
      await loading;
      assert.equal(filter(prices, 4).length, prices.length, kind);
      await ready();
    }
  } finally {
    WebAssembly.Module = Module;
  }
});

test("the module is compiled on first use, not on import", () => {
  const script = `const started = WebAssembly.Module; let compiled = 0;
WebAssembly.Module = function (bytes) { compiled++; return new started(bytes); };
const t = require(${JSON.stringify(join(packageDir, "dist", "index.cjs"))});
if (compiled !== 0) throw new Error("compiled on require");
t.filter([1, 2, 3, 4, 5, 6], 4); t.oscillator([1, 2, 3, 4, 5, 6]);
console.log(compiled);`;
  assert.equal(execFileSync(process.execPath, ["-e", script], { encoding: "utf8" }), "1\n");
  assert.match(readFileSync(join(packageDir, "dist", "instance.js"), "utf8"), /export function ready/);
});
