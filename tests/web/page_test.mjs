// The page for every visitor, in Debian's chromium: every character of the
// pair table stays itself at small sizes, a whole round with a mouse alone,
// Enter and Space on focused buttons, whole labels on landscape phones from
// 568 pixels, the sound and full-screen buttons and
// the hint to turn an upright phone, what a screen reader gets, nothing
// flashing under reduced motion, the web app's manifest, its service worker
// and an offline reload, and the notices of the three load failures.
// Usage: node page_test.mjs <folder with the built page>
import { chromium } from "playwright-core";
import fs from "node:fs";
import path from "node:path";
import { check, chromiumOptions, finish, noticeAfter as noticeShows, openPage, ready, serve } from "./harness.mjs";
import { decodePng, inkOf, projectToFont, scaleFromFont, PALETTE } from "./page_pixels.mjs";

const webDir = path.resolve(process.argv[2] || "web");

// Files the server takes away or holds back for a check (harness.serve).
const server = { missing: new Set(), held: new Set(), replaced: new Map(), url: "" };
async function waitText(page, text, timeout = 15000) {
  return page.waitForFunction((t) => glim.screenText().includes(t), text, { timeout, polling: 20 })
    .then(() => true, () => false);
}
async function buttonNamed(page, start) {
  const keys = await page.evaluate(() => glim.touchKeys());
  return keys.find((k) => k.label.startsWith(start));
}
async function clickButton(page, start) {
  const k = await buttonNamed(page, start);
  if (!k) return check(false, `a button "${start}"`, (await page.evaluate(() => glim.touchKeys())).map((b) => b.label).join(", "));
  await page.mouse.click(k.rect.x + k.rect.width / 2, k.rect.y + k.rect.height / 2);
  return true;
}
async function rowOf(page, r) {
  return page.evaluate((r) => glim.screenText().split("\n")[r - 1], r);
}

// ---- Every character stays itself -------------------------------------------

// The pair table's characters as they are drawn at one cell per 9 x 16
// device pixels, and at a size: each cell of the small screen must be
// nearest to its own character both taken back to the font's 9 x 16 grid
// (where a cell is at least 5 device pixels wide) and against each
// character scaled down to the cell's size.
const TABLE_CHARS = "ABCDEFGHIJ12345-";

async function tableCells(page, dpr) {
  const img = decodePng(await page.screenshot());
  const cells = [];
  for (let r = 15; r <= 24; ++r) {
    for (let c = 1; c <= 35; ++c) {
      const { code, attr } = await page.evaluate(([r, c]) => glim.cell(r, c), [r, c]);
      const ch = String.fromCharCode(code);
      if (!TABLE_CHARS.includes(ch)) continue;
      const rect = await page.evaluate(([r, c]) => glim.cellRect(r, c), [r, c]);
      const box = { x: Math.round(rect.x * dpr), y: Math.round(rect.y * dpr), w: Math.round(rect.w * dpr), h: Math.round(rect.h * dpr) };
      const ink = inkOf(img, box, PALETTE[attr & 15], PALETTE[(attr >> 4) & 7]);
      cells.push({ ch, at: `${r},${c}`, ink, w: box.w, h: box.h, grid: projectToFont(ink, box.w, box.h) });
    }
  }
  return cells;
}

async function bettingScreen(browser, size, dpr) {
  const { context, page } = await openPage(browser, server.url, { viewport: size, deviceScaleFactor: dpr });
  await page.keyboard.press("Enter");
  await waitText(page, "Kies een mogelijkheid");
  await page.keyboard.press("1");
  await waitText(page, "Geef Uw inzet");
  await page.waitForFunction(() => glim.drawn(), null, { timeout: 5000 });
  return { context, page };
}

