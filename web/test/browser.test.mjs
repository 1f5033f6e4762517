// The built page (build/web, or TAVREL_WEB_ROOT) in Debian's Chromium, driven
// by playwright-core, served on 127.0.0.1 by serve.mjs. Needs the tavrel tool
// (TAVREL_TOOL) for the values and bytes the page must reproduce. Screenshots
// go to build/web/screenshots/; the figures for a million rows are printed.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { startServer } from "../serve.mjs";

const root = resolve(process.env.TAVREL_WEB_ROOT ?? fileURLToPath(new URL("../../build/web/", import.meta.url)));
const sample = fileURLToPath(new URL("../../data/eu-stock-markets.csv", import.meta.url));
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const shots = join(root, "screenshots");
const tool = process.env.TAVREL_TOOL;
const browserPath = process.env.TAVREL_CHROMIUM ?? "/usr/bin/chromium";
const skip = !tool ? "TAVREL_TOOL is not set" : !existsSync(join(root, "index.html")) ? "the page is not built" : false;

let server, url, browser, work;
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
});

after(async () => {
  await browser?.close();
  server?.close();
  if (work && !process.env.TAVREL_KEEP_WORK) rmSync(work, { recursive: true, force: true });
});

// A page in a fresh context; nothing but the page's own server may be asked
// for anything, and every page error is a failure unless the test expects it.
async function openPage({ width = 1280, height = 860, timezoneId = "UTC", locale = "en-US", javaScriptEnabled = true, init, route, wait = true,
                          colorScheme = "light" } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, acceptDownloads: true, timezoneId, locale, javaScriptEnabled, colorScheme });
  const errors = [];
  await context.route("**/*", (request) => {
    const address = request.request().url();
    if (route?.(request)) return undefined;
    if (address.startsWith(url)) return request.continue();
    problems.push(`request to ${address}`);
    return request.abort();
  });
  const page = await context.newPage();
  page.on("pageerror", (error) => errors.push(`page error: ${error.message}`));
  page.on("console", (message) => message.type() === "error" && errors.push(`console: ${message.text()}`));
  if (init) await page.addInitScript(init);
  await page.goto(url);
  page.setDefaultTimeout(15000);
  if (wait) await page.waitForFunction(() => window.tavrelPage && !window.tavrelPage.busy && document.querySelector("#top-pane canvas"));
  page.errors = errors;
  page.done = async () => {
    problems.push(...errors);
    await context.close();
  };
  return page;
}

const idle = (page) => page.waitForFunction(() => !window.tavrelPage.busy);

function toolCsv(file, args) {
  return execFileSync(tool, [...args, file], { maxBuffer: 1 << 30 });
}

function toolRow(csv, firstCell) {
  const lines = csv.toString().split("\n");
  const header = lines[0].split(",");
  const row = lines.find((line) => line.split(",")[0] === firstCell).split(",");
  return Object.fromEntries(header.map((name, i) => [name, row[i]]));
}

// The share of a pane's canvas pixels that are neither blank nor white.
async function inkedShare(page, selector) {
  return page.$eval(`${selector} canvas`, (canvas) => {
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let inked = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 0 && (data[i] < 235 || data[i + 1] < 235 || data[i + 2] < 235)) inked++;
    return inked / (data.length / 4);
  });
}

async function legend(page) {
  return page.evaluate(() => Object.fromEntries([...document.querySelectorAll(".legend .item")].map((item) => {
    const value = item.querySelector(".value");
    return [item.dataset.role, value.dataset.exact ?? value.textContent];
  })));
}

// Puts the mouse on the row whose x value is given, zooming in with the wheel
// until the crosshair can land on that row, and reads the legend.
async function legendAt(page, xValue) {
  const position = () => page.evaluate((x) => {
    const { panes, state } = window.tavrelPage;
    const box = panes.top.over.getBoundingClientRect();
    return { left: box.left + panes.top.valToPos(x, "x"), top: box.top + box.height / 2, index: state.data.x.indexOf(x) };
  }, xValue);
  let at = await position();
  assert.ok(at.index >= 0, `no row at ${xValue}`);
  for (let zoom = 0; ; zoom++) {
    await page.mouse.move(at.left, at.top);
    if (await page.$eval("#readout", (r) => r.dataset.index) === String(at.index)) break;
    assert.ok(zoom < 40, `the crosshair does not reach row ${at.index}`);
    await page.mouse.wheel(0, -300);
    await page.waitForTimeout(20);
    at = await position();
  }
  return legend(page);
}

async function dropFile(page, name, text) {
  await page.evaluate(([fileName, content]) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([content], fileName, { type: "text/csv" }));
    document.querySelector("#chart").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, [name, text]);
  await page.waitForFunction((fileName) => document.querySelector("#status").textContent.startsWith(fileName) &&
    !window.tavrelPage.busy, name);
}

// The visible span, its rows and both panes' scales.
function chartState(page) {
  return page.evaluate(() => {
    const { panes, state } = window.tavrelPage;
    const { first, last } = panes.visibleRows();
    const scale = (plot, key) => [plot.scales[key].min, plot.scales[key].max];
    return { first, last, rows: last - first + 1, n: state.data.x.length, view: { ...panes.view },
             topX: scale(panes.top, "x"), bottomX: scale(panes.bottom, "x"), topY: scale(panes.top, "y"),
             bottomY: scale(panes.bottom, "y"), drawn: panes.top.data[0].length, width: panes.top.over.clientWidth,
             paneWidth: panes.hosts.top.clientWidth,
             // The points each line is drawn through (at a row kept for another line a value is undefined).
             points: [panes.top.data[1], panes.top.data[2], panes.bottom.data[1]].map((values) => values.filter((v) => v !== undefined).length) };
  });
}

async function wheel(page, selector, steps, deltaX, deltaY) {
  const box = await page.locator(`${selector} .u-over`).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let i = 0; i < steps; i++) await page.mouse.wheel(deltaX, deltaY);
  await page.waitForTimeout(50);
}

async function dragAcross(page, selector, fromShare, toShare) {
  const box = await page.locator(`${selector} .u-over`).boundingBox();
  await page.mouse.move(box.x + box.width * fromShare, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * toShare, box.y + box.height / 2, { steps: 5 });
  await page.mouse.up();
}

function priceFile(rows, { start = Date.UTC(2024, 0, 1), step = 86400000, price = (i) => 100 + Math.sin(i / 20), date } = {}) {
  const lines = ["Date,Close"];
  for (let i = 0; i < rows; i++) {
    const when = date ? date(i) : new Date(start + i * step).toISOString().slice(0, 10);
    lines.push(`${when},${price(i)}`);
  }
  return lines.join("\n") + "\n";
}

