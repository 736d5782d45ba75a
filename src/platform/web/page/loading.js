// Loading: makes the module (createGlim, from glimbortuvaks.js) with the
// page as what it calls, from the code glim-load.js fetched and compiled
// from the start (watched like the scripts: a notice when it is slow, one
// that names what went wrong when it fails), fetches the sound's worklet
// with the page, and makes the page ready for the visitor's first click or
// key.
import { Notices } from "./notices.js";
import { screenGeometry } from "./screen.js";

// A load failure whose notice is already up.
class Named extends Error {}

// The module's instance. Without glim-load.js (it did not come) the page
// fetches the code itself, unwatched.
async function instantiate(imports) {
  const loader = window.glimLoad;
  if (!loader || !loader.wasm) {
    return (await WebAssembly.instantiateStreaming(fetch("glimbortuvaks.wasm"), imports)).instance;
  }
  let module;
  try {
    module = await loader.wasm;
  } catch (err) {
    throw err.named ? new Named(err.message) : err;
  }
  return WebAssembly.instantiate(module, imports);
}

function failed(app, err) {
  app.glim.state = "ended";
  app.glim.endMessage = String(err);
  if (err instanceof Named) return;
  if (window.glimLoad) window.glimLoad.failed(err);
  else app.notices.show(`Het spel kon niet laden.\n${err}`);
}

export function load(app) {
  const { glim } = app;
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    glim.state = "ended";
    glim.endMessage = "no WebAssembly";
    app.notices.show("Deze browser kan het spel niet spelen: hij kent geen WebAssembly.\n\n" +
                     "Probeer een recente versie van een gangbare browser.");
    return;
  }
  if (typeof createGlim !== "function") {
    // The module's loader did not come: glim-load.js has its notice up.
    glim.state = "ended";
    glim.endMessage = "no loader";
    return;
  }
  // The sound's worklet comes with the page; without it the game plays
  // silent, and says so.
  const describe = window.glimLoad ? window.glimLoad.describe : (name) => `${name} ontbreekt`;
  const worklet = app.sound.fetchWorklet(describe).then((ok) => {
    if (!ok) app.soundMissing(app.sound.missing);
  });
  createGlim({
    page: app.page,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    instantiateWasm(imports, receive) {
      instantiate(imports).then((instance) => receive(instance), (err) => failed(app, err));
      return {};
    },
  }).then(async (m) => {
    const geo = screenGeometry(m);
    if (JSON.stringify(geo) !== JSON.stringify(app.screen.geo)) console.warn("The module's screen differs:", geo);
    app.mod = m;
    app.screen.attach(m);
    // Asked for reduced motion, nothing flashes: flashing segments held
    // steady, the blink and the cursor steady (the game's timing and
    // sound as ever).
    const calm = window.matchMedia ? window.matchMedia("(prefers-reduced-motion: reduce)") : null;
    const applyCalm = () => {
      app.screen.setCalm(calm && calm.matches);
      app.drawNow();
    };
    if (calm) calm.addEventListener("change", applyCalm);
    app.screen.setCalm(calm && calm.matches);
    app.buttons.enable(true);
    app.layout.run();
    await worklet;
    if (window.glimLoad && window.glimLoad.failure) {
      // Opened as a file, or a file failed: its notice stays, and so does
      // the game.
      glim.state = "ended";
      glim.endMessage = window.glimLoad.failure;
      return;
    }
    glim.state = "ready";
    app.notices.show(Notices.started(app.touchLayout, glim.startHint ? glim.startHint() : ""));
    // The moment, on the page's timeline (a profile shows it; the start-up
    // bench reads it).
    if (performance.mark) performance.mark("glim-ready");
  }).catch((err) => failed(app, err));
}