async function checkGlyphs(browser) {
  // The characters at 1:1, from a window whose screen is exactly 720 x 400.
  const ref = await bettingScreen(browser, { width: 740, height: 600 }, 1);
  const refCells = await tableCells(ref.page, 1);
  const refCell = ref.page.evaluate(() => glim.cellRect(1, 1));
  check((await refCell).w === 9 && (await refCell).h === 16, "the reference screen has cells of 9 x 16 pixels",
        JSON.stringify(await refCell));
  const font = new Map();
  for (const c of refCells) if (!font.has(c.ch)) font.set(c.ch, c.grid);
  await ref.context.close();
  check(font.size === TABLE_CHARS.length, "the pair table holds A-J, 1-5 and the dash", [...font.keys()].join(""));
  const dist = (a, b) => a.reduce((s, v, i) => s + (v - b[i]) ** 2, 0);

  const scaled = new Map();
  for (const [w, h, dpr] of [[683, 700, 1], [390, 844, 1], [1024, 600, 1], [320, 480, 2], [360, 740, 2]]) {
    const { context, page } = await bettingScreen(browser, { width: w, height: h }, dpr);
    const cell = await page.evaluate(() => glim.cellRect(1, 1));
    const cells = await tableCells(page, dpr);
    const wrong = [];
    const nearest = (candidates, of) => {
      let best = null, bestD = Infinity;
      for (const [ch, grid] of candidates) {
        const d = dist(of, grid);
        if (d < bestD) [best, bestD] = [ch, d];
      }
      return best;
    };
    for (const c of cells) {
      const key = `${c.w}x${c.h}`;
      if (!scaled.has(key)) scaled.set(key, new Map([...font].map(([ch, g]) => [ch, scaleFromFont(g, c.w, c.h)])));
      const inFont = c.w >= 5 ? nearest(font, c.grid) : c.ch;
      const inCell = nearest(scaled.get(key), c.ink);
      if (inFont !== c.ch) wrong.push(`${c.ch} at ${c.at} reads as ${inFont}`);
      if (inCell !== c.ch) wrong.push(`${c.ch} at ${c.at} looks like ${inCell} scaled down`);
    }
    // Ten rows of a letter, two horses and a dash; the payouts' digits
    // (random each round) add to them.
    check(cells.length >= 40 && wrong.length === 0,
          `${w}x${h} at ${dpr}x (cells of ${(cell.w * dpr).toFixed(0)} x ${(cell.h * dpr).toFixed(0)} device pixels): ` +
          "every character of the pair table reads as itself", `${cells.length} cells; ${wrong.slice(0, 6).join("; ")}`);
    await context.close();
  }
}

// ---- A mouse alone, the keyboard on buttons ------------------------------------

async function mouseRound(browser) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(server.url);
  await ready(page);
  check((await page.textContent("#notice")).includes("de eerste klik start het spel en het geluid"),
        "the start notice says that the first click starts the game and its sound");
  await page.mouse.click(640, 300);
  check(await waitText(page, "Kies een mogelijkheid"), "mouse: a click starts the game");
  await page.waitForFunction(() => glim.touchKeys().length === 3, null, { timeout: 5000 }).catch(() => {});
  const menu = await page.evaluate(() => ({ keys: glim.touchKeys(), screen: document.getElementById("screen").getBoundingClientRect().toJSON() }));
  const overlap = menu.keys.filter((k) => k.rect.y < menu.screen.bottom && k.rect.y + k.rect.height > menu.screen.top &&
                                          k.rect.x < menu.screen.right && k.rect.x + k.rect.width > menu.screen.left);
  check(menu.keys.length === 3 && overlap.length === 0, "mouse: the menu's keys are buttons beside or below the screen",
        menu.keys.map((k) => k.label).join(", "));
  await clickButton(page, "1");
  check(await waitText(page, "Geef Uw inzet"), "mouse: the button 1 opens the betting round");
  await page.waitForFunction(() => glim.touchKeys().length > 10, null, { timeout: 5000 }).catch(() => {});
  await clickButton(page, "A");
  await clickButton(page, "A");
  await page.waitForFunction(() => glim.screenText().split("\n")[14].slice(19, 26).trim() === "2", null, { timeout: 5000 }).catch(() => {});
  check((await rowOf(page, 15)).slice(19, 26).trim() === "2", "mouse: two clicks on A stake 2 guilders", (await rowOf(page, 15)).slice(0, 35));
  await clickButton(page, "Spatie");
  // The race, the payout, then the next round (or the end of the money).
  await page.waitForFunction(() => glim.touchKeys().length === 1, null, { timeout: 5000 }).catch(() => {});
  await page.waitForFunction(() => glim.touchKeys().length !== 1, null, { timeout: 40000 }).catch(() => {});
  const after = (await page.evaluate(() => glim.touchKeys())).map((k) => k.label);
  check(after.length === 12 || after.length === 1, "mouse: after the race the next round's keys or the any-key prompt", after.join(", "));
  await clickButton(page, after.length === 12 ? "Esc" : after[0]);
  check(await waitText(page, "Kies een mogelijkheid"), "mouse: back at the menu");
  await page.waitForFunction(() => glim.touchKeys().length === 3, null, { timeout: 5000 }).catch(() => {});
  await clickButton(page, "9");
  await page.waitForFunction(() => glim.state === "ended", null, { timeout: 10000 }).catch(() => {});
  check((await page.evaluate(() => glim.state)) === "ended", "mouse: the button 9 ends the program");
  await page.mouse.click(640, 300);
  await ready(page).then(() => check(true, "mouse: after 9 a click starts again"), () => check(false, "mouse: after 9 a click starts again"));
  check(errors.length === 0, "mouse: no errors in the page", errors.join("; "));
  await context.close();
}

