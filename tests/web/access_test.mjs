// The page for a visitor who zooms, plays by keyboard or with a screen
// reader, in Debian's chromium and Firefox ESR: at 200 % and 400 % every
// button is reachable and does what it says and the cells stay as large as
// at 100 %; small windows down to 320 x 256 keep every control reachable
// and none over another; a pressed button keeps its focus, every focus is
// seen, the game's screen comes first and Esc on a button is the game's;
// the game's screen is an application that takes the keys, its text (the
// horses' places included) is there to read, the names start with what
// shows, and a held key says one sentence; and axe finds nothing in any
// phase of the game; and every load failure the page names, named.
// Usage: node access_test.mjs <folder with the built page>
import { chromium } from "playwright-core";
import puppeteer from "puppeteer-core";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { check, chromiumOptions, finish, isReady, needProgram, serve } from "./harness.mjs";

const webDir = path.resolve(process.argv[2] || "web");
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
const server = { missing: new Set(), held: new Set(), replaced: new Map(), types: new Map(), url: "" };

// ---- Both browsers, one way -----------------------------------------------------

// A page in either browser: playwright's (chromium) or puppeteer's (Firefox),
// with what the checks need in one form.
class Tab {
  constructor(kind, page, close, zoom) {
    this.kind = kind;
    this.page = page;
    this.close = close;
    this.zoom = zoom;  // (width, height, dpr): the window's CSS size and pixel ratio
    this.errors = [];
    page.on("pageerror", (e) => this.errors.push(String(e.message || e)));
  }
  eval(f, arg) {
    return this.page.evaluate(f, arg);
  }
  // Whether f(arg) came true within `timeout` ms.
  until(f, arg = null, timeout = 15000) {
    const done = this.kind === "Chromium"
      ? this.page.waitForFunction(f, arg, { timeout, polling: 50 })
      : this.page.waitForFunction(f, { timeout, polling: 50 }, arg);
    return done.then(() => true, () => false);
  }
  text(t, timeout) {
    return this.until((t) => glim.screenText().includes(t), t, timeout);
  }
  key(k) {
    return this.page.keyboard.press(k);
  }
  row(r) {
    return this.eval((r) => glim.screenText().split("\n")[r - 1], r);
  }
  stake(letter) {
    return this.eval((l) => {
      const r = 15 + "ABCDEFGHIJ".indexOf(l);
      return Number(glim.screenText().split("\n")[r - 1].slice(19, 26).trim());
    }, letter);
  }
}

async function chromiumTab(browser, size, dpr = 1) {
  const context = await browser.newContext({ viewport: size, deviceScaleFactor: dpr });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const zoom = (width, height, ratio) =>
    cdp.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: ratio, mobile: false });
  const tab = new Tab("Chromium", page, () => context.close(), zoom);
  tab.cdp = cdp;
  await page.goto(server.url);
  await tab.until(isReady, null, 30000);
  return tab;
}

async function firefoxTab(browser, size, dpr = 1) {
  const page = await browser.newPage();
  await page.setViewport({ ...size, deviceScaleFactor: dpr });
  const tab = new Tab("Firefox", page, () => page.close(),
                      (width, height, ratio) => page.setViewport({ width, height, deviceScaleFactor: ratio }));
  await page.goto(server.url);
  await tab.until(isReady, null, 30000);
  return tab;
}

// ---- Zoom and small windows -------------------------------------------------------

