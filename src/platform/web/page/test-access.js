// Debug and test access to the page (window.glim): what the screen shows,
// the keys, the buttons, the layout, the live region, the sound, and
// screens shown as if the game had presented them.
import { keyCodeOf } from "./keys.js";

export function installTestAccess(app) {
  const { glim } = app;
  const geo = () => app.screen.geo;

  glim.screenText = () => (app.mod ? app.screenRows().join("\n") : "");
  glim.cell = (row, col) => {
    const cells = app.cellsView();
    const i = 2 * ((row - 1) * geo().cols + (col - 1));
    return { code: cells[i], attr: cells[i + 1] };
  };
  glim.cursor = () => {
    const p = app.mod._glim_cursor() >> 2;
    return { row: app.mod.HEAP32[p], col: app.mod.HEAP32[p + 1], visible: app.mod.HEAP32[p + 2] !== 0 };
  };
  // The key number the page makes of a key event's fields.
  glim.keyCodeOf = (fields) => keyCodeOf(app.mod, { metaKey: false, isComposing: false, altKey: false, ctrlKey: false,
                                                    shiftKey: false, code: "", ...fields });
  glim.keyBufferSize = () => (app.mod ? app.mod._glim_key_buffer_size() : 0);
  // The keys waiting in the game's buffer (or, before it runs, on the page).
  glim.keysWaiting = () => (app.mod ? app.mod._glim_keys_waiting() + app.early.length : 0);
  glim.presents = () => (app.mod ? app.mod._glim_presents() : 0);
  // Whether the canvas shows the last present.
  glim.drawn = () => app.mod !== null && !app.drawPending && app.drawnPresents === app.mod._glim_presents();
  // The keys the game offers now, as the page received them.
  glim.offered = () => app.offered;
  glim.touchKeys = () => app.buttons.list();
  glim.panelLayout = () => app.layout.panel.className;
  // Whether the layout is the one for the window as it is now.
  glim.laidOut = () => app.layout.size === `${document.documentElement.clientWidth}x${document.documentElement.clientHeight}` &&
                       app.layout.dpr === devicePixelRatio;
  // What the live region said so far.
  glim.spoken = () => app.reader.log.slice();
  // Sound on or off (the page's sound button), and the game's keyboard back.
  glim.setSound = (on) => app.sound.setOn(on);
  glim.soundOn = () => app.sound.on;
  glim.soundMissing = () => app.sound.missing;
  glim.focusScreen = () => app.canvas.focus();
  // Where a cell is on the page (the document, not the window), in CSS
  // pixels, and its size in device pixels.
  glim.cellRect = (row, col) => {
    const r = app.canvas.getBoundingClientRect();
    const w = app.screen.rect.w / geo().cols;
    const h = app.screen.rect.h / geo().rows;
    return { x: r.left + (col - 1) * w, y: r.top + (row - 1) * h, w, h };
  };
  glim.cellDevicePixels = () => ({ w: app.screen.W, h: app.screen.H });
  // Draws the screen as of page time `ms` from now on (null: the real time
  // again), and returns the phase drawn (bit 0 the blink on, bit 1 the cursor).
  glim.holdTime = (ms) => {
    app.screen.held = ms;
    app.drawNow();
    return app.screen.phase;
  };
  glim.phase = () => app.screen.phase;
  // f(t, phase, changed) after every draw of the screen; null to stop.
  glim.onDraw = (f) => {
    app.screen.onDraw = f;
  };
  // The cells shown, two bytes a cell (code, attribute), row by row.
  glim.cells = () => Array.from(app.cellsView());
  // Before the game runs: shows these cells (code, attribute pairs) and this
  // cursor as if the game had presented them.
  glim.showCells = (cells, cursor) => {
    if (glim.state !== "ready") throw new Error("the game runs");
    app.mod.HEAPU8.set(cells, app.mod._glim_cells());
    app.mod._glim_set_cursor(cursor.row, cursor.col, cursor.visible ? 1 : 0);
    app.screen.cellsGiven();
    app.drawNow();
    return app.screen.phase;
  };
}