async function keyboardOnButtons(browser) {
  const { context, page } = await openPage(browser, server.url, { viewport: { width: 1280, height: 720 } });
  await page.keyboard.press("Enter");
  await waitText(page, "Kies een mogelijkheid");
  await page.waitForFunction(() => glim.touchKeys().length === 3, null, { timeout: 5000 }).catch(() => {});
  await page.locator("#keys button", { hasText: /^1/ }).first().focus();
  const ring = await page.evaluate(() => {
    const s = getComputedStyle(document.activeElement);
    return { style: s.outlineStyle, width: parseFloat(s.outlineWidth), colour: s.outlineColor };
  });
  check(ring.style !== "none" && ring.width >= 2, "a focused button shows a focus ring", JSON.stringify(ring));
  await page.keyboard.press("Enter");
  check(await waitText(page, "Geef Uw inzet"), "Enter on the focused button 1 opens the betting round");
  await page.waitForFunction(() => glim.touchKeys().length > 10, null, { timeout: 5000 }).catch(() => {});
  await page.locator("#keys button", { hasText: /^A/ }).first().focus();
  await page.keyboard.press(" ");
  await page.waitForFunction(() => glim.screenText().split("\n")[14].slice(19, 26).trim() === "1", null, { timeout: 5000 }).catch(() => {});
  check((await rowOf(page, 15)).slice(19, 26).trim() === "1", "Space on the focused button A stakes 1 guilder (and no Space reaches the game)",
        (await rowOf(page, 15)).slice(0, 35));
  await page.keyboard.press("Escape");
  await waitText(page, "Kies een mogelijkheid");
  await page.keyboard.press("9");
  await page.waitForFunction(() => glim.state === "ended", null, { timeout: 10000 }).catch(() => {});
  await page.keyboard.press("Enter");
  await ready(page).then(() => check(true, "after 9, Enter starts again"), () => check(false, "after 9, Enter starts again"));
  await context.close();
}

// ---- Whole labels on landscape phones ------------------------------------------------

async function landscapeLabels(browser) {
  for (const size of [{ width: 568, height: 320 }, { width: 640, height: 360 }, { width: 667, height: 375 }]) {
    const { context, page } = await openPage(browser, server.url, { viewport: size, isMobile: true, hasTouch: true, deviceScaleFactor: 2 });
    await page.touchscreen.tap(size.width / 2, size.height / 2);
    const cut = [];
    const look = async (what) => {
      const list = await page.evaluate(() => [...document.querySelectorAll("#panel button")]
        .filter((b) => b.offsetParent !== null)
        .map((b) => ({ label: b.textContent, cut: b.scrollWidth > b.clientWidth || b.scrollHeight > b.clientHeight })));
      for (const b of list) if (b.cut) cut.push(`${what}: ${b.label}`);
      return list.length;
    };
    await page.waitForFunction(() => glim.touchKeys().length === 3, null, { timeout: 10000 });
    const menu = await look("menu");
    await page.keyboard.press("1");
    await page.waitForFunction(() => glim.touchKeys().length === 12, null, { timeout: 10000 });
    const bet = await look("betting");
    check(menu === 5 && bet === 14 && cut.length === 0,
          `${size.width}x${size.height} landscape: every label of the menu's and the betting round's buttons whole`,
          `${menu} and ${bet} buttons; ${cut.join(", ")}`);
    await context.close();
  }
}

