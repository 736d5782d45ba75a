// Plays the web page in Debian's chromium: the title screen and menu, and the
// page's pixels against the window's renderer (glim_render_cells) cell by
// cell, blink phases and the cursor included; a round with a stake, the
// race's pace, the opening tones as the page's audio output records them,
// the instructions pager and the program's end; which keys the page keeps
// from the browser; a whole game by the buttons the game offers on a phone
// held upright and sideways; a race whose page has no sound and the timers
// of a hidden tab; the notices without WebAssembly.
// Every check runs on a page of its own: one that fails is reported and the
// others still run.
// Usage: node web_test.mjs <folder with the built page> <tests/golden folder>
//                          <glim_render_cells program>
import { chromium } from "playwright-core";
import * as harness from "./harness.mjs";
import { check, chromiumOptions, failures, finish, ready, serve } from "./harness.mjs";
import { decodePng } from "./page_pixels.mjs";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const webDir = path.resolve(process.argv[2] || "web");
const goldenDir = path.resolve(process.argv[3] || "tests/golden");
const renderCellsTool = path.resolve(process.argv[4] || "build/glim_render_cells");

const TICK_MS = (65536 / 1193182) * 1000;  // 54.925 ms
const UNIT_MS = (2048 / 1193182) * 1000;   // 1.716 ms

// ---- Screens -------------------------------------------------------------

// A golden screen file: 25 lines of glyphs, "--", 25 lines of attributes.
function readGolden(name) {
  const lines = fs.readFileSync(path.join(goldenDir, `${name}.txt`), "utf8").split("\n");
  return { text: lines.slice(0, 25), attrs: lines.slice(26, 51) };
}

async function screenOf(page) {
  return page.evaluate(() => {
    const text = glim.screenText().split("\n");
    const attrs = [];
    for (let r = 1; r <= 25; ++r) {
      let line = "";
      for (let c = 1; c <= 80; ++c) line += glim.cell(r, c).attr.toString(16).toUpperCase().padStart(2, "0");
      attrs.push(line);
    }
    return { text, attrs };
  });
}

async function expectGolden(page, name) {
  const want = readGolden(name);
  const got = await screenOf(page);
  const diffs = [];
  for (let r = 0; r < 25; ++r) {
    const wt = [...want.text[r]];
    const gt = [...got.text[r]];
    for (let c = 0; c < 80; ++c) {
      const wa = want.attrs[r].slice(2 * c, 2 * c + 2);
      const ga = got.attrs[r].slice(2 * c, 2 * c + 2);
      if (wt[c] !== gt[c] || wa !== ga) diffs.push(`(${r + 1},${c + 1}) want ${wt[c]}/${wa} got ${gt[c]}/${ga}`);
    }
  }
  check(diffs.length === 0, `page shows the ${name} screen cell by cell`, diffs.slice(0, 5).join("; "));
}

async function waitText(page, text, timeout = 15000) {
  try {
    await page.waitForFunction((t) => glim.screenText().includes(t), text, { timeout, polling: 20 });
    return true;
  } catch (err) {
    return check(false, `screen shows "${text}"`, "timed out");
  }
}

async function row(page, r) {
  return page.evaluate((r) => glim.screenText().split("\n")[r - 1], r);
}

// ---- Screenshots ---------------------------------------------------------

// The colours seen in a cell of the screenshot, with their pixel counts.
function cellColours(img, rect, scale) {
  const counts = new Map();
  for (let y = Math.ceil(rect.y * scale); y < Math.floor((rect.y + rect.h) * scale); ++y) {
    for (let x = Math.ceil(rect.x * scale); x < Math.floor((rect.x + rect.w) * scale); ++x) {
      const c = img.at(x, y);
      counts.set(c, (counts.get(c) || 0) + 1);
    }
  }
  return counts;
}

async function checkTitlePixels(page) {
  const img = decodePng(await page.screenshot());
  const scale = img.width / (await page.evaluate(() => window.innerWidth));
  const rect = (r, c) => page.evaluate(([r, c]) => glim.cellRect(r, c), [r, c]);
  const only = async (r, c, colour, what) => {
    const counts = cellColours(img, await rect(r, c), scale);
    check(counts.size === 1 && counts.has(colour), what, [...counts.keys()].join(" "));
  };
  await only(12, 40, "#0000aa", "the title's interior is blue");
  await only(25, 40, "#000000", "row 25 is black");
  await only(10, 80, "#000000", "column 80 is black");
  const shade = cellColours(img, await rect(1, 10), scale);
  const green = shade.get("#00aa00") || 0;
  const white = shade.get("#ffffff") || 0;
  const total = [...shade.values()].reduce((a, b) => a + b, 0);
  check(shade.size === 2 && green > white && white > total / 8,
        "the border shade is white dots on green", [...shade.entries()].join(" "));
  const banner = cellColours(img, await rect(6, 7), scale);
  check(banner.size === 1 && banner.has("#ffffff"), "a banner block fills its cell", [...banner.keys()].join(" "));

  // The frame's double lines run without a gap from corner to corner: the
  // white rows of one cell of the top line are white in every cell of it.
  const r2 = await rect(2, 40);
  const white2 = [];
  for (let y = Math.ceil(r2.y * scale); y < Math.floor((r2.y + r2.h) * scale); ++y) {
    if (img.at((r2.x + r2.w / 2) * scale, y) === "#ffffff") white2.push(y);
  }
  const left = (await rect(2, 4)).x, right = (await rect(2, 76)).x + r2.w;
  let broken = 0;
  const centre4 = (await rect(2, 4)).x + r2.w / 2, centre76 = (await rect(2, 76)).x + r2.w / 2;
  for (const y of white2) {
    for (let x = Math.ceil(centre4 * scale) + 1; x < Math.floor(centre76 * scale) - 1; ++x) {
      if (img.at(x, y) !== "#ffffff") broken += 1;
    }
  }
  check(white2.length >= 2 && broken === 0, "the frame's top double line is unbroken",
        `${white2.length} white rows, ${broken} gaps between columns 4 and 76 (${left}..${right})`);
  // Its corner joins the vertical line: below the corner cell, column 4 is
  // white on the same pixel columns as the corner's own vertical strokes.
  const c3 = await rect(3, 4);
  const vx = [];
  for (let x = Math.ceil(c3.x * scale); x < Math.floor((c3.x + c3.w) * scale); ++x) {
    if (img.at(x, (c3.y + c3.h / 2) * scale) === "#ffffff") vx.push(x);
  }
  const c2 = await rect(2, 4);
  const joined = vx.every((x) => img.at(x, (c2.y + c2.h) * scale - 1) === "#ffffff");
  check(vx.length >= 2 && joined, "the frame's corner joins its side line", `${vx.length} white columns`);
}

// ---- One renderer --------------------------------------------------------

// The picture the window's cell renderer makes of these cells, cursor and
// phase (bit 0 the blink on, bit 1 the cursor on): 720 x 400, R G B A.
function rendererPicture(cells, cursor, phase) {
  const args = [cursor.row, cursor.col, cursor.visible ? 1 : 0, phase & 1, (phase >> 1) & 1].map(String);
  return execFileSync(renderCellsTool, args, { input: Buffer.from(cells), maxBuffer: 8 << 20 });
}

