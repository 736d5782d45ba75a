// The page around the game: loads the module, starts the game on the
// visitor's first click or key, and joins the page's parts: the screen
// (screen.js), the keys (keys.js), the timers (timers.js) and the sound
// (sound.js), the buttons for the keys the game offers (buttons.js) and the
// notices (notices.js). Module.page is what the game calls.
import { KeyButtons } from "./buttons.js";
import { KeyQueue, isGestureKey, keyCode, keyTable } from "./keys.js";
import { MIN_WIDTH, Notices } from "./notices.js";
import { ScreenReaderCopy } from "./reader.js";
import { Screen, screenGeometry } from "./screen.js";
import { Sound } from "./sound.js";
import { timerIn } from "./timers.js";

const canvas = document.getElementById("screen");
const notices = new Notices(document.getElementById("notice"), document.getElementById("small"));
const keyPad = document.getElementById("keys");
const panel = document.getElementById("panel");

// Debug and test access to the page (window.glim).
const glim = {
  state: "loading",     // loading, ready, running, ended
  endMessage: "",
  onPresent: null,      // called with performance.now() after each present
  audio: null,          // { rate, context, record(), recorded(), take() } once sound runs
  keyLog: null,         // when an array, every key code handed to the game
};
window.glim = glim;

let mod = null;
let geo = null;
let screen = null;
let table = {};
let keys = null;
let drawPending = false;
let keyWaker = null;
let offered = [];
const sound = new Sound();
// The buttons are laid out for touch on a device whose main pointer is
// coarse, or once the first input was a touch; else for a mouse.
const coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
let touchLayout = coarse;
let firstInput = true;

function pushKey(code) {
  if (!keys || !keys.push(code)) return;
  if (glim.keyLog) glim.keyLog.push(code);
  if (keyWaker) keyWaker();
}
const buttons = new KeyButtons(keyPad, (code) => {
  if (glim.state === "running") pushKey(code);
});

function cellsView() {
  return mod.HEAPU8.subarray(mod._glim_cells(), mod._glim_cells() + 2 * geo.cols * geo.rows);
}

// The screen's text for a screen reader, and its live region.
const reader = new ScreenReaderCopy(document.getElementById("screen-text"), document.getElementById("said"), timerIn);

let drawnPresents = 0;
function drawNow() {
  drawPending = false;
  if (!screen) return;
  drawnPresents = mod._glim_presents();
  screen.draw();
  if (glim.state === "running") {
    const rows = glim.screenText().split("\n");
    const cells = cellsView();
    const looks = rows.map((text, r) => text + String.fromCharCode(...cells.subarray(2 * r * geo.cols, 2 * (r + 1) * geo.cols)));
    reader.update(rows, looks);
  }
}

function scheduleDraw() {
  if (drawPending) return;
  drawPending = true;
  requestAnimationFrame(drawNow);
}

// What the game calls (Module.page).
const page = {
  sleep(ms) {
    return new Promise((resolve) => timerIn(ms, resolve));
  },
  // Until a key comes or ms have passed; a negative ms waits for the key.
  waitKey(ms) {
    if (keys.length > 0) return Promise.resolve();
    return new Promise((resolve) => {
      let cancel = null;
      const finish = () => {
        keyWaker = null;
        if (cancel) cancel();
        resolve();
      };
      keyWaker = finish;
      if (ms >= 0) cancel = timerIn(ms, finish);
    });
  },
  takeKey() {
    return keys.take();
  },
  keysWaiting() {
    return keys.length;
  },
  // Too narrow a window shows the size notice, and the game stands still
  // behind it (keys typed meanwhile are dropped) until it fits again.
  displayAvailable() {
    return window.innerWidth >= MIN_WIDTH;
  },
  presented() {
    scheduleDraw();
    if (glim.onPresent) glim.onPresent(performance.now());
  },
  // The keys the screen takes, as the game names them (buttons.js).
  offerKeys(list) {
    offered = list;
    buttons.setOffer(list);
  },
  // What the game says of a change on the screen (for the live region).
  announce(sentence) {
    reader.announce(sentence);
  },
  audioSamples(int16) {
    sound.samples(int16);
  },
  ended(message) {
    glim.state = "ended";
    glim.endMessage = message;
    offered = [];
    buttons.setOffer([]);
    drawNow();
    notices.show(Notices.ended(message));
  },
};

async function start() {
  if (glim.state !== "ready") return;
  glim.state = "running";
  notices.hide();
  canvas.focus();
  try {
    if (await sound.start()) glim.audio = sound.testAccess;
  } catch (err) {
    console.warn("No sound:", err);
  }
  if (sound.rate > 0) mod._glim_audio_start(sound.rate);
  mod.callMain([]);
}

// The key number of a key press (keys.js), by the module's tables.
function keyCodeOf(e) {
  return keyCode(e, table, (cp) => mod._glim_cp437_from_unicode(cp), (kind, value, mods) => mod._glim_pc_key(kind, value, mods));
}

