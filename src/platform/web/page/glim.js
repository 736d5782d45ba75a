// The page around the game: draws the 80 x 25 cells that the game presents
// into module memory with the PC's text font, hands keys to the game as key
// texts, shows touch keys on a device without a keyboard, plays the game's
// sound through an audio worklet, and tells the visitor when the game ended.
(() => {
  "use strict";

  const COLS = 80;
  const ROWS = 25;
  const CELLS = COLS * ROWS;
  // A cell of the PC's text screen: 9 x 16 pixels, the screen 720 x 400.
  const GW = 9;
  const GH = 16;
  // The sixteen colours of the PC text screen.
  const PALETTE = [
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
  ];
  // Blinking text and the cursor switch on and off at about the PC's rate.
  const BLINK_MS = 267;
  // Sound waits this long after a silence before it starts, so that the
  // samples the game passes on never run dry between two of its yields.
  const AUDIO_PREBUFFER_S = 0.05;
  // Narrower than this (CSS pixels) the screen cannot be read.
  const MIN_WIDTH = 320;

  // ---- Keys ----------------------------------------------------------------

  // Keys that produce no character: 256 + their PC scan code. F5 reloads
  // the page and stays the browser's.
  const SCAN = {
    Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79,
    ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  };
  const CONTROL = { Enter: 13, Escape: 27, Backspace: 8 };
  // Ctrl with these letters stays the browser's: reload, address bar, find,
  // new tab, close tab, new window, print (with or without Shift).
  const BROWSER_CTRL = new Set(["r", "l", "f", "t", "w", "n", "p"]);

  // The key text of a key press as one number (a character code 0..255, or
  // 256 + scan code), or null for a key the game has no text for or that
  // belongs to the browser (Alt with anything, Tab, F5, F11, F12, Ctrl+R...).
  function keyCode(e, fromUnicode) {
    if (e.metaKey || e.isComposing) return null;
    const altGraph = e.getModifierState ? e.getModifierState("AltGraph") : false;
    if (e.altKey && !altGraph) return null;
    const k = e.key;
    if (k in CONTROL) return CONTROL[k];
    if (k in SCAN) return 256 + SCAN[k];
    if (k.length === 0 || [...k].length !== 1) return null;  // "Shift", "Dead", "Tab", "F5"...
    const cp = k.codePointAt(0);
    if (e.ctrlKey && !altGraph) {
      const lower = k.toLowerCase();
      if (BROWSER_CTRL.has(lower)) return null;
      if (lower >= "a" && lower <= "z") return lower.charCodeAt(0) - 96;  // Ctrl+A = 1
      return null;
    }
    if (cp < 32 || cp === 127) return null;
    const code = fromUnicode(cp);
    return code >= 0 ? code : null;
  }

  // Whether a key press may start sound: browsers count printable keys,
  // Enter and Space as a gesture, but not Esc, Tab or the function keys.
  function isGestureKey(e) {
    return e.key === "Enter" || (e.key.length > 0 && [...e.key].length === 1 && !e.ctrlKey && !e.metaKey);
  }

  // ---- Cell geometry -------------------------------------------------------

  // The cell size in device pixels for a screen at most devW x devH: a whole
  // multiple of 9 x 16 where one fills the space nearly as well, else the
  // largest whole cell of about the 9:16 shape. The canvas then has one
  // canvas pixel per device pixel (its CSS size rounds to exactly that many:
  // layout counts in 1/64 CSS pixel), so no pixel of it is resampled.
  function cellSize(devW, devH) {
    const s = Math.min(devW / (COLS * GW), devH / (ROWS * GH));
    const k = Math.floor(s);
    if (k >= 1 && k >= 0.8 * s) return [GW * k, GH * k];
    const w = Math.max(3, Math.floor(GW * s));
    return [w, Math.max(5, Math.min(Math.floor(GH * s), Math.floor((w * GH) / GW)))];
  }

  // For each of n device pixels across `font` font pixels (n < font): the
  // font pixels it covers and the share of it each one takes, as a flat
  // list [pixel, share, pixel, share, ...]; the shares add up to 1.
  function areaCover(n, font) {
    const out = [];
    for (let i = 0; i < n; ++i) {
      const from = (i * font) / n;
      const to = ((i + 1) * font) / n;
      const list = [];
      for (let p = Math.floor(from); p < Math.min(font, Math.ceil(to)); ++p) {
        const part = Math.min(to, p + 1) - Math.max(from, p);
        if (part > 1e-9) list.push(p, part / (to - from));
      }
      out.push(list);
    }
    return out;
  }

  // Whether n device pixels are a whole number of the page's layout units
  // (1/64 CSS pixel). Only such a canvas size and place is drawn one canvas
  // pixel to one device pixel; others are resampled.
  const exactPx = (n, dpr) => Math.abs((n * 64) / dpr - Math.round((n * 64) / dpr)) < 1e-6;

  // The nearest such number of device pixels at most `px`.
  function exactOffset(px, dpr) {
    for (let n = Math.max(0, Math.floor(px)); n >= 0; --n) {
      if (exactPx(n, dpr)) return n;
    }
    return 0;
  }

  // The nearest such number at least n (a few black pixels past the cells).
  function exactSize(n, dpr) {
    for (let m = n; m < n + 64; ++m) {
      if (exactPx(m, dpr)) return m;
    }
    return n;
  }

  // ---- The screen ----------------------------------------------------------

  // Draws the cells into a canvas of one canvas pixel per device pixel. Each
  // device pixel of a cell shows the font pixel it falls in (nearest pixel),
  // so the glyphs stay sharp at every size and exact at whole multiples.
  class Screen {
    constructor(canvas, font) {
      this.canvas = canvas;
      this.ctx = canvas.getContext("2d", { alpha: false });
      // The nine columns of each glyph row: the line-drawing codes 0xC0 to
      // 0xDF repeat their eighth column, as the VGA did; bit 8 the leftmost.
      this.rows9 = new Uint16Array(256 * GH);
      for (let c = 0; c < 256; ++c) {
        for (let r = 0; r < GH; ++r) {
          const bits = font[c * GH + r];
          const ninth = c >= 0xc0 && c <= 0xdf ? bits & 1 : 0;
          this.rows9[c * GH + r] = (bits << 1) | ninth;
        }
      }
      const probe = new Uint8ClampedArray(new Uint32Array([0x01020304]).buffer);
      const littleEndian = probe[0] === 4;
      this.pack = (r, g, b) => {
        [r, g, b] = [Math.round(r), Math.round(g), Math.round(b)];
        return littleEndian ? ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0
                            : ((r << 24) | (g << 16) | (b << 8) | 255) >>> 0;
      };
      this.rgb = PALETTE.map((hex) => {
        const v = parseInt(hex.slice(1), 16);
        return [(v >> 16) & 255, (v >> 8) & 255, v & 255];
      });
      this.colours = new Uint32Array(this.rgb.map(([r, g, b]) => this.pack(r, g, b)));
      this.drawn = new Int32Array(CELLS).fill(-1);
      this.blinkOn = true;
      this.hasBlink = false;
      this.showCursor = true;
    }

    // A canvas of whole device pixels per cell, as large as the area
    // (CSS pixels) allows, centred in it on whole device pixels.
    fit(area) {
      const dpr = window.devicePixelRatio || 1;
      const devW = Math.max(1, area.w) * dpr;
      const devH = Math.max(1, area.h) * dpr;
      [this.W, this.H] = cellSize(devW, devH);
      const cw = exactSize(COLS * this.W, dpr);
      const ch = exactSize(ROWS * this.H, dpr);
      this.canvas.width = cw;
      this.canvas.height = ch;
      this.canvas.style.width = `${cw / dpr}px`;
      this.canvas.style.height = `${ch / dpr}px`;
      // Centred (or at the start) on whole device pixels.
      const spareX = devW - COLS * this.W;
      const left = exactOffset(area.x * dpr + (area.alignX === "start" ? 0 : area.alignX === "end" ? spareX : spareX / 2), dpr);
      const top = exactOffset(area.y * dpr + (area.alignY === "start" ? 0 : (devH - ROWS * this.H) / 2), dpr);
      this.canvas.style.left = `${left / dpr}px`;
      this.canvas.style.top = `${top / dpr}px`;
      // Where the cells are, in CSS pixels.
      this.rect = { x: left / dpr, y: top / dpr, w: (COLS * this.W) / dpr, h: (ROWS * this.H) / dpr };
      // Which font column and row each device pixel of a cell shows.
      this.colOf = Uint8Array.from({ length: this.W }, (_, x) => Math.floor((x * GW) / this.W));
      this.rowOf = Uint8Array.from({ length: this.H }, (_, y) => Math.floor((y * GH) / this.H));
      // Smaller than the font, a device pixel shows the mean of the font
      // pixels it covers (by area), so that no row or column of a glyph is
      // ever dropped: which font rows and columns each covers, and how much.
      this.byArea = this.H < GH || this.W < GW;
      this.colCover = areaCover(this.W, GW);
      this.rowCover = areaCover(this.H, GH);
      this.stride = cw;
      this.ctx.fillStyle = "#000";
      this.ctx.fillRect(0, 0, cw, ch);
      this.image = this.ctx.createImageData(cw, ch);
      this.pixels = new Uint32Array(this.image.data.buffer);
      this.drawn.fill(-1);
    }

    // Draws every cell whose look changed since it was last drawn, and puts
    // the rectangle around them on the canvas.
    draw(cells, cursor) {
      let hasBlink = false;
      const cursorCell = cursor.visible && this.showCursor ? (cursor.row - 1) * COLS + (cursor.col - 1) : -1;
      let r0 = ROWS, r1 = -1, c0 = COLS, c1 = -1;
      for (let i = 0; i < CELLS; ++i) {
        const code = cells[2 * i];
        const attr = cells[2 * i + 1];
        const bg = (attr >> 4) & 7;
        let fg = attr & 15;
        if (attr & 0x80) {
          hasBlink = true;
          if (!this.blinkOn) fg = bg;
        }
        const withCursor = i === cursorCell && this.blinkOn ? 1 : 0;
        const key = code | (fg << 8) | (bg << 12) | (withCursor << 15);
        if (this.drawn[i] === key) continue;
        this.drawn[i] = key;
        const col = i % COLS;
        const row = (i - col) / COLS;
        this.drawCell(col, row, code, fg, bg, withCursor);
        r0 = Math.min(r0, row);
        r1 = Math.max(r1, row);
        c0 = Math.min(c0, col);
        c1 = Math.max(c1, col);
      }
      this.hasBlink = hasBlink || cursorCell >= 0;
      if (r1 >= 0) {
        const { W, H } = this;
        this.ctx.putImageData(this.image, 0, 0, c0 * W, r0 * H, (c1 - c0 + 1) * W, (r1 - r0 + 1) * H);
      }
    }

    drawCell(col, row, code, fg, bg, withCursor) {
      if (this.byArea) {
        this.drawCellByArea(col, row, code, fg, bg, withCursor);
        return;
      }
      const { W, H, pixels, colOf, rowOf, rows9 } = this;
      const stride = this.stride;
      const fgc = this.colours[fg];
      const bgc = this.colours[bg];
      let at = row * H * stride + col * W;
      for (let y = 0; y < H; ++y, at += stride) {
        const gr = rowOf[y];
        // The PC's underline cursor: font rows 13 and 14, in the cell's colour.
        let bits = withCursor && (gr === 13 || gr === 14) ? 0x1ff : rows9[code * GH + gr];
        if (fg === bg) bits = 0;
        for (let x = 0; x < W; ++x) pixels[at + x] = (bits >> (8 - colOf[x])) & 1 ? fgc : bgc;
      }
    }

    // The glyph at its own 9 x 16 pixels, scaled down by area: each device
    // pixel is the cell's background mixed with its foreground by the share
    // of lit font pixels under it.
    drawCellByArea(col, row, code, fg, bg, withCursor) {
      const { W, H, pixels, rows9, colCover, rowCover } = this;
      const stride = this.stride;
      const f = this.rgb[fg];
      const b = this.rgb[bg];
      const lit = new Float32Array(GH * GW);
      if (fg !== bg) {
        for (let r = 0; r < GH; ++r) {
          const bits = withCursor && (r === 13 || r === 14) ? 0x1ff : rows9[code * GH + r];
          for (let c = 0; c < GW; ++c) lit[r * GW + c] = (bits >> (8 - c)) & 1;
        }
      }
      let at = row * H * stride + col * W;
      for (let y = 0; y < H; ++y, at += stride) {
        const rows = rowCover[y];
        for (let x = 0; x < W; ++x) {
          const cols = colCover[x];
          let share = 0;
          for (let i = 0; i < rows.length; i += 2) {
            const base = rows[i] * GW;
            let across = 0;
            for (let j = 0; j < cols.length; j += 2) across += lit[base + cols[j]] * cols[j + 1];
            share += across * rows[i + 1];
          }
          pixels[at + x] = this.pack(b[0] + (f[0] - b[0]) * share, b[1] + (f[1] - b[1]) * share,
                                     b[2] + (f[2] - b[2]) * share);
        }
      }
    }
  }

  // ---- The page ------------------------------------------------------------

  const canvas = document.getElementById("screen");
  const notice = document.getElementById("notice");
  const small = document.getElementById("small");
  const keyPad = document.getElementById("keys");
  const panel = document.getElementById("panel");
  const glim = {
    state: "loading",     // loading, ready, running, ended
    endMessage: "",
    onPresent: null,      // called with performance.now() after each present
    audio: null,          // { rate, context, record(), take() } once sound runs
    keyLog: null,         // when an array, every key code handed to the game
  };
  window.glim = glim;

  let mod = null;
  let screen = null;
  let drawPending = false;
  const keys = [];
  let keyWaker = null;
  // Touch keys: on a device whose main pointer is coarse, or once the first
  // input was a touch.
  const coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
  let touchKeys = coarse;
  let firstInput = true;

  // The game's timers run in a worker: a hidden tab's own timers wake at
  // most once a second, a worker's keep their time, and its message wakes
  // the page at once. Without workers the page's own timers serve.
  const timers = new Map();
  let nextTimer = 1;
  let clock = null;
  try {
    const source = "onmessage = (e) => { setTimeout(() => postMessage(e.data.id), e.data.ms); };";
    clock = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
    clock.onmessage = (e) => {
      const f = timers.get(e.data);
      timers.delete(e.data);
      if (f) f();
    };
  } catch (err) {
    clock = null;
  }
  // Calls f after about ms milliseconds; the result cancels it.
  function timerIn(ms, f) {
    if (!clock) {
      const t = setTimeout(f, ms);
      return () => clearTimeout(t);
    }
    const id = nextTimer++;
    timers.set(id, f);
    clock.postMessage({ id, ms: Math.max(0, ms) });
    return () => timers.delete(id);
  }

  function glyphText(code) {
    return String.fromCodePoint(mod._glim_cp437_glyph(code));
  }

  function cellsView() {
    return mod.HEAPU8.subarray(mod._glim_cells(), mod._glim_cells() + 2 * CELLS);
  }

  function cursorState() {
    const p = mod._glim_cursor() >> 2;
    return { row: mod.HEAP32[p], col: mod.HEAP32[p + 1], visible: mod.HEAP32[p + 2] !== 0 };
  }

  // Blinking cells and the cursor switch phase on a timer that runs only
  // while something blinks.
  let blinkTimer = 0;
  function blinkLater() {
    if (blinkTimer || !screen || !screen.hasBlink) return;
    blinkTimer = setTimeout(() => {
      blinkTimer = 0;
      screen.blinkOn = !screen.blinkOn;
      drawNow();
    }, BLINK_MS);
  }

  function drawNow() {
    drawPending = false;
    if (!screen) return;
    screen.draw(cellsView(), cursorState());
    blinkLater();
    updateKeyPad();
  }

  function scheduleDraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(drawNow);
  }

  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  // The PC's keyboard buffer holds 15 keys and so does the game's; a key
  // typed while 15 wait here would be dropped there anyway.
  const KEY_BUFFER_SIZE = 15;

  function pushKey(code) {
    if (keys.length >= KEY_BUFFER_SIZE) return;
    keys.push(code);
    if (glim.keyLog) glim.keyLog.push(code);
    if (keyWaker) keyWaker();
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
      return keys.length > 0 ? keys.shift() : -1;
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
    audioSamples(int16) {
      if (!audio) return;
      if (audio.suspended) {
        audio.suspended = false;
        audio.ctx.resume();
      }
      const f = new Float32Array(int16.length);
      for (let i = 0; i < int16.length; ++i) f[i] = int16[i] / 32768;
      audio.node.port.postMessage(f, [f.buffer]);
      audio.lastPost = performance.now();
    },
    ended(message) {
      glim.state = "ended";
      glim.endMessage = message;
      // The game shows the cursor again as it leaves; behind the notice it
      // would only blink on an empty screen.
      if (screen) screen.showCursor = false;
      drawNow();
      showNotice(message ? `${message}\n\nKlik om opnieuw te beginnen.`
                         : "Het programma is beëindigd.\n\nKlik om opnieuw te beginnen.");
    },
  };

  let audio = null;
  let soundWanted = true;
  // Sound on or off (the page's sound button).
  glim.setSound = (on) => {
    soundWanted = !!on;
    if (audio) audio.gain.gain.value = soundWanted ? 1 : 0;
  };
  glim.soundOn = () => soundWanted;

  // The audio context must be made during the visitor's gesture.
  async function startAudio() {
    if (!window.AudioContext || !window.AudioWorkletNode) return null;
    const ctx = new AudioContext({ latencyHint: "interactive" });
    ctx.resume().catch(() => {});
    if (!ctx.audioWorklet) return null;  // not a secure context
    await ctx.audioWorklet.addModule("glim-audio.js");
    const node = new AudioWorkletNode(ctx, "glim-output", {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [1],
      processorOptions: { prebuffer: Math.round(ctx.sampleRate * AUDIO_PREBUFFER_S) },
    });
    // Sound off is silence at the output: the game's sound runs on
    // unchanged, so that turned on again it is where the game is.
    const gain = ctx.createGain();
    gain.gain.value = soundWanted ? 1 : 0;
    node.connect(gain).connect(ctx.destination);
    let pendingTake = null;
    const out = { ctx, node, gain, suspended: false, lastPost: 0 };
    node.port.onmessage = (e) => {
      if (e.data && e.data.dry && ctx.state === "running" && performance.now() - out.lastPost > 500) {
        // Nothing to play for a while: the audio thread rests until the
        // next sound arrives.
        out.suspended = true;
        ctx.suspend();
      }
      if (e.data && e.data.recorded && pendingTake) {
        pendingTake(e.data.recorded);
        pendingTake = null;
      }
    };
    glim.audio = {
      rate: ctx.sampleRate,
      context: ctx,
      // Keeps a copy of everything the worklet sends to the output.
      record() {
        node.port.postMessage({ record: true });
      },
      // The copy so far (a Float32Array), and recording stops.
      take() {
        return new Promise((resolve) => {
          pendingTake = resolve;
          node.port.postMessage({ take: true });
        });
      },
    };
    return out;
  }

  // A gesture after a first key that browsers do not count (Esc, say) lets
  // the sound start at last: every gesture tries until the audio runs.
  // (Even when the page itself rested it: a rest the browser never let
  // start looks the same, and a needless resume only runs until it rests.)
  function retryAudio() {
    if (!audio || audio.ctx.state !== "suspended") return;
    audio.suspended = false;
    audio.ctx.resume().catch(() => {});
  }

  async function start() {
    if (glim.state !== "ready") return;
    glim.state = "running";
    notice.hidden = true;
    canvas.focus();
    try {
      audio = await startAudio();
    } catch (err) {
      console.warn("No sound:", err);
      audio = null;
    }
    if (audio) mod._glim_audio_start(audio.ctx.sampleRate);
    mod.callMain([]);
  }

  // Whether a key press belongs to a focused button of the page (its Enter
  // and Space press the button, not a key of the game).
  function forButton(e) {
    const t = e.target;
    return t instanceof Element && t.closest("button") !== null && (e.key === "Enter" || e.key === " ");
  }
  glim.focusScreen = () => canvas.focus();

  window.addEventListener("keydown", (e) => {
    firstInput = false;
    if (forButton(e)) return;
    const code = mod ? keyCode(e, (cp) => mod._glim_cp437_from_unicode(cp)) : null;
    if (code === null) return;  // the browser's, or no key of the game's
    e.preventDefault();
    if (isGestureKey(e)) retryAudio();
    if (glim.state === "ready") start();
    else if (glim.state === "running") pushKey(code);
  }, true);

  // A touch as the first input brings the touch keys.
  let downAfterEnd = false;
  window.addEventListener("pointerdown", (e) => {
    downAfterEnd = glim.state === "ended";
    if (firstInput && e.pointerType === "touch" && !touchKeys) {
      touchKeys = true;
      layout();
    }
    firstInput = false;
  }, true);
  for (const type of ["pointerup", "click", "touchend"]) window.addEventListener(type, retryAudio, true);

  // A click or tap anywhere starts the game, and after its end starts it
  // anew (not the tap on 9 itself, whose click comes after the end).
  window.addEventListener("click", () => {
    if (glim.state === "ready") start();
    else if (glim.state === "ended" && mod && downAfterEnd) location.reload();
    canvas.focus();
  });

  // ---- Touch keys ----------------------------------------------------------

  // The screen's text, row 1..25, in plain ASCII (other codes as blanks).
  function rowText(cells, r) {
    let s = "";
    for (let c = 0; c < COLS; ++c) {
      const code = cells[2 * ((r - 1) * COLS + c)];
      s += code >= 32 && code < 127 ? String.fromCharCode(code) : " ";
    }
    return s;
  }

  const PAGER_KEYS = { Esc: 27, PgUp: 256 + 73, PgDn: 256 + 81 };

  // The keys the screen shown accepts, as [label, key code] pairs, read
  // from what the screen says.
  function screenKeys(cells) {
    const row = (r) => rowText(cells, r);
    if (row(20).includes("Kies een mogelijkheid")) {
      const out = [];
      for (let r = 15; r <= 17; ++r) {
        const m = /(\d)\. (\S.*\S)/.exec(row(r));
        if (m) out.push([`${m[1]}  ${m[2]}`, m[1].charCodeAt(0), `${m[1]}, ${m[2]}`]);
      }
      return out;
    }
    if (row(3).includes("INSTRUKTIES") && /Pagina \d/.test(row(3))) {
      const out = [];
      for (const m of row(22).matchAll(/\[(\w+)\] (\S+(?: \S+)*)/g)) {
        if (m[1] in PAGER_KEYS) out.push([`${m[1]}  ${m[2]}`, PAGER_KEYS[m[1]], `${m[1]}, ${m[2]}`]);
      }
      return out;
    }
    if (row(14).startsWith("|TOETS|")) {
      if (row(25).includes("Druk op een toets")) return [["Druk op een toets", 32]];
      const box = [21, 22, 23].map((r) => row(r).slice(40, 57)).join(" ");
      if (/Geef Uw inzet|Inzetten|U moet starten/.test(box)) {
        const out = [];
        for (let r = 15; r <= 24; ++r) {
          const text = row(r);
          const letter = text.slice(1, 6).trim();
          const pair = text.slice(7, 18).replace(/ /g, "");
          const [a, b] = pair.split("-");
          const pays = text.slice(27, 34).trim();
          if (/^[A-J]$/.test(letter)) {
            out.push([`${letter}  ${pair}`, letter.toLowerCase().charCodeAt(0),
                      `${letter}, paard ${a} en ${b}, betaalt ${pays}`]);
          }
        }
        out.push(["Spatie", 32], ["Esc", 27]);
        return out;
      }
      if (box.includes("Uw geld is op")) return [];
      return [["Esc", 27]];
    }
    return [];
  }

  // The keys as buttons: always on a device without a keyboard, and on a
  // desktop too, for a player with a mouse. Each is named for a screen
  // reader with what it does ("A, paard 1 en 2, betaalt 27").
  let shownKeys = "";
  function updateKeyPad() {
    if (!mod) return;
    const list = glim.state === "running" ? screenKeys(cellsView()) : [];
    const sig = JSON.stringify(list);
    if (sig === shownKeys) return;
    shownKeys = sig;
    const focused = document.activeElement && keyPad.contains(document.activeElement)
      ? document.activeElement.dataset.code : null;
    keyPad.replaceChildren(...list.map(([label, code, name]) => {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = label;
      if (name && name !== label) b.setAttribute("aria-label", name);
      b.dataset.code = String(code);
      return b;
    }));
    keyPad.dataset.count = String(list.length);
    keyPad.classList.toggle("pairs", list.length > 6);
    // A key that stays on the next screen keeps the keyboard's focus.
    if (focused !== null) {
      const again = keyPad.querySelector(`button[data-code="${focused}"]`);
      if (again) again.focus();
      else if (keyPad.firstElementChild) keyPad.firstElementChild.focus();
      else canvas.focus();
    }
  }
  glim.touchKeys = () => [...keyPad.querySelectorAll("button")].map((b) => ({
    label: b.textContent, name: b.getAttribute("aria-label") || b.textContent, code: Number(b.dataset.code),
    rect: b.getBoundingClientRect().toJSON(),
  }));

  // A press of a key button is the key press itself: at once, on the touch
  // or the mouse button going down; from the keyboard (Enter or Space on a
  // focused button) on its click.
  keyPad.addEventListener("pointerdown", (e) => {
    const b = e.target.closest("button");
    if (!b) return;
    e.preventDefault();
    if (glim.state === "running") pushKey(Number(b.dataset.code));
  });
  keyPad.addEventListener("click", (e) => {
    const b = e.target.closest("button");
    if (!b || e.detail !== 0) return;  // a pointer's click: its press went in already
    if (glim.state === "running") pushKey(Number(b.dataset.code));
  });
  keyPad.addEventListener("contextmenu", (e) => e.preventDefault());

  // ---- Layout --------------------------------------------------------------

  // The screen shares the window with the panel of key buttons and the
  // page's controls, placed where it takes least from the screen: with
  // touch keys below the screen when the window is tall and beside it when
  // it is wide; on a desktop a bar below or a column beside, whichever
  // leaves the larger screen.
  const PANEL_GAP = 8;
  const BUTTON_H = 44;
  function layout() {
    const w = window.innerWidth;
    const h = window.innerHeight;
    const tooSmall = w < MIN_WIDTH;
    small.hidden = !tooSmall;
    if (tooSmall) small.textContent = `Maak het venster minstens ${MIN_WIDTH} pixels breed (nu ${w}).`;
    document.body.classList.toggle("too-small", tooSmall);
    if (!screen) return;
    const aspect = (ROWS * GH) / (COLS * GW);
    const scaleIn = (aw, ah) => Math.min(aw / (COLS * GW), ah / (ROWS * GH));
    let mode;
    let area;
    if (touchKeys) {
      if (h > 0.75 * w) {
        mode = "below";
        area = { x: 0, y: 0, w, h: Math.min(h * 0.6, w * aspect), alignY: "start" };
      } else {
        mode = "beside";
        area = { x: 0, y: 0, w: w - Math.max(130, 0.2 * w), h, alignX: "start" };
      }
    } else {
      // Up to 14 keys and the two controls, each about 80 pixels wide.
      const perRow = Math.max(1, Math.floor((w - 2 * PANEL_GAP) / 86));
      const rows = Math.ceil(16 / perRow);
      const barH = rows * BUTTON_H + (rows + 1) * PANEL_GAP;
      const sideW = 200;
      const below = scaleIn(w, h - barH);
      const beside = scaleIn(w - sideW, h);
      if (below >= beside) {
        mode = "bar";
        // The screen and the bar as one block, centred in the window.
        const sh = Math.min(h - barH, w * aspect);
        area = { x: 0, y: Math.max(0, (h - barH - sh) / 2), w, h: sh };
      } else {
        mode = "side";
        area = { x: 0, y: 0, w: w - sideW, h, alignX: "end" };
      }
    }
    screen.fit(area);
    const r = screen.rect;
    panel.className = mode;
    keyPad.classList.toggle("below", mode === "below");
    keyPad.classList.toggle("beside", mode === "beside");
    if (mode === "below" || mode === "bar") {
      panel.style.left = "0px";
      panel.style.top = `${r.y + r.h}px`;
      panel.style.width = `${w}px`;
      panel.style.height = mode === "bar" ? "auto" : `${h - (r.y + r.h)}px`;
    } else {
      panel.style.left = `${r.x + r.w}px`;
      panel.style.top = "0px";
      panel.style.width = `${w - (r.x + r.w)}px`;
      panel.style.height = `${h}px`;
    }
    drawNow();
  }
  window.addEventListener("resize", () => {
    layout();
    if (keyWaker) keyWaker();  // a game held behind the size notice looks again
  });

  // Debug and test access to what the page shows.
  glim.screenText = () => {
    if (!mod) return "";
    const cells = cellsView();
    const lines = [];
    for (let r = 0; r < ROWS; ++r) {
      let line = "";
      for (let c = 0; c < COLS; ++c) line += glyphText(cells[2 * (r * COLS + c)]);
      lines.push(line);
    }
    return lines.join("\n");
  };
  glim.cell = (row, col) => {
    const cells = cellsView();
    const i = 2 * ((row - 1) * COLS + (col - 1));
    return { code: cells[i], attr: cells[i + 1] };
  };
  // The key text number the page makes of a key event's fields.
  glim.keyCodeOf = (fields) =>
    keyCode({ metaKey: false, isComposing: false, altKey: false, ctrlKey: false, ...fields },
            (cp) => mod._glim_cp437_from_unicode(cp));
  glim.presents = () => (mod ? mod._glim_presents() : 0);
  // Where a cell is on the page, in CSS pixels.
  glim.cellRect = (row, col) => {
    const r = canvas.getBoundingClientRect();
    const w = screen.rect.w / COLS;
    const h = screen.rect.h / ROWS;
    return { x: r.left + (col - 1) * w, y: r.top + (row - 1) * h, w, h };
  };
  // The font's pixel (row 0..15, column 0..8) of a code, as the page draws it.
  glim.fontPixel = (code, row, col) => (screen.rows9[code * GH + row] >> (8 - col)) & 1;

  layout();
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    glim.state = "ended";
    glim.endMessage = "no WebAssembly";
    showNotice("Deze browser kan het spel niet spelen: hij kent geen WebAssembly.\n\n" +
               "Probeer een recente versie van een gangbare browser.");
    return;
  }

  if (typeof createGlim !== "function") return;  // the loader did not come: its notice is up
  createGlim({ page, print: (t) => console.log(t), printErr: (t) => console.warn(t) })
    .then((m) => {
      mod = m;
      const font = mod.HEAPU8.slice(mod._glim_font(), mod._glim_font() + 256 * GH);
      screen = new Screen(canvas, font);
      layout();
      if (window.glimLoad && glimLoad.failure) {
        // Opened as a file: its notice stays, and so does the game.
        glim.state = "ended";
        glim.endMessage = glimLoad.failure;
        return;
      }
      glim.state = "ready";
      const hint = glim.startHint ? glim.startHint() : "";
      showNotice((touchKeys ? "Glimbortuvaks\n\nTik om te beginnen: de eerste tik start het spel en het geluid."
                            : "Glimbortuvaks\n\nKlik om te beginnen: de eerste klik start het spel en het geluid." +
                              "\n(Een toets start het ook.)") + (hint ? `\n\n${hint}` : ""));
    })
    .catch((err) => {
      glim.state = "ended";
      glim.endMessage = String(err);
      if (window.glimLoad) glimLoad.failed(err);
      else showNotice(`Het spel kon niet laden.\n${err}`);
    });
})();