// What the page shows now, as the renderer is to draw it.
async function shownState(page) {
  return page.evaluate(() => ({
    cells: glim.cells(), cursor: glim.cursor(), phase: glim.phase(),
    cellW: glim.cellRect(1, 1).w, cellH: glim.cellRect(1, 1).h,
    rects: Array.from({ length: 25 }, (_, r) => glim.cellRect(r + 1, 1)),
  }));
}

// Every device pixel of the cells of these rows (all when none are given)
// in a screenshot of the page against the window's renderer's picture of
// the same cells, cursor and phase: each device pixel of a cell is to show
// the picture's pixel it falls in. The time is held by the caller, so the
// phase cannot change between the screenshot and the picture.
async function checkPixelsAgainstRenderer(page, what, rows = null) {
  await page.waitForFunction(() => glim.drawn(), null, { timeout: 5000 });
  const state = await shownState(page);
  const img = decodePng(await page.screenshot());
  const scale = img.width / (await page.evaluate(() => window.innerWidth));
  const picture = rendererPicture(state.cells, state.cursor, state.phase);
  const want = (x, y) => {
    const i = (y * 720 + x) * 4;
    return (picture[i] << 16) | (picture[i + 1] << 8) | picture[i + 2];
  };
  const w = Math.round(state.cellW * scale), h = Math.round(state.cellH * scale);
  const wrong = [];
  let cells = 0;
  for (const r of rows || Array.from({ length: 25 }, (_, i) => i + 1)) {
    const y0 = Math.round(state.rects[r - 1].y * scale);
    for (let c = 1; c <= 80; ++c) {
      const x0 = Math.round((state.rects[r - 1].x + (c - 1) * state.cellW) * scale);
      let differ = 0;
      for (let y = 0; y < h; ++y) {
        const py = (r - 1) * 16 + Math.floor((y * 16) / h);
        for (let x = 0; x < w; ++x) {
          if (img.packed(x0 + x, y0 + y) !== want((c - 1) * 9 + Math.floor((x * 9) / w), py)) differ += 1;
        }
      }
      cells += 1;
      if (differ > 0) {
        const i = 2 * ((r - 1) * 80 + (c - 1));
        wrong.push(`(${r},${c}) code ${state.cells[i]} attr ${state.cells[i + 1].toString(16)}: ${differ} pixels`);
      }
    }
  }
  check(wrong.length === 0, `${what}: every cell's pixels are the renderer's`,
        `${cells} cells of ${w}x${h} device pixels, phase ${state.phase}, cursor ${JSON.stringify(state.cursor)}, ` +
        `${wrong.length} differ ${wrong.slice(0, 4).join("; ")}`);
}

// The VGA's text mode: 70.086 frames a second, the blink changing every 16
// frames and the cursor every 8.
const FRAME_MS = (800 * 449 * 1000) / 25175000;
const vgaPhase = (t) => (Math.floor(t / (16 * FRAME_MS)) % 2 === 0 ? 1 : 0) |
                        (Math.floor(t / (8 * FRAME_MS)) % 2 === 0 ? 2 : 0);

// Every glyph in every colour pair, blinking and not, and a visible cursor.
function fixtureScreen() {
  const cells = [];
  for (let i = 0; i < 2000; ++i) cells.push(i % 256, (i * 37 + (i >> 8)) & 255);
  return { cells, cursor: { row: 5, col: 9, visible: true } };
}

// ---- Keys ----------------------------------------------------------------

// What the page makes of key events: a character code, 256 + a scan code for
// keys without a character (256 alone for a character the PC has no code
// for, which the game refuses with a beep), or null for keys the game never
// sees.
const KEY_CASES = [
  [{ key: "a" }, 97], [{ key: "A" }, 65], [{ key: "7" }, 55], [{ key: " " }, 32],
  [{ key: "Enter" }, 13], [{ key: "Escape" }, 27], [{ key: "Backspace" }, 8], [{ key: "Tab" }, null],
  [{ key: "PageUp" }, 256 + 73], [{ key: "PageDown" }, 256 + 81], [{ key: "Home" }, 256 + 71],
  [{ key: "End" }, 256 + 79], [{ key: "ArrowUp" }, 256 + 72], [{ key: "ArrowLeft" }, 256 + 75],
  [{ key: "ArrowRight" }, 256 + 77], [{ key: "ArrowDown" }, 256 + 80], [{ key: "Insert" }, 256 + 82],
  [{ key: "Delete" }, 256 + 83], [{ key: "F1" }, 256 + 59], [{ key: "F10" }, 256 + 68],
  [{ key: "c", ctrlKey: true }, 3], [{ key: "Z", ctrlKey: true }, 26], [{ key: "é" }, 130],
  [{ key: "ë" }, 137], [{ key: "€" }, 256], [{ key: "Shift" }, null], [{ key: "Dead" }, null],
  [{ key: "F5" }, null], [{ key: "F11" }, null], [{ key: "x", altKey: true }, null],
  [{ key: "r", metaKey: true }, null], [{ key: "r", ctrlKey: true }, null], [{ key: "s", ctrlKey: true }, 19],
  // Ctrl with the other keys as on the PC (the window's and the terminal's
  // table): Ctrl+[ is Esc, Ctrl+Enter a line feed, Ctrl+2 the NUL key, Ctrl+6
  // and Ctrl+- their control codes; a key the PC has no Ctrl code for comes
  // as 0 and its scan code, a key the game refuses with a beep.
  [{ key: "[", code: "BracketLeft", ctrlKey: true }, 27], [{ key: "Enter", ctrlKey: true }, 10],
  [{ key: "2", code: "Digit2", ctrlKey: true }, 256 + 3], [{ key: "@", code: "Digit2", ctrlKey: true, shiftKey: true }, 256 + 3],
  [{ key: "6", code: "Digit6", ctrlKey: true }, 30], [{ key: "-", code: "Minus", ctrlKey: true }, 31],
  [{ key: "9", code: "Digit9", ctrlKey: true }, 256 + 10], [{ key: "é", code: "Digit2", ctrlKey: true }, 256 + 3],
  [{ key: "F1", shiftKey: true }, 256 + 84], [{ key: "F1", ctrlKey: true }, 256 + 94],
  [{ key: "PageUp", ctrlKey: true }, 256 + 132], [{ key: "/", code: "NumpadDivide", ctrlKey: true }, 256 + 149],
  [{ key: "Backspace", ctrlKey: true }, 127],
];

