// Loading: makes the module (createGlim, from glimbortuvaks.js) with the
// page as what it calls, fetching its .wasm itself so that the load is
// watched like the scripts' (glim-load.js: a notice when it is slow, one
// that names what went wrong when it fails), fetches the sound's worklet
// with the page, and makes the page ready for the visitor's first click or
// key.
import { Notices } from "./notices.js";
import { screenGeometry } from "./screen.js";

const WASM = "glimbortuvaks.wasm";

// A load failure whose notice is already up.
class Named extends Error {}

// The module's code: streamed where it is served as application/wasm, else
// (a server that does not know the type) taken whole; a file that does not
// come is named.
async function instantiate(imports) {
  const loader = window.glimLoad;
  if (loader) loader.expect(WASM);
  let response;
  try {
    response = await fetch(WASM, { credentials: "same-origin" });
  } catch (err) {
    if (loader) loader.fileFailed(WASM, null, err);
    throw new Named(String(err));
  }
  if (!response.ok) {
    if (loader) loader.fileFailed(WASM, response, null);
    throw new Named(`${WASM}: ${response.status}`);
  }
  const type = (response.headers.get("content-type") || "").split(";")[0].trim();
  let result;
  if (type === "application/wasm" && WebAssembly.instantiateStreaming) {
    result = await WebAssembly.instantiateStreaming(response, imports);
  } else {
    console.warn(`${WASM} is served as ${type || "no type"}, not application/wasm`);
    result = await WebAssembly.instantiate(await response.arrayBuffer(), imports);
  }
  if (loader) loader.arrived(WASM);
  return result;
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
      instantiate(imports).then((r) => receive(r.instance, r.module), (err) => failed(app, err));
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
      m._glim_picture_calm(calm && calm.matches ? 1 : 0);
      app.drawNow();
    };
    if (calm) calm.addEventListener("change", applyCalm);
    m._glim_picture_calm(calm && calm.matches ? 1 : 0);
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
  }).catch((err) => failed(app, err));
}