// Every control of the panel: scrolled to, whole in the window and the one
// under its middle (so none covers it); none over another (by their places
// on the page); the screen whole in the window.
async function reachability(tab) {
  return tab.eval(() => {
    const root = document.documentElement;  // the window less its scroll bars
    const shown = [...document.querySelectorAll("#panel button")].filter((b) => b.offsetParent !== null);
    const unreachable = [];
    const places = [];
    for (const b of shown) {
      b.scrollIntoView({ block: "nearest", inline: "nearest" });
      const r = b.getBoundingClientRect();
      const inView = r.left >= -0.5 && r.top >= -0.5 && r.right <= root.clientWidth + 0.5 && r.bottom <= root.clientHeight + 0.5;
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      if (!inView || !(hit === b || b.contains(hit))) unreachable.push(b.textContent);
      places.push({ name: b.textContent, x: r.left + scrollX, y: r.top + scrollY, w: r.width, h: r.height });
    }
    const overlaps = [];
    for (let i = 0; i < places.length; ++i) {
      for (let j = i + 1; j < places.length; ++j) {
        const a = places[i], c = places[j];
        if (a.x < c.x + c.w - 0.5 && c.x < a.x + a.w - 0.5 && a.y < c.y + c.h - 0.5 && c.y < a.y + a.h - 0.5) {
          overlaps.push(`${a.name}/${c.name}`);
        }
      }
    }
    const s = document.getElementById("screen");
    s.scrollIntoView({ block: "nearest", inline: "nearest" });
    const r = s.getBoundingClientRect();
    const whole = r.left >= -0.5 && r.top >= -0.5 && r.right <= root.clientWidth + 0.5 &&
                  r.bottom <= root.clientHeight + 0.5 && r.width > 0;
    scrollTo(0, 0);
    return { count: shown.length, unreachable, overlaps, whole, cell: glim.cellDevicePixels(), dpr: devicePixelRatio };
  });
}

