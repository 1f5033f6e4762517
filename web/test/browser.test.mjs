// The built page (build/web) in Debian's Chromium, driven by playwright-core,
// served on 127.0.0.1 by serve.mjs. Needs the tavrel tool (TAVREL_TOOL) for the
// values and bytes the page must reproduce. Screenshots go to
// build/web/screenshots/.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { startServer } from "../serve.mjs";

const root = fileURLToPath(new URL("../../build/web/", import.meta.url));
const sample = fileURLToPath(new URL("../../data/eu-stock-markets.csv", import.meta.url));
const shots = join(root, "screenshots");
const tool = process.env.TAVREL_TOOL;
const browserPath = process.env.TAVREL_CHROMIUM ?? "/usr/bin/chromium";
const skip = !tool ? "TAVREL_TOOL is not set" : !existsSync(join(root, "index.html")) ? "build/web is not built" : false;

let server, url, browser, page, work;
const problems = [];

before(async () => {
  if (skip) return;
  work = mkdtempSync(join(tmpdir(), "tavrel-web-"));
  mkdirSync(shots, { recursive: true });
  ({ server, url } = await startServer(root, 0));
  browser = await chromium.launch({
    executablePath: browserPath,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 }, acceptDownloads: true });
  // Nothing but the page's own server may be asked for anything.
  await context.route("**/*", (route) => {
    if (route.request().url().startsWith(url)) return route.continue();
    problems.push(`request to ${route.request().url()}`);
    return route.abort();
  });
  page = await context.newPage();
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("console", (message) => message.type() === "error" && problems.push(`console: ${message.text()}`));
  await page.goto(url);
  await page.waitForFunction(() => window.tavrelPage?.state.prices);
});

after(async () => {
  await browser?.close();
  server?.close();
  if (work && !process.env.TAVREL_KEEP_WORK) rmSync(work, { recursive: true, force: true });
});

function toolCsv(file, args) {
  return execFileSync(tool, [...args, file], { maxBuffer: 1 << 28 });
}

// The share of a pane's canvas pixels that are neither blank nor white.
async function inkedShare(selector) {
  return page.$eval(`${selector} canvas`, (canvas) => {
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let inked = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 0 && (data[i] < 235 || data[i + 1] < 235 || data[i + 2] < 235)) inked++;
    return inked / (data.length / 4);
  });
}

// Puts the mouse on the row whose x value is given, zooming in with the wheel
// until the crosshair can land on that row, and reads the readout.
async function readoutAt(xValue) {
  const position = () => page.evaluate((x) => {
    const { panes, state } = window.tavrelPage;
    const box = panes.top.over.getBoundingClientRect();
    return { left: box.left + panes.top.valToPos(x, "x"), top: box.top + box.height / 2,
             index: state.axis.values.indexOf(x) };
  }, xValue);
  let at = await position();
  assert.ok(at.index >= 0, `no row at ${xValue}`);
  for (let zoom = 0; ; zoom++) {
    await page.mouse.move(at.left, at.top);
    if (await page.$eval("#readout", (r) => r.dataset.index) === String(at.index)) break;
    assert.ok(zoom < 20, `the crosshair does not reach row ${at.index}`);
    await page.mouse.wheel(0, -100);
    await page.waitForTimeout(20);
    at = await position();
  }
  return page.$eval("#readout", (readout) => Object.fromEntries(
    [...readout.querySelectorAll("b")].map((b) => [b.dataset.role, b.querySelector("span").textContent])));
}

async function dropFile(name, text) {
  await page.evaluate(([fileName, content]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([content], fileName, { type: "text/csv" }));
    document.querySelector("#panes").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [name, text]);
}

function toolRow(csv, firstCell) {
  const lines = csv.toString().split("\n");
  const header = lines[0].split(",");
  const row = lines.find((line) => line.split(",")[0] === firstCell).split(",");
  return Object.fromEntries(header.map((name, i) => [name, row[i]]));
}