// ---- The page's controls -------------------------------------------------------------

async function controls(browser) {
  const { context, page } = await openPage(browser, server.url, { viewport: { width: 1280, height: 720 } });
  await page.keyboard.press("Enter");
  await waitText(page, "Kies een mogelijkheid");
  const sound = () => page.evaluate(() => ({ on: glim.soundOn(), pressed: document.getElementById("sound").getAttribute("aria-pressed") }));
  check(JSON.stringify(await sound()) === JSON.stringify({ on: true, pressed: "true" }), "the sound is on at first");
  await page.focus("#sound");
  await page.evaluate(() => { glim.keyLog = []; });
  await page.keyboard.press("Enter");
  const off = await sound();
  check(!off.on && off.pressed === "false" && (await page.evaluate(() => glim.keyLog.length)) === 0,
        "Enter on the sound button turns the sound off (and no key reaches the game)", JSON.stringify(off));
  await page.reload();
  await ready(page);
  const kept = await sound();
  check(!kept.on && kept.pressed === "false", "the sound stays off for the visit (after a reload)", JSON.stringify(kept));
  await page.click("#sound");
  check((await sound()).on, "a click turns the sound on again");
  await page.keyboard.press("Enter");
  await waitText(page, "Kies een mogelijkheid");
  await page.click("#fullscreen");
  const full = await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 }).then(() => true, () => false);
  check(full, "the full-screen button takes the page full screen");
  await page.click("#fullscreen");
  const back = await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 }).then(() => true, () => false);
  check(back, "pressed again, it leaves full screen");
  await context.close();

  // An upright phone is told once in a visit to turn it; sideways not.
  for (const [size, want] of [[{ width: 390, height: 844 }, true], [{ width: 844, height: 390 }, false]]) {
    const { context: phone, page: p } = await openPage(browser, server.url, { viewport: size, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
    const first = await p.textContent("#notice");
    await p.reload();
    await ready(p);
    const second = await p.textContent("#notice");
    const hint = "Houd de telefoon dwars";
    check(first.includes("de eerste tik start het spel en het geluid") && first.includes(hint) === want && !second.includes(hint),
          `${size.width}x${size.height}: the start notice names the first tap${want ? " and suggests turning the phone, once" : ", no hint to turn"}`,
          first.replace(/\n+/g, " "));
    await phone.close();
  }
}

// ---- A screen reader -------------------------------------------------------------

async function axText(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  await cdp.detach();
  const texts = [];
  const live = [];
  for (const n of nodes) {
    if (n.ignored) continue;
    const name = n.name && n.name.value ? String(n.name.value) : "";
    if (name) texts.push(name);
    if ((n.properties || []).some((p) => p.name === "live" && p.value.value === "polite")) live.push(n.nodeId);
  }
  return { text: texts.join("\n"), live: live.length };
}

async function screenReader(browser) {
  const { context, page } = await openPage(browser, server.url, { viewport: { width: 1280, height: 720 } });
  check((await page.getAttribute("html", "lang")) === "nl", "the page is in Dutch (lang=nl)");
  await page.keyboard.press("Enter");
  await waitText(page, "Kies een mogelijkheid");
  await page.waitForFunction(() => document.getElementById("screen-text").textContent.includes("Kies een mogelijkheid"), null,
                             { timeout: 5000 }).catch(() => {});
  const menu = await axText(page);
  check(menu.text.includes("1. Glimbortuvaks spelen") && menu.text.includes("Kies een mogelijkheid") && menu.live >= 1,
        "the accessibility tree holds the menu's text and a polite live region", `${menu.live} live`);
  await page.keyboard.press("1");
  await waitText(page, "Geef Uw inzet");
  await page.waitForFunction(() => document.getElementById("screen-text").textContent.includes("Geef Uw inzet"), null,
                             { timeout: 5000 }).catch(() => {});
  const bet = await axText(page);
  check(bet.text.includes("KAPITAAL") && bet.text.includes("Geef Uw inzet") && /A 1 - 2 0 \d+/.test(bet.text),
        "the accessibility tree holds the betting screen's text (the pair table, the capital, the message)");
  const named = await page.evaluate(() => glim.touchKeys());
  const names = named.map((k) => k.description);
  check(/^A, paard 1 en 2, betaalt \d+$/.test(names[0] || "") && named[0].name === named[0].label,
        "the buttons are named by their captions and carry their pair and payout in their descriptions",
        named.slice(0, 2).map((k) => `${k.name}: ${k.description}`).join("; "));
  await page.waitForFunction(() => glim.spoken().some((m) => m.includes("Geef Uw inzet")), null, { timeout: 5000 }).catch(() => {});
  const before = await page.textContent("#said");
  await page.keyboard.press("a");
  await page.waitForFunction((b) => document.getElementById("said").textContent !== b &&
                             document.getElementById("said").textContent.includes("99"), before, { timeout: 5000 }).catch(() => {});
  const said = await page.textContent("#said");
  // Just that, in a sentence: no other row of the table, the side panel or
  // the message box along with it.
  check(said === "A, paard 1 en 2: inzet 1. Kapitaal 99.",
        "after a stake the live region says the pair's stake and the capital, and nothing else", said);

  // The race with a guilder on every pair: once the winning pair's row has
  // flashed and the payout has counted, the live region says the finishing
  // pair, its payout and the capital the screen shows, in one sentence.
  for (const k of "bcdefghij") await page.keyboard.press(k);
  await page.waitForFunction(() => glim.screenText().includes("KAPITAAL.......:      90"), null, { timeout: 5000 }).catch(() => {});
  await page.waitForFunction(() => glim.spoken().some((m) => m.endsWith("Kapitaal 90.")), null, { timeout: 5000 }).catch(() => {});
  const spokenBeforeRace = (await page.evaluate(() => glim.spoken())).length;
  await page.keyboard.press(" ");
  const winner = await page.waitForFunction(() => {
    for (let r = 15; r <= 24; ++r) if (glim.cell(r, 3).attr & 0x80) return r;
    return 0;
  }, null, { timeout: 40000, polling: 20 }).then((h) => h.jsonValue(), () => 0);
  const row = winner ? (await rowOf(page, winner)).slice(0, 35).replace(/[|]/g, " ").replace(/\s+/g, " ").trim() : "?";
  const result = /^Paard \d en \d winnen/;
  await page.waitForFunction(([n, re]) => glim.spoken().slice(n).some((m) => new RegExp(re).test(m)), [spokenBeforeRace, result.source],
                             { timeout: 30000 }).catch(() => {});
  const capital = (await page.evaluate(() => glim.screenText().split("\n")[15])).slice(63, 71).trim();
  const afterRace = (await page.evaluate(() => glim.spoken())).slice(spokenBeforeRace);
  // The winner's row reads "E 2 - 3 1 14": its letter, horses, stake and payout.
  const [letter, i, , j, , payout] = row.split(" ");
  const want = `Paard ${i} en ${j} winnen (${letter}), betaalt ${payout}. Uw winst ${payout}. Kapitaal ${capital}.`;
  check(winner > 0 && afterRace.includes(want) && Number(capital) === 90 + Number(payout),
        "after the race the live region says the finishing pair, its payout and the capital", `${row}; ${afterRace.join(" / ")}`);
  check(afterRace.length === 2 && afterRace[0] === "De race begint." && afterRace[1] === want,
        "the race says its start and its result, not the horses' rows", afterRace.join(" / "));
  await context.close();
}

// ---- Nothing flashes under reduced motion ------------------------------------------

// Watches the pair table's rows on the canvas (each row's pixels, hashed, on
// every frame) from the race's start until the next round takes stakes, and
// returns the most changes any row made within one second.
async function payoutFlashes(browser, reducedMotion) {
  const { context, page } = await openPage(browser, server.url, { viewport: { width: 1280, height: 720 }, reducedMotion });
  await page.keyboard.press("Enter");
  await waitText(page, "Kies een mogelijkheid");
  await page.keyboard.press("1");
  await waitText(page, "Geef Uw inzet");
  await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const ctx = canvas.getContext("2d", { alpha: false });
    window.rowChanges = Array.from({ length: 10 }, () => []);
    const last = [];
    const cell = canvas.width / 80;
    const hgt = canvas.height / 25;
    const look = () => {
      for (let r = 0; r < 10; ++r) {
        const d = ctx.getImageData(0, Math.round((14 + r) * hgt), Math.round(35 * cell), Math.round(hgt)).data;
        let h = 0;
        for (let i = 0; i < d.length; i += 4) h = (Math.imul(h, 31) + d[i] + 3 * d[i + 1] + 7 * d[i + 2]) | 0;
        if (last[r] !== undefined && last[r] !== h) window.rowChanges[r].push(performance.now());
        last[r] = h;
      }
      if (!window.stopLooking) requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  await page.keyboard.press("a");
  await page.keyboard.press(" ");
  await page.waitForFunction(() => glim.touchKeys().length === 1, null, { timeout: 5000 }).catch(() => {});
  await page.waitForFunction(() => glim.touchKeys().length === 12 || glim.screenText().includes("Druk op een toets"), null,
                             { timeout: 40000 }).catch(() => {});
  const changes = await page.evaluate(() => { window.stopLooking = true; return window.rowChanges; });
  await context.close();
  let most = 0;
  for (const times of changes) {
    for (let i = 0; i < times.length; ++i) {
      let n = 0;
      for (let j = i; j < times.length && times[j] - times[i] < 1000; ++j) ++n;
      most = Math.max(most, n);
    }
  }
  return { most, total: changes.reduce((a, t) => a + t.length, 0) };
}

async function reducedMotion(browser) {
  const plain = await payoutFlashes(browser, "no-preference");
  check(plain.most > 3, "without reduced motion the winning row flashes (the watch sees it)", `${plain.most} changes in a second`);
  const calm = await payoutFlashes(browser, "reduce");
  check(calm.total > 0 && calm.most <= 3, "under reduced motion no row of the pair table changes more than 3 times in any second of a payout",
        `${calm.most} at most, ${calm.total} changes in all`);
}

// ---- Installable and offline ------------------------------------------------------

function pngSize(file) {
  const b = fs.readFileSync(file);
  return b.toString("ascii", 1, 4) === "PNG" ? [b.readUInt32BE(16), b.readUInt32BE(20)] : null;
}

async function installable(browser) {
  const m = JSON.parse(fs.readFileSync(path.join(webDir, "manifest.webmanifest"), "utf8"));
  const icons = Object.fromEntries((m.icons || []).map((i) => [i.sizes, i]));
  const sized = ["192x192", "512x512"].every((s) => icons[s] && String(pngSize(path.join(webDir, icons[s].src))) === s.replace("x", ","));
  check(m.name === "Glimbortuvaks" && m.short_name && m.start_url && ["standalone", "fullscreen"].includes(m.display) &&
        m.orientation === "landscape" && /^#[0-9a-f]{6}$/i.test(m.theme_color) && /^#[0-9a-f]{6}$/i.test(m.background_color) && sized,
        "the manifest: name, short name, start URL, display, landscape, colours, icons of 192 and 512 pixels", JSON.stringify(m).slice(0, 160));

  const { context, page } = await openPage(browser, server.url, { viewport: { width: 1280, height: 720 } });
  const head = await page.evaluate(() => {
    const attr = (sel, a) => (document.querySelector(sel) ? document.querySelector(sel).getAttribute(a) : null);
    return {
      manifest: attr("link[rel=manifest]", "href"), apple: attr("link[rel=apple-touch-icon]", "href"),
      theme: attr("meta[name=theme-color]", "content"), description: attr("meta[name=description]", "content"),
      ogTitle: attr("meta[property='og:title']", "content"), ogDescription: attr("meta[property='og:description']", "content"),
      ogImage: attr("meta[property='og:image']", "content"),
    };
  });
  check(Object.values(head).every((v) => v) && fs.existsSync(path.join(webDir, head.apple)) && fs.existsSync(path.join(webDir, head.ogImage)),
        "the page links its manifest and apple-touch-icon, has a theme colour, a description and sharing tags", JSON.stringify(head));

  // The service worker takes the page's files on the first visit.
  const worker = await page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    const names = await caches.keys();
    const cache = await caches.open(names[0]);
    return { active: !!reg.active, names, files: (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1)) };
  });
  const served = fs.readdirSync(webDir).filter((f) => f !== "sw.js");
  check(worker.active && worker.names.length === 1 && served.every((f) => worker.files.includes(f)),
        "a service worker keeps every file of the page after the first visit", `${worker.names} holds ${worker.files.length} of ${served.length}`);

  // Offline, the page loads and plays.
  await context.setOffline(true);
  await page.reload();
  await ready(page);
  await page.keyboard.press("Enter");
  check(await waitText(page, "Kies een mogelijkheid"), "offline, a reload loads the page and plays");
  await page.keyboard.press("1");
  check(await waitText(page, "Geef Uw inzet"), "offline, the betting round opens");
  await context.setOffline(false);

  // A new build served: its worker waits while the page plays, the page
  // gets none of its files (its sound worklet here) and says there is a new
  // version; the update button loads it, with the new cache only.
  const sw = fs.readFileSync(path.join(webDir, "sw.js"), "utf8");
  const audio = fs.readFileSync(path.join(webDir, "glim-audio.js"), "utf8");
  server.replaced.set("sw.js", sw.replace(/const CACHE = "([^"]+)"/, 'const CACHE = "$1-next"'));
  server.replaced.set("glim-audio.js", `${audio}\n// the next build\n`);
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  const offered = await page.waitForSelector("#update", { state: "visible", timeout: 15000 }).then(() => true, () => false);
  const meanwhile = await page.evaluate(async () => ({
    audio: await (await fetch("glim-audio.js")).text(), caches: await caches.keys(),
    note: document.getElementById("page-note").textContent,
  }));
  check(offered && !meanwhile.audio.includes("the next build") && meanwhile.caches.length === 2 &&
        meanwhile.note.includes("nieuwe versie"),
        "a new build served waits: the playing page gets none of its files and says there is a new version",
        JSON.stringify({ offered, caches: meanwhile.caches, note: meanwhile.note }));
  await Promise.all([page.waitForEvent("load", { timeout: 15000 }), page.click("#update")]);
  await ready(page);
  const after = await page.evaluate(async () => ({
    audio: await (await fetch("glim-audio.js")).text(), caches: await caches.keys(),
  }));
  check(after.audio.includes("the next build") && after.caches.length === 1 && after.caches[0].endsWith("-next"),
        "the update button loads the new build, and only its cache stays", JSON.stringify(after.caches));
  server.replaced.clear();
  await context.close();
}