// Clicks a control by its caption with the mouse, scrolled to it first.
async function clickControl(tab, caption) {
  const at = await tab.eval((caption) => {
    const b = [...document.querySelectorAll("#panel button")].find((x) => x.offsetParent !== null &&
                                                                      x.textContent.replace(/\s+/g, " ") === caption);
    if (!b) return null;
    b.scrollIntoView({ block: "nearest", inline: "nearest" });
    const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, caption);
  if (!at) return false;
  await tab.page.mouse.click(at.x, at.y);
  return true;
}

const PAIRS = "ABCDEFGHIJ";
const PAIR_CAPTIONS = ["A 1-2", "B 1-3", "C 1-4", "D 1-5", "E 2-3", "F 2-4", "G 2-5", "H 3-4", "I 3-5", "J 4-5"];

// At a zoom of the betting round: every control reachable, the cells no
// smaller than at 100 %, and each button doing what it says: each pair
// stakes one more guilder, the sound button turns the sound off and on,
// Spatie starts the race and Esc stops it.
async function zoomedRound(tab, size, zoom, base) {
  const w = Math.floor(size.width / (zoom / 100));
  const h = Math.floor(size.height / (zoom / 100));
  await tab.zoom(w, h, zoom / 100);
  await tab.until(([w, dpr]) => innerWidth === w && devicePixelRatio === dpr && glim.laidOut() && glim.drawn(),
                  [w, zoom / 100], 10000);
  const where = `${tab.kind} ${zoom} % on ${size.width}x${size.height} (${w}x${h} CSS pixels)`;
  const seen = await reachability(tab);
  const cells = seen.cell;
  console.log(`zoom table: ${tab.kind}, ${size.width}x${size.height} at ${zoom} %: ${seen.count - seen.unreachable.length} ` +
              `of ${seen.count} controls reachable, cells ${cells.w}x${cells.h} device pixels`);
  check(seen.unreachable.length === 0 && seen.overlaps.length === 0 && seen.whole && seen.count === 14,
        `${where}: every one of the 14 controls reachable, none over another, the screen whole`,
        `${seen.unreachable.join(", ")} out of reach; ${seen.overlaps.join(", ")} overlap; screen whole ${seen.whole}`);
  check(cells.w >= base.w && cells.h >= base.h, `${where}: cells no smaller in device pixels than at 100 %`,
        `${cells.w}x${cells.h} against ${base.w}x${base.h}`);
  const before = [];
  for (const l of PAIRS) before.push(await tab.stake(l));
  for (const c of PAIR_CAPTIONS) await clickControl(tab, c);
  const staked = await tab.until((b) => "ABCDEFGHIJ".split("").every((l, i) => {
    const r = 15 + i;
    return Number(glim.screenText().split("\n")[r - 1].slice(19, 26).trim()) === b[i] + 1;
  }), before, 10000);
  check(staked, `${where}: a click on each of A..J stakes a guilder on its pair`);
  const sound = [];
  for (let i = 0; i < 2; ++i) {
    await clickControl(tab, (await tab.eval(() => document.getElementById("sound").textContent)));
    sound.push(await tab.eval(() => glim.soundOn()));
  }
  check(sound[0] === false && sound[1] === true, `${where}: the sound button turns the sound off and on again`,
        JSON.stringify(sound));
  await clickControl(tab, "Spatie");
  const racing = await tab.until(() => glim.offered().length === 1, null, 10000);
  await clickControl(tab, "Esc");
  const stopped = await tab.text("Kies een mogelijkheid", 10000);
  check(racing && stopped, `${where}: Spatie starts the race and Esc stops it`, `race ${racing}, menu ${stopped}`);
  await tab.zoom(size.width, size.height, 1);
  await tab.until((w) => innerWidth === w, size.width, 10000);
  await tab.key("1");
  await tab.text("Geef Uw inzet");
}

async function zoomChecks(tab, size) {
  await tab.key("Enter");
  await tab.text("Kies een mogelijkheid");
  await tab.key("1");
  await tab.text("Geef Uw inzet");
  await tab.until(() => glim.touchKeys().length === 12 && glim.drawn(), null, 10000);
  const base = await reachability(tab);
  console.log(`zoom table: ${tab.kind}, ${size.width}x${size.height} at 100 %: ${base.count - base.unreachable.length} ` +
              `of ${base.count} controls reachable, cells ${base.cell.w}x${base.cell.h} device pixels`);
  check(base.unreachable.length === 0 && base.overlaps.length === 0 && base.whole,
        `${tab.kind} 100 % on ${size.width}x${size.height}: every control reachable, none over another`,
        `${base.unreachable.join(", ")} ${base.overlaps.join(", ")}`);
  for (const zoom of [200, 400]) await zoomedRound(tab, size, zoom, base.cell);
}

// Windows down to 320 x 256 at 100 %, in the betting round; and narrower,
// the size notice beside the start notice, not over it, and neither cut.
async function smallWindows(tab) {
  await tab.key("Enter");
  await tab.text("Kies een mogelijkheid");
  await tab.key("1");
  await tab.text("Geef Uw inzet");
  for (const size of [{ width: 667, height: 375 }, { width: 480, height: 320 }, { width: 320, height: 256 }]) {
    await tab.zoom(size.width, size.height, 1);
    await tab.until((w) => innerWidth === w && glim.laidOut() && glim.drawn(), size.width, 10000);
    const seen = await reachability(tab);
    check(seen.count === 14 && seen.unreachable.length === 0 && seen.overlaps.length === 0 && seen.whole,
          `${tab.kind} ${size.width}x${size.height}: every control reachable, none over another, the screen whole`,
          `${seen.count} controls; ${seen.unreachable.join(", ")} out of reach; ${seen.overlaps.join(", ")} overlap`);
  }
}

async function narrowNotices(tab) {
  const seen = await tab.eval(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect();
    const cut = (id) => { const n = document.getElementById(id); return n.scrollHeight > n.clientHeight + 1 || n.scrollWidth > n.clientWidth + 1; };
    const a = box("small"), b = box("notice");
    return { shown: !document.getElementById("small").hidden && !document.getElementById("notice").hidden,
             apart: a.bottom <= b.top + 0.5 || b.bottom <= a.top + 0.5, cut: cut("small") || cut("notice"),
             inside: Math.min(a.left, b.left) >= 0 && Math.max(a.right, b.right) <= innerWidth + 0.5 };
  });
  check(seen.shown && seen.apart && !seen.cut && seen.inside,
        `${tab.kind} 300x256: the size notice and the start notice one above the other, neither cut`, JSON.stringify(seen));
}

// ---- Focus -------------------------------------------------------------------------

// The focus ring of the focused element: its width, and the contrast of
// its colour against the page's black.
const ringOf = () => {
  const el = document.activeElement;
  const s = getComputedStyle(el);
  const [r, g, b] = (s.outlineColor.match(/\d+(\.\d+)?/g) || [0, 0, 0]).map(Number);
  const lin = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
  const lum = 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  return { id: el.id || el.textContent, style: s.outlineStyle, width: parseFloat(s.outlineWidth) || 0,
           contrast: (lum + 0.05) / 0.05 };
};
const ringSeen = (ring) => ring.style !== "none" && ring.width >= 2 && ring.contrast >= 3;