// Keys whose default action belongs to the browser: the page must neither
// prevent it nor hand the key to the game.
const BROWSER_KEYS = [
  { key: "ArrowLeft", code: "ArrowLeft", altKey: true }, { key: "ArrowRight", code: "ArrowRight", altKey: true },
  { key: "a", code: "KeyA", altKey: true }, { key: "Home", code: "Home", altKey: true },
  { key: "F5", code: "F5" }, { key: "F11", code: "F11" }, { key: "F12", code: "F12" },
  { key: "r", code: "KeyR", ctrlKey: true }, { key: "R", code: "KeyR", ctrlKey: true, shiftKey: true },
  { key: "l", code: "KeyL", ctrlKey: true }, { key: "f", code: "KeyF", ctrlKey: true },
  { key: "t", code: "KeyT", ctrlKey: true }, { key: "w", code: "KeyW", ctrlKey: true },
  { key: "n", code: "KeyN", ctrlKey: true }, { key: "p", code: "KeyP", ctrlKey: true },
  { key: "Tab", code: "Tab" }, { key: "Tab", code: "Tab", shiftKey: true },
];
// Keys the game takes (none of them a menu choice): the page prevents their
// default action and hands the game exactly this key code.
const GAME_KEYS = [
  [{ key: "a", code: "KeyA" }, 97], [{ key: "Z", code: "KeyZ", shiftKey: true }, 90],
  [{ key: "7", code: "Digit7" }, 55], [{ key: " ", code: "Space" }, 32], [{ key: "Enter", code: "Enter" }, 13],
  [{ key: "Backspace", code: "Backspace" }, 8], [{ key: "PageUp", code: "PageUp" }, 256 + 73],
  [{ key: "PageDown", code: "PageDown" }, 256 + 81], [{ key: "ArrowDown", code: "ArrowDown" }, 256 + 80],
  [{ key: "F1", code: "F1" }, 256 + 59], [{ key: "F10", code: "F10" }, 256 + 68],
  [{ key: "c", code: "KeyC", ctrlKey: true }, 3], [{ key: "s", code: "KeyS", ctrlKey: true }, 19],
  [{ key: "é", code: "Digit2" }, 130],
];

// Dispatches each key press to the focused canvas and reports whether the
// page prevented its default action and which key codes reached the game.
async function pressSynthetic(page, cases) {
  return page.evaluate(async (cases) => {
    const out = [];
    for (const fields of cases) {
      glim.keyLog = [];
      const e = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...fields });
      const notPrevented = document.getElementById("screen").dispatchEvent(e);
      out.push({ prevented: !notPrevented, sent: glim.keyLog });
      glim.keyLog = null;
      // The game takes the key before the next one comes.
      while (glim.keysWaiting() > 0) await new Promise((r) => setTimeout(r, 5));
    }
    return out;
  }, cases);
}

async function checkKeyTables(page) {
  const browserKeys = await pressSynthetic(page, BROWSER_KEYS);
  const taken = [];
  BROWSER_KEYS.forEach((f, i) => {
    if (browserKeys[i].prevented || browserKeys[i].sent.length > 0) taken.push(JSON.stringify(f));
  });
  check(taken.length === 0, `the browser keeps its ${BROWSER_KEYS.length} keys (Alt+..., F5, F11, F12, Ctrl+R/L/F/T/W/N/P, Tab)`,
        taken.join("; "));
  const gameKeys = await pressSynthetic(page, GAME_KEYS.map(([f]) => f));
  const wrong = [];
  GAME_KEYS.forEach(([f, want], i) => {
    const got = gameKeys[i];
    if (!got.prevented || got.sent.length !== 1 || got.sent[0] !== want) {
      wrong.push(`${JSON.stringify(f)}: prevented ${got.prevented}, sent ${got.sent.join(",")}, want ${want}`);
    }
  });
  check(wrong.length === 0, `the game takes its ${GAME_KEYS.length} keys and the browser does nothing with them`,
        wrong.join("; "));
}

async function checkKeyTexts(page) {
  const got = await page.evaluate((cases) => cases.map(([f]) => glim.keyCodeOf(f)), KEY_CASES);
  const wrong = [];
  KEY_CASES.forEach(([fields, want], i) => {
    if (got[i] !== want) wrong.push(`${JSON.stringify(fields)}: want ${want}, got ${got[i]}`);
  });
  check(wrong.length === 0, "key events become the game's key texts", wrong.join("; "));
}

// ---- Sound ---------------------------------------------------------------

// Finds the tones in a recording: runs of one frequency between zero
// crossings, and where one tone gives way to the next.
function analyseTones(samples, rate) {
  const quiet = 1e-4;
  let first = 0;
  while (first < samples.length && Math.abs(samples[first]) <= quiet) ++first;
  let last = samples.length - 1;
  while (last > first && Math.abs(samples[last]) <= quiet) --last;
  if (first >= last) return null;
  // Zero crossings, interpolated between samples, in samples from 0.
  const crossings = [first - 1];
  for (let i = first; i < last; ++i) {
    const a = samples[i], b = samples[i + 1];
    if ((a < 0 && b >= 0) || (a > 0 && b <= 0)) crossings.push(i + a / (a - b));
  }
  // Half periods, grouped into runs of one frequency.
  const runs = [];
  for (let k = 1; k < crossings.length; ++k) {
    const half = crossings[k] - crossings[k - 1];
    const cur = runs[runs.length - 1];
    if (cur && Math.abs(half - cur.half) < 0.1 * cur.half) {
      cur.to = k;
      cur.half = (cur.half * cur.n + half) / (cur.n + 1);
      cur.n += 1;
    } else {
      runs.push({ from: k - 1, to: k, half, n: 1 });
    }
  }
  const tones = runs.filter((r) => r.n >= 8);
  const freqs = tones.map((r) => rate / (2 * r.half));
  // Where one tone gives way to the next: c0 ends the last half period of
  // the first frequency, c1 starts the first of the second; the m half
  // periods between them add up to m half cycles of the two frequencies.
  const fits = (k, r) => Math.abs(crossings[k] - crossings[k - 1] - r.half) < 0.02 * r.half;
  const bounds = [];
  for (let i = 0; i + 1 < tones.length; ++i) {
    let k0 = tones[i].from + 1;
    while (k0 + 1 < crossings.length && fits(k0 + 1, tones[i])) ++k0;
    let k1 = k0 + 1;
    while (k1 + 1 < crossings.length && !fits(k1 + 1, tones[i + 1])) ++k1;
    const m = k1 - k0;
    const c0 = crossings[k0], c1 = crossings[k1];
    const f1 = freqs[i] / rate, f2 = freqs[i + 1] / rate;
    bounds.push((m / 2 - f2 * c1 + f1 * c0) / (f1 - f2));
  }
  // The longest silence inside the sound.
  let gap = 0, run = 0;
  for (let i = first; i <= last; ++i) {
    run = Math.abs(samples[i]) <= quiet ? run + 1 : 0;
    gap = Math.max(gap, run);
  }
  return { start: first - 1, end: last + 1, freqs, bounds, gap };
}

