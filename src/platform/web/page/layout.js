// The layout: the screen shares the window with the panel of key buttons and
// the page's controls, placed where it takes least from the screen. Laid out
// for touch: below the screen when the window is tall, beside it when it is
// wide. On a desktop: a bar below or a column beside, whichever leaves the
// larger screen, unless either would take much of it (a small or zoomed
// window): then the screen fills the window's width and height and the
// panel follows below it, where the page scrolls to it. Zooming in thus
// never makes the screen smaller in device pixels; every control stays
// reachable and none covers another, down to the smallest window.
import { cellSize } from "./screen.js";

const PANEL_GAP = 8;
const BUTTON_H = 44;
const SIDE_W = 200;
// Room kept around the screen for its focus ring (CSS pixels).
const RING = 5;
// A bar or a column is taken while it leaves the screen at least this share
// of the size it has in the whole window.
const KEEP = 0.75;
// The smallest device pixel ratio of this visit: the page at 100 %.
const BASE_KEY = "glimbortuvaks.dpr";

function baseRatio(dpr) {
  let base = dpr;
  try {
    const seen = Number(sessionStorage.getItem(BASE_KEY));
    if (seen > 0 && seen < base) base = seen;
    sessionStorage.setItem(BASE_KEY, String(base));
  } catch (err) {
    // Without storage: this load's ratio.
  }
  return base;
}

export class Layout {
  constructor(app) {
    this.app = app;
    this.panel = document.getElementById("panel");
    this.keyPad = document.getElementById("keys");
    this.mode = "";
    this.size = "";
    this.bounces = [];
    window.addEventListener("resize", () => {
      document.documentElement.style.overflowY = "";
      this.run();
      if (app.keyWaker) app.keyWaker();  // a game held behind the size notice looks again
    });
    // The window's room without its scroll bars: it changes when the page
    // comes to scroll (a bar appears) without a resize of the window.
    // A layout that only just needs the bar would lose it again with the
    // room it takes, and back: after a few such turns the bar stays.
    if (window.ResizeObserver) {
      new ResizeObserver(() => {
        const root = document.documentElement;
        if (`${root.clientWidth}x${root.clientHeight}` === this.size) return;
        const now = performance.now();
        this.bounces = this.bounces.filter((t) => now - t < 1000).concat(now);
        if (this.bounces.length > 3) root.style.overflowY = "scroll";
        this.run();
      }).observe(document.documentElement);
    }
  }

  // The desktop's layout for a window w x h CSS pixels: its mode and the
  // screen's area; the scale the screen gets (CSS pixels per picture pixel).
  desktop(w, h, geo) {
    const scaleIn = (aw, ah) => Math.max(0, Math.min((aw - 2 * RING) / geo.width, (ah - 2 * RING) / geo.height));
    // Up to 14 keys and the two controls, each about 86 pixels wide.
    const perRow = Math.max(1, Math.floor((w - 2 * PANEL_GAP) / 86));
    const rows = Math.ceil(16 / perRow);
    const barH = rows * BUTTON_H + (rows + 1) * PANEL_GAP;
    const whole = scaleIn(w, h);
    const bar = scaleIn(w, h - barH);
    const side = scaleIn(w - SIDE_W, h);
    if (Math.max(bar, side) < KEEP * whole) return { mode: "scroll", scale: whole };
    return bar >= side ? { mode: "bar", scale: bar, barH } : { mode: "side", scale: side };
  }

  run(forceScroll = false) {
    const { app } = this;
    const root = document.documentElement;
    const w = root.clientWidth || window.innerWidth;
    const h = root.clientHeight || window.innerHeight;
    this.size = `${w}x${h}`;
    // Too narrow a window (scroll bar and all) gets the size notice.
    app.notices.fitWidth(window.innerWidth);
    const screen = app.screen;
    const geo = screen.geo;
    const dpr = window.devicePixelRatio || 1;
    this.dpr = dpr;
    let mode;
    let area;
    if (app.touchLayout) {
      const aspect = geo.height / geo.width;
      if (h > 0.75 * w) {
        mode = "below";
        area = { x: 0, y: 0, w, h: Math.min(h * 0.6, w * aspect), alignY: "start" };
      } else {
        mode = "beside";
        area = { x: 0, y: 0, w: w - Math.max(150, 0.2 * w), h, alignX: "start" };
      }
    } else {
      let d = forceScroll ? { mode: "scroll", scale: this.desktop(w, h, geo).scale } : this.desktop(w, h, geo);
      // Zoomed in: the same window at 100 % gave cells this large (device
      // pixels); the screen never gets smaller than that.
      const base = baseRatio(dpr);
      if (d.mode !== "scroll" && base < dpr) {
        const at100 = this.desktop((w * dpr) / base, (h * dpr) / base, geo);
        if (d.scale * dpr < at100.scale * base - 1e-9) return this.run(true);
      }
      mode = d.mode;
      if (mode === "bar") {
        // The screen and the bar as one block, centred in the window.
        const sh = d.scale * geo.height + 2 * RING;
        area = { x: 0, y: Math.max(0, (h - d.barH - sh) / 2), w, h: sh };
      } else if (mode === "side") {
        area = { x: 0, y: 0, w: w - SIDE_W, h, alignX: "start" };
      } else {
        area = { x: 0, y: 0, w, h };
      }
    }
    // The ring's room on a desktop, unless it would cost the cells a device
    // pixel (the ring then shows where the window's edge leaves it room);
    // a touch layout gives every pixel to the screen and the keys.
    const cellW = (a, m) => cellSize(geo, Math.max(1, a.w - 2 * m) * dpr, Math.max(1, a.h - 2 * m) * dpr)[0];
    const ring = !app.touchLayout && cellW(area, RING) >= cellW(area, 0) ? RING : 0;
    const inner = (a) => ({ ...a, x: a.x + ring, y: a.y + ring, w: a.w - 2 * ring, h: a.h - 2 * ring });
    screen.fit(inner(area));
    if (mode === "side") {
      // The screen and the column as one block, centred in the window.
      const spare = area.w - 2 * ring - screen.rect.w;
      if (spare > 1) screen.fit(inner({ ...area, x: spare / 2, w: area.w - spare / 2 }));
    }
    const r = screen.rect;
    this.mode = mode;
    this.panel.className = mode === "scroll" ? "bar" : mode;
    this.keyPad.classList.toggle("below", mode === "below");
    const bottom = r.y + r.h + ring;
    if (mode === "below" || mode === "bar" || mode === "scroll") {
      Object.assign(this.panel.style, { left: "0px", top: `${bottom}px`, width: `${w}px`,
                                        height: mode === "below" ? `${Math.max(0, h - bottom)}px` : "auto" });
    } else {
      const left = r.x + r.w + ring;
      const width = mode === "side" ? Math.min(SIDE_W, w - left) : w - left;
      Object.assign(this.panel.style, { left: `${left}px`, top: "0px", width: `${width}px`, height: `${h}px` });
      // A column its buttons do not fit in: the panel goes below.
      if (mode === "side" && this.panel.scrollHeight > this.panel.clientHeight + 1) return this.run(true);
    }
    document.getElementById("stage").classList.add("laid-out");
    app.drawNow();
  }
}
