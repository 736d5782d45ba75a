// The page around the game: draws the 80 x 25 cells that the game presents
// into module memory, hands keys to the game as key texts, plays the game's
// sound through an audio worklet, and tells the visitor when the game ended.
(() => {
  "use strict";

  const COLS = 80;
  const ROWS = 25;
  const CELLS = COLS * ROWS;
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

  // ---- Keys ----------------------------------------------------------------

  // Keys that produce no character: 256 + their PC scan code.
  const SCAN = {
    Home: 71, ArrowUp: 72, PageUp: 73, ArrowLeft: 75, ArrowRight: 77, End: 79,
    ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  };
  const CONTROL = { Enter: 13, Escape: 27, Backspace: 8, Tab: 9 };

  // The key text of a key press as one number (a character code 0..255, or
  // 256 + scan code), or null for a key the game has no text for.
  function keyCode(e, fromUnicode) {
    if (e.metaKey || e.isComposing) return null;
    const k = e.key;
    if (k in CONTROL) return CONTROL[k];
    if (k in SCAN) return 256 + SCAN[k];
    if (k.length === 0 || [...k].length !== 1) return null;  // "Shift", "Dead", ...
    if (e.altKey && !e.ctrlKey) return null;                  // left to the browser
    const cp = k.codePointAt(0);
    if (e.ctrlKey && !e.altKey) {
      const lower = k.toLowerCase();
      if (lower >= "a" && lower <= "z") return lower.charCodeAt(0) - 96;  // Ctrl+A = 1
      return null;
    }
    if (cp < 32 || cp === 127) return null;
    const code = fromUnicode(cp);
    return code >= 0 ? code : null;
  }

  // ---- Glyphs drawn by the page -------------------------------------------

  // Box-drawing characters 179..218: the weight (0 none, 1 single, 2 double)
  // of the line towards the top, right, bottom and left edge.
  const BOX = [
    "1010", "1011", "1012", "2021", "0021", "0012", "2022", "2020", "0022", "2002",
    "2001", "1002", "0011", "1100", "1101", "0111", "1110", "0101", "1111", "1210",
    "2120", "2200", "0220", "2202", "0222", "2220", "0202", "2222", "1202", "2101",
    "0212", "0121", "2100", "1200", "0210", "0120", "2121", "1212", "1001", "0110",
  ];

  // The rectangles [x0, y0, x1, y1] of a box-drawing character in a W x H
  // cell. Every line sits at the same place in every cell, so lines join
  // across cells; lines meet inside a cell without gaps or overshoot.
  function boxRects(code, W, H) {
    const shape = BOX[code - 179];
    const [wU, wR, wD, wL] = [...shape].map(Number);
    const t = Math.max(1, Math.round(H / 16));
    const vx1 = Math.floor((W - t) / 2);
    const vxa = Math.floor((W - 3 * t) / 2);
    const hy1 = Math.floor((H - t) / 2);
    const hya = Math.floor((H - 3 * t) / 2);
    // The strokes of a vertical line (x ranges, left to right) and of a
    // horizontal line (y ranges, top to bottom).
    const vs = (w) => (w === 1 ? [[vx1, vx1 + t]] : [[vxa, vxa + t], [vxa + 2 * t, vxa + 3 * t]]);
    const hs = (w) => (w === 1 ? [[hy1, hy1 + t]] : [[hya, hya + t], [hya + 2 * t, hya + 3 * t]]);
    const rects = [];
    const horiz = [...(wL ? hs(wL) : []), ...(wR ? hs(wR) : [])];
    const hTop = Math.min(...horiz.map((s) => s[0]));
    const hBot = Math.max(...horiz.map((s) => s[1]));
    const vert = [...(wU ? vs(wU) : []), ...(wD ? vs(wD) : [])];
    const vLeft = Math.min(...vert.map((s) => s[0]));
    const vRight = Math.max(...vert.map((s) => s[1]));

    // Vertical arms: up (from the top edge) and down (to the bottom edge).
    for (const [w, up, opp] of [[wU, true, wD], [wD, false, wU]]) {
      if (!w) continue;
      vs(w).forEach(([x0, x1], i) => {
        let lim;
        if ((!wL && !wR) || (w === 1 && opp)) {
          lim = up ? hy1 + t : hy1;  // straight through the middle
        } else if (w === 1) {
          if (wL && wR) {
            const s = hs(wL);  // a T: meet the nearer stroke of the cross line
            lim = up ? s[0][1] : s[s.length - 1][0];
          } else {
            lim = up ? hBot : hTop;  // a corner: reach the far stroke
          }
        } else {
          const side = i === 0 ? wL : wR;
          if (side) {
            const s = hs(side);  // inner stroke: stop at the nearer stroke
            lim = up ? s[0][1] : s[s.length - 1][0];
          } else {
            lim = up ? hBot : hTop;  // outer stroke: reach the far stroke
          }
        }
        rects.push(up ? [x0, 0, x1, lim] : [x0, lim, x1, H]);
      });
    }
    // Horizontal arms: left (from the left edge) and right (to the right edge).
    for (const [w, left, opp] of [[wL, true, wR], [wR, false, wL]]) {
      if (!w) continue;
      hs(w).forEach(([y0, y1], i) => {
        let lim;
        if ((!wU && !wD) || (w === 1 && opp)) {
          lim = left ? vx1 + t : vx1;
        } else if (w === 1) {
          if (wU && wD) {
            const s = vs(wU);
            lim = left ? s[0][1] : s[s.length - 1][0];
          } else {
            lim = left ? vRight : vLeft;
          }
        } else {
          const side = i === 0 ? wU : wD;
          if (side) {
            const s = vs(side);
            lim = left ? s[0][1] : s[s.length - 1][0];
          } else {
            lim = left ? vRight : vLeft;
          }
        }
        rects.push(left ? [0, y0, lim, y1] : [lim, y0, W, y1]);
      });
    }
    return rects;
  }

  // Shade characters 176..178 as dot patterns on a grid of the whole screen,
  // so that neighbouring cells continue the pattern.
  function shadeOn(code, gx, gy) {
    const light = (gy % 2 === 0 && gx % 4 === 1) || (gy % 2 === 1 && gx % 4 === 3);
    if (code === 176) return light;
    if (code === 177) return (gx + gy) % 2 === 0;
    return !light;
  }

  // The cell size in device pixels, at most wMax x hMax. The page lays out
  // in 1/64 CSS pixels: a little smaller cells make a canvas whose CSS size
  // is exact at a fractional device pixel ratio, so that no row or column of
  // it is ever resampled.
  function cellSize(wMax, hMax, dpr) {
    const exact = (n) => Math.abs((n * 64) / dpr - Math.round((n * 64) / dpr)) < 1e-6;
    for (let w = wMax; w >= Math.max(4, Math.floor(wMax * 0.85)); --w) {
      const h0 = Math.min(hMax, Math.floor((w * 16) / 9));
      for (let h = h0; h >= Math.max(8, h0 - 2); --h) {
        if (exact(COLS * w) && exact(ROWS * h)) return [w, h];
      }
    }
    return [wMax, hMax];
  }

  // A whole number of device pixels near `px` that is also exact in CSS.
  function exactOffset(px, dpr) {
    for (let n = Math.max(0, Math.floor(px)); n >= 0; --n) {
      if (Math.abs((n * 64) / dpr - Math.round((n * 64) / dpr)) < 1e-6) return n;
    }
    return 0;
  }

  // ---- The screen ----------------------------------------------------------

  class Screen {
    constructor(canvas, glyphOf) {
      this.canvas = canvas;
      this.ctx = canvas.getContext("2d", { alpha: false });
      this.glyphOf = glyphOf;
      this.drawn = new Int32Array(CELLS).fill(-1);
      this.boxCache = new Map();
      this.blinkOn = true;
      this.hasBlink = false;
      this.fit();
    }

    // A canvas of whole device pixels per cell, as large as the window allows
    // at the 9:16 shape of a text cell.
    fit() {
      const dpr = window.devicePixelRatio || 1;
      const availW = Math.max(1, window.innerWidth) * dpr;
      const availH = Math.max(1, window.innerHeight) * dpr;
      const scale = Math.max(0.5, Math.min(availW / (COLS * 9), availH / (ROWS * 16)));
      [this.W, this.H] = cellSize(Math.max(4, Math.floor(9 * scale)), Math.max(8, Math.floor(16 * scale)), dpr);
      this.canvas.width = COLS * this.W;
      this.canvas.height = ROWS * this.H;
      this.canvas.style.width = `${(COLS * this.W) / dpr}px`;
      this.canvas.style.height = `${(ROWS * this.H) / dpr}px`;
      // Centred on whole device pixels, so no pixel of it is resampled.
      this.canvas.style.left = `${exactOffset((availW - COLS * this.W) / 2, dpr) / dpr}px`;
      this.canvas.style.top = `${exactOffset((availH - ROWS * this.H) / 2, dpr) / dpr}px`;
      const t = Math.max(1, Math.round(this.H / 16));
      this.fontPx = Math.floor(Math.min(this.H / 1.2, this.W / 0.62));
      this.baseline = Math.round((this.H - this.fontPx * 1.164) / 2 + this.fontPx * 0.928);
      this.dot = t;
      this.boxCache.clear();
      this.drawn.fill(-1);
    }

    // Draws every cell whose look changed since it was last drawn.
    draw(cells, cursor) {
      const ctx = this.ctx;
      ctx.font = `${this.fontPx}px GlimMono, monospace`;
      ctx.textAlign = "center";
      ctx.textBaseline = "alphabetic";
      let hasBlink = false;
      const cursorCell = cursor.visible ? (cursor.row - 1) * COLS + (cursor.col - 1) : -1;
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
        this.drawCell(i % COLS, Math.floor(i / COLS), code, fg, bg, withCursor);
      }
      this.hasBlink = hasBlink || cursorCell >= 0;
    }

    drawCell(col, row, code, fg, bg, withCursor) {
      const ctx = this.ctx;
      const { W, H } = this;
      const x = col * W;
      const y = row * H;
      ctx.fillStyle = PALETTE[bg];
      ctx.fillRect(x, y, W, H);
      if (fg !== bg) {
        ctx.fillStyle = PALETTE[fg];
        if (code >= 179 && code <= 218) {
          let rects = this.boxCache.get(code);
          if (!rects) {
            rects = boxRects(code, W, H);
            this.boxCache.set(code, rects);
          }
          for (const [x0, y0, x1, y1] of rects) ctx.fillRect(x + x0, y + y0, x1 - x0, y1 - y0);
        } else if (code >= 176 && code <= 178) {
          const d = this.dot;
          for (let py = y; py < y + H; py += d) {
            for (let px = x; px < x + W; px += d) {
              if (shadeOn(code, Math.floor(px / d), Math.floor(py / d))) {
                ctx.fillRect(px, py, Math.min(d, x + W - px), Math.min(d, y + H - py));
              }
            }
          }
        } else if (code === 219) {
          ctx.fillRect(x, y, W, H);
        } else if (code === 220) {
          ctx.fillRect(x, y + (H >> 1), W, H - (H >> 1));
        } else if (code === 221) {
          ctx.fillRect(x, y, Math.round(W / 2), H);
        } else if (code === 222) {
          ctx.fillRect(x + Math.round(W / 2), y, W - Math.round(W / 2), H);
        } else if (code === 223) {
          ctx.fillRect(x, y, W, H >> 1);
        } else if (code !== 0 && code !== 32 && code !== 255) {
          ctx.save();
          ctx.beginPath();
          ctx.rect(x, y, W, H);
          ctx.clip();
          ctx.fillText(this.glyphOf(code), x + W / 2, y + this.baseline);
          ctx.restore();
        }
      }
      if (withCursor) {
        ctx.fillStyle = PALETTE[fg === bg ? 7 : fg];
        const t = Math.max(1, Math.round(H / 8));
        ctx.fillRect(x, y + H - t - Math.round(H / 16), W, t);
      }
    }
  }

  // ---- The page ------------------------------------------------------------

  const canvas = document.getElementById("screen");
  const notice = document.getElementById("notice");
  const glim = {
    state: "loading",     // loading, ready, running, ended
    endMessage: "",
    onPresent: null,      // called with performance.now() after each present
    audio: null,          // { rate, record(), take() } once sound runs
  };
  window.glim = glim;

  let mod = null;
  let screen = null;
  let drawPending = false;
  const keys = [];
  let keyWaker = null;

  // One callback at a time from a fresh task: timers started there are never
  // clamped for nesting (to 4 ms), however long the chain of waits grows.
  // Longer timers lose nothing to the clamp and start at once.
  const channel = new MessageChannel();
  let freshTask = null;
  channel.port1.onmessage = () => {
    const f = freshTask;
    freshTask = null;
    if (f) f();
  };
  function timerIn(ms, f) {
    const whole = Math.ceil(ms);
    if (whole >= 4) return setTimeout(f, whole);
    freshTask = () => setTimeout(f, whole);
    channel.port2.postMessage(0);
    return 0;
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

  function drawNow() {
    drawPending = false;
    if (screen) screen.draw(cellsView(), cursorState());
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

  // What the game calls (Module.page).
  const page = {
    sleep(ms) {
      return new Promise((resolve) => timerIn(ms, resolve));
    },
    waitKey(ms) {
      if (keys.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        let done = false;
        let timer = 0;
        const finish = () => {
          if (done) return;
          done = true;
          keyWaker = null;
          clearTimeout(timer);
          resolve();
        };
        keyWaker = finish;
        timer = timerIn(ms, finish);
      });
    },
    takeKey() {
      return keys.length > 0 ? keys.shift() : -1;
    },
    keysWaiting() {
      return keys.length;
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
      drawNow();
      showNotice(message ? `${message}\n\nKlik om opnieuw te beginnen.`
                         : "Het programma is beëindigd.\n\nKlik om opnieuw te beginnen.");
    },
  };

  let audio = null;

  // The audio context must be made during the visitor's gesture.
  async function startAudio() {
    if (!window.AudioContext || !window.AudioWorkletNode) return null;
    const ctx = new AudioContext({ latencyHint: "interactive" });
    ctx.resume();
    if (!ctx.audioWorklet) return null;  // not a secure context
    await ctx.audioWorklet.addModule("glim-audio.js");
    const node = new AudioWorkletNode(ctx, "glim-output", {
      numberOfInputs: 0,
      numberOfOutputs: 1,
      outputChannelCount: [1],
      processorOptions: { prebuffer: Math.round(ctx.sampleRate * AUDIO_PREBUFFER_S) },
    });
    node.connect(ctx.destination);
    let pendingTake = null;
    const out = { ctx, node, suspended: false, lastPost: 0 };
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

  window.addEventListener("keydown", (e) => {
    if (glim.state === "ready") {
      if (["Shift", "Control", "Alt", "Meta", "CapsLock"].includes(e.key)) return;
      e.preventDefault();
      start();
      return;
    }
    if (glim.state !== "running" || !mod) return;
    const code = keyCode(e, (cp) => mod._glim_cp437_from_unicode(cp));
    if (code === null) return;
    e.preventDefault();
    keys.push(code);
    if (keyWaker) keyWaker();
  }, true);

  function onClick() {
    if (glim.state === "ready") start();
    else if (glim.state === "ended") location.reload();
    canvas.focus();
  }
  canvas.addEventListener("mousedown", onClick);
  notice.addEventListener("mousedown", onClick);

  window.addEventListener("resize", () => {
    if (!screen) return;
    screen.fit();
    drawNow();
  });
  setInterval(() => {
    if (!screen) return;
    screen.blinkOn = !screen.blinkOn;
    if (screen.hasBlink) scheduleDraw();
  }, BLINK_MS);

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
    const w = r.width / COLS;
    const h = r.height / ROWS;
    return { x: r.left + (col - 1) * w, y: r.top + (row - 1) * h, w, h };
  };

  createGlim({ page, print: (t) => console.log(t), printErr: (t) => console.warn(t) })
    .then(async (m) => {
      mod = m;
      try {
        await document.fonts.load("16px GlimMono");
      } catch (err) {
        // The generic monospace font will do.
      }
      screen = new Screen(canvas, glyphText);
      drawNow();
      glim.state = "ready";
      showNotice("Glimbortuvaks\n\nKlik of druk op een toets om te beginnen.");
    })
    .catch((err) => {
      glim.state = "ended";
      glim.endMessage = String(err);
      showNotice(`Het spel kon niet laden.\n${err}`);
    });
})();