// ---- Load failures ------------------------------------------------------------------

async function noticeAfter(browser, url, what, want, timeout = 12000) {
  const seen = await noticeShows(browser, url, want, timeout);
  check(seen.ok, what, seen.text);
}

async function loadFailures(browser) {
  await noticeAfter(browser, `file://${path.join(webDir, "index.html")}`, "opened as a file, the notice says to serve the folder",
                    "python3 -m http.server -d web 8000");
  for (const name of ["glimbortuvaks.wasm", "glimbortuvaks.js"]) {
    server.missing.add(name);
    await noticeAfter(browser, server.url, `a missing ${name} is named`, `${name} ontbreekt`);
    server.missing.delete(name);
  }
  server.held.add("glimbortuvaks.js");
  await noticeAfter(browser, server.url, "a script that does not come gives a notice within seconds", "duurt lang");
  server.held.delete("glimbortuvaks.js");
}

// ---- Main ----------------------------------------------------------------------------

const httpServer = await serve(webDir, server);
server.url = httpServer.url;
const browser = await chromium.launch(chromiumOptions());
try {
  // GLIM_PAGE_ONLY=name,name runs only those parts.
  const only = (process.env.GLIM_PAGE_ONLY || "").split(",").filter((n) => n);
  for (const part of [checkGlyphs, mouseRound, keyboardOnButtons, landscapeLabels, controls, screenReader, reducedMotion,
                      installable, loadFailures]) {
    if (only.length > 0 && !only.includes(part.name)) continue;
    try {
      await part(browser);
    } catch (err) {
      check(false, `${part.name} ran to its end`, String(err).split("\n")[0]);
    }
  }
} finally {
  await browser.close();
  httpServer.closeAllConnections();
  httpServer.close();
}
finish("page");
