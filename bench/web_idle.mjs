// What a waiting web page costs, in Debian's chromium (headless, driven by
// playwright-core from tests/web/node_modules): the page's main thread and
// all of the browser's processes while the game waits at the menu, and the
// main thread while a blinking row shows (the page's blink, 16 VGA frames a
// phase). Figures, not checks: printed, and summed up in docs/performance.md.
// Usage: node bench/web_idle.mjs <folder with the built page> [--smoke]
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const { chromium } = await import(path.join(here, "../tests/web/node_modules/playwright-core/index.mjs"));
const { chromiumOptions, ready, serve } = await import(path.join(here, "../tests/web/harness.mjs"));

const webDir = path.resolve(process.argv[2] || "web");
const smoke = process.argv.includes("--smoke");
const spanMs = smoke ? 2000 : 5000;

// CPU seconds of a process and all its descendants, from /proc.
function cpuSeconds(rootPid) {
  const tck = Number(execFileSync("getconf", ["CLK_TCK"]).toString());
  const procs = new Map();
  for (const d of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      procs.set(Number(d), { ppid: Number(f[1]), cpu: (Number(f[11]) + Number(f[12])) / tck });
    } catch (err) {
      // gone meanwhile
    }
  }
  let sum = 0;
  const visit = (pid) => {
    const p = procs.get(pid);
    if (p) sum += p.cpu;
    for (const [c, q] of procs) if (q.ppid === pid) visit(c);
  };
  visit(rootPid);
  return sum;
}

// Traces the browser for `ms`: for the renderer main thread of the page at
// `url`, tasks a second, wake-ups a second (tasks closer than 1 ms to the one
// before count as one) and the share of the time it was busy.
async function traceMainThread(context, page, url, ms) {
  const cdp = await context.newCDPSession(page);
  const events = [];
  cdp.on("Tracing.dataCollected", (e) => events.push(...e.value));
  await cdp.send("Tracing.start", { categories: "toplevel,disabled-by-default-devtools.timeline",
                                    transferMode: "ReportEvents" });
  await new Promise((resolve) => setTimeout(resolve, ms));
  const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.end");
  await complete;
  await cdp.detach();
  let pid = null;
  for (const e of events) {
    const frames = e.args && e.args.data && e.args.data.frames;
    if (e.name === "TracingStartedInBrowser" && frames) {
      const f = frames.find((fr) => fr.url && fr.url.startsWith(url));
      if (f) pid = f.processId;
    }
  }
  const main = events.find((e) => e.ph === "M" && e.name === "thread_name" && e.pid === pid &&
                                  e.args.name === "CrRendererMain");
  if (!main) throw new Error("the trace holds no main thread of the page");
  const tasks = events.filter((e) => e.pid === pid && e.tid === main.tid && e.ph === "X" &&
                                      e.name === "ThreadControllerImpl::RunTask")
    .sort((a, b) => a.ts - b.ts);
  if (tasks.length < 2) return { tasks: tasks.length / (ms / 1000), wakeups: tasks.length / (ms / 1000), share: 0 };
  const span = Math.max(ms * 1000, tasks[tasks.length - 1].ts + tasks[tasks.length - 1].dur - tasks[0].ts);
  let wakeups = 0, busy = 0, end = -Infinity;
  for (const t of tasks) {
    if (t.ts > end + 1000) wakeups += 1;
    end = Math.max(end, t.ts + (t.dur || 0));
    busy += t.dur || 0;
  }
  return { tasks: (tasks.length * 1e6) / span, wakeups: (wakeups * 1e6) / span, share: (busy / span) * 100 };
}

const server = await serve(webDir);
const url = server.url;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), "glim-web-bench-"));
const browser = await chromium.launchPersistentContext(profile, chromiumOptions({ viewport: { width: 1440, height: 800 } }));
try {
  const page = browser.pages()[0] || (await browser.newPage());
  await page.goto(url);
  await ready(page);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => glim.screenText().includes("Kies een mogelijkheid"), null, { timeout: 20000 });
  // The start's sound has ended and the audio rests.
  await page.waitForFunction(() => !glim.audio || glim.audio.context.state === "suspended", null,
                             { timeout: 20000 }).catch(() => {});
  const rootPid = Number(execFileSync("sh", ["-c", `pgrep -o -f -- '${profile}'`]).toString().trim());
  const cpu0 = cpuSeconds(rootPid);
  const idle = await traceMainThread(browser, page, url, spanMs);
  const cpu1 = cpuSeconds(rootPid);
  console.log(`idle tab at the menu, ${spanMs / 1000} s: page main thread ${idle.wakeups.toFixed(1)} wake-ups/s ` +
              `(${idle.tasks.toFixed(1)} tasks/s), busy ${idle.share.toFixed(3)} % of the time; ` +
              `all browser processes ${(((cpu1 - cpu0) * 1000) / spanMs * 100).toFixed(1)} % of a core`);

  // A blinking row as the game-over prompt shows it, on a phone's screen.
  const phone = await browser.newPage();
  await phone.setViewportSize({ width: 390, height: 844 });
  await phone.goto(url);
  await ready(phone);
  await phone.evaluate(() => {
    const cells = [];
    const prompt = "Druk op een toets";
    for (let i = 0; i < 2000; ++i) {
      const col = i % 80;
      cells.push(i >= 1920 && col < prompt.length ? prompt.charCodeAt(col) : 32, i >= 1920 ? 0x8f : 0x1f);
    }
    glim.showCells(cells, { row: 1, col: 1, visible: false });
  });
  const blink = await traceMainThread(browser, phone, url, spanMs);
  console.log(`a blinking prompt, ${spanMs / 1000} s: page main thread ${blink.wakeups.toFixed(1)} wake-ups/s, ` +
              `busy ${blink.share.toFixed(3)} % of the time`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