async function checkOpeningTones(recorded, rate) {
  const a = analyseTones(recorded, rate);
  if (!check(a !== null, "the page played the opening tones")) return;
  const ms = (s) => (s / rate) * 1000;
  check(a.freqs.length === 3, "three tones one after another", a.freqs.map((f) => f.toFixed(1)).join(", "));
  const want = [1193182 / 1590, 1193182 / 2386, 1193182 / 4772];
  want.forEach((f, i) => {
    const got = a.freqs[i];
    check(got !== undefined && Math.abs(got - f) < 0.01 * f, `tone ${i + 1} sounds at ${f.toFixed(1)} Hz`,
          got === undefined ? "missing" : `${got.toFixed(2)} Hz`);
  });
  if (a.bounds.length !== 2) return;
  const edges = [a.start, ...a.bounds, a.end];
  const ideal = 160 * UNIT_MS;
  for (let i = 0; i < 3; ++i) {
    const len = ms(edges[i + 1] - edges[i]);
    check(Math.abs(len - ideal) <= UNIT_MS, `tone ${i + 1} lasts 160 units (${ideal.toFixed(1)} ms)`,
          `${len.toFixed(2)} ms`);
  }
  check(ms(a.gap) < 1, "no gap inside the tones", `longest quiet run ${ms(a.gap).toFixed(2)} ms`);
}

// ---- Race pace -----------------------------------------------------------

// Every present during the race, with the horses' columns.
async function watchRace(page) {
  await page.evaluate(() => {
    window.raceLog = [];
    glim.onPresent = (t) => {
      const pos = [];
      for (let h = 1; h <= 5; ++h) {
        let p = 0;
        for (let c = 1; c <= 79; ++c) {
          const code = glim.cell(2 * h + 1, c).code;
          if (code === 48 + h) p = c - 1;
        }
        pos.push(p);
      }
      window.raceLog.push({ t, pos });
    };
  });
}

function checkRacePace(log) {
  // The step loop: from the first frame with a horse off the start to the
  // frame in which the second horse reaches the finish (column 74).
  const startAt = log.findIndex((f) => f.pos.some((p) => p > 1));
  const endAt = log.findIndex((f) => f.pos.filter((p) => p >= 74).length >= 2);
  if (!check(startAt >= 0 && endAt > startAt, "the race ran to two finishers")) return;
  // The first step runs when the race starts, anywhere inside a tick; every
  // later one follows a delay that ends on a tick boundary.
  const frames = log.slice(startAt + 1, endAt + 1);
  let ticks = 0, worst = 0;
  for (let i = 1; i < frames.length; ++i) {
    const dt = frames[i].t - frames[i - 1].t;
    const n = Math.max(1, Math.round(dt / TICK_MS));
    ticks += n;
    worst = Math.max(worst, Math.abs(dt - n * TICK_MS));
  }
  const total = frames[frames.length - 1].t - frames[0].t;
  const steps = ticks + 2;
  check(steps >= 73, "the race took at least 73 steps", `${steps} steps`);
  check(Math.abs(total - ticks * TICK_MS) < TICK_MS, "the race's steps keep to the tick",
        `${steps} steps: ${total.toFixed(1)} ms for ${ticks} ticks of ${TICK_MS.toFixed(3)} ms, ` +
        `worst frame off by ${worst.toFixed(1)} ms`);
  return { steps, total, off: total - ticks * TICK_MS };
}

// ---- Touch ----------------------------------------------------------------

async function touchKeys(page) {
  return page.evaluate(() => glim.touchKeys());
}

// Taps the touch key whose label starts with `label`.
async function tapKey(page, label) {
  const k = (await touchKeys(page)).find((b) => b.label.startsWith(label));
  if (!k) return check(false, `a touch key "${label}"`, (await touchKeys(page)).map((b) => b.label).join(", "));
  await page.touchscreen.tap(k.rect.x + k.rect.width / 2, k.rect.y + k.rect.height / 2);
  return true;
}

async function waitKeys(page, labels, what, timeout = 15000) {
  try {
    await page.waitForFunction((want) => JSON.stringify(glim.touchKeys().map((b) => b.label)) === JSON.stringify(want),
                               labels, { timeout, polling: 20 });
    return check(true, what);
  } catch (err) {
    return check(false, what, (await touchKeys(page)).map((b) => b.label).join(", "));
  }
}

// The screen and the keys share the window without overlapping, every key
// is large enough for a finger, and together they fill the window.
async function checkTouchLayout(page, size, what) {
  const geo = await page.evaluate(() => {
    const r = document.getElementById("screen").getBoundingClientRect();
    return { screen: { x: r.x, y: r.y, w: r.width, h: r.height }, keys: glim.touchKeys().map((k) => k.rect) };
  });
  const s = geo.screen;
  const inside = (r) => r.x >= -0.5 && r.y >= -0.5 && r.x + r.width <= size.width + 0.5 &&
                        r.y + r.height <= size.height + 0.5;
  const overlaps = (r) => r.x < s.x + s.w && r.x + r.width > s.x && r.y < s.y + s.h && r.y + r.height > s.y;
  const bad = geo.keys.filter((r) => !inside(r) || overlaps(r) || r.width < 44 || r.height < 36);
  const portrait = size.height > size.width;
  const fill = portrait ? s.w / size.width : s.h / size.height;
  const keyArea = geo.keys.reduce((a, r) => a + r.width * r.height, 0);
  check(bad.length === 0 && fill >= 0.9 && s.x >= 0 && s.y >= 0 && s.x + s.w <= size.width + 0.5 &&
        s.y + s.h <= size.height + 0.5,
        `${what}: the screen fills the ${portrait ? "width" : "height"} and the keys the rest, none overlapping`,
        `screen ${s.w.toFixed(0)}x${s.h.toFixed(0)} at ${s.x.toFixed(0)},${s.y.toFixed(0)} (${(fill * 100).toFixed(0)}%), ` +
        `${geo.keys.length} keys of ${(keyArea / (size.width * size.height) * 100).toFixed(0)}% of the window, ` +
        `${bad.length} misplaced or small`);
}

const MENU_KEYS = ["1. Glimbortuvaks spelen", "2. Instrukties", "9. Einde programma"];
const FIRST_PAGE_KEYS = ["Esc  Hoofdmenu", "PgDn  Volgende pagina"];
const PAGER_KEYS = ["Esc  Hoofdmenu", "PgUp  Vorige pagina", "PgDn  Volgende pagina"];
const PAIR_KEYS = ["A  1-2", "B  1-3", "C  1-4", "D  1-5", "E  2-3", "F  2-4", "G  2-5", "H  3-4", "I  3-5", "J  4-5",
                   "Spatie", "Esc"];

