// Lighthouse on the page, in Debian's chromium (chrome-launcher starts it
// with the flags of every run here): the scores of the categories asked
// for, and the page's cumulative layout shift, for the desktop or the mobile
// preset. What the Lighthouse check and the bench share.
import * as chromeLauncher from "chrome-launcher";
import lighthouse from "lighthouse";
import desktopConfig from "lighthouse/core/config/desktop-config.js";
import { CHROMIUM_ARGS, chromiumPath, needProgram } from "./harness.mjs";

// { scores: { accessibility: 1, ... } (0..1), audits: the failing audits'
// ids, cls, lcp and tbt in ms } for `url` under `preset` ("desktop" or
// "mobile").
export async function audit(url, preset, categories) {
  const chrome = await chromeLauncher.launch({
    chromePath: needProgram(chromiumPath(), "chromium (tools/install-deps.sh --web installs it)"),
    chromeFlags: ["--headless=new", ...CHROMIUM_ARGS],
  });
  try {
    const flags = { port: chrome.port, output: "json", logLevel: "error", onlyCategories: categories };
    const result = await lighthouse(url, flags, preset === "desktop" ? desktopConfig : undefined);
    const lhr = result.lhr;
    const scores = Object.fromEntries(Object.entries(lhr.categories).map(([k, c]) => [k, c.score]));
    const failing = [];
    for (const c of Object.values(lhr.categories)) {
      for (const ref of c.auditRefs) {
        const a = lhr.audits[ref.id];
        if (ref.weight > 0 && a && a.score !== null && a.score < 1) failing.push(`${ref.id} ${a.score}`);
      }
    }
    const value = (id) => (lhr.audits[id] ? lhr.audits[id].numericValue : NaN);
    return { scores, failing, cls: value("cumulative-layout-shift"), lcp: value("largest-contentful-paint"),
             tbt: value("total-blocking-time"), fcp: value("first-contentful-paint") };
  } finally {
    await chrome.kill();
  }
}