async function focusChecks(tab) {
  // The game's screen first, and it takes the game's keys.
  await tab.key("Tab");
  const first = await tab.eval(() => ({ id: document.activeElement.id, role: document.activeElement.getAttribute("role"),
                                        name: document.activeElement.getAttribute("aria-label") || "" }));
  check(first.id === "screen" && first.role === "application" && /spel/.test(first.name) && /Tab/.test(first.name),
        `${tab.kind}: Tab's first stop is the game's screen, an application named for what it is and how to leave it`,
        JSON.stringify(first));
  const screenRing = await tab.eval(ringOf);
  check(ringSeen(screenRing), `${tab.kind}: the focused game screen shows a ring of at least 2 pixels that stands out`,
        JSON.stringify(screenRing));
  await tab.key("Enter");
  const menu = await tab.text("Kies een mogelijkheid");
  await tab.key("1");
  const bet = await tab.text("Geef Uw inzet");
  await tab.key("a");
  const staked = await tab.until(() => glim.screenText().split("\n")[14].slice(19, 26).trim() === "1", null, 5000);
  check(menu && bet && staked, `${tab.kind}: Enter, 1 and a typed to the focused application start a game and stake`);

  // Every button in Tab's order after the screen, each with its ring.
  await tab.until(() => glim.touchKeys().length === 12, null, 5000);
  const rings = [];
  for (let i = 0; i < 14; ++i) {
    await tab.key("Tab");
    rings.push(await tab.eval(ringOf));
  }
  const order = rings.map((r) => r.id.replace(/\s+/g, " "));
  const bad = rings.filter((r) => !ringSeen(r));
  check(order.slice(0, 12).join(",") === [...PAIR_CAPTIONS, "Spatie", "Esc"].join(",") &&
        order[12] === "sound" && order[13] === "fullscreen" && bad.length === 0,
        `${tab.kind}: after the screen Tab visits A..J, Spatie, Esc and the two controls, each with its ring`,
        `${order.join(", ")}; ${bad.map((r) => JSON.stringify(r)).join(" ")}`);

  // Enter three times on a focused pair: three guilders, the focus stays.
  await tab.page.keyboard.down("Shift");
  for (let i = 0; i < 14; ++i) await tab.key("Tab");
  await tab.page.keyboard.up("Shift");
  await tab.key("Tab");
  await tab.key("Tab");
  const onB = await tab.eval(() => document.activeElement.textContent.replace(/\s+/g, " "));
  for (let i = 0; i < 3; ++i) await tab.key("Enter");
  const three = await tab.until(() => glim.screenText().split("\n")[15].slice(19, 26).trim() === "3", null, 5000);
  const still = await tab.eval(() => document.activeElement.textContent.replace(/\s+/g, " "));
  check(onB === "B 1-3" && three && still === "B 1-3", `${tab.kind}: Tab to B and Enter three times stakes three, the focus stays on B`,
        `${onB} -> ${await tab.row(16)}; focus on ${still}`);

  // Esc on a focused button is the game's Esc: the stakes are left.
  await tab.key("Escape");
  check(await tab.text("Kies een mogelijkheid"), `${tab.kind}: Esc on a focused button reaches the game`);

  // A mouse click on a button gives the screen the keyboard back.
  await tab.until(() => glim.touchKeys().length === 3, null, 5000);
  await clickControl(tab, "1. Glimbortuvaks spelen");
  await tab.text("Geef Uw inzet");
  check((await tab.eval(() => document.activeElement.id)) === "screen", `${tab.kind}: a mouse click on a button returns the focus to the screen`);
}

// ---- Screen readers ------------------------------------------------------------------

// The accessibility tree's role and name of an element (chromium).
async function axOf(tab, selector) {
  const { root } = await tab.cdp.send("DOM.getDocument", { depth: -1 });
  const { nodeId } = await tab.cdp.send("DOM.querySelector", { nodeId: root.nodeId, selector });
  const { nodes } = await tab.cdp.send("Accessibility.getPartialAXTree", { nodeId, fetchRelatives: false });
  const n = nodes[0] || {};
  return { role: n.role ? n.role.value : "", name: n.name ? n.name.value : "",
           description: n.description ? n.description.value : "" };
}

// Whether the element at `selector` is in Firefox's accessibility tree with
// that role and name: WebDriver BiDi's accessibility locator finds elements
// by role and name (it reads neither, nor a description).
async function firefoxHas(tab, selector, role, name) {
  const found = await tab.page.$$(`::-p-aria([name="${name}"][role="${role}"])`);
  for (const el of found) {
    if (await el.evaluate((e, s) => e.matches(s), selector)) return true;
  }
  return false;
}

