// The page's Lighthouse scores in Debian's chromium: performance,
// accessibility, best practices and SEO on the desktop and the mobile
// preset, with the cumulative layout shift; and the time to ready at a 6x
// CPU throttle beside a static page of 80 x 25 characters, measured side by
// side. Figures, not checks (they vary with the machine): printed, and
// summed up in docs/performance.md. tests/web/lighthouse_test.mjs checks the
// accessibility score.
// Usage: node bench/web_lighthouse.mjs <folder with the built page> [--smoke]
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const { chromium } = await import(path.join(here, "../tests/web/node_modules/playwright-core/index.mjs"));
const { chromiumOptions, serve } = await import(path.join(here, "../tests/web/harness.mjs"));
const { audit } = await import(path.join(here, "../tests/web/lighthouse.mjs"));

const webDir = path.resolve(process.argv[2] || "web");
const smoke = process.argv.includes("--smoke");
const server = await serve(webDir);

for (const preset of ["desktop", "mobile"]) {
  const r = await audit(server.url, preset, ["performance", "accessibility", "best-practices", "seo"]);
  const s = (k) => Math.round(100 * r.scores[k]);
  console.log(`lighthouse ${preset}: performance ${s("performance")}, accessibility ${s("accessibility")}, ` +
              `best practices ${s("best-practices")}, SEO ${s("seo")}; cumulative layout shift ${r.cls.toFixed(3)}, ` +
              `first contentful paint ${r.fcp.toFixed(0)} ms, largest ${r.lcp.toFixed(0)} ms, total blocking ${r.tbt.toFixed(0)} ms`);
  if (r.failing.length > 0) console.log(`  below 1: ${r.failing.join(", ")}`);
}

// Time to ready at a 6x CPU throttle: the page until it waits for the first
// click or key, against a static page of the screen's 80 x 25 characters
// until its load event, alternately, the median of the runs.
const dir = fs.mkdtempSync(path.join(os.tmpdir(), "glim-static-"));
fs.writeFileSync(path.join(dir, "index.html"),
                 `<!doctype html><html lang="nl"><meta charset="utf-8"><title>80 x 25</title><pre>${
                   Array.from({ length: 25 }, () => "x".repeat(80)).join("\n")}</pre></html>`);
const plain = await serve(dir);
const browser = await chromium.launch(chromiumOptions());
const times = { page: [], plain: [] };
try {
  // Eleven of each: on a loaded machine five left the median 15 % apart
  // from one run of the bench to the next.
  for (let i = 0; i < (smoke ? 1 : 11); ++i) {
    for (const [kind, url, done] of [["page", server.url, () => window.glim && glim.state === "ready"],
                                      ["plain", plain.url, () => document.readyState === "complete"]]) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: "block" });
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 6 });
      await page.goto(url, { waitUntil: "commit" });
      await page.waitForFunction(done, null, { timeout: 60000, polling: 10 });
      times[kind].push(await page.evaluate(() => performance.now()));
      await context.close();
    }
  }
} finally {
  await browser.close();
  plain.close();
  server.closeAllConnections();
  server.close();
  fs.rmSync(dir, { recursive: true, force: true });
}
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
console.log(`ready at a 6x CPU throttle: the page ${median(times.page).toFixed(0)} ms, a static 80 x 25 page ` +
            `${median(times.plain).toFixed(0)} ms (${(median(times.page) / median(times.plain)).toFixed(2)}x; ` +
            `median of ${times.page.length})`);
