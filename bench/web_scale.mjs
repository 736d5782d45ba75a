// What a whole screen costs the page to draw at sizes below and above the
// font's 9 x 16 pixels, in Debian's chromium (headless, driven by
// playwright-core from tests/web/node_modules): below, every device pixel is
// the mean of the picture's pixels it covers (by area); at or above, it is
// the picture's pixel it falls in. Each draw is of all 2000 cells (the cells
// alternate between two screens that differ in every cell). Figures, not
// checks: printed, and summed up in docs/performance.md.
// Usage: node bench/web_scale.mjs <folder with the built page> [--smoke]
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const { chromium } = await import(path.join(here, "../tests/web/node_modules/playwright-core/index.mjs"));
const { chromiumOptions, ready, serve } = await import(path.join(here, "../tests/web/harness.mjs"));

const webDir = path.resolve(process.argv[2] || "web");
const smoke = process.argv.includes("--smoke");
const draws = smoke ? 10 : 200;

const server = await serve(webDir);
const url = server.url;
const browser = await chromium.launch(chromiumOptions());
try {
  for (const [w, h, dpr] of [[683, 700, 1], [390, 844, 1], [320, 480, 2], [1440, 800, 1], [1920, 1080, 1]]) {
    const context = await browser.newContext({ viewport: { width: w, height: h }, deviceScaleFactor: dpr });
    const page = await context.newPage();
    await page.goto(url);
    await ready(page);
    const r = await page.evaluate((n) => {
      document.getElementById("notice").hidden = true;
      const a = [], b = [];
      for (let i = 0; i < 2000; ++i) {
        a.push(65 + (i % 26), 0x4f);
        b.push(48 + (i % 10), 0x1e);
      }
      const cursor = { row: 1, col: 1, visible: false };
      glim.showCells(a, cursor);
      const times = [];
      for (let i = 0; i < n; ++i) {
        const t0 = performance.now();
        glim.showCells(i % 2 ? a : b, cursor);
        times.push(performance.now() - t0);
      }
      times.sort((x, y) => x - y);
      const cell = glim.cellRect(1, 1);
      return { median: times[Math.floor(times.length / 2)], worst: times[times.length - 1],
               cell: `${Math.round(cell.w * devicePixelRatio)}x${Math.round(cell.h * devicePixelRatio)}` };
    }, draws);
    console.log(`whole screen at ${w}x${h} at ${dpr}x (cells of ${r.cell} device pixels): ` +
                `median ${r.median.toFixed(2)} ms, worst ${r.worst.toFixed(2)} ms over ${draws} draws`);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}
