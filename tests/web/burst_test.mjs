// The PC's 15-key buffer on the page: the race burst table
// (tests/e2e/race_burst_cases.txt, the one the terminal's and the window's
// tests run) in Debian's chromium. Each case starts the game afresh, stakes
// a guilder on A, starts the race and types its burst of x and then Esc in
// one go (one task of the page: the game takes no key before the last has
// come), and checks whether Esc stopped the race (the menu shows) or was
// lost (the race runs to its end and the next round asks for stakes).
// Usage: node burst_test.mjs <folder with the built page>
import { chromium } from "playwright-core";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { check, chromiumOptions, finish, openPage, serve } from "./harness.mjs";

const webDir = path.resolve(process.argv[2] || "web");
const here = path.dirname(fileURLToPath(import.meta.url));
const cases = fs.readFileSync(path.join(here, "../e2e/race_burst_cases.txt"), "utf8").split("\n")
  .map((l) => l.trim()).filter((l) => l && !l.startsWith("#")).map((l) => l.split(/\s+/))
  .map(([n, want]) => ({ n: Number(n), want }));

const shows = (page, text, timeout) =>
  page.waitForFunction((t) => glim.screenText().includes(t), text, { timeout, polling: 20 }).then(() => true, () => false);

const server = await serve(webDir);
const browser = await chromium.launch(chromiumOptions());
try {
  check(cases.length >= 7, "the race burst table has its cases", cases.map((c) => `${c.n} ${c.want}`).join(", "));
  for (const { n, want } of cases) {
    const { context, page, errors } = await openPage(browser, server.url, { viewport: { width: 1280, height: 720 } });
    try {
      await page.keyboard.press("Enter");
      await shows(page, "Kies een mogelijkheid", 15000);
      await page.keyboard.press("1");
      await shows(page, "Geef Uw inzet", 15000);
      await page.keyboard.press("a");
      await shows(page, "Inzetten (A-J)", 15000);
      await page.keyboard.press(" ");
      // The race runs: it offers Esc alone, and the message box has gone.
      const racing = await page.waitForFunction(() => glim.offered().length === 1 &&
                                                !glim.screenText().includes("Inzetten (A-J)"), null,
                                                { timeout: 15000, polling: 10 }).then(() => true, () => false);
      if (!check(racing, `page: ${n} keys then Esc: a race to type into`)) continue;
      await page.evaluate((n) => {
        const typed = (key, code) => {
          for (const type of ["keydown", "keyup"]) {
            document.getElementById("screen").dispatchEvent(new KeyboardEvent(type, { key, code, bubbles: true, cancelable: true }));
          }
        };
        for (let i = 0; i < n; ++i) typed("x", "KeyX");
        typed("Escape", "Escape");
      }, n);
      const got = await page.waitForFunction(() => {
        const text = glim.screenText();
        if (text.includes("Kies een mogelijkheid")) return "stops";
        if (text.includes("Geef Uw inzet")) return "lost";
        return null;
      }, null, { timeout: 60000, polling: 20 }).then((h) => h.jsonValue(), () => "neither");
      check(got === want && errors.length === 0, `page: ${n} keys then Esc in one race step: Esc ${want}`,
            `Esc ${got}${errors.length ? `; ${errors.join("; ")}` : ""}`);
    } finally {
      await context.close();
    }
  }
} finally {
  await browser.close();
  server.closeAllConnections();
  server.close();
}
finish("burst");
