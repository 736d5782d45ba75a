// The page in Debian's Firefox ESR, driven over WebDriver BiDi: the title
// screen and a race drawn right. Every blank cell of the screen shows only
// its background colour and every full block only its foreground, cell by
// cell from a screenshot, on the title screen and in the middle of a race.
// Usage: node firefox_test.mjs <folder with the built page>
import puppeteer from "puppeteer-core";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { check, finish, isReady, needProgram, serve } from "./harness.mjs";
import { decodePng, PALETTE } from "./page_pixels.mjs";

const webDir = path.resolve(process.argv[2] || "web");
const executablePath = needProgram(process.env.GLIM_FIREFOX || "/usr/bin/firefox-esr",
                                   "Firefox ESR (tools/install-deps.sh --web installs it)");

const hex = (rgb) => `#${rgb.map((v) => v.toString(16).padStart(2, "0")).join("")}`;

// Every cell holding a blank (or a full block) shows only its background
// (or its foreground) colour; returns the cells checked and those that do not.
// Cells that stay the same from before the screenshot to after it (the race
// goes on meanwhile) are checked.
async function checkCells(page, what) {
  const read = () => page.evaluate(() => {
    const out = [];
    for (let r = 1; r <= 25; ++r) {
      for (let c = 1; c <= 80; ++c) {
        const { code, attr } = glim.cell(r, c);
        if (code === 32 || code === 0 || code === 219) out.push({ r, c, code, attr, rect: glim.cellRect(r, c) });
      }
    }
    return out;
  });
  const before = await read();
  const img = decodePng(Buffer.from(await page.screenshot({ encoding: "binary" })));
  const after = new Set((await read()).map((c) => `${c.r},${c.c},${c.code},${c.attr}`));
  const cells = before.filter((c) => after.has(`${c.r},${c.c},${c.code},${c.attr}`));
  const dpr = await page.evaluate(() => devicePixelRatio);
  const bad = [];
  for (const cell of cells) {
    const want = hex(PALETTE[cell.code === 219 ? cell.attr & 15 : (cell.attr >> 4) & 7]);
    const x0 = Math.round(cell.rect.x * dpr), y0 = Math.round(cell.rect.y * dpr);
    const x1 = Math.round((cell.rect.x + cell.rect.w) * dpr), y1 = Math.round((cell.rect.y + cell.rect.h) * dpr);
    let off = 0;
    for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) if (hex(img.rgb(x, y)) !== want) off += 1;
    if (off > 0) bad.push(`(${cell.r},${cell.c}) ${off} px not ${want}`);
  }
  check(cells.length > 200 && bad.length === 0, `Firefox: ${what}: every blank and full-block cell in its colour`,
        `${cells.length} cells; ${bad.slice(0, 4).join("; ")}`);
}

const httpServer = await serve(webDir);
const url = httpServer.url;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "glim-firefox-"));
const browser = await puppeteer.launch({
  browser: "firefox", protocol: "webDriverBiDi", executablePath, headless: true, userDataDir: profile,
  defaultViewport: { width: 740, height: 600 },
  extraPrefsFirefox: { "media.autoplay.default": 0, "media.autoplay.blocking_policy": 0 },
});
try {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e.message || e)));
  await page.goto(url);
  await page.waitForFunction(isReady, { timeout: 30000 });
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => glim.screenText().includes("Kies een mogelijkheid") && glim.drawn(), { timeout: 15000 });
  const cell = await page.evaluate(() => glim.cellRect(1, 1));
  check(cell.w === 9 && cell.h === 16, "Firefox: the screen at one device pixel per font pixel", JSON.stringify(cell));
  const title = await page.evaluate(() => glim.screenText());
  check(title.includes("Glimbortuvaks spelen") && title.includes("█"), "Firefox: the title screen and its menu");
  await checkCells(page, "the title screen");

  // A race: a stake on A, Space, and the horses on their way.
  await page.keyboard.press("1");
  await page.waitForFunction(() => glim.screenText().includes("Geef Uw inzet"), { timeout: 15000 });
  await page.keyboard.press("a");
  const start = await page.evaluate(() => glim.screenText().split("\n").slice(1, 12).join("\n"));
  await page.keyboard.press(" ");
  await page.waitForFunction((s) => glim.screenText().split("\n").slice(1, 12).join("\n") !== s && glim.drawn(),
                             { timeout: 15000 }, start);
  // Mid-race: some 20 steps after the start.
  const presents = await page.evaluate(() => glim.presents());
  await page.waitForFunction((p) => glim.presents() >= p + 20 && glim.drawn(), { timeout: 10000 }, presents);
  await checkCells(page, "a race under way");
  const moved = await page.evaluate((s) => glim.screenText().split("\n").slice(1, 12).join("\n") !== s, start);
  check(moved, "Firefox: the horses run");
  check(errors.length === 0, "Firefox: no errors in the page", errors.join("; "));
} finally {
  await browser.close();
  httpServer.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
finish("Firefox");