test("the page", { skip }, async (t) => {
  await t.test("opens with the sample drawn in both panes", async () => {
    assert.match(await page.textContent("#source"), /eu-stock-markets\.csv: 1860 rows, comma-separated/);
    assert.equal(await page.$eval("#column", (s) => s.selectedOptions[0].textContent), "DAX");
    assert.ok(await inkedShare("#top-pane") > 0.02, "price pane blank");
    assert.ok(await inkedShare("#bottom-pane") > 0.02, "oscillator pane blank");
    await page.mouse.move(700, 300);
    await page.screenshot({ path: join(shots, "sample.png") });
    const readout = await readoutAt(1000);
    assert.equal(readout.date, "1000");
    assert.equal(readout.filter, toolRow(toolCsv(sample, ["--column", "DAX"]), "1000").filter);
  });

  await t.test("moving the period slider changes the readout to the tool's value", async () => {
    const before = await readoutAt(1000);
    await page.focus("#period-slider");
    for (let i = 0; i < 10; i++) await page.keyboard.press("ArrowRight");
    assert.equal(await page.inputValue("#period"), "20");
    const moved = await readoutAt(1000);
    assert.notEqual(moved.filter, before.filter);
    const expected = toolRow(toolCsv(sample, ["--column", "DAX", "--period", "20"]), "1000");
    assert.deepEqual([moved.date, moved.price, moved.filter, moved.oscillator],
                     ["1000", expected.DAX, expected.filter, expected.oscillator]);
    await page.screenshot({ path: join(shots, "slider-moved.png") });
  });

  await t.test("a period box refuses what the tool refuses and says why", async () => {
    for (const [text, message] of [["2", /period 2 is too small: below 4/], ["1.5", /"1.5" is not a whole number/]]) {
      await page.fill("#period", text);
      assert.match(await page.textContent("#error"), message);
    }
    await page.fill("#period", "20");
    assert.equal(await page.isHidden("#error"), true);
    assert.equal(await page.inputValue("#period-slider"), "20");
  });

  await t.test("the downloaded CSV is the tool's output, byte for byte", async () => {
    await page.fill("#hp", "30");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    const saved = join(work, "download.csv");
    await download.saveAs(saved);
    const expected = toolCsv(sample, ["--column", "DAX", "--period", "20", "--hp-period", "30"]);
    writeFileSync(join(work, "tool.csv"), expected);
    assert.ok(readFileSync(saved).equals(expected), `${saved} differs from the tool's output`);
  });

  await t.test("a dropped semicolon file with decimal commas is drawn", async () => {
    const rows = ["Datum;Eröffnung;Hoch;Tief;Schluss;Volumen"];
    for (let i = 0; i < 400; i++) {
      const day = new Date(Date.UTC(2023, 0, 2 + i));
      const date = `${String(day.getUTCDate()).padStart(2, "0")}.${String(day.getUTCMonth() + 1).padStart(2, "0")}.${day.getUTCFullYear()}`;
      const close = 15000 + 2000 * Math.sin(i / 40) + 300 * Math.sin(i / 3);
      const cell = (v) => v.toFixed(2).replace(".", ",").replace(/^(\d+)(\d{3}),/, "$1.$2,");
      rows.push([date, cell(close - 20), cell(close + 60), cell(close - 80), cell(close), String(1000 + i)].join(";"));
    }
    await dropFile("dax-export.csv", rows.join("\r\n") + "\r\n");
    await page.waitForFunction(() => document.querySelector("#source").textContent.startsWith("dax-export.csv"));
    assert.match(await page.textContent("#source"), /400 rows, semicolon-separated, decimal comma/);
    assert.equal(await page.isHidden("#error"), true);
    await page.selectOption("#column", { label: "Schluss" });
    const readout = await readoutAt(Date.UTC(2023, 5, 1) / 1000);
    assert.equal(readout.date, "01.06.2023");
    assert.match(readout.filter, /^\d+,\d+$/);
    assert.ok(await inkedShare("#top-pane") > 0.02);
    await page.screenshot({ path: join(shots, "semicolon.png") });
  });

  await t.test("a newest-first file is computed in time order and written back in file order", async () => {
    const rows = readFileSync(sample, "utf8").trimEnd().split("\n");
    await dropFile("newest-first.csv", [rows[0], ...rows.slice(1).reverse()].join("\n") + "\n");
    await page.waitForFunction(() => document.querySelector("#source").textContent.startsWith("newest-first.csv"));
    assert.match(await page.textContent("#source"), /newest first: computed in time order/);
    await page.selectOption("#column", { label: "DAX" });
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    const saved = join(work, "newest-first.csv");
    await download.saveAs(saved);
    const inTimeOrder = toolCsv(sample, ["--column", "DAX", "--period", "20", "--hp-period", "30"]).toString().trimEnd().split("\n");
    const written = readFileSync(saved, "utf8").trimEnd().split("\n");
    assert.deepEqual(written, [inTimeOrder[0], ...inTimeOrder.slice(1).reverse()]);
  });

  await t.test("a bad file shows what is wrong and where", async () => {
    const bad = join(work, "bad.csv");
    writeFileSync(bad, "Date,Open,High,Low,Close,Volume\n" +
      Array.from({ length: 30 }, (_, i) => `2024-01-${String(i + 1).padStart(2, "0")},1,2,0.5,${i === 11 ? "null" : 1 + i / 10},100`).join("\n") + "\n");
    await page.setInputFiles("#file", bad);
    await page.waitForSelector("#error:not([hidden])");
    assert.match(await page.textContent("#error"), /bad\.csv:13: column "Close": "null" is not a number/);
    await page.screenshot({ path: join(shots, "bad-file.png") });
  });

  await t.test("redraw time for 1e5 rows while the slider moves", async () => {
    const lines = ["Date,Open,High,Low,Close,Volume"];
    let price = 1000, seed = 7;
    for (let i = 0; i < 100000; i++) {
      seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
      price = Math.max(1, price + (seed / 2 ** 32 - 0.5) * 2);
      const minute = new Date(Date.UTC(2024, 0, 1) + i * 60000).toISOString().slice(0, 16).replace("T", " ");
      lines.push(`${minute},${price.toFixed(2)},${(price + 1).toFixed(2)},${(price - 1).toFixed(2)},${price.toFixed(2)},10`);
    }
    const big = join(work, "minutes.csv");
    writeFileSync(big, lines.join("\n") + "\n");
    await page.setInputFiles("#file", big);
    await page.waitForFunction(() => document.querySelector("#source").textContent.startsWith("minutes.csv"));
    const times = await page.evaluate(async () => {
      const slider = document.querySelector("#period-slider");
      const result = [];
      for (let period = 5; period <= 45; period += 2) {
        const start = performance.now();
        slider.value = String(period);
        slider.dispatchEvent(new Event("input", { bubbles: true }));
        await new Promise((done) => setTimeout(done, 0));
        result.push(window.tavrelPage.panes.lastDrawAt - start);
      }
      return result;
    });
    const sorted = [...times].sort((a, b) => a - b);
    console.log(`redraw for 1e5 rows (period slider, ${times.length} steps, Chromium): median ` +
                `${sorted[sorted.length >> 1].toFixed(1)} ms, max ${sorted.at(-1).toFixed(1)} ms`);
    assert.ok(times.every((ms) => ms > 0), "every step redrew");
    await page.screenshot({ path: join(shots, "minutes-1e5.png") });
  });

  assert.deepEqual(problems, []);
});