// Whether a key press belongs to a focused button of the page: its Enter
// and Space press the button, not a key of the game.
function forButton(e) {
  const t = e.target;
  return t instanceof Element && t.closest("button") !== null && (e.key === "Enter" || e.key === " ");
}

window.addEventListener("keydown", (e) => {
  firstInput = false;
  if (forButton(e)) return;
  // After the end, Enter or Space starts anew (as a click or a tap does).
  if (glim.state === "ended" && mod && !e.repeat && (e.key === "Enter" || e.key === " ")) {
    e.preventDefault();
    location.reload();
    return;
  }
  const code = mod ? keyCodeOf(e) : null;
  if (code === null) return;  // the browser's, or no key of the game's
  e.preventDefault();
  if (isGestureKey(e)) sound.retry();
  if (glim.state === "ready") start();
  else if (glim.state === "running") pushKey(code);
}, true);

// A touch as the first input lays the buttons out for touch.
let downAfterEnd = false;
window.addEventListener("pointerdown", (e) => {
  downAfterEnd = glim.state === "ended";
  if (firstInput && e.pointerType === "touch" && !touchLayout) {
    touchLayout = true;
    layout();
  }
  firstInput = false;
}, true);
for (const type of ["pointerup", "click", "touchend"]) window.addEventListener(type, () => sound.retry(), true);

// A click or tap anywhere starts the game, and after its end starts it
// anew (not the tap on 9 itself, whose click comes after the end).
window.addEventListener("click", () => {
  if (glim.state === "ready") start();
  else if (glim.state === "ended" && mod && downAfterEnd) location.reload();
  canvas.focus();
});

// ---- Layout ------------------------------------------------------------------

// The screen shares the window with the panel of key buttons and the page's
// controls, placed where it takes least from the screen: laid out for
// touch, below the screen when the window is tall and beside it when it is
// wide; on a desktop a bar below or a column beside, whichever leaves the
// larger screen.
const PANEL_GAP = 8;
const BUTTON_H = 44;
const SIDE_W = 200;
function layout() {
  const w = window.innerWidth;
  const h = window.innerHeight;
  notices.fitWidth(w);
  if (!screen) return;
  const aspect = geo.height / geo.width;
  const scaleIn = (aw, ah) => Math.min(aw / geo.width, ah / geo.height);
  let mode;
  let area;
  if (touchLayout) {
    if (h > 0.75 * w) {
      mode = "below";
      area = { x: 0, y: 0, w, h: Math.min(h * 0.6, w * aspect), alignY: "start" };
    } else {
      mode = "beside";
      area = { x: 0, y: 0, w: w - Math.max(150, 0.2 * w), h, alignX: "start" };
    }
  } else {
    // Up to 14 keys and the two controls, each about 86 pixels wide.
    const perRow = Math.max(1, Math.floor((w - 2 * PANEL_GAP) / 86));
    const rows = Math.ceil(16 / perRow);
    const barH = rows * BUTTON_H + (rows + 1) * PANEL_GAP;
    if (scaleIn(w, h - barH) >= scaleIn(w - SIDE_W, h)) {
      mode = "bar";
      // The screen and the bar as one block, centred in the window.
      const sh = Math.min(h - barH, w * aspect);
      area = { x: 0, y: Math.max(0, (h - barH - sh) / 2), w, h: sh };
    } else {
      mode = "side";
      area = { x: 0, y: 0, w: w - SIDE_W, h, alignX: "start" };
    }
  }
  screen.fit(area);
  if (mode === "side") {
    // The screen and the column as one block, centred in the window.
    const spare = area.w - screen.rect.w;
    if (spare > 1) screen.fit({ ...area, x: spare / 2, w: area.w - spare / 2 });
  }
  const r = screen.rect;
  panel.className = mode;
  keyPad.classList.toggle("below", mode === "below");
  if (mode === "below" || mode === "bar") {
    Object.assign(panel.style, { left: "0px", top: `${r.y + r.h}px`, width: `${w}px`,
                                 height: mode === "bar" ? "auto" : `${h - (r.y + r.h)}px` });
  } else {
    const width = mode === "side" ? Math.min(SIDE_W, w - (r.x + r.w)) : w - (r.x + r.w);
    Object.assign(panel.style, { left: `${r.x + r.w}px`, top: "0px", width: `${width}px`, height: `${h}px` });
  }
  drawNow();
}
window.addEventListener("resize", () => {
  layout();
  if (keyWaker) keyWaker();  // a game held behind the size notice looks again
});

// ---- Test access ---------------------------------------------------------------

