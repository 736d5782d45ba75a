// The screen: the game's own cell renderer (compiled into the module) draws
// the PC's text screen into a 720 x 400 picture in module memory, glyphs,
// palette, blink and cursor included; this module only copies the changed
// part of that picture into a canvas of one canvas pixel per device pixel,
// scaled, and asks for the next draw when the picture changes by itself.
//
// The scaling, all of it here: at or above the cell's own size each device
// pixel of a cell shows the picture's pixel it falls in, so whole multiples
// of 9 x 16 are exact and other sizes stay sharp; below it each device pixel
// is the mean of the picture's pixels it covers (by area), so that no row or
// column of a glyph is ever dropped and every character stays itself.

// The cell size in device pixels for a screen at most devW x devH: a whole
// multiple of the cell where one fills the space nearly as well, else the
// largest whole cell of about the cell's shape. The canvas then has one
// canvas pixel per device pixel (its CSS size rounds to exactly that many:
// layout counts in 1/64 CSS pixel), so no pixel of it is resampled.
export function cellSize(geo, devW, devH) {
  const s = Math.min(devW / (geo.cols * geo.cellW), devH / (geo.rows * geo.cellH));
  const k = Math.floor(s);
  if (k >= 1 && k >= 0.8 * s) return [geo.cellW * k, geo.cellH * k];
  const w = Math.max(3, Math.floor(geo.cellW * s));
  return [w, Math.max(5, Math.min(Math.floor(geo.cellH * s), Math.floor((w * geo.cellH) / geo.cellW)))];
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

// For each of n device pixels across `size` picture pixels: the picture
// pixels it covers and the share of it each one takes, as a flat list
// [pixel, share, pixel, share, ...]; the shares add up to 1.
export function areaCover(n, size) {
  const out = [];
  for (let i = 0; i < n; ++i) {
    const from = (i * size) / n;
    const to = ((i + 1) * size) / n;
    const list = [];
    for (let p = Math.floor(from); p < Math.min(size, Math.ceil(to)); ++p) {
      const part = Math.min(to, p + 1) - Math.max(from, p);
      if (part > 1e-9) list.push(p, part / (to - from));
    }
    out.push(list);
  }
  return out;
}

// The PC's text screen: 80 x 25 cells of 9 x 16 pixels. The page lays itself
// out by it before the module comes, which then confirms it.
export const GEOMETRY = { cols: 80, rows: 25, cellW: 9, cellH: 16, width: 720, height: 400 };

// The text screen's geometry as the module has it: columns, rows, cell size.
export function screenGeometry(mod) {
  const p = mod._glim_screen_geometry() >> 2;
  const [cols, rows, cellW, cellH] = mod.HEAP32.subarray(p, p + 4);
  return { cols, rows, cellW, cellH, width: cols * cellW, height: rows * cellH };
}

export class Screen {
  // The module comes later (attach): until then the canvas has its place
  // and stays black.
  constructor(canvas, geo = GEOMETRY) {
    this.canvas = canvas;
    this.ctx = canvas.getContext("2d", { alpha: false });
    this.mod = null;
    // A page time the screen is drawn for from now on, no blink or cursor
    // moving (tests), or null for the real time.
    this.held = null;
    this.geo = geo;
    this.timer = 0;
    this.stride = 0;
    // The phase of the last draw (bit 0 the blink on, bit 1 the cursor on).
    this.phase = 3;
    this.draws = 0;
    // Called after every draw with its time, phase and whether a cell changed.
    this.onDraw = null;
    // Until the game first presents its screen, the module's picture is
    // left unmade (the canvas is black, as the picture would be): the page
    // is ready for the visitor's first key sooner.
    this.pictured = false;
    this.given = false;
    this.calm = false;
    this.fitted = "";
  }

  attach(mod) {
    this.mod = mod;
  }

  // The module's cells are to be shown though the game has not presented
  // them (a screen the tests set).
  cellsGiven() {
    this.given = true;
  }

  // Reduced motion: what flashes held steady, the blink and the cursor
  // drawn steady, from the next draw on.
  setCalm(on) {
    this.calm = on;
    if (this.pictured) this.mod._glim_picture_calm(on ? 1 : 0);
  }

  // A canvas of whole device pixels per cell, as large as the area
  // (CSS pixels) allows, centred in it on whole device pixels.
  fit(area) {
    const { cols, rows, cellW, cellH } = this.geo;
    const dpr = window.devicePixelRatio || 1;
    const devW = Math.max(1, area.w) * dpr;
    const devH = Math.max(1, area.h) * dpr;
    [this.W, this.H] = cellSize(this.geo, devW, devH);
    const cw = exactSize(cols * this.W, dpr);
    const ch = exactSize(rows * this.H, dpr);
    const left = exactOffset(area.x * dpr + (area.alignX === "start" ? 0 : (devW - cols * this.W) / 2), dpr);
    const top = exactOffset(area.y * dpr + (area.alignY === "start" ? 0 : (devH - rows * this.H) / 2), dpr);
    // The same canvas in the same place keeps what it shows.
    const fitted = [dpr, this.W, this.H, cw, ch, left, top].join();
    if (fitted === this.fitted) return;
    this.fitted = fitted;
    this.canvas.width = cw;
    this.canvas.height = ch;
    this.canvas.style.width = `${cw / dpr}px`;
    this.canvas.style.height = `${ch / dpr}px`;
    this.canvas.style.left = `${left / dpr}px`;
    this.canvas.style.top = `${top / dpr}px`;
    // Where the cells are, in CSS pixels.
    this.rect = { x: left / dpr, y: top / dpr, w: (cols * this.W) / dpr, h: (rows * this.H) / dpr };
    // The picture's column and row that each device pixel of the canvas shows.
    this.srcX = Int32Array.from({ length: cols * this.W },
                                (_, x) => Math.floor(x / this.W) * cellW + Math.floor(((x % this.W) * cellW) / this.W));
    this.srcY = Int32Array.from({ length: rows * this.H },
                                (_, y) => Math.floor(y / this.H) * cellH + Math.floor(((y % this.H) * cellH) / this.H));
    // Smaller than the cell: which picture pixels of its cell each device
    // pixel covers, and how much of it each takes.
    this.byArea = this.W < cellW || this.H < cellH;
    this.colCover = areaCover(this.W, cellW);
    this.rowCover = areaCover(this.H, cellH);
    this.stride = cw;
    // A new canvas is black (it has no alpha); its picture comes with the
    // first draw.
    this.image = null;
    this.pixels = null;
    if (this.pictured) this.mod._glim_picture_invalidate();
  }

  // Has the renderer draw the shown cells for now (or for the change a timer
  // was set for, `due`: a timer may fire a few milliseconds early), copies
  // what changed onto the canvas and sets a timer for the next change the
  // picture makes by itself (a blink, the cursor).
  draw(due = 0) {
    if (!this.stride || !this.mod) return;
    const mod = this.mod;
    if (!this.pictured) {
      if (mod._glim_presents() === 0 && !this.given) return;
      // The picture's first draw draws every cell.
      this.pictured = true;
      mod._glim_picture_calm(this.calm ? 1 : 0);
    }
    if (!this.image) {
      this.image = this.ctx.createImageData(this.canvas.width, this.canvas.height);
      this.pixels = new Uint32Array(this.image.data.buffer);
    }
    const t = this.held !== null ? this.held : Math.max(performance.now(), due);
    const changed = mod._glim_draw_picture(t) !== 0;
    const c = mod._glim_picture_changed() >> 2;
    const [count, phase] = mod.HEAP32.subarray(c, c + 2);
    this.phase = phase;
    this.draws += 1;
    if (changed) {
      const spans = mod.HEAP32.subarray(c + 2, c + 2 + 3 * count);
      const picture = new Uint32Array(mod.HEAPU8.buffer, mod._glim_picture(), this.geo.width * this.geo.height);
      for (let i = 0; i < spans.length; i += 3) this.blit(picture, spans[i], spans[i], spans[i + 1], spans[i + 2]);
    }
    if (this.onDraw) this.onDraw(t, phase, changed);
    clearTimeout(this.timer);
    this.timer = 0;
    const next = mod._glim_picture_next_change();
    if (next >= 0 && this.held === null) this.timer = setTimeout(() => this.draw(next), Math.max(0, next - t));
  }

  // Copies cells [r0..r1] x [c0..c1] of the picture onto the canvas, scaled.
  blit(picture, r0, r1, c0, c1) {
    const { W, H, stride, pixels, srcX, srcY } = this;
    const pw = this.geo.width;
    const x0 = c0 * W, x1 = (c1 + 1) * W, y0 = r0 * H, y1 = (r1 + 1) * H;
    if (this.byArea) {
      this.blitByArea(picture, x0, x1, y0, y1);
    } else {
      for (let y = y0; y < y1; ++y) {
        const from = srcY[y] * pw;
        const at = y * stride;
        for (let x = x0; x < x1; ++x) pixels[at + x] = picture[from + srcX[x]];
      }
    }
    this.ctx.putImageData(this.image, 0, 0, x0, y0, x1 - x0, y1 - y0);
  }

  // Each device pixel the mean, by area, of the picture's pixels under it
  // (the bytes R, G, B, A in memory order, the same in the canvas's image):
  // the picture's rows of the region are first taken across to the device
  // columns, then those rows down to the device rows.
  blitByArea(picture, x0, x1, y0, y1) {
    const { W, H, stride, pixels, colCover, rowCover } = this;
    const { width: pw, cellW, cellH } = this.geo;
    const bytes = new Uint8Array(picture.buffer, picture.byteOffset, picture.length * 4);
    const out = new Uint8Array(pixels.buffer);
    const sy0 = (y0 / H) * cellH;
    const sy1 = (y1 / H) * cellH;
    const n = x1 - x0;
    const across = new Float32Array((sy1 - sy0) * n * 3);
    for (let sy = sy0; sy < sy1; ++sy) {
      const line = sy * pw;
      let t = (sy - sy0) * n * 3;
      for (let x = x0; x < x1; ++x, t += 3) {
        const cols = colCover[x % W];
        const left = line + Math.floor(x / W) * cellW;
        let r = 0, g = 0, b = 0;
        for (let j = 0; j < cols.length; j += 2) {
          const at = (left + cols[j]) * 4;
          const w = cols[j + 1];
          r += bytes[at] * w;
          g += bytes[at + 1] * w;
          b += bytes[at + 2] * w;
        }
        across[t] = r;
        across[t + 1] = g;
        across[t + 2] = b;
      }
    }
    for (let y = y0; y < y1; ++y) {
      const rows = rowCover[y % H];
      const top = Math.floor(y / H) * cellH - sy0;
      let o = (y * stride + x0) * 4;
      for (let x = 0; x < n; ++x, o += 4) {
        let r = 0, g = 0, b = 0;
        for (let i = 0; i < rows.length; i += 2) {
          const t = ((top + rows[i]) * n + x) * 3;
          const w = rows[i + 1];
          r += across[t] * w;
          g += across[t + 1] * w;
          b += across[t + 2] * w;
        }
        out[o] = Math.round(r);
        out[o + 1] = Math.round(g);
        out[o + 2] = Math.round(b);
        out[o + 3] = 255;
      }
    }
  }
}