async function readerChecks(tab) {
  const pre = await tab.eval(() => document.getElementById("screen-text").hasAttribute("aria-label"));
  if (tab.kind === "Chromium") {
    const canvas = await axOf(tab, "#screen");
    const sound = await axOf(tab, "#sound");
    check(canvas.role === "application" && canvas.name.startsWith("Glimbortuvaks") && sound.name === "Geluid: aan" &&
          sound.description === "" && !pre,
          "Chromium: the game's screen is an application by name, the sound button is named as it shows, the text copy has no label",
          `${JSON.stringify(canvas)} ${JSON.stringify(sound)} pre label ${pre}`);
  } else {
    const label = await tab.eval(() => document.getElementById("screen").getAttribute("aria-label") || "");
    const canvas = label.startsWith("Glimbortuvaks") && (await firefoxHas(tab, "#screen", "application", label));
    const sound = await firefoxHas(tab, "#sound", "button", "Geluid: aan");
    const described = await tab.eval(() => document.getElementById("sound").hasAttribute("aria-description"));
    check(canvas && sound && !described && !pre,
          "Firefox: the game's screen is an application by name, the sound button is named as it shows, the text copy has no label",
          `screen ${canvas} (${label}), sound ${sound}, sound described ${described}, pre label ${pre}`);
  }
  await tab.key("Enter");
  await tab.text("Kies een mogelijkheid");
  await tab.key("1");
  await tab.text("Geef Uw inzet");
  await tab.until(() => glim.touchKeys().length === 12, null, 5000);
  let pair;
  if (tab.kind === "Chromium") {
    pair = await axOf(tab, "#keys button");
  } else {
    // The description from the page (the locator cannot read one).
    const named = await firefoxHas(tab, "#keys button:first-child", "button", "A 1-2");
    pair = { named, description: await tab.eval(() => document.querySelector("#keys button").getAttribute("aria-description")) };
    pair.name = named ? "A 1-2" : "";
  }
  check(pair.name.replace(/\s+/g, " ") === "A 1-2" && /^A, paard 1 en 2, betaalt \d+$/.test(pair.description),
        `${tab.kind}: a pair button's name is its caption; its description says the horses and the payout`, JSON.stringify(pair));

  // A held key: ten stakes, one sentence with the last stake and the capital.
  await tab.until(() => glim.spoken().some((m) => m.includes("Geef Uw inzet")), null, 5000);
  const before = (await tab.eval(() => glim.spoken())).length;
  await tab.page.keyboard.down("c");
  for (let i = 0; i < 9; ++i) await tab.page.keyboard.down("c");  // the key's repeats
  await tab.page.keyboard.up("c");
  const said = await tab.until((n) => glim.spoken().slice(n).some((m) => m.includes("inzet 10")), before, 10000);
  const burst = (await tab.eval(() => glim.spoken())).slice(before);
  check(said && burst.length === 1 && burst[0] === "C, paard 1 en 4: inzet 10. Kapitaal 90.",
        `${tab.kind}: a key held for ten stakes says one sentence: the last stake and the capital`, burst.join(" / "));

  // The race: the text copy says where each horse is.
  await tab.key(" ");
  const places = await tab.until(() => (document.getElementById("screen-text").textContent.match(/paard [1-5] op \d+/g) || [])
    .filter((p, i, all) => all.indexOf(p) === i).length >= 5 &&
    /paard [1-5] op ([2-9]|\d\d)/.test(document.getElementById("screen-text").textContent), null, 20000);
  check(places, `${tab.kind}: during the race the screen's text says each horse's place ("paard 3 op 41")`,
        (await tab.eval(() => document.getElementById("screen-text").textContent)).split("\n").slice(0, 6).join(" / "));
}

// ---- axe in every phase ----------------------------------------------------------------