glim.screenText = () => {
  if (!mod) return "";
  const cells = cellsView();
  const lines = [];
  for (let r = 0; r < geo.rows; ++r) {
    let line = "";
    for (let c = 0; c < geo.cols; ++c) line += String.fromCodePoint(mod._glim_cp437_glyph(cells[2 * (r * geo.cols + c)]));
    lines.push(line);
  }
  return lines.join("\n");
};
glim.cell = (row, col) => {
  const cells = cellsView();
  const i = 2 * ((row - 1) * geo.cols + (col - 1));
  return { code: cells[i], attr: cells[i + 1] };
};
glim.cursor = () => {
  const p = mod._glim_cursor() >> 2;
  return { row: mod.HEAP32[p], col: mod.HEAP32[p + 1], visible: mod.HEAP32[p + 2] !== 0 };
};
// The key number the page makes of a key event's fields.
glim.keyCodeOf = (fields) =>
  keyCodeOf({ metaKey: false, isComposing: false, altKey: false, ctrlKey: false, shiftKey: false, code: "", ...fields });
glim.keyBufferSize = () => (keys ? keys.size : 0);
glim.keysWaiting = () => (keys ? keys.length : 0);
glim.presents = () => (mod ? mod._glim_presents() : 0);
// Whether the canvas shows the last present.
glim.drawn = () => mod !== null && screen !== null && !drawPending && drawnPresents === mod._glim_presents();
// The keys the game offers now, as the page received them.
glim.offered = () => offered;
glim.touchKeys = () => buttons.list();
glim.panelLayout = () => panel.className;
// What the live region said so far.
glim.spoken = () => reader.log.slice();
// Sound on or off (the page's sound button), and the game's keyboard back.
glim.setSound = (on) => sound.setOn(on);
glim.soundOn = () => sound.on;
glim.focusScreen = () => canvas.focus();
// Where a cell is on the page, in CSS pixels.
glim.cellRect = (row, col) => {
  const r = canvas.getBoundingClientRect();
  const w = screen.rect.w / geo.cols;
  const h = screen.rect.h / geo.rows;
  return { x: r.left + (col - 1) * w, y: r.top + (row - 1) * h, w, h };
};
// Draws the screen as of page time `ms` from now on (null: the real time
// again), and returns the phase drawn (bit 0 the blink on, bit 1 the cursor).
glim.holdTime = (ms) => {
  screen.held = ms;
  drawNow();
  return screen.phase;
};
glim.phase = () => (screen ? screen.phase : 3);
// f(t, phase, changed) after every draw of the screen; null to stop.
glim.onDraw = (f) => {
  screen.onDraw = f;
};
// The cells shown, two bytes a cell (code, attribute), row by row.
glim.cells = () => Array.from(cellsView());
// Before the game runs: shows these cells (code, attribute pairs) and this
// cursor as if the game had presented them.
glim.showCells = (cells, cursor) => {
  if (glim.state !== "ready") throw new Error("the game runs");
  mod.HEAPU8.set(cells, mod._glim_cells());
  const p = mod._glim_cursor() >> 2;
  mod.HEAP32.set([cursor.row, cursor.col, cursor.visible ? 1 : 0], p);
  drawNow();
  return screen.phase;
};

// ---- Loading -----------------------------------------------------------------

layout();
if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
  glim.state = "ended";
  glim.endMessage = "no WebAssembly";
  notices.show("Deze browser kan het spel niet spelen: hij kent geen WebAssembly.\n\n" +
               "Probeer een recente versie van een gangbare browser.");
} else if (typeof createGlim !== "function") {
  // The module's loader did not come: glim-load.js has its notice up.
  glim.state = "ended";
  glim.endMessage = "no loader";
} else {
  createGlim({ page, print: (t) => console.log(t), printErr: (t) => console.warn(t) })
    .then((m) => {
      mod = m;
      geo = screenGeometry(mod);
      table = keyTable(mod);
      keys = new KeyQueue(mod._glim_key_buffer_size());
      screen = new Screen(canvas, mod);
      // Asked for reduced motion, nothing flashes: flashing segments held
      // steady, the blink and the cursor steady (the game's timing and
      // sound as ever).
      const calm = window.matchMedia ? window.matchMedia("(prefers-reduced-motion: reduce)") : null;
      const applyCalm = () => {
        mod._glim_picture_calm(calm && calm.matches ? 1 : 0);
        drawNow();
      };
      if (calm) calm.addEventListener("change", applyCalm);
      mod._glim_picture_calm(calm && calm.matches ? 1 : 0);
      buttons.enable(true);
      layout();
      if (window.glimLoad && glimLoad.failure) {
        // Opened as a file: its notice stays, and so does the game.
        glim.state = "ended";
        glim.endMessage = glimLoad.failure;
        return;
      }
      glim.state = "ready";
      notices.show(Notices.started(touchLayout, glim.startHint ? glim.startHint() : ""));
    })
    .catch((err) => {
      glim.state = "ended";
      glim.endMessage = String(err);
      if (window.glimLoad) glimLoad.failed(err);
      else notices.show(`Het spel kon niet laden.\n${err}`);
    });
}
