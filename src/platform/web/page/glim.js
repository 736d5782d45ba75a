// The page around the game: joins the page's parts and is what the game
// calls (Module.page). The parts: the screen (screen.js), the keys (keys.js)
// and the visitor's input (input.js), the timers (timers.js), the sound
// (sound.js), the buttons for the keys the game offers (buttons.js), the
// notices (notices.js), the screen reader's copy (reader.js), the layout
// (layout.js), the module's loading (loading.js) and the tests' access to
// all of it (test-access.js).
import { KeyButtons } from "./buttons.js";
import { installInput } from "./input.js";
import { Layout } from "./layout.js";
import { load } from "./loading.js";
import { MIN_WIDTH, Notices } from "./notices.js";
import { ScreenReaderCopy } from "./reader.js";
import { Screen } from "./screen.js";
import { Sound } from "./sound.js";
import { installTestAccess } from "./test-access.js";
import { timerIn } from "./timers.js";

// What the parts share: the module once it is there, the screen, the page's
// state.
const app = {
  glim: {
    state: "loading",     // loading, ready, running, ended
    endMessage: "",
    onPresent: null,      // called with performance.now() after each present
    audio: null,          // { rate, context, record(), recorded(), take() } once sound runs
    keyLog: null,         // when an array, every key code handed to the game
  },
  mod: null,
  canvas: document.getElementById("screen"),
  notices: new Notices(document.getElementById("notice"), document.getElementById("small")),
  screen: null,
  early: [],            // keys typed before the game runs (it starts with them)
  mainRunning: false,   // the game's main has started: keys go to its buffer
  sound: new Sound(),
  offered: [],
  drawPending: false,
  drawnPresents: 0,
  keyWaker: null,
  // The buttons are laid out for touch on a device whose main pointer is
  // coarse, or once the first input was a touch; else for a mouse.
  touchLayout: !!(window.matchMedia && window.matchMedia("(pointer: coarse)").matches),
};
window.glim = app.glim;
app.screen = new Screen(app.canvas);

// A key of the game's, typed into its buffer (`typed`: the module has done
// so already as it decoded the key event).
app.gameKey = (code, typed = false) => {
  if (app.glim.keyLog) app.glim.keyLog.push(code);
  if (!typed && !app.mod._glim_type_key(code) && app.early.length < app.mod._glim_key_buffer_size()) {
    app.early.push(code);  // the game is on its way
  }
  if (app.keyWaker) app.keyWaker();
};
app.buttons = new KeyButtons(document.getElementById("keys"), (code) => {
  if (app.glim.state === "running") app.gameKey(code);
}, () => app.canvas.focus());

// The presented cells, two bytes a cell (code, attribute), row by row.
app.cellsView = () => {
  const at = app.mod._glim_cells();
  return app.mod.HEAPU8.subarray(at, at + 2 * app.screen.geo.cols * app.screen.geo.rows);
};
// The presented screen's rows as text (the module makes it from the cells).
app.screenRows = () => app.mod.UTF8ToString(app.mod._glim_screen_text()).split("\n").slice(0, app.screen.geo.rows);

// The screen's text for a screen reader, and its live region.
const reader = new ScreenReaderCopy(document.getElementById("screen-text"), document.getElementById("said"), timerIn);
app.reader = reader;

app.drawNow = () => {
  app.drawPending = false;
  if (!app.mod) return;
  app.drawnPresents = app.mod._glim_presents();
  app.screen.draw();
  if (app.glim.state === "running") {
    const rows = app.screenRows();
    const cells = app.cellsView();
    const cols = app.screen.geo.cols;
    // Each row's text and colours, to tell a change of colour (a flash).
    const looks = rows.map((text, r) => text + String.fromCharCode(...cells.subarray(2 * r * cols, 2 * (r + 1) * cols)));
    reader.update(rows, looks);
  }
};

function scheduleDraw() {
  if (app.drawPending) return;
  app.drawPending = true;
  requestAnimationFrame(app.drawNow);
}

app.layout = new Layout(app);

// What the game calls (Module.page).
app.page = {
  sleep(ms) {
    return new Promise((resolve) => timerIn(ms, resolve));
  },
  // Until a key comes or ms have passed; a negative ms waits for the key.
  waitKey(ms) {
    return new Promise((resolve) => {
      let cancel = null;
      const finish = () => {
        app.keyWaker = null;
        if (cancel) cancel();
        resolve();
      };
      app.keyWaker = finish;
      if (ms >= 0) cancel = timerIn(ms, finish);
    });
  },
  // Too narrow a window shows the size notice, and the game stands still
  // behind it (keys typed meanwhile are dropped) until it fits again.
  displayAvailable() {
    return window.innerWidth >= MIN_WIDTH;
  },
  presented() {
    scheduleDraw();
    if (app.glim.onPresent) app.glim.onPresent(performance.now());
  },
  // The keys the screen takes, as the game names them (buttons.js).
  offerKeys(list) {
    app.offered = list;
    app.buttons.setOffer(list);
  },
  // What the game says of a change on the screen (for the live region).
  announce(sentence) {
    reader.announce(sentence);
  },
  audioSamples(int16) {
    app.sound.samples(int16);
  },
  ended(message) {
    app.glim.state = "ended";
    app.glim.endMessage = message;
    app.offered = [];
    app.buttons.setOffer([]);
    app.drawNow();
    app.notices.show(Notices.ended(message));
  },
};

// The visitor's first click or key starts the game and its sound.
app.start = async () => {
  if (app.glim.state !== "ready") return;
  app.glim.state = "running";
  app.notices.hide();
  app.canvas.focus();
  try {
    if (await app.sound.start()) app.glim.audio = app.sound.testAccess;
  } catch (err) {
    console.warn("No sound:", err);
  }
  if (app.sound.rate > 0) app.mod._glim_audio_start(app.sound.rate);
  app.mod.callMain([]);
  app.mainRunning = true;
  // The game waits now: the keys typed while it started reach its buffer.
  for (const code of app.early.splice(0)) app.mod._glim_type_key(code);
  if (app.keyWaker) app.keyWaker();
};

// The sound's file did not come: the sound button and a note say so
// (glim-app.js).
app.soundMissing = (why) => {
  app.glim.soundProblem = why;
  if (app.glim.onSoundMissing) app.glim.onSoundMissing(why);
};

installInput(app);
installTestAccess(app);
app.layout.run();
load(app);
