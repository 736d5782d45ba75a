// What the web tests and the web benches share: the report of checks, a
// static server for the built page, Debian's chromium with the flags every
// run of it takes, and the wait for the page to be ready.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";

// ---- The report ----------------------------------------------------------

let failed = 0;
let passed = 0;
// Prints "ok" or "FAIL" with what was checked; counts them.
export function check(ok, what, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${detail ? ` (${detail})` : ""}`);
  if (ok) passed += 1;
  else failed += 1;
  return ok;
}
export const failures = () => failed;

// Prints the sum and ends the process: status 1 when a check failed or none
// ran.
export function finish(kind, extra = "") {
  if (passed + failed === 0) {
    console.log(`FAIL no ${kind} check ran`);
    process.exit(1);
  }
  console.log(failed === 0 ? `all ${passed} ${kind} checks passed`
                           : `${failed} of ${passed + failed} ${kind} checks failed${extra}`);
  process.exit(failed === 0 ? 0 : 1);
}

// Ends the run as skipped (status 77, which ctest counts as a skip, saying
// why) when the program at `file` is not there; else returns `file`.
export function needProgram(file, what) {
  if (!fs.existsSync(file)) {
    console.log(`skipped: ${what} is not installed (no ${file})`);
    process.exit(77);
  }
  return file;
}

// ---- A static server for the page --------------------------------------

const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css",
  ".svg": "image/svg+xml", ".png": "image/png", ".webmanifest": "application/manifest+json",
};

// Serves the folder `root` on 127.0.0.1, uncached, on the port GLIM_WEB_PORT
// names (by default any free one); resolves to the server, its address at
// `url`. A check may take files away or hold them back: `files.missing`
// (answered 404), `files.held` (never answered), `files.replaced` (name ->
// content), `files.types` (name -> the content type it is served as),
// names relative to the folder.
export function serve(root, files = { missing: new Set(), held: new Set(), replaced: new Map() }) {
  const dir = path.resolve(root);
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, "http://x").pathname).slice(1) || "index.html";
    if (files.held.has(rel)) return;  // the connection stays open, unanswered
    const file = path.join(dir, rel);
    if (!file.startsWith(dir + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    const send = (data) => {
      const type = (files.types && files.types.get(rel)) || TYPES[path.extname(rel)] || "application/octet-stream";
      res.writeHead(200, { "content-type": type, "cache-control": "no-cache" });
      res.end(data);
    };
    if (files.missing.has(rel)) res.writeHead(404).end();
    else if (files.replaced.has(rel)) send(files.replaced.get(rel));
    else fs.readFile(file, (err, data) => (err ? res.writeHead(404).end() : send(data)));
  });
  const port = Number(process.env.GLIM_WEB_PORT || process.env.GLIM_PAGE_PORT || 0);
  return new Promise((resolve) => server.listen(port, "127.0.0.1", () => {
    server.url = `http://127.0.0.1:${server.address().port}/`;
    resolve(server);
  }));
}

// ---- The browser -----------------------------------------------------------

// Debian's chromium (CHROMIUM or GLIM_CHROMIUM names another) and the flags
// of every run: no GPU, no first-run pages, no traffic of its own; no
// sandbox as root (CI).
export function chromiumPath() {
  const named = process.env.CHROMIUM || process.env.GLIM_CHROMIUM;
  if (named) return named;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"]).toString().trim();
  } catch {
    return "/usr/bin/chromium";
  }
}
export const CHROMIUM_ARGS = [
  "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
  "--disable-component-update", "--disable-sync",
  ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : []),
];
// The launch options of a headless chromium, for playwright-core's
// chromium.launch (or launchPersistentContext, with `extra`).
export function chromiumOptions(extra = {}) {
  const executablePath = needProgram(chromiumPath(), "chromium (tools/install-deps.sh --web installs it)");
  return { executablePath, headless: true, args: CHROMIUM_ARGS, ...extra };
}

// ---- The page's state ----------------------------------------------------------

// The page has loaded the module and waits for the first click or key.
export const isReady = () => window.glim && glim.state === "ready";
// Waits for that in a playwright page.
export function ready(page, timeout = 20000) {
  return page.waitForFunction(isReady, null, { timeout });
}

// A page of its own in a new context of `browser` (playwright), loaded from
// `url` and ready; `errors` collects the page's uncaught errors from the
// start.
export async function openPage(browser, url, options = {}) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(url);
  await ready(page);
  return { context, page, errors };
}

// Opens `url` in a new context of `browser` (playwright) with no service
// worker, and waits up to `timeout` ms for the page's notice to show `want`:
// { ok, text } (the notice's text when it did not).
export async function noticeAfter(browser, url, want, timeout = 12000) {
  const context = await browser.newContext({ viewport: { width: 1024, height: 600 }, serviceWorkers: "block" });
  try {
    const page = await context.newPage();
    await page.goto(url, { waitUntil: "commit" });
    const ok = await page.waitForFunction((w) => {
      const n = document.getElementById("notice");
      return n && !n.hidden && n.textContent.includes(w);
    }, want, { timeout, polling: 100 }).then(() => true, () => false);
    return { ok, text: ok ? "" : await page.evaluate(() => (document.getElementById("notice") || {}).textContent) };
  } finally {
    await context.close();
  }
}