async function axeRun(tab, phase) {
  const result = await tab.eval(async (source) => {
    if (!window.axe) (0, eval)(source);
    const r = await window.axe.run(document);
    return { violations: r.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`),
             passes: r.passes.length };
  }, axeSource);
  console.log(`axe: ${tab.kind}, ${phase}: ${result.violations.length} violations, ${result.passes} rules passed`);
  check(result.violations.length === 0, `${tab.kind}: axe finds no violation on the ${phase}`, result.violations.join("; "));
}

async function axeChecks(tab) {
  await axeRun(tab, "start notice");
  await tab.key("Enter");
  await tab.text("Kies een mogelijkheid");
  await axeRun(tab, "title screen");
  await tab.key("2");
  for (let p = 1; p <= 3; ++p) {
    await tab.text(`Pagina ${p}`);
    await axeRun(tab, `instructions page ${p}`);
    await tab.key("PageDown");
  }
  await tab.key("Escape");
  await tab.text("Kies een mogelijkheid");
  await tab.key("1");
  await tab.text("Geef Uw inzet");
  await tab.until(() => glim.touchKeys().length === 12, null, 5000);
  await axeRun(tab, "betting round");
  for (const k of "abcdefghij") await tab.key(k);
  await tab.key(" ");
  await tab.until(() => glim.offered().length === 1, null, 10000);
  await axeRun(tab, "race");
  const payout = await tab.until(() => glim.spoken().some((m) => /winnen/.test(m)), null, 40000);
  if (check(payout, `${tab.kind}: the race reaches its payout`)) await axeRun(tab, "payout");
  await tab.until(() => glim.touchKeys().length >= 1 && glim.offered().length !== 1, null, 30000);
  await tab.key("Escape");
  await tab.text("Kies een mogelijkheid", 20000);
  await tab.key("9");
  await tab.until(() => glim.state === "ended", null, 10000);
  await axeRun(tab, "game over notice");
}

// ---- Load failures --------------------------------------------------------------------

// A page of its own, on its way to `url`, that no service worker serves:
// chromium's blocks them, and in Firefox each such page has a user context
// of its own (the workers of the other checks' pages are not in it).
async function barePage(browser, kind, url) {
  if (kind === "Chromium") {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: "block" });
    const tab = new Tab(kind, await context.newPage(), () => context.close());
    await tab.page.goto(url, { waitUntil: "commit" });
    return tab;
  }
  const context = await browser.createBrowserContext();
  const tab = new Tab(kind, await context.newPage(), () => context.close());
  await tab.page.setViewport({ width: 1280, height: 720 });
  await tab.page.goto(url, { waitUntil: "domcontentloaded", timeout: 10000 }).catch(() => {});
  return tab;
}

// Whether a page of its own shows a notice that says `want` within `timeout`
// ms. A page that the browser itself lost meanwhile (crashed or closed: seen
// once on a heavily loaded machine) is opened once more, and the output says
// so; lost twice, the check fails and says why.
async function noticeSays(browser, kind, what, want, timeout = 12000) {
  for (let attempt = 1; ; ++attempt) {
    const tab = await barePage(browser, kind, server.url);
    let lost = "";
    tab.page.on("crash", () => (lost = "crashed"));
    tab.page.on("close", () => (lost = lost || "closed"));
    try {
      const ok = await tab.until((w) => {
        const n = document.getElementById("notice");
        return n && !n.hidden && n.textContent.includes(w);
      }, want, timeout);
      if (!ok && lost && attempt === 1) {
        console.log(`note ${kind}: the browser ${lost} the page of "${what}": opened once more`);
        continue;
      }
      check(ok, `${kind}: ${what}`, ok ? "" : lost ? `the browser ${lost} the page`
        : await tab.eval(() => (document.getElementById("notice") || {}).textContent));
      return;
    } finally {
      await tab.close().catch(() => {});
    }
  }
}

// Runs `run` with the server set by `set`, and serves every file as it is
// again afterwards, however `run` ends: a case that failed half-way must not
// hold back the .wasm of every page after it.
async function served(set, run) {
  set();
  try {
    return await run();
  } finally {
    server.held.clear();
    server.types.clear();
    server.missing.clear();
  }
}

// The page's modules as this build has them: with esbuild glim.js holds the
// modules it imports, else each is a file of its own (and then a missing one
// of those is the case that must not be named as glim.js).
const modules = [...fs.readFileSync(path.join(webDir, "index.html"), "utf8").matchAll(/rel="modulepreload" href="([^"]+)"/g)]
  .map((m) => m[1]);
const wrongType = modules.includes("screen.js") ? "screen.js" : "glim.js";
const missingModule = modules.includes("keys.js") ? "keys.js" : modules.find((m) => m !== "glim.js");

async function loadFailures(browser, kind) {
  await served(() => server.held.add("glimbortuvaks.wasm"), () =>
    noticeSays(browser, kind, "a .wasm that never comes gets its notice within 10 seconds",
               "glimbortuvaks.wasm is na 6 seconden nog niet binnen", 10000));
  await served(() => server.types.set(wrongType, "text/html"), () =>
    noticeSays(browser, kind, `a module served as text/html is named with its type (${wrongType})`,
               `${wrongType} wordt geserveerd als text/html`));
  await served(() => server.missing.add(missingModule), () =>
    noticeSays(browser, kind, `a missing module of the page is named (${missingModule}, not glim.js)`,
               `${missingModule} ontbreekt op de server`));
  await served(() => server.missing.add("glim-audio.js"), async () => {
    const tab = await barePage(browser, kind, server.url);
    try {
      const plays = await tab.until(() => window.glim && glim.state === "ready" && glim.soundProblem, null, 20000);
      const shown = await tab.eval(() => ({ button: document.getElementById("sound").textContent,
                                            note: document.getElementById("page-note").textContent }));
      check(plays && shown.button === "Geluid: geen" && shown.note.includes("glim-audio.js ontbreekt"),
            `${kind}: without its sound module the page plays, and the sound button and a note say why`, JSON.stringify(shown));
    } finally {
      await tab.close();
    }
  });
}

// ---- Main -------------------------------------------------------------------------------

const httpServer = await serve(webDir, server);
server.url = httpServer.url;
const only = (process.env.GLIM_ACCESS_ONLY || "").split(",").filter((n) => n);
const part = async (name, run) => {
  if (only.length > 0 && !only.includes(name)) return;
  try {
    await run();
  } catch (err) {
    check(false, `${name} ran to its end`, String(err).split("\n")[0]);
  }
};

// Runs `run(tab)` on a page of its own, opened by `open(size)`, and checks
// that the page threw no error meanwhile.
const inTab = (open, size, run) => async () => {
  const tab = await open(size);
  try {
    await run(tab);
    check(tab.errors.length === 0, `${tab.kind}: no errors in the page (${run.name || "zoom"})`, tab.errors.join("; "));
  } finally {
    await tab.close();
  }
};
const desktop = { width: 1280, height: 720 };

const browser = await chromium.launch(chromiumOptions());
try {
  const open = (size) => chromiumTab(browser, size);
  await part("focus", inTab(open, desktop, focusChecks));
  await part("reader", inTab(open, desktop, readerChecks));
  for (const size of [{ width: 1366, height: 768 }, desktop]) {
    await part("zoom", inTab(open, size, (tab) => zoomChecks(tab, size)));
  }
  await part("small", inTab(open, desktop, smallWindows));
  await part("small", inTab(open, { width: 300, height: 256 }, narrowNotices));
  await part("axe", inTab(open, desktop, axeChecks));
  await part("load", () => loadFailures(browser, "Chromium"));
} finally {
  await browser.close();
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), "glim-firefox-"));
const firefox = await puppeteer.launch({
  browser: "firefox", protocol: "webDriverBiDi", headless: true, userDataDir: profile,
  executablePath: needProgram(process.env.GLIM_FIREFOX || "/usr/bin/firefox-esr", "Firefox ESR (tools/install-deps.sh --web installs it)"),
  extraPrefsFirefox: { "media.autoplay.default": 0, "media.autoplay.blocking_policy": 0 },
});
try {
  const open = (size) => firefoxTab(firefox, size);
  await part("focus", inTab(open, desktop, focusChecks));
  await part("reader", inTab(open, desktop, readerChecks));
  for (const size of [{ width: 1366, height: 768 }, desktop]) {
    await part("zoom", inTab(open, size, (tab) => zoomChecks(tab, size)));
  }
  await part("small", inTab(open, desktop, smallWindows));
  await part("small", inTab(open, { width: 300, height: 256 }, narrowNotices));
  await part("axe", inTab(open, desktop, axeChecks));
  await part("load", () => loadFailures(firefox, "Firefox"));
} finally {
  await firefox.close();
  fs.rmSync(profile, { recursive: true, force: true });
}
httpServer.closeAllConnections();
httpServer.close();
finish("access");