// A whole game by touch on a phone: the menu, stakes, a race, the payout
// (and the game-over prompt when the stake is lost), the pager and 9.
async function touchGame(url, size, stakeAll) {
  const what = `touch ${size.width}x${size.height}`;
  const browser = await chromium.launch(chromiumOptions());
  try {
    const context = await browser.newContext({ viewport: size, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
    const page = await context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.goto(url);
    await ready(page);
    await page.touchscreen.tap(size.width / 2, size.height / 2);
    await waitKeys(page, MENU_KEYS, `${what}: the menu's keys 1, 2 and 9 with their texts`);
    await checkTouchLayout(page, size, `${what} menu`);
    await page.evaluate(() => glim.holdTime(performance.now()));
    await checkPixelsAgainstRenderer(page, `${what} at 3 device pixels per CSS pixel, rows 2, 6, 15, 20`,
                                     [2, 6, 15, 20]);
    await page.evaluate(() => glim.holdTime(null));
    await tapKey(page, "1");
    await waitKeys(page, PAIR_KEYS, `${what}: A..J with their pairs, Spatie and Esc in the betting round`);
    await checkTouchLayout(page, size, `${what} betting`);
    const labels = (await touchKeys(page)).map((k) => k.label);
    const pairs = [];
    for (let r = 15; r <= 24; ++r) pairs.push((await row(page, r)).slice(1, 18).replace(/[ |]+/g, " ").trim());
    check(pairs.every((p, i) => labels[i] === p.replace(/^(\w) (\d) - (\d)$/, "$1  $2-$3")),
          `${what}: each pair key is captioned as its table row`, pairs.join(", "));
    const keys = await touchKeys(page);
    const names = keys.map((k) => k.description);
    const spoken = [];
    for (let r = 15; r <= 24; ++r) {
      const text = await row(page, r);
      const m = /^\|\s*(\w)\s*\|\s*(\d) - (\d)\s*\|/.exec(text);
      spoken.push(m ? `${m[1]}, paard ${m[2]} en ${m[3]}, betaalt ${text.slice(27, 34).trim()}` : text.slice(0, 35));
    }
    check(spoken.every((n, i) => names[i] === n) && keys.every((k) => k.name === k.label),
          `${what}: each pair key is named by its caption and its description gives its horses and payout`,
          names.slice(0, 10).join("; "));
    // The stake: one guilder on A, or all 100 on the pair that pays most
    // (likely to lose, which ends the game with its prompt).
    let pairRow = 15, taps = 1;
    if (stakeAll) {
      let best = 0;
      for (let r = 15; r <= 24; ++r) {
        const pay = Number((await row(page, r)).slice(27, 34).trim());
        if (pay > best) [best, pairRow] = [pay, r];
      }
      taps = 100;
    }
    const letter = String.fromCharCode(65 + pairRow - 15);
    // Each tap once the game has taken the one before: a hundred at once
    // would overflow the 15-key buffer.
    for (let i = 0; i < taps; ++i) {
      await tapKey(page, `${letter} `);
      await page.waitForFunction(() => glim.keysWaiting() === 0, null, { timeout: 5000, polling: 5 }).catch(() => {});
    }
    await page.waitForFunction(([r, n]) => glim.screenText().split("\n")[r - 1].slice(19, 26).trim() === String(n),
                               [pairRow, taps], { timeout: 10000 }).catch(() => {});
    check((await row(page, pairRow)).slice(19, 26).trim() === String(taps), `${what}: ${taps} tap(s) on ${letter} stake ${taps}`,
          (await row(page, pairRow)).slice(0, 35));
    await tapKey(page, "Spatie");
    await waitKeys(page, ["Esc"], `${what}: only Esc during the race`);
    await checkTouchLayout(page, size, `${what} race`);
    // The payout, then the next round or the end of the money.
    await page.waitForFunction(() => glim.touchKeys().length !== 1, null, { timeout: 30000 }).catch(() => {});
    const next = (await touchKeys(page)).map((k) => k.label);
    if (next.length === 0) {
      await waitKeys(page, ["Druk op een toets"], `${what}: the spent capital waits for any key`, 10000);
      await tapKey(page, "Druk op een toets");
    } else {
      check(JSON.stringify(next) === JSON.stringify(PAIR_KEYS), `${what}: after the payout the next round's keys`,
            next.join(", "));
      await tapKey(page, "Esc");
    }
    await waitKeys(page, MENU_KEYS, `${what}: back at the menu`);
    await tapKey(page, "2");
    await waitKeys(page, FIRST_PAGE_KEYS, `${what}: Esc and Page Down on the pager's first page`);
    await tapKey(page, "PgDn");
    check(await waitText(page, "Pagina 2"), `${what}: PgDn turns the page`);
    await waitKeys(page, PAGER_KEYS, `${what}: Esc, Page Up and Page Down on its second page`);
    await tapKey(page, "PgUp");
    check(await waitText(page, "Pagina 1"), `${what}: PgUp turns back`);
    await tapKey(page, "Esc");
    await waitKeys(page, MENU_KEYS, `${what}: Esc leaves the pager`);
    await tapKey(page, "9");
    await page.waitForFunction(() => glim.state === "ended", null, { timeout: 10000 }).catch(() => {});
    const endState = await page.evaluate(() => glim.state);
    const endKeys = (await touchKeys(page)).map((k) => k.label);
    check(endState === "ended" && endKeys.length === 0, `${what}: 9 ends the program and the keys go`,
          `${endState}, keys ${endKeys.join(", ")}`);
    check(errors.length === 0, `${what}: no errors in the page`, errors.join("; "));
  } finally {
    await browser.close();
  }
}

// ---- A hidden tab ---------------------------------------------------------

// What a hidden tab does to a page: its timers wake at most once a second,
// on the second, and it draws no frames. With no sound either, the page has
// nothing else that keeps time.
function hideTab() {
  const realSetTimeout = window.setTimeout.bind(window);
  window.setTimeout = (f, ms, ...rest) => {
    const due = performance.now() + (ms || 0);
    return realSetTimeout(() => f(...rest), Math.ceil(due / 1000) * 1000 - performance.now());
  };
  window.setInterval = (f, ms) => {
    const tick = () => { window.setTimeout(tick, Math.max(1000, ms)); f(); };
    return window.setTimeout(tick, Math.max(1000, ms));
  };
  window.requestAnimationFrame = () => 0;
  delete window.AudioContext;
  delete window.webkitAudioContext;
  delete window.AudioWorkletNode;
  Object.defineProperty(document, "visibilityState", { get: () => "hidden" });
  Object.defineProperty(document, "hidden", { get: () => true });
}

async function hiddenRace(context, url) {
  const page = await context.newPage();
  try {
    await page.addInitScript(hideTab);
    await page.goto(url);
    await ready(page);
    await page.keyboard.press("Enter");
    await waitText(page, "Kies een mogelijkheid");
    check((await page.evaluate(() => glim.audio)) === null, "hidden tab: the page has no sound");
    await page.keyboard.press("1");
    await waitText(page, "Geef Uw inzet");
    await page.keyboard.press("a");
    await page.waitForFunction(() => glim.screenText().split("\n")[15].includes("      99"), null, { timeout: 5000 })
      .catch(() => {});
    await watchRace(page);
    await page.keyboard.press(" ");
    await page.waitForFunction(() => window.raceLog.some((f) => f.pos.filter((p) => p >= 77).length >= 2),
                               null, { timeout: 60000 }).catch(() => {});
    const pace = checkRacePace(await page.evaluate(() => window.raceLog));
    if (pace) {
      console.log(`hidden tab without sound: race of ${pace.steps} steps in ${pace.total.toFixed(1)} ms, ` +
                  `${pace.off.toFixed(2)} ms off steps x tick`);
    }
  } finally {
    await page.close();
  }
}

// On a desktop (fine pointer) the keys are buttons for the mouse in a bar or
// a column; they take the touch keys' layout when the first input is a touch.
async function checkFirstTouch(context, url) {
  for (const first of ["touch", "key"]) {
    const page = await context.newPage();
    try {
      await page.goto(url);
      await ready(page);
      if (first === "touch") {
        await page.evaluate(() => window.dispatchEvent(new PointerEvent("pointerdown", { pointerType: "touch" })));
        await page.mouse.click(20, 20);
      } else {
        await page.keyboard.press("Enter");
      }
      await waitText(page, "Kies een mogelijkheid");
      // The page has the menu's offer (and shows it, or not).
      await page.waitForFunction(() => glim.offered().length === 3, null, { timeout: 5000 });
      const shown = await page.evaluate(() => ({ keys: glim.touchKeys().length, layout: glim.panelLayout() }));
      const want = first === "touch" ? ["below", "beside"] : ["bar", "side"];
      check(shown.keys === 3 && want.includes(shown.layout),
            `a fine pointer with a ${first} first: the menu's keys as ${first === "touch" ? "touch keys" : "a desktop's buttons"}`,
            `${shown.keys} keys, laid out as ${shown.layout}`);
    } finally {
      await page.close();
    }
  }
}

// ---- Sound after Esc -------------------------------------------------------

// A fresh visit whose first key is Esc: the browser does not count Esc as a
// gesture, so the sound waits; the click after it starts it. Nothing is
// evaluated in the page before the Esc (the test's own calls would count as
// a gesture), so the page is given time to load instead.
async function checkEscThenClick(url) {
  const browser = await chromium.launch(chromiumOptions());
  try {
    const page = await (await browser.newContext()).newPage();
    // Headless chromium lets every page start sound; a visited page's
    // browser does so only during a gesture (a transient user activation,
    // which Esc does not give). The page gets that rule here: a context made
    // outside a gesture starts suspended, and resume() outside one waits.
    await page.addInitScript(() => {
      const Real = window.AudioContext;
      window.AudioContext = class extends Real {
        constructor(options) {
          super(options);
          this.heldBack = !navigator.userActivation.isActive;
          if (this.heldBack) super.suspend();
        }
        resume() {
          if (this.heldBack && !navigator.userActivation.isActive) return new Promise(() => {});
          this.heldBack = false;
          return super.resume();
        }
      };
    });
    // The page reports its state itself: the test's own calls into the page
    // count as a gesture.
    let seen = null;
    page.on("console", (m) => {
      if (m.text().startsWith("state ")) seen = JSON.parse(m.text().slice(6));
    });
    await page.addInitScript(() => {
      setInterval(() => {
        const g = window.glim;
        if (!g) return;
        console.log(`state ${JSON.stringify({ state: g.state, sound: g.audio ? g.audio.context.state : "none",
                                               menu: g.screenText().includes("Kies een mogelijkheid") })}`);
      }, 100);
    });
    await page.goto(url);
    const until = async (f, ms) => {
      for (const end = Date.now() + ms; Date.now() < end && !(seen && f(seen));) await page.waitForTimeout(50);
      return seen || {};
    };
    await until((s) => s.state === "ready", 20000);
    await page.keyboard.press("Escape");
    const afterEsc = await until((s) => s.menu && s.sound !== "none", 5000);
    check(seen.state === "running" && seen.menu, "a fresh visit: Esc as the first key starts the game");
    check(seen.sound === "suspended", "Esc as the first key: the browser holds the sound back",
          `${afterEsc.sound}, then ${seen.sound}`);
    await page.mouse.click(20, 20);
    const afterClick = await until((s) => s.sound === "running", 3000);
    check(afterClick.sound === "running", "the click after it starts the sound", afterClick.sound);
  } finally {
    await browser.close();
  }
}

// ---- Notices ---------------------------------------------------------------

async function checkNotices(context, url) {
  const page = await context.newPage();
  try {
    await page.addInitScript(() => { delete window.WebAssembly; });
    await page.goto(url);
    await page.waitForFunction(() => window.glim && glim.state === "ended", null, { timeout: 10000 }).catch(() => {});
    const text = await page.textContent("#notice");
    check((await page.isVisible("#notice")) && text.includes("WebAssembly"),
          "without WebAssembly the page says so", text);
    const icon = await page.evaluate(async () => {
      const link = document.querySelector("link[rel=icon]");
      if (!link) return null;
      const res = await fetch(link.href);
      const img = new Image();
      img.src = link.href;
      await img.decode();
      return { status: res.status, type: res.headers.get("content-type"), width: img.naturalWidth };
    });
    check(icon && icon.status === 200 && icon.width > 0, "the favicon loads", JSON.stringify(icon));
    await page.setViewportSize({ width: 300, height: 200 });
    await page.waitForSelector("#small", { state: "visible", timeout: 5000 }).catch(() => {});
    const small = await page.textContent("#small");
    check((await page.isVisible("#small")) && small.includes("300"), "a window 300 pixels wide gets the size notice",
          small);
  } finally {
    await page.close();
  }
}

// ---- The checks ------------------------------------------------------------

// A page of its own on the shared browser: loaded and ready for the first
// click or key. `errors` collects the page's uncaught errors.
async function openPage(env, options = {}) {
  return harness.openPage(env.browser, env.url, { viewport: { width: 1440, height: 800 }, ...options });
}

// The game started with a key, at the menu.
async function startGame(page, key = "Enter") {
  await page.keyboard.press(key);
  return waitText(page, "Kies een mogelijkheid");
}

const CHECKS = [];
function checkGroup(name, run) {
  CHECKS.push({ name, run });
}

checkGroup("key texts and the start notice", async (env) => {
  const { context, page } = await openPage(env);
  try {
    check(await page.isVisible("#notice"), "the page asks for a click or key before it starts");
    check((await page.evaluate(() => glim.keyBufferSize())) === 15, "the page holds at most the PC's 15 keys");
    await checkKeyTexts(page);
  } finally {
    await context.close();
  }
});

// The done-check of one renderer: at 1x the canvas shows exactly the window
// renderer's picture of the same cells, in each of the four phases of the
// blink and the cursor, and of the game's own screens.
checkGroup("the page's pixels are the window renderer's", async (env) => {
  // 720 x 400 for the screen and the height of the desktop's key bar below.
  const { context, page } = await openPage(env, { viewport: { width: 720, height: 520 }, deviceScaleFactor: 1 });
  try {
    const fixture = fixtureScreen();
    // The start notice would cover the canvas.
    await page.evaluate(() => { document.getElementById("notice").hidden = true; });
    for (let k = 0; k < 4; ++k) {
      const t = 1000 * 32 * FRAME_MS + (k + 0.5) * 8 * FRAME_MS;
      const phase = await page.evaluate(([f, t]) => {
        glim.holdTime(t);
        return glim.showCells(f.cells, f.cursor);
      }, [fixture, t]);
      check(phase === vgaPhase(t), `at ${t.toFixed(1)} ms the page draws the VGA's phase ${vgaPhase(t)}`, `${phase}`);
      await checkPixelsAgainstRenderer(page, `every glyph and colour, blink ${phase & 1 ? "on" : "off"}, ` +
                                             `cursor ${phase & 2 ? "on" : "off"}, at 1x`);
    }
    await page.evaluate(() => { document.getElementById("notice").hidden = false; });
    await page.evaluate(() => glim.holdTime(null));
    await startGame(page);
    await page.evaluate(() => glim.holdTime(performance.now()));
    await checkPixelsAgainstRenderer(page, "the menu at 1x");
    await page.evaluate(() => glim.holdTime(null));
    await page.keyboard.press("1");
    await waitText(page, "Geef Uw inzet");
    await page.evaluate(() => glim.holdTime(performance.now()));
    await checkPixelsAgainstRenderer(page, "the betting screen at 1x");
  } finally {
    await context.close();
  }
});

// The blink and the cursor change with the VGA's frames, by the page's own
// timer: every draw shows the phase of its moment, and each change is drawn
// soon after it is due.
checkGroup("the page blinks at the VGA's rate", async (env) => {
  const { context, page } = await openPage(env, { viewport: { width: 720, height: 400 } });
  try {
    const log = await page.evaluate(async (f) => {
      const log = [];
      glim.showCells(f.cells, f.cursor);
      glim.onDraw((t, phase) => log.push({ t, phase, now: performance.now() }));
      glim.holdTime(null);
      // Twelve changes of the blink.
      await new Promise((resolve) => {
        const look = () => {
          let changes = 0;
          for (let i = 1; i < log.length; ++i) changes += (log[i].phase ^ log[i - 1].phase) & 1;
          if (changes >= 12) resolve();
          else setTimeout(look, 20);
        };
        look();
      });
      glim.onDraw(null);
      return log;
    }, fixtureScreen());
    const wrong = log.filter((d) => d.phase !== vgaPhase(d.t));
    check(wrong.length === 0, "every draw shows the blink and cursor phase of its moment (16 and 8 frames)",
          `${log.length} draws, ${wrong.length} wrong`);
    const changes = log.filter((d, i) => i > 0 && d.phase !== log[i - 1].phase);
    const late = changes.map((d) => {
      const period = 8 * FRAME_MS;
      return d.t - Math.floor(d.t / period) * period;
    });
    // The timer aims at each frame: the typical change is drawn soon after
    // it, though a loaded machine may hold a few of them back.
    const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
    const typical = median(late);
    check(changes.length >= 23 && typical < 50, "each change of phase is drawn soon after its frame",
          `${changes.length} changes, half of them within ${typical.toFixed(1)} ms of their frame, ` +
          `the latest ${Math.max(...late).toFixed(1)} ms after it`);
    const blinks = log.filter((d, i) => i > 0 && ((d.phase ^ log[i - 1].phase) & 1) !== 0);
    const span = median(blinks.slice(1).map((d, i) => d.t - blinks[i].t));
    check(Math.abs(span - 16 * FRAME_MS) < 10, `the blink changes every ${(16 * FRAME_MS).toFixed(1)} ms`,
          `${span.toFixed(1)} ms between changes (the median of ${blinks.length - 1})`);
  } finally {
    await context.close();
  }
});

checkGroup("the title screen and the menu", async (env) => {
  const { context, page, errors } = await openPage(env);
  try {
    // Esc starts the game too (that it holds the sound back until the next
    // gesture is checked on a fresh visit below).
    check(await startGame(page, "Escape"), "a key starts the game at the title screen");
    const afterEsc = await page.evaluate(() => (glim.audio ? glim.audio.context.state : "none"));
    await page.mouse.click(20, 20);
    await page.waitForFunction(() => glim.audio && glim.audio.context.state === "running", null, { timeout: 3000 })
      .catch(() => {});
    check((await page.evaluate(() => (glim.audio ? glim.audio.context.state : "none"))) === "running",
          "after Esc and a click the sound runs", afterEsc);
    const canvas = await page.evaluate(() => {
      const c = document.getElementById("screen");
      const r = c.getBoundingClientRect();
      return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, dpr: devicePixelRatio };
    });
    check(canvas.w % 80 === 0 && canvas.h % 25 === 0 && Math.abs(canvas.cssW * canvas.dpr - canvas.w) < 0.5 &&
          Math.abs(canvas.cssH * canvas.dpr - canvas.h) < 0.5,
          "the canvas has whole device pixels per cell, one canvas pixel per device pixel",
          JSON.stringify(canvas));
    check(!(await page.isVisible("#notice")), "the start notice is gone");
    await expectGolden(page, "title_menu");
    await page.evaluate(() => glim.holdTime(performance.now()));
    await page.waitForFunction(() => glim.drawn(), null, { timeout: 5000 });
    await checkTitlePixels(page);
    await checkPixelsAgainstRenderer(page, "the title screen at 2 device pixels a font pixel");
    check(errors.length === 0, "no errors in the page", errors.join("; "));
  } finally {
    await context.close();
  }
});

// A game: the opening tones, three quick stakes on A, one race and its
// payout, the next round, and Esc back to the title screen.
checkGroup("a round by keyboard", async (env) => {
  const { context, page, errors } = await openPage(env);
  try {
    await startGame(page);
    const rate = await page.evaluate(() => (glim.audio ? glim.audio.rate : 0));
    if (check(rate > 0, "the page has sound")) await page.evaluate(() => glim.audio.record());
    await page.keyboard.press("1");
    await waitText(page, "Geef Uw inzet");
    if (rate > 0) {
      // Until the tones have played and a fifth of a second of quiet followed.
      let r = { length: 0, lastSound: 0 };
      for (const end = Date.now() + 5000; Date.now() < end;) {
        r = await page.evaluate(() => glim.audio.recorded());
        if (r.lastSound > 0 && r.length - r.lastSound > 0.2 * rate) break;
        await page.waitForTimeout(50);
      }
      const recorded = await page.evaluate(async () => Array.from(await glim.audio.take()));
      await checkOpeningTones(Float32Array.from(recorded), rate);
    }
    // Three quick presses, typed faster than the game polls: none is lost.
    await page.keyboard.type("aaA", { delay: 0 });
    await page.waitForFunction(() => glim.screenText().split("\n")[15].includes("      97"), null,
                               { timeout: 5000 }).catch(() => {});
    check((await row(page, 15)).slice(0, 35).includes("|    3  |"), "a, a, A put three guilders on pair 1-2",
          (await row(page, 15)).slice(0, 35));
    check((await row(page, 16)).slice(63, 71) === "      97", "the stakes leave the capital",
          (await row(page, 16)).slice(63, 71));
    await watchRace(page);
    await page.keyboard.press(" ");
    await page.waitForFunction(() => window.raceLog.some((f) => f.pos.filter((p) => p >= 77).length >= 2),
                               null, { timeout: 20000 }).catch(() => {});
    const pace = checkRacePace(await page.evaluate(() => window.raceLog));
    if (pace) console.log(`race: ${pace.steps} steps in ${pace.total.toFixed(1)} ms, ${pace.off.toFixed(2)} ms off steps x tick`);
    check(await waitText(page, "Geef Uw inzet", 20000), "after the payout the next round takes stakes");
    await page.evaluate(() => { glim.onPresent = null; });
    await page.keyboard.press("Escape");
    check(await waitText(page, "Kies een mogelijkheid"), "Esc leaves the game for the title screen");
    check(errors.length === 0, "no errors in the page", errors.join("; "));
  } finally {
    await context.close();
  }
});

// The instructions: Page Down twice, Page Up, Esc; no key of the game's
// reaches the browser meanwhile.
checkGroup("the instructions pager", async (env) => {
  const { context, page } = await openPage(env);
  try {
    await page.evaluate(() => {
      window.unprevented = [];
      document.addEventListener("keydown", (e) => { if (!e.defaultPrevented) window.unprevented.push(e.key); });
    });
    await startGame(page);
    await page.keyboard.press("2");
    await waitText(page, "Pagina 1");
    await expectGolden(page, "instructions_page1");
    await page.keyboard.press("PageDown");
    await waitText(page, "Pagina 2");
    await expectGolden(page, "instructions_page2");
    await page.keyboard.press("PageDown");
    await waitText(page, "Pagina 3");
    await expectGolden(page, "instructions_page3");
    await page.keyboard.press("PageUp");
    check(await waitText(page, "Pagina 2"), "Page Up goes back a page");
    await page.keyboard.press("Escape");
    check(await waitText(page, "Kies een mogelijkheid"), "Esc leaves the instructions");
    const unprevented = await page.evaluate(() => window.unprevented);
    check(unprevented.length === 0, "the page keeps every game key from the browser", unprevented.join(","));
  } finally {
    await context.close();
  }
});

checkGroup("the browser's keys and the game's", async (env) => {
  const { context, page } = await openPage(env);
  try {
    await startGame(page);
    await checkKeyTables(page);
    check((await page.evaluate(() => window.scrollY)) === 0, "keys never scroll the page");
  } finally {
    await context.close();
  }
});

// Ctrl with a key reaches the game as the PC's keyboard gives it: Ctrl+9,
// which the PC has no code for, is a refused key at the menu (a beep, and
// the menu stays); Ctrl+[ is Esc and leaves the stakes.
checkGroup("Ctrl with a key as on the PC", async (env) => {
  const { context, page } = await openPage(env);
  try {
    await startGame(page);
    const rate = await page.evaluate(() => (glim.audio ? glim.audio.rate : 0));
    if (check(rate > 0, "the page has sound")) {
      await page.evaluate(() => glim.audio.record());
      await page.evaluate(() => { glim.keyLog = []; });
      await page.keyboard.press("Control+9");
      let beeped = false;
      for (const end = Date.now() + 5000; !beeped && Date.now() < end; await page.waitForTimeout(50)) {
        beeped = (await page.evaluate(() => glim.audio.recorded())).lastSound > 0;
      }
      const sent = await page.evaluate(() => { const l = glim.keyLog; glim.keyLog = null; return l; });
      check(sent.length === 1 && sent[0] === 256 + 10 && beeped, "Ctrl+9 reaches the game as a refused key and it beeps",
            `sent ${sent.join(",")}, beeped ${beeped}`);
      await page.keyboard.press("2");
      check(await waitText(page, "Pagina 1"), "after Ctrl+9 the menu still takes its keys (the program did not end)");
      await page.keyboard.press("Escape");
      await waitText(page, "Kies een mogelijkheid");
    }
    await page.keyboard.press("1");
    await waitText(page, "Geef Uw inzet");
    await page.keyboard.press("Control+BracketLeft");
    check(await waitText(page, "Kies een mogelijkheid"), "Ctrl+[ acts as Esc: it leaves the stakes for the menu");
  } finally {
    await context.close();
  }
});

// Too narrow a window: the size notice, the game stands still and drops
// what is typed; wide again, the menu is back as it was.
checkGroup("the size notice holds the game", async (env) => {
  const { context, page } = await openPage(env);
  try {
    await startGame(page);
    await page.setViewportSize({ width: 300, height: 200 });
    check(await page.waitForSelector("#small", { state: "visible", timeout: 5000 }).then(() => true, () => false),
          "a window 300 pixels wide shows the size notice");
    await page.keyboard.press("1");
    // The held game takes the key from the page and drops it.
    await page.waitForFunction(() => glim.keysWaiting() === 0, null, { timeout: 5000 }).catch(() => {});
    await page.setViewportSize({ width: 1440, height: 800 });
    await page.waitForSelector("#small", { state: "hidden", timeout: 5000 }).catch(() => {});
    // Had the 1 counted, the game would be at the stakes, where 2 does nothing.
    await page.keyboard.press("2");
    check(await waitText(page, "Pagina 1"),
          "wide again, the menu takes keys and the key typed behind the notice was dropped");
  } finally {
    await context.close();
  }
});

checkGroup("the end of the program", async (env) => {
  const { context, page, errors } = await openPage(env);
  try {
    await startGame(page);
    await page.keyboard.press("9");
    await page.waitForFunction(() => glim.state === "ended", null, { timeout: 10000 }).catch(() => {});
    check((await page.evaluate(() => glim.state)) === "ended", "9 ends the program");
    check(await page.isVisible("#notice"), "the page says that the program ended");
    check((await page.evaluate(() => glim.offered().length)) === 0, "the ended program offers no keys");
    check(errors.length === 0, "no errors in the page", errors.join("; "));
  } finally {
    await context.close();
  }
});

checkGroup("the notices", async (env) => {
  const context = await env.browser.newContext();
  try {
    await checkNotices(context, env.url);
  } finally {
    await context.close();
  }
});

checkGroup("the first input decides the buttons", async (env) => {
  const context = await env.browser.newContext();
  try {
    await checkFirstTouch(context, env.url);
  } finally {
    await context.close();
  }
});

checkGroup("a hidden tab's race", async (env) => {
  const context = await env.browser.newContext();
  try {
    await hiddenRace(context, env.url);
  } finally {
    await context.close();
  }
});

checkGroup("Esc first, then a click for the sound", (env) => checkEscThenClick(env.url));
checkGroup("a whole game by touch, upright",
           (env) => touchGame(env.url, { width: 390, height: 844 }, true));
checkGroup("a whole game by touch, sideways",
           (env) => touchGame(env.url, { width: 844, height: 390 }, false));

// ---- The run -------------------------------------------------------------------

async function main() {
  const server = await serve(webDir);
  const url = server.url;
  const only = process.env.GLIM_WEB_CHECKS ? new RegExp(process.env.GLIM_WEB_CHECKS) : null;
  const broken = [];
  const browser = await chromium.launch(chromiumOptions());
  const env = { browser, url };
  try {
    for (const { name, run } of CHECKS) {
      if (only && !only.test(name)) continue;
      console.log(`== ${name}`);
      const before = failures();
      try {
        await run(env);
      } catch (err) {
        check(false, `${name}: ran to its end`, String(err && err.stack ? err.stack.split("\n").slice(0, 3).join(" ") : err));
      }
      if (failures() > before) broken.push(name);
    }
  } finally {
    await browser.close();
    server.close();
  }
  finish("web", `, in: ${broken.join("; ")}`);
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