async function runAxe(page) {
  await page.evaluate(axeSource);
  return page.evaluate(async () => (await window.axe.run(document, { resultTypes: ["violations"] })).violations
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`));
}

// TAVREL_WEB_ONLY=WORD runs only the parts whose names hold WORD.
function part(t, name, body) {
  const only = process.env.TAVREL_WEB_ONLY;
  return t.test(name, { skip: only && !name.includes(only) ? `not ${only}` : false }, body);
}

test("the page", { skip }, async (t) => {
  await part(t, "opens with the sample drawn, panes that fill the window and a legend before any hover", async () => {
    const page = await openPage({ width: 1920, height: 1080 });
    assert.match(await page.textContent("#status"), /eu-stock-markets\.csv: 1860 rows, comma-separated/);
    assert.equal(await page.$eval("#column", (s) => s.selectedOptions[0].textContent), "DAX");
    assert.ok(await inkedShare(page, "#top-pane") > 0.02, "price pane blank");
    assert.ok(await inkedShare(page, "#bottom-pane") > 0.02, "oscillator pane blank");
    const heights = await page.evaluate(() => [...document.querySelectorAll(".u-over")].reduce((sum, o) => sum + o.clientHeight, 0));
    assert.ok(heights > 0.7 * 1080, `the plots take ${heights} px of 1080`);
    const last = toolCsv(sample, ["--column", "DAX"]).toString().trimEnd().split("\n").at(-1).split(",");
    const shown = await legend(page);
    assert.deepEqual([shown.date, shown.price, shown.filter, shown.oscillator], [last[0], last[1], last[5], last[6]]);
    const digits = await page.evaluate(() => [...document.querySelectorAll("#readout .value")].map((v) => v.textContent));
    assert.deepEqual(digits.slice(1), ["5473.72", Number(last[5]).toFixed(2)], "the legend's digits are the price's");
    // The bar between the panes, from the keyboard.
    const topHeight = () => page.$eval("#top-pane", (pane) => pane.clientHeight);
    const before = await topHeight();
    await page.focus("#separator");
    for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowDown");
    await page.waitForTimeout(100);
    assert.ok(await topHeight() > before + 100, "the separator moved");
    for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowUp");
    await page.waitForTimeout(100);
    await page.screenshot({ path: join(shots, "desktop-1920x1080.png") });
    const readout = await legendAt(page, 1000);
    assert.equal(readout.date, "1000");
    assert.equal(readout.filter, toolRow(toolCsv(sample, ["--column", "DAX"]), "1000").filter);
    const labels = await page.evaluate(() => [...document.querySelectorAll(".crosshair-label")].filter((l) => !l.hidden).map((l) => l.textContent));
    assert.equal(labels.length, 2, "a label on each axis of the pane under the pointer");
    assert.equal(labels[1], "1000");
    await page.screenshot({ path: join(shots, "desktop-crosshair.png") });
    await page.done();
    const phone = await openPage({ width: 390, height: 844 });
    await phone.mouse.move(250, 500);
    await phone.screenshot({ path: join(shots, "phone-390x844.png") });
    const overflow = await phone.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(overflow <= 390, `the page is ${overflow} px wide on a 390 px phone`);
    await phone.done();
  });

  await part(t, "periods: the slider and the boxes give the tool's values; a box applies only a whole, valid number", async () => {
    const page = await openPage();
    await page.focus("#period-slider");
    for (let i = 0; i < 10; i++) await page.keyboard.press("ArrowRight");
    await idle(page);
    assert.equal(await page.inputValue("#period"), "20");
    const moved = await legendAt(page, 1000);
    const expected = toolRow(toolCsv(sample, ["--column", "DAX", "--period", "20"]), "1000");
    assert.deepEqual([moved.price, moved.filter, moved.oscillator], [expected.DAX, expected.filter, expected.oscillator]);
    const applied = () => page.evaluate(() => window.tavrelPage.state.drawnPeriods.period);
    // Half typed: nothing drawn until Enter.
    await page.click("#period", { clickCount: 3 });
    await page.keyboard.type("12", { delay: 30 });
    assert.equal(await applied(), 20, "a half-typed number was drawn");
    await page.keyboard.type("0");
    await page.keyboard.press("Enter");
    await idle(page);
    assert.equal(await applied(), 120);
    for (const [text, message] of [["2147483648", /period 2147483648 is too large/], ["2", /period 2 is too small: below 4/],
                                   ["1.5", /"1.5" is not a whole number/]]) {
      await page.fill("#period", text);
      await page.press("#period", "Enter");
      assert.equal(await page.getAttribute("#period", "aria-invalid"), "true", text);
      const described = await page.$eval("#period", (box) => document.getElementById(box.getAttribute("aria-describedby")).textContent);
      assert.match(described, message);
      assert.equal(await page.isDisabled("#download"), true, "a download from an invalid period");
      assert.equal(await applied(), 120);
      if (text === "2147483648") await page.screenshot({ path: join(shots, "invalid-period.png") });
    }
    // A pause applies too.
    await page.fill("#period", "30");
    await page.waitForFunction(() => window.tavrelPage.state.drawnPeriods.period === 30, null, { timeout: 5000 });
    assert.equal(await page.getAttribute("#period", "aria-invalid"), null);
    assert.equal(await page.isDisabled("#download"), false);
    await page.done();
  });

  await part(t, "the downloaded CSV is the tool's output, byte for byte", async () => {
    const page = await openPage();
    for (const [box, value] of [["#period", "20"], ["#hp", "30"]]) {
      await page.fill(box, value);
      await page.press(box, "Enter");
    }
    await idle(page);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    const saved = join(work, "download.csv");
    await download.saveAs(saved);
    const expected = toolCsv(sample, ["--column", "DAX", "--period", "20", "--hp-period", "30"]);
    assert.ok(readFileSync(saved).equals(expected), `${saved} differs from the tool's output`);
    await page.done();
  });

  await part(t, "zoom: drag, wheel, swipe and keys move both panes inside the data; a double click resets both", async () => {
    const page = await openPage();
    await dragAcross(page, "#top-pane", 0.3, 0.4);
    let s = await chartState(page);
    assert.ok(s.rows > 100 && s.rows < 300, `${s.rows} rows after a drag`);
    assert.deepEqual(s.bottomX, s.topX);
    await page.dblclick("#bottom-pane .u-over");
    s = await chartState(page);
    const prices = await page.evaluate(() => Array.from(window.tavrelPage.state.data.price));
    assert.equal(s.rows, s.n);
    assert.ok(s.topY[0] <= Math.min(...prices) && s.topY[1] >= Math.max(...prices), `price scale ${s.topY} after the reset`);
    await dragAcross(page, "#bottom-pane", 0.5, 0.6);
    s = await chartState(page);
    assert.ok(s.rows < 300);
    assert.deepEqual(s.topX, s.bottomX, "a drag in the lower pane zooms the upper too");
    await page.dblclick("#top-pane .u-over");
    // 30 small trackpad steps zoom a little, not to nothing.
    await wheel(page, "#top-pane", 30, 0, -4);
    s = await chartState(page);
    assert.ok(s.rows > 1000 && s.rows < 1860, `${s.rows} rows after 30 small wheel steps`);
    await wheel(page, "#top-pane", 100, 0, -200);
    s = await chartState(page);
    assert.equal(s.rows, 10, "zoomed in to ten rows, no further");
    await wheel(page, "#bottom-pane", 100, 0, 200);
    s = await chartState(page);
    assert.deepEqual([s.rows, s.view.min, s.view.max], [1860, 1, 1860], "zoomed out to all rows, no further");
    await wheel(page, "#bottom-pane", 5, 0, -100);
    s = await chartState(page);
    assert.ok(s.rows < 1860, `${s.rows} rows after a wheel zoom in the lower pane`);
    assert.deepEqual(s.topX, s.bottomX, "a wheel zoom in the lower pane zooms the upper too");
    await page.dblclick("#bottom-pane .u-over");
    await wheel(page, "#top-pane", 10, 0, -100);
    const before = await chartState(page);
    await wheel(page, "#top-pane", 3, 120, 0);
    s = await chartState(page);
    assert.ok(Math.abs(s.rows - before.rows) <= 1, `a sideways swipe pans, it does not zoom: ${before.rows} rows, then ${s.rows}`);
    assert.ok(s.first > before.first);
    await wheel(page, "#top-pane", 200, 300, 0);
    s = await chartState(page);
    assert.equal(s.view.max, 1860, "panned to the end, not past it");
    // The keyboard, from the page's first control on.
    await page.dblclick("#top-pane .u-over");
    await page.click("h1");
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "file", "the file picker takes the focus first");
    await page.focus("#chart");
    for (let i = 0; i < 5; i++) await page.keyboard.press("+");
    s = await chartState(page);
    assert.ok(s.rows < 700, `${s.rows} rows after five +`);
    const zoomedIn = s;
    await page.keyboard.press("Home");
    s = await chartState(page);
    assert.equal(s.first, 0);
    assert.ok(Math.abs(s.rows - zoomedIn.rows) <= 1);
    await page.keyboard.press("ArrowRight");
    assert.ok((await chartState(page)).first > 0);
    await page.keyboard.press("0");
    assert.equal((await chartState(page)).rows, 1860);
    // Touch: two fingers apart zoom in, one finger pans.
    const box = await page.locator("#top-pane .u-over").boundingBox();
    await page.evaluate(({ x, y, w }) => {
      const over = document.querySelector("#top-pane .u-over");
      const send = (type, id, clientX) => over.dispatchEvent(new PointerEvent(type, { pointerId: id, pointerType: "touch", clientX, clientY: y, bubbles: true }));
      send("pointerdown", 1, x + w * 0.45); send("pointerdown", 2, x + w * 0.55);
      send("pointermove", 1, x + w * 0.25); send("pointermove", 2, x + w * 0.75);
      send("pointerup", 1, x + w * 0.25); send("pointerup", 2, x + w * 0.75);
    }, { x: box.x, y: box.y + box.height / 2, w: box.width });
    s = await chartState(page);
    assert.ok(s.rows > 300 && s.rows < 500, `${s.rows} rows after a fivefold pinch`);
    const pinched = s;
    await page.evaluate(({ x, y, w }) => {
      const over = document.querySelector("#top-pane .u-over");
      const send = (type, clientX) => over.dispatchEvent(new PointerEvent(type, { pointerId: 3, pointerType: "touch", clientX, clientY: y, bubbles: true }));
      send("pointerdown", x + w * 0.5); send("pointermove", x + w * 0.3); send("pointerup", x + w * 0.3);
    }, { x: box.x, y: box.y + box.height / 2, w: box.width });
    s = await chartState(page);
    assert.ok(Math.abs(s.rows - pinched.rows) <= 1);
    await page.mouse.move(box.x + box.width * 0.6, box.y + box.height * 0.4);
    await page.screenshot({ path: join(shots, "zoomed.png") });
    assert.ok(s.first > pinched.first, "a finger moved left shows later rows");
    await page.done();
  });

  await part(t, "the price scale holds the warm-up's prices too", async () => {
    const page = await openPage();
    await page.fill("#hp", "365");
    await page.press("#hp", "Enter");
    await idle(page);
    const s = await chartState(page);
    const prices = await page.evaluate(() => Array.from(window.tavrelPage.state.data.price));
    assert.ok(s.topY[0] <= Math.min(...prices), `the scale starts at ${s.topY[0]}, the lowest price is ${Math.min(...prices)}`);
    await page.done();
  });

  await part(t, "axis labels are readable at any magnitude", async () => {
    const page = await openPage();
    const cases = [
      ["tiny.csv", priceFile(300, { price: (i) => (1e-4 * (1.2 + 0.2 * Math.sin(i / 15))).toPrecision(6) })],
      ["huge.csv", priceFile(300, { price: (i) => (1e15 * (1.5 + 0.5 * Math.sin(i / 15))).toPrecision(6) })],
    ];
    for (const [name, text] of cases) {
      await dropFile(page, name, text);
      const labels = await page.evaluate(() => [window.tavrelPage.panes.top, window.tavrelPage.panes.bottom].map((p) => p.axes[1]._values));
      for (const [pane, values] of labels.entries()) {
        assert.ok(values.length >= 2, `${name}, pane ${pane}: ${values}`);
        assert.equal(new Set(values).size, values.length, `${name}, pane ${pane}: labels repeat: ${values}`);
        assert.ok(values.every((v) => v !== "-0" && v.length <= 9), `${name}, pane ${pane}: ${values}`);
      }
    }
    await page.done();
  });

  await part(t, "the time axis is the file's clock: sessions without nights, opens labelled, in New York and Berlin", async () => {
    // Six sessions of one-minute bars, 09:30 to 15:59, over a weekend: naive, and with the offset New York writes.
    const days = [4, 5, 6, 7, 8, 11];
    const file = (offset) => {
      const lines = ["Date,Close"];
      for (const day of days)
        for (let minute = 0; minute < 390; minute++) {
          const at = new Date(Date.UTC(2024, 2, day, 9, 30 + minute)).toISOString().slice(0, 19);
          lines.push(`${offset ? at + (day < 10 ? "-05:00" : "-04:00") : at.replace("T", " ")},${(100 + Math.sin(minute / 30) + day).toFixed(2)}`);
        }
      return lines.join("\n") + "\n";
    };
    const table = [
      // zone, locale, the label of the first session's open, the last row as written
      ["America/New_York", "en-US", "09:30 AM\nMar 4", false],
      ["Europe/Berlin", "de-DE", "09:30\n4. März", false],
      ["America/New_York", "en-US", "09:30 AM\nMar 4", true],
      ["Europe/Berlin", "de-DE", "09:30\n4. März", true],
    ];
    for (const [timezoneId, locale, firstOpen, offset] of table) {
      const what = `${timezoneId}, ${offset ? "offsets" : "naive"}`;
      const shot = timezoneId === "America/New_York" && !offset;
      const page = await openPage({ timezoneId, locale, ...(shot ? { width: 1920, height: 1080 } : {}) });
      const name = offset ? "offset-session.csv" : "session.csv";
      const text = file(offset);
      await dropFile(page, name, text);
      const s = await chartState(page);
      const n = days.length * 390;
      assert.equal(s.n, n);
      assert.deepEqual(s.topX, [0, n - 1], `${what}: bars by row, no room for nights and weekends`);
      const axis = () => page.evaluate(() => {
        const { panes } = window.tavrelPage;
        return panes.bottom.axes[0]._splits.map((x, i) => ({ x, label: panes.bottom.axes[0]._values[i] }));
      });
      const ticks = await axis();
      for (const [i, day] of days.entries()) {
        const open = ticks.find((tick) => tick.x === i * 390);
        assert.ok(open, `${what}: no tick at the open of March ${day}: ${JSON.stringify(ticks)}`);
        assert.match(open.label, locale === "en-US" ? /^09:30 AM\n/ : /^09:30\n/, `${what}: March ${day} opens at ${open.label}`);
      }
      assert.equal(ticks[0].label, firstOpen, what);
      // Zoomed in, every tick is within the session's hours.
      await page.focus("#chart");
      for (let i = 0; i < 8; i++) await page.keyboard.press("+");
      const hours = (await axis()).map(({ label }) => {
        const [, hour, minute, half] = /(\d\d):(\d\d)(?: (AM|PM))?/.exec(label);
        return (Number(hour) % 12) + (half === "PM" || (!half && Number(hour) >= 12) ? 12 : 0) + Number(minute) / 60;
      });
      assert.ok(hours.length >= 3 && hours.every((h) => h >= 9.5 && h < 16), `${what}: ticks at ${hours}`);
      // The legend and the crosshair write the row's date as the file does.
      await page.keyboard.press("0");
      assert.equal((await legend(page)).date, text.trimEnd().split("\n").at(-1).split(",")[0], what);
      await page.done();
      if (!shot) continue;
      for (const [width, height] of [[1920, 1080], [390, 844]]) {
        const view = await openPage({ timezoneId, locale, width, height });
        await dropFile(view, name, text);
        await view.screenshot({ path: join(shots, `sessions-new-york-${width}x${height}.png`) });
        await view.done();
      }
    }
  });

  await part(t, "the tool's defaults: the column, the decimal mark and the order are the tool's, charted and downloaded", async () => {
    const day = (i) => new Date(Date.UTC(2024, 0, 1 + i));
    // Without a volume the German header decides that "1.214" has a decimal comma. (With a volume
    // written 1000 the two signs disagree and the tool asks for --decimal.)
    const germanNoVolume = ["Datum;Eröffnung;Schluss"], yahoo = ["Date,Open,High,Low,Close*,Adj Close**,Volume"];
    const newest = ["Date,Close"];
    for (let i = 0; i < 300; i++) {
      const d = day(i), dd = String(d.getUTCDate()).padStart(2, "0"), mm = String(d.getUTCMonth() + 1).padStart(2, "0");
      const p = 1.2 + 0.01 * Math.sin(i / 9);
      germanNoVolume.push(`${dd}.${mm}.${d.getUTCFullYear()};${(p - 0.002).toFixed(3)};${p.toFixed(3)}`);
      yahoo.push(`${d.toISOString().slice(0, 10)},${(p * 50).toFixed(2)},${(p * 51).toFixed(2)},${(p * 49).toFixed(2)},${(p * 50 + 1).toFixed(2)},${(p * 48).toFixed(2)},${1000 + i}`);
      newest.splice(1, 0, `${mm}/${dd}/${d.getUTCFullYear()},${(p * 80).toFixed(2)}`);
    }
    const table = [
      // file, lines, the column the tool computes, the decimal mark it decides on
      ["schluss-ohne-volumen.csv", germanNoVolume, "Schluss", ","],
      ["yahoo.csv", yahoo, "Close*", "."],
      ["newest-first-us.csv", newest, "Close", "."],
    ];
    const page = await openPage();
    for (const [name, lines, column, mark] of table) {
      const path = join(work, name);
      writeFileSync(path, lines.join("\n") + "\n");
      const { stdout, stderr, status: exit } = spawnSync(tool, [path], { maxBuffer: 1 << 26 });
      assert.equal(exit, 0, stderr.toString());
      await dropFile(page, name, readFileSync(path, "utf8"));
      assert.equal(await page.$eval("#column", (select) => select.selectedOptions[0].textContent), column, name);
      // The tool's notes, word for word.
      const notes = stderr.toString().trimEnd().split("\n").filter(Boolean).map((line) => line.replace(/^tavrel: /, "").replace(`${path}: `, ""));
      const status = await page.textContent("#status");
      for (const note of notes) assert.ok(status.includes(note), `${name}: the page says "${status}", the tool "${note}"`);
      assert.equal(await page.textContent("#error"), "", name);
      // In time order, and the last row's values are the tool's.
      const x = await page.evaluate(() => Array.from(window.tavrelPage.state.data.x));
      assert.ok(x.every((v, i) => i === 0 || v > x[i - 1]), `${name}: the chart is in time order`);
      const out = stdout.toString().trimEnd().split("\n");
      const header = out[0].split(/[,;]/), delimiter = out[0].includes(";") ? ";" : ",";
      const newestRow = (name === "newest-first-us.csv" ? out[1] : out.at(-1)).split(delimiter);
      const shown = await legend(page);
      assert.deepEqual([shown.filter, shown.oscillator], [newestRow.at(-2), newestRow.at(-1)], `${name}: the last row`);
      const cell = newestRow[header.indexOf(column)];
      const price = await page.evaluate(() => window.tavrelPage.state.data.price.at(-1));
      assert.equal(price, Math.fround(Number(mark === "," ? cell.replace(/\./g, "").replace(",", ".") : cell)), `${name}: the price ${cell}`);
      if (delimiter === ";") assert.match(notes.join("\n"), new RegExp(`^'\\${mark}' read as the decimal mark`, "m"), `${name}: the tool's decision`);
      const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
      const saved = join(work, `saved-${name}`);
      await download.saveAs(saved);
      assert.ok(readFileSync(saved).equals(stdout), `${name}: the download is the tool's bytes`);
    }
    await page.done();
  });

  await part(t, "several symbols: a picker charts the chosen one, by mouse or keyboard; the download is the whole file", async () => {
    const lines = ["Symbol,Date,Close"];
    for (const [symbol, base] of [["ZZZ", 50], ["AAA", 300]])
      for (let i = 0; i < 120; i++) lines.push(`${symbol},${new Date(Date.UTC(2024, 0, 1 + i)).toISOString().slice(0, 10)},${(base + 5 * Math.sin(i / 7)).toFixed(2)}`);
    const path = join(work, "symbols.csv");
    writeFileSync(path, lines.join("\n") + "\n");
    const expected = toolCsv(path, []);
    const rows = expected.toString().trimEnd().split("\n").slice(1).map((line) => line.split(","));
    const page = await openPage();
    assert.equal(await page.isVisible("#symbol"), false, "no picker for a file of one series");
    await dropFile(page, "symbols.csv", lines.join("\n") + "\n");
    assert.deepEqual(await page.$$eval("#symbol option", (options) => options.map((o) => o.textContent)), ["ZZZ", "AAA"]);
    assert.deepEqual(await runAxe(page), [], "with the symbol picker");
    const charted = async (symbol) => {
      const mine = rows.filter((cells) => cells[0] === symbol);
      const shown = await page.evaluate(() => Array.from(window.tavrelPage.state.data.price));
      assert.deepEqual(shown, mine.map((cells) => Math.fround(Number(cells[2]))), `the prices of ${symbol}`);
      assert.deepEqual([(await legend(page)).filter], [mine.at(-1)[3]], `the filter of ${symbol}`);
    };
    await charted("ZZZ");
    await page.selectOption("#symbol", { label: "AAA" });
    await idle(page);
    await charted("AAA");
    assert.match(await page.textContent("#status"), /^symbols\.csv: 120 rows of "AAA", /);
    await page.screenshot({ path: join(shots, "symbol-picker.png") });
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    const saved = join(work, "symbols-out.csv");
    await download.saveAs(saved);
    assert.ok(readFileSync(saved).equals(expected), "the whole file as the tool writes it");
    await page.focus("#symbol");
    await page.keyboard.press("ArrowUp");
    await idle(page);
    await charted("ZZZ");
    await page.done();
  });

  await part(t, "a file without a close column: the tool's error, and its columns to choose from", async () => {
    const path = join(work, "no-close.csv");
    writeFileSync(path, "Date,Open,High,Low,Volume\n" + Array.from({ length: 60 }, (_, i) =>
      `${new Date(Date.UTC(2024, 0, 1 + i)).toISOString().slice(0, 10)},${(10 + Math.sin(i / 5)).toFixed(2)},11,9,${100 + i}`).join("\n") + "\n");
    let toolError = "";
    try { toolCsv(path, []); } catch (error) { toolError = error.stderr.toString(); }
    const page = await openPage();
    assert.equal(await page.isVisible("#retry-column"), false);
    await page.setInputFiles("#file", path);
    await page.waitForFunction(() => document.querySelector("#error").textContent !== "");
    assert.equal(await page.textContent("#error"), toolError.trimEnd().replace(/^tavrel: /, "").replace(path, "no-close.csv"));
    assert.match(await page.textContent("#status"), /^eu-stock-markets\.csv/, "the previous chart stays");
    assert.deepEqual(await page.$$eval("#retry-column option", (options) => options.map((o) => o.textContent)),
                     ["choose…", "Date", "Open", "High", "Low", "Volume"]);
    assert.match(await page.$eval("#retry-column", (select) => select.labels[0].textContent), /^Chart a column of no-close\.csv/);
    assert.deepEqual(await runAxe(page), [], "with the columns offered");
    await page.screenshot({ path: join(shots, "columns-offered.png") });
    await page.selectOption("#retry-column", { label: "Open" });
    await page.waitForFunction(() => document.querySelector("#status").textContent.startsWith("no-close.csv") && !window.tavrelPage.busy);
    assert.equal(await page.textContent("#error"), "");
    assert.equal(await page.isVisible("#retry-column"), false);
    assert.equal(await page.$eval("#column", (select) => select.selectedOptions[0].textContent), "Open");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    const saved = join(work, "no-close-out.csv");
    await download.saveAs(saved);
    assert.ok(readFileSync(saved).equals(toolCsv(path, ["--column", "Open"])), "the tool's bytes with --column Open");
    await page.done();
  });

  await part(t, "a refusal that a choice settles: the engine's choices as controls, the download tavrel's with the one chosen", async () => {
    const cases = fileURLToPath(new URL("../../tests/tool/cases/", import.meta.url));
    // Each: the case's file, then each panel in turn - its choices as the engine names them and the one taken
    // (a button, or a list's option by keyboard) - and the tool's bytes with those options (or the case that pins them).
    const table = [
      { file: "decimal/tab-three-decimals-undecided/in.tsv", steps: [[[".", ","], ","]], args: ["--decimal", ","] },
      { file: "decimal/tab-three-decimals-undecided/in.tsv", steps: [[[".", ","], "."]], args: ["--decimal", "."] },
      { file: "decimal/semicolon-german-ungrouped-volume/in.csv", steps: [[[".", ","], ","]], args: ["--decimal", ","] },
      { file: "dates/unreadable-date-column-asks-order/in.csv", steps: [[["file"], "file"]], args: ["--order", "file"] },
      { file: "symbols/one-symbol-unordered-asks-order/in.csv", steps: [[["file"], "file"]], args: ["--order", "file"], symbol: "BBB" },
      { file: "headerless/kline-first-line-is-data/in.csv", steps: [[["none"], "none"], [["1", "2", "3", "4", "5", "6"], "5"]],
        expected: "headerless/kline-no-header-column-5/expout" },
      { file: "header/ticker-first-line-is-data/tickers.csv", steps: [[["none"], "none"], [null, "3"]], args: ["--no-header", "--column", "3"] },
    ];
    const page = await openPage({ width: 390, height: 844 });
    for (const { file, steps, args, expected, symbol } of table) {
      const path = join(cases, file), name = file.split("/").at(-1), what = `${file} ${JSON.stringify(steps)}`;
      await page.setInputFiles("#file", path);
      for (const [choices, taken] of steps) {
        await page.waitForFunction(() => !document.querySelector("#remedy").hidden && !window.tavrelPage.busy);
        assert.notEqual(await page.textContent("#error"), "", what);
        const offered = await page.$$eval("#remedy [data-choice]", (controls) => controls.map((c) => c.dataset.choice));
        if (choices) assert.deepEqual(offered, choices, `${what}: the choices offered`);
        const listed = await page.$$eval("#remedy option", (options) => options.map((o) => o.dataset.choice));
        if (listed.length) {
          const at = listed.indexOf(taken);
          assert.ok(at > 0, `${what}: no choice ${taken} in ${offered}`);
          await page.focus("#remedy select");
          for (let i = 0; i < at; i++) await page.keyboard.press("ArrowDown");
          await page.keyboard.press("Tab");
          await page.keyboard.press("Enter");
        } else {
          await page.focus(`#remedy button[data-choice="${taken}"]`);
          await page.keyboard.press("Enter");
        }
        await page.waitForFunction(() => window.tavrelPage.busy);
      }
      await page.waitForFunction((file) => document.querySelector("#status").textContent.startsWith(file) && !window.tavrelPage.busy, name);
      assert.equal(await page.textContent("#error"), "", what);
      assert.equal(await page.isVisible("#remedy"), false, `${what}: the panel is put away`);
      const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
      const saved = join(work, "remedy-out.csv");
      await download.saveAs(saved);
      const bytes = expected ? readFileSync(join(cases, expected)) : toolCsv(path, args);
      assert.ok(readFileSync(saved).equals(bytes), `${what}: not the tool's bytes with ${args ?? expected}`);
      if (symbol) {
        // Another symbol is charted with the options chosen, not refused again.
        await page.selectOption("#symbol", { label: symbol });
        await page.waitForFunction((picked) => window.tavrelPage.state.drawn.symbol === picked && !window.tavrelPage.busy,
                                   await page.$eval("#symbol", (select) => Number(select.value)));
        assert.equal(await page.textContent("#error"), "", `${what}: symbol ${symbol}`);
      }
    }
    await page.setInputFiles("#file", join(cases, "decimal/tab-three-decimals-undecided/in.tsv"));
    await page.waitForFunction(() => !document.querySelector("#remedy").hidden && !window.tavrelPage.busy);
    const seen = await page.evaluate(() => {
      const band = document.querySelector("#messages").getBoundingClientRect(), error = document.querySelector("#error").getBoundingClientRect();
      const last = [...document.querySelectorAll("#remedy button")].at(-1).getBoundingClientRect();
      return { errorTop: error.top - band.top, panelInView: last.bottom <= band.bottom && last.bottom <= innerHeight,
               errorFirst: error.bottom <= document.querySelector("#remedy").getBoundingClientRect().top };
    });
    assert.ok(seen.errorTop < 8 && seen.errorFirst && seen.panelInView, `at 390x844: ${JSON.stringify(seen)}`);
    await page.screenshot({ path: join(shots, "remedy-390x844.png") });
    assert.deepEqual(await runAxe(page), [], "with a choice offered");
    await page.done();
    const dark = await openPage({ colorScheme: "dark" });
    await dark.setInputFiles("#file", join(cases, "headerless/kline-first-line-is-data/in.csv"));
    await dark.waitForFunction(() => !document.querySelector("#remedy").hidden && !window.tavrelPage.busy);
    assert.deepEqual(await runAxe(dark), [], "dark, with a button offered");
    await dark.click('#remedy button[data-choice="none"]');
    await dark.waitForFunction(() => document.querySelector("#remedy select") && !window.tavrelPage.busy);
    assert.deepEqual(await runAxe(dark), [], "dark, with a list offered");
    await dark.screenshot({ path: join(shots, "remedy-dark.png") });
    await dark.done();
  });

  await part(t, "a column by its place: a header with a numeric name charts and downloads the column picked", async () => {
    const path = join(work, "numeric-name.csv");
    writeFileSync(path, "Date,Close,2\n" + Array.from({ length: 40 }, (_, i) =>
      `${new Date(Date.UTC(2024, 0, 1 + i)).toISOString().slice(0, 10)},${(100 + 3 * Math.sin(i / 4)).toFixed(2)},${(7 + (i % 5)).toFixed(1)}`).join("\n") + "\n");
    const page = await openPage();
    await dropFile(page, "numeric-name.csv", readFileSync(path, "utf8"));
    const picked = () => page.$eval("#column", (select) => select.selectedOptions[0].textContent);
    const download = async (saved) => {
      const [file] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
      await file.saveAs(join(work, saved));
      return readFileSync(join(work, saved));
    };
    assert.equal(await picked(), "Close");
    assert.ok((await download("numeric-default.csv")).equals(toolCsv(path, ["--column", "Close"])), "the default: Close's bytes");
    for (const [column, args] of [["2", ["--column", "3"]], ["Close", ["--column", "Close"]]]) {
      await page.selectOption("#column", { label: column });
      await idle(page);
      assert.equal(await picked(), column, "the picker keeps the choice");
      const price = await page.evaluate(() => window.tavrelPage.state.data.price.at(-1));
      const last = toolCsv(path, args).toString().trimEnd().split("\n").at(-1).split(",");
      assert.equal(price, Math.fround(Number(last[column === "Close" ? 1 : 2])), `${column}: the charted price`);
      assert.ok((await download(`numeric-${column}.csv`)).equals(toolCsv(path, args)), `${column}: the tool's bytes`);
    }
    await page.done();
  });

  await part(t, "the legend writes prices with the file's own decimals, times on the locale's clock", async () => {
    const day = (i) => new Date(Date.UTC(2024, 0, 1 + i)).toISOString().slice(0, 10);
    const shown = (page) => page.evaluate(() => [...document.querySelectorAll(".legend .item")].map((item) =>
      [item.dataset.role, item.querySelector(".value").textContent]));
    const table = [
      // name, the file's lines, the legend's texts (role, text) that must be there
      ["tiny.csv", ["Date,Close", ...Array.from({ length: 30 }, (_, i) => `${day(i)},${["2.75e-5", "3e-5", "2.5e-5"][i % 3]}`)],
       [["price", "0.0000250"]]],
      ["cents.csv", ["Date,Close", ...Array.from({ length: 30 }, (_, i) => `${day(i)},${["100.10", "100.20", "100.50"][i % 3]}`)],
       [["price", "100.50"]]],
      ["epoch.csv", ["Time,Close", ...Array.from({ length: 30 }, (_, i) => `${1704073140 + 60 * i},${100 + (i % 4)}`)],
       [["date", "Jan 1, 2024, 02:08 AM (1704074880)"]]],
    ];
    const page = await openPage();
    for (const [name, lines, expected] of table) {
      await dropFile(page, name, lines.join("\n") + "\n");
      const texts = await shown(page);
      for (const [role, text] of expected)
        assert.deepEqual(texts.find(([r]) => r === role), [role, text], `${name}: ${JSON.stringify(texts)}`);
    }
    await page.done();
  });

  await part(t, "gzip: the tool's own errors for a broken file, the bytes and a plain name for a whole one", async () => {
    const cases = fileURLToPath(new URL("../../tests/tool/cases/inputs/", import.meta.url));
    const errorPage = await openPage();
    // Chromium unpacks one member and refuses what follows; the tool reads on.
    for (const folder of ["gzip-cut-short", "gzip-damaged", "gzip-trailing-garbage"]) {
      const expected = readFileSync(join(cases, folder, "experr"), "utf8").trimEnd().replace(/^tavrel: /, "");
      await errorPage.setInputFiles("#file", join(cases, folder, "prices.csv.gz"));
      await errorPage.waitForFunction((text) => document.querySelector("#error").textContent === text, expected,
                                      { timeout: 10000 }).catch(() => {});
      assert.equal(await errorPage.textContent("#error"), expected, folder);
    }
    let page = errorPage;
    for (const folder of ["gzip-two-members", "gzip-file"]) {
      await page.done();
      page = await openPage();  // no earlier file's status to be taken for this one's
      const whole = join(cases, folder, "prices.csv.gz");
      await page.setInputFiles("#file", whole);
      await page.waitForFunction(() => document.querySelector("#status").textContent.startsWith("prices.csv.gz") && !window.tavrelPage.busy);
      assert.equal(await page.textContent("#error"), "", folder);
      const [file] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
      assert.equal(file.suggestedFilename(), "prices-tavrel-p10-hp48.csv");
      await file.saveAs(join(work, "gzip-out.csv"));
      assert.ok(readFileSync(join(work, "gzip-out.csv")).equals(toolCsv(whole, [])), `${folder}: the tool's bytes`);
    }
    await page.fill("#period", "12");
    await page.press("#period", "Enter");
    await idle(page);
    assert.equal(await page.evaluate(() => window.tavrelPage.timings.redraw.length), 1, "a redraw is timed");
    await page.done();
  });

  await part(t, "a file the tool writes is drawn however short; at 390x844 an error comes first and is read whole", async () => {
    const page = await openPage();
    for (const rows of [0, 1, 2, 5]) {
      const name = `short-${rows}.csv`, path = join(work, name);
      writeFileSync(path, priceFile(rows));
      await dropFile(page, name, readFileSync(path, "utf8"));
      assert.equal(await page.textContent("#error"), "", `${rows} rows`);
      assert.match(await page.textContent("#status"), new RegExp(`^${name}: ${rows} rows`));
      const [file] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
      await file.saveAs(join(work, `out-${name}`));
      assert.ok(readFileSync(join(work, `out-${name}`)).equals(toolCsv(path, [])), `${rows} rows: the tool's bytes`);
    }
    await page.done();
    const narrow = await openPage({ width: 390, height: 844 });
    const bad = join(work, "narrow-bad.csv");
    writeFileSync(bad, "Date,Close\n2024-01-01,1\n2024-01-02,null\n");
    await narrow.setInputFiles("#file", bad);
    await narrow.waitForFunction(() => document.querySelector("#error").textContent !== "");
    const seen = await narrow.evaluate(() => {
      const band = document.querySelector("#messages").getBoundingClientRect(), error = document.querySelector("#error");
      const box = error.getBoundingClientRect();
      return { top: box.top - band.top, bottom: band.bottom - box.bottom, size: parseFloat(getComputedStyle(error).fontSize) };
    });
    assert.ok(seen.top < 8 && seen.bottom >= 0 && seen.size >= 13, `the error in the band: ${JSON.stringify(seen)}`);
    await narrow.screenshot({ path: join(shots, "error-390x844.png") });
    await narrow.done();
  });

  await part(t, "without a mouse or eyes: the arrows read out bar by bar, a table of the rows in view, a dark theme", async () => {
    const rows = toolCsv(sample, ["--column", "DAX"]).toString().trimEnd().split("\n").slice(1).map((line) => line.split(","));
    const page = await openPage();
    await page.focus("#chart");
    const index = async () => Number(await page.$eval("#readout", (r) => r.dataset.index));
    for (let i = 0; i < 5; i++) await page.keyboard.press("+");
    await page.keyboard.press("End");
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.press("ArrowLeft");
    assert.equal(await index(), 1857, "two bars back from the last");
    const shown = await legend(page);
    assert.deepEqual([shown.date, shown.price, shown.filter, shown.oscillator], [rows[1857][0], rows[1857][1], rows[1857][5], rows[1857][6]]);
    assert.match(await page.textContent("#spoken-readout"), new RegExp(`^${rows[1857][0]}: DAX `), "the readout is said");
    await page.keyboard.press("ArrowRight");
    assert.equal(await index(), 1858);
    const before = await chartState(page);
    await page.keyboard.press("Shift+ArrowLeft");
    const paged = await chartState(page);
    assert.equal(await index(), 1858 - (before.last - before.first), "Shift moves a page of bars");
    assert.ok(paged.first < before.first && paged.first <= (await index()), "the view follows the readout");
    await page.click("#values summary");
    await page.waitForFunction(() => document.querySelectorAll("#values-body tr").length > 0);
    const table = await page.evaluate(() => [...document.querySelectorAll("#values-body tr")].map((tr) => [...tr.children].map((c) => c.textContent)));
    assert.equal(table.length, paged.rows, "a line for each row in view");
    assert.equal(table[0][0], rows[paged.first][0], "the first row in view first");
    assert.equal(table.at(-1)[0], rows[paged.last][0]);
    assert.deepEqual(table[0].slice(1, 3), [Number(rows[paged.first][1]).toFixed(2), Number(rows[paged.first][5]).toFixed(2)]);
    assert.deepEqual(await runAxe(page), [], "light, with the table open");
    await page.done();
    const dark = await openPage({ colorScheme: "dark" });
    const background = await dark.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const [r, g, b] = background.match(/\d+/g).map(Number);
    assert.ok(r + g + b < 120, `a dark page: ${background}`);
    const glaring = await dark.$eval("#top-pane canvas", (canvas) => {
      const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
      let light = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i + 3] > 200 && data[i] > 200 && data[i + 1] > 200 && data[i + 2] > 200) light++;
      return light / (data.length / 4);
    });
    assert.ok(glaring < 0.01, `the chart's own colours are dark too: ${glaring} of its pixels near white`);
    await dark.click("#values summary");
    await dark.waitForFunction(() => document.querySelectorAll("#values-body tr").length > 0);
    assert.deepEqual(await runAxe(dark), [], "dark, with the table open");
    await dark.screenshot({ path: join(shots, "dark.png") });
    await dark.done();
  });

  await part(t, "the last bar is in both scales, a high-pass period is recomputed, a column change keeps the symbol", async () => {
    const page = await openPage();
    await page.fill("#hp", "30");
    await page.press("#hp", "Enter");
    await idle(page);
    const last = toolCsv(sample, ["--column", "DAX", "--hp-period", "30"]).toString().trimEnd().split("\n").at(-1).split(",");
    assert.deepEqual([(await legend(page)).filter, (await legend(page)).oscillator], [last[5], last[6]], "the legend at hp 30");

    const spike = join(work, "last-spike.csv");
    writeFileSync(spike, priceFile(200, { price: (i) => (i === 199 ? 200 : 100 + Math.sin(i / 7)) }));
    await dropFile(page, "last-spike.csv", readFileSync(spike, "utf8"));
    const s = await chartState(page);
    const oscillator = Number(toolCsv(spike, ["--hp-period", "30"]).toString().trimEnd().split("\n").at(-1).split(",")[3]);
    // The median passes a one-bar spike by: the price scale must take it, the oscillator's its value.
    assert.ok(s.topY[1] > 200 && s.bottomY[0] < oscillator && s.bottomY[1] > oscillator,
              `the last bar in the scales: ${s.topY} ${s.bottomY} (${oscillator})`);

    const symbols = ["Symbol,Date,Open,Close"];
    for (let i = 0; i < 40; i++)
      for (const [k, name] of ["AAA", "BBB"].entries())
        symbols.push(`${name},${new Date(Date.UTC(2024, 0, 1 + i)).toISOString().slice(0, 10)},${10 * (k + 1) + (i % 5)},${10 * (k + 1) + (i % 3)}`);
    await dropFile(page, "two-symbols.csv", symbols.join("\n") + "\n");
    await page.selectOption("#symbol", { label: "BBB" });
    await idle(page);
    await page.selectOption("#column", { label: "Open" });
    await idle(page);
    assert.equal(await page.$eval("#symbol", (select) => select.selectedOptions[0].textContent), "BBB", "the symbol kept");
    const price = await page.evaluate(() => window.tavrelPage.state.data.price.at(-1));
    assert.equal(price, 20 + (39 % 5), "BBB's last Open charted");
    await page.done();
  });

  await part(t, "a dropped semicolon file with decimal commas is drawn", async () => {
    const page = await openPage();
    const rows = ["Datum;Eröffnung;Hoch;Tief;Schluss;Volumen"];
    for (let i = 0; i < 400; i++) {
      const day = new Date(Date.UTC(2023, 0, 2 + i));
      const date = `${String(day.getUTCDate()).padStart(2, "0")}.${String(day.getUTCMonth() + 1).padStart(2, "0")}.${day.getUTCFullYear()}`;
      const close = 15000 + 2000 * Math.sin(i / 40) + 300 * Math.sin(i / 3);
      const cell = (v) => v.toFixed(2).replace(".", ",").replace(/^(\d+)(\d{3}),/, "$1.$2,");
      rows.push([date, cell(close - 20), cell(close + 60), cell(close - 80), cell(close), String(1000 + i)].join(";"));
    }
    await dropFile(page, "dax-export.csv", rows.join("\r\n") + "\r\n");
    assert.match(await page.textContent("#status"), /400 rows, semicolon-separated, decimal comma/);
    assert.equal(await page.textContent("#error"), "");
    assert.equal(await page.$eval("#column", (select) => select.selectedOptions[0].textContent), "Schluss", "the tool's column");
    const readout = await legendAt(page, Date.UTC(2023, 5, 1) / 1000);
    assert.equal(readout.date, "01.06.2023");
    assert.match(readout.filter, /^\d+,\d+$/);
    assert.ok(await inkedShare(page, "#top-pane") > 0.02);
    await page.done();
  });

  await part(t, "a newest-first file is computed in time order and written back in file order", async () => {
    const page = await openPage();
    const rows = priceFile(400, { price: (i) => (100 + 10 * Math.sin(i / 20)).toFixed(2) }).trimEnd().split("\n");
    const newestFirst = join(work, "newest-first-input.csv");
    writeFileSync(newestFirst, [rows[0], ...rows.slice(1).reverse()].join("\n") + "\n");
    await dropFile(page, "newest-first.csv", readFileSync(newestFirst, "utf8"));
    assert.match(await page.textContent("#status"), /run newest first; computed from the oldest row on/);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    const saved = join(work, "newest-first.csv");
    await download.saveAs(saved);
    assert.ok(readFileSync(saved).equals(toolCsv(newestFirst, [])), "the tool's bytes for the same file");
    writeFileSync(join(work, "in-time-order.csv"), rows.join("\n") + "\n");
    const inTimeOrder = toolCsv(join(work, "in-time-order.csv"), []).toString().trimEnd().split("\n");
    const written = readFileSync(saved, "utf8").trimEnd().split("\n");
    assert.deepEqual(written, [inTimeOrder[0], ...inTimeOrder.slice(1).reverse()], "the time order's values, row by row");
    await page.done();
  });

  await part(t, "a bad file says what is wrong and where, keeps the chart and the layout; the same file again is read again", async () => {
    const page = await openPage();
    const bad = join(work, "bad.csv");
    writeFileSync(bad, "Date,Open,High,Low,Close,Volume\n" +
      Array.from({ length: 30 }, (_, i) => `2024-01-${String(i + 1).padStart(2, "0")},1,2,0.5,${i === 11 ? "null" : 1 + i / 10},100`).join("\n") + "\n");
    const chartTop = () => page.$eval("#chart", (chart) => chart.getBoundingClientRect().top);
    const before = await chartTop();
    await page.setInputFiles("#file", bad);
    await page.waitForFunction(() => document.querySelector("#error").textContent !== "");
    assert.match(await page.textContent("#error"), /bad\.csv:13:5: column "Close": "null" is not a number/);
    assert.match(await page.textContent("#status"), /^eu-stock-markets\.csv/);
    assert.equal(await chartTop(), before, "the error moved the chart");
    assert.equal(await page.inputValue("#file"), "", "the picker still holds the file, so picking it again does nothing");
    await page.screenshot({ path: join(shots, "bad-file.png") });
    await page.done();
  });

  await part(t, "no violation for axe-core, no chatty live region, names for every control", async () => {
    const page = await openPage({ width: 1920, height: 1080 });
    assert.deepEqual(await runAxe(page), []);
    await page.fill("#hp", "1");
    await page.press("#hp", "Enter");
    await page.setInputFiles("#file", { name: "empty.csv", mimeType: "text/csv", buffer: Buffer.from("") });
    await page.waitForFunction(() => document.querySelector("#error").textContent !== "");
    await page.mouse.move(900, 400);
    assert.deepEqual(await runAxe(page), [], "with errors shown");
    const live = await page.evaluate(() => [...document.querySelectorAll("[aria-live], [role=status], [role=log], [role=alert]")]
      .filter((region) => region.contains(document.querySelector("#readout"))).length);
    assert.equal(live, 0, "the legend is inside a live region");
    await page.done();
  });

  await part(t, "without WebAssembly, with a broken worker or a script error, and without JavaScript, the page says so", async () => {
    const noWasm = await openPage({ wait: false, init: () => { delete globalThis.WebAssembly; } });
    await noWasm.waitForFunction(() => document.querySelector("#error")?.textContent.includes("WebAssembly"));
    noWasm.errors.length = 0;
    await noWasm.done();
    const noWorker = await openPage({ wait: false, route: (request) => request.request().url().endsWith("/worker.js") && (request.fulfill({ status: 404 }), true) });
    await noWorker.waitForFunction(() => /computing part of the page did not start/.test(document.querySelector("#error")?.textContent));
    noWorker.errors.length = 0;
    await noWorker.done();
    const broken = await openPage();
    await broken.evaluate(() => setTimeout(() => { throw new Error("planted"); }));
    await broken.waitForFunction(() => /script error .*planted/.test(document.querySelector("#error").textContent));
    broken.errors.length = 0;
    await broken.done();
    const noScript = await openPage({ wait: false, javaScriptEnabled: false });
    assert.match(await noScript.textContent("body"), /needs JavaScript and WebAssembly/);
    assert.ok(await noScript.isVisible("noscript p, .noscript"));
    await noScript.done();
  });

  await part(t, "a million rows: loaded, redrawn and downloaded in a worker, drawn as an envelope", async () => {
    const lines = ["Date,Open,High,Low,Close,Volume"];
    let price = 1000, seed = 7;
    for (let i = 0; i < 1e6; i++) {
      seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
      price = Math.max(1, price + (seed / 2 ** 32 - 0.5) * 2);
      const minute = new Date(Date.UTC(2024, 0, 1) + i * 60000).toISOString().slice(0, 16).replace("T", " ");
      lines.push(`${minute},${price.toFixed(2)},${(price + 1).toFixed(2)},${(price - 1).toFixed(2)},${price.toFixed(2)},10`);
    }
    const big = join(work, "minutes.csv");
    writeFileSync(big, lines.join("\n") + "\n");
    const page = await openPage({ width: 1920, height: 1080 });
    // The longest gap between frames while the file loads: the tab is not frozen.
    await page.evaluate(() => {
      window.frameGap = 0;
      let last = performance.now();
      const tick = (now) => { window.frameGap = Math.max(window.frameGap, now - last); last = now; window.frames_ = requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    });
    await page.evaluate(() => {
      window.statusLines = [];
      new MutationObserver(() => window.statusLines.push(document.querySelector("#status").textContent))
        .observe(document.querySelector("#status"), { childList: true, characterData: true, subtree: true });
    });
    await page.setInputFiles("#file", big);
    await page.waitForFunction(() => document.querySelector("#status").textContent.startsWith("minutes.csv: 1000000 rows"), null, { timeout: 60000 });
    const progress = await page.evaluate(() => window.statusLines);
    // Every pass says how far it is, each from its own start, in the order they run; opening writes nothing.
    const percents = (lines, pass) =>
      lines.map((line) => new RegExp(`^minutes\\.csv: ${pass}… (\\d+)%$`).exec(line)?.[1]).filter(Boolean).map(Number);
    for (const pass of ["reading rows", "computing"]) {
      const seen = percents(progress, pass);
      assert.ok(seen[0] < 20 && seen.at(-1) >= 80, `${pass}: ${seen}; progress lines: ${progress.join(" | ")}`);
    }
    assert.deepEqual(percents(progress, "writing rows"), [], "the CSV is written on open");
    const at = (pattern) => progress.findIndex((line) => pattern.test(line));
    assert.ok(at(/: reading rows…/) < at(/: computing…/) && at(/: computing…/) < at(/: drawing…/),
              `the passes in order: ${progress.join(" | ")}`);
    const load = await page.evaluate(() => { cancelAnimationFrame(window.frames_); return [window.tavrelPage.timings.load.at(-1), window.frameGap]; });
    const s = await chartState(page);
    assert.equal(s.n, 1e6);
    assert.ok(s.drawn <= 12 * s.width, `${s.drawn} points drawn for ${s.width} px`);
    for (const points of s.points) assert.ok(points <= 4 * s.paneWidth + 8, `${s.points} points per line for ${s.paneWidth} px`);
    // Zoom and pan frames: a step every frame; the time between frames is what one step costs, painting included.
    const frames = await page.evaluate(() => new Promise((done) => {
      const { panes } = window.tavrelPage;
      const gaps = [];
      let last = 0, i = 0;
      const step = (now) => {
        if (last) gaps.push(now - last);
        last = now;
        if (i === 24) { panes.reset(); done(gaps); return; }
        if (i < 12) panes.zoom(0.75); else panes.pan((panes.view.max - panes.view.min) * (i < 18 ? -0.2 : 0.2));
        i++;
        requestAnimationFrame(step);
      };
      requestAnimationFrame(step);
    }));
    const framesSorted = [...frames].sort((a, b) => a - b);
    const steps = await page.evaluate(async () => {
      const { panes } = window.tavrelPage;
      const slider = document.querySelector("#period-slider");
      const result = [], painted = [];
      for (let period = 5; period <= 45; period += 2) {
        const start = performance.now();
        slider.value = String(period);
        slider.dispatchEvent(new Event("input", { bubbles: true }));
        while (window.tavrelPage.busy || panes.lastDrawAt < start) await new Promise((done) => setTimeout(done, 1));
        const drawn = panes.lastDrawAt - start;
        // Surely on screen: the frame after the one that paints it has begun (up to two frames' wait on top).
        await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
        result.push(drawn);
        painted.push(performance.now() - start);
      }
      return { result, painted };
    });
    const times = steps.result, painted = [...steps.painted].sort((a, b) => a - b);
    const sorted = [...times].sort((a, b) => a - b);
    await page.screenshot({ path: join(shots, "minutes-1e6.png") });
    await page.evaluate(() => { window.statusLines = []; });
    const [download] = await Promise.all([page.waitForEvent("download", { timeout: 60000 }), page.click("#download")]);
    const written = percents(await page.evaluate(() => window.statusLines), "writing rows");
    assert.ok(written[0] < 20 && written.at(-1) >= 80, `Download writes: ${written}`);
    const saved = join(work, "minutes-out.csv");
    await download.saveAs(saved);
    const downloadMs = await page.evaluate(() => window.tavrelPage.timings.download.at(-1));
    console.log(`1e6 rows in Chromium: load ${load[0].toFixed(0)} ms (longest frame gap meanwhile ${load[1].toFixed(0)} ms); ` +
                `period slider step drawn over ${times.length} steps: median ${sorted[sorted.length >> 1].toFixed(1)} ms, ` +
                `max ${sorted.at(-1).toFixed(1)} ms (surely on screen: median ${painted[painted.length >> 1].toFixed(1)} ms); zoom/pan frame gaps over ${frames.length} steps: median ` +
                `${framesSorted[frames.length >> 1].toFixed(1)} ms, max ${framesSorted.at(-1).toFixed(1)} ms; download ${downloadMs.toFixed(0)} ms; ` +
                `engine memory ${(await page.evaluate(() => window.tavrelPage.state.engineMemory) / 1e6).toFixed(0)} MB for a ` +
                `${(readFileSync(big).length / 1e6).toFixed(0)} MB file`);
    assert.ok(readFileSync(saved).equals(toolCsv(big, ["--period", "45"])), "the download differs from the tool's output");

    // A new pick stops the load before it: nothing of the large file is heard once the small one is picked.
    const small = join(work, "small.csv");
    writeFileSync(small, lines.slice(0, 301).join("\n") + "\n");
    const heardDuringLoad = async (start) => {
      await page.evaluate(() => { window.statusLines = []; });
      await start();
      await page.waitForFunction(() => window.statusLines.some((line) => /^minutes\.csv: reading rows… [1-9]/.test(line)), null, { timeout: 60000 });
      // Heard from the next pick or Cancel on.
      await page.evaluate(() => {
        const clear = () => { window.statusLines = []; };
        document.querySelector("#file").addEventListener("change", clear, { capture: true, once: true });
        document.querySelector("#cancel").addEventListener("click", clear, { capture: true, once: true });
      });
    };
    await heardDuringLoad(() => page.setInputFiles("#file", big));
    await page.setInputFiles("#file", small);
    await page.waitForFunction(() => document.querySelector("#status").textContent.startsWith("small.csv: 300 rows"), null, { timeout: 60000 });
    const afterPick = await page.evaluate(() => window.statusLines.filter((line) => line.startsWith("minutes.csv")));
    assert.deepEqual(afterPick, [], "the large file's load went on after the small one was picked");
    assert.equal((await chartState(page)).n, 300);
    // Cancel: the load stops, the chart before it stays, and is still the one downloaded.
    await heardDuringLoad(() => page.setInputFiles("#file", big));
    assert.ok(await page.isVisible("#cancel"), "Cancel offered during a load");
    await page.click("#cancel");
    await idle(page);
    assert.match(await page.textContent("#status"), /cancelled; small\.csv is still drawn/);
    assert.equal(await page.isVisible("#cancel"), false, "no Cancel once nothing loads");
    assert.deepEqual(await page.evaluate(() => window.statusLines.filter((line) => line.startsWith("minutes.csv"))), [],
                     "the cancelled load went on");
    assert.equal((await chartState(page)).n, 300);
    const [smallDownload] = await Promise.all([page.waitForEvent("download"), page.click("#download")]);
    await smallDownload.saveAs(join(work, "small-out.csv"));
    assert.ok(readFileSync(join(work, "small-out.csv")).equals(toolCsv(small, ["--period", "45"])), "the drawn file is downloaded after a cancel");
    const heap = async () => {
      const session = await page.context().newCDPSession(page);
      await session.send("Performance.enable");
      return (await session.send("Performance.getMetrics")).metrics.find((metric) => metric.name === "JSHeapUsedSize").value / 1e6;
    };
    console.log(`after the large file then a small one: engine memory ` +
                `${(await page.evaluate(() => window.tavrelPage.state.engineMemory) / 1e6).toFixed(0)} MB, page heap ${(await heap()).toFixed(0)} MB`);

    // A symbol switch on ten symbols of a hundred thousand rows each.
    const symbolLines = ["Symbol,Date,Close"];
    for (let symbol = 0; symbol < 10; symbol++)
      for (let i = 1; i <= 1e5; i++) symbolLines.push(`S${symbol},${lines[i].slice(0, 16)},${lines[i].split(",")[4]}`);
    const symbols = join(work, "symbols-1e6.csv");
    writeFileSync(symbols, symbolLines.join("\n") + "\n");
    await page.setInputFiles("#file", symbols);
    await page.waitForFunction(() => document.querySelector("#status").textContent.startsWith("symbols-1e6.csv: 100000 rows of \"S0\""), null, { timeout: 60000 });
    const switches = [];
    for (const symbol of ["S3", "S7", "S1"]) {
      await page.selectOption("#symbol", { label: symbol });
      await page.waitForFunction((name) => document.querySelector("#status").textContent.startsWith(`symbols-1e6.csv: 100000 rows of "${name}"`), symbol, { timeout: 60000 });
      await idle(page);
      switches.push(await page.evaluate(() => window.tavrelPage.timings.load.at(-1)));
    }
    console.log(`symbol switch on 10 symbols of 1e5 rows: ${switches.map((ms) => ms.toFixed(0)).join(", ")} ms`);
    await page.done();
  });

  assert.deepEqual(problems, []);
});
