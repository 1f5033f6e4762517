import { chromium } from "playwright-core";
import { startServer } from "./serve.mjs";
const { server, url } = await startServer("../build/web", 0);
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--disable-gpu"] });
for (const [w, h] of [[1920, 1080], [390, 844]]) {
  const page = await browser.newPage({ viewport: { width: w, height: h } }); page.on("worker", (wk) => console.log("worker", wk.url())); const t0 = Date.now();
  page.on("pageerror", (e) => console.log("pageerror", e.message));
  page.on("console", (m) => console.log("console", m.type(), m.text()));
  await page.goto(url);
  await page.waitForFunction(() => window.tavrelPage?.state.data, null, { timeout: 30000 }).catch(e => console.log("no data", e.message));
  console.log("loaded after", Date.now() - t0); await page.mouse.move(w * 0.6, h * 0.4);
  await page.waitForTimeout(300);
  await page.screenshot({ path: `/tmp/wt16/shots/smoke-${w}.png` });
  console.log(await page.textContent("#messages"), await page.textContent("#readout"));
}
await browser.close(); server.close();
