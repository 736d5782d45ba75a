// The page's loading, watched: runs first (in the head), so that whatever
// goes wrong while the game's files come in ends in a notice in plain Dutch
// rather than a browser's error text or "Even geduld…" for ever.
//  - opened from disk (file://): the browser will not fetch the game's
//    module there; the notice says to serve the folder from a web server;
//  - a file that does not load (a script, one of the page's modules, the
//    module's .wasm): the notice names it and says why, as the server
//    answers it: missing, served as the wrong type ("wordt geserveerd als
//    text/html"), refused, or not fetched at all (a blocker, the network);
//  - a file that has not come in after a few seconds: the notice says so
//    and names it (should it come after all, the game starts as usual);
//    after half a minute it says the game could not load.
// It also sets the module's code on its way (fetched and compiled beside the
// page's scripts, not after them): loading.js takes it from here.
(() => {
  "use strict";

  // The classic scripts the page loads, and how to tell each has run.
  const SCRIPTS = { "glimbortuvaks.js": () => typeof window.createGlim === "function",
                    "glim.js": () => typeof window.glim === "object" };
  // How long the page waits for a file before it says so, and before it
  // gives up.
  const SLOW_MS = 6000;
  const FAIL_MS = 30000;
  const SERVE_COMMAND = "python3 -m http.server -d web 8000";
  // A file the game plays without: the sound's worklet (without it the game
  // plays silent, and the sound button says so).
  const OPTIONAL = new Set(["glim-audio.js"]);
  // The type each kind of file must be served as.
  const TYPES = { js: /^(text|application)\/(javascript|ecmascript)$/, wasm: /^application\/wasm$/ };

  const state = { shown: "", failed: new Map(), expected: new Set(), arrived: new Set() };

  function notice(text, kind) {
    state.shown = kind;
    const show = () => {
      const n = document.getElementById("notice");
      if (!n) return;
      n.textContent = text;
      n.hidden = false;
      n.dataset.failure = kind;
    };
    if (document.getElementById("notice")) show();
    else document.addEventListener("DOMContentLoaded", show);
  }

  function fromDiskText() {
    return "Glimbortuvaks is hier als bestand geopend, en zo laadt de browser het spel niet.\n\n" +
           "Zet de map met het spel op een webserver, bijvoorbeeld met\n" +
           `${SERVE_COMMAND}\n` +
           "in de map erboven, en open dan http://localhost:8000/";
  }

  const nameOf = (url) => new URL(url, location.href).pathname.split("/").pop() || "index.html";

  // What went wrong with a file, as one line: `response` is the server's
  // answer (null when the fetch itself failed, with `error`).
  function describe(name, response, error) {
    if (!response) {
      return `${name} kon niet worden opgehaald (geblokkeerd, bijvoorbeeld door een uitbreiding van de browser, ` +
             `of de server is niet te bereiken${error ? `: ${error.message || error}` : ""})`;
    }
    if (response.status === 404 || response.status === 410) return `${name} ontbreekt op de server`;
    if (!response.ok) return `${name} geeft de fout ${response.status} van de server`;
    const type = (response.headers.get("content-type") || "").split(";")[0].trim().toLowerCase();
    const kind = name.endsWith(".wasm") ? "wasm" : name.endsWith(".js") ? "js" : "";
    if (kind && !TYPES[kind].test(type)) {
      return `${name} wordt geserveerd als ${type || "bestand zonder type"} ` +
             `(moet ${kind === "wasm" ? "application/wasm" : "text/javascript"} zijn)`;
    }
    return `${name} laadt niet`;
  }

  function failureText() {
    const lines = [...state.failed.values()];
    return `Het spel kon niet laden: ${lines.join("; ")}.\n\n` +
           "Zet alle bestanden van de map web/ op de server, met de juiste typen, en laad de pagina opnieuw.";
  }

  function fileFailed(name, response, error) {
    if (fromDisk) return;
    state.failed.set(name, describe(name, response, error));
    notice(failureText(), "missing");
  }

  // A file the browser could not load: the server is asked again what it
  // is, to name why.
  async function probe(name, url) {
    if (state.failed.has(name)) return;
    state.failed.set(name, `${name} laadt niet`);
    try {
      fileFailed(name, await fetch(url, { cache: "no-store" }), null);
    } catch (err) {
      fileFailed(name, null, err);
    }
  }

  const fromDisk = location.protocol === "file:";
  if (fromDisk) notice(fromDiskText(), "file");

  // A script, a module or a preload that fails to load fires "error" on its
  // element only; the capture phase on the window sees it.
  window.addEventListener("error", (e) => {
    const el = e.target;
    if (!el || fromDisk) return;
    const url = el.tagName === "SCRIPT" ? el.src : el.tagName === "LINK" ? el.href : "";
    if (!url) return;
    const name = nameOf(url);
    if (OPTIONAL.has(name)) return;
    // A module script stands for its whole graph: each module that was
    // preloaded answers for itself.
    if (el.tagName === "SCRIPT" && el.type === "module") {
      const links = [...document.querySelectorAll("link[rel=modulepreload]")];
      Promise.all(links.map(async (l) => {
        try {
          const r = await fetch(l.href, { cache: "no-store" });
          const type = (r.headers.get("content-type") || "").split(";")[0].trim();
          if (!r.ok || !TYPES.js.test(type)) fileFailed(nameOf(l.href), r, null);
        } catch (err) {
          fileFailed(nameOf(l.href), null, err);
        }
      })).then(() => {
        if (state.failed.size === 0) probe(name, url);
      });
      return;
    }
    probe(name, url);
  }, true);

  const arrived = (name) => (SCRIPTS[name] ? SCRIPTS[name]() : state.arrived.has(name));
  const late = () => [...Object.keys(SCRIPTS), ...state.expected].filter((name) => !arrived(name));

  setTimeout(() => {
    if (state.shown) return;
    const slow = late();
    if (slow.length === 0) return;
    notice(`Het laden duurt lang: ${slow.join(" en ")} ${slow.length > 1 ? "zijn" : "is"} na ` +
           `${SLOW_MS / 1000} seconden nog niet binnen.\n\n` +
           "Controleer de verbinding en laad de pagina opnieuw. " +
           "Komt het bestand alsnog binnen, dan gaat het spel gewoon door.", "slow");
  }, SLOW_MS);
  setTimeout(() => {
    if (state.shown && state.shown !== "slow") return;
    const slow = late();
    if (slow.length === 0) return;
    notice(`Het spel kon niet laden: ${slow.join(" en ")} ${slow.length > 1 ? "zijn" : "is"} na ` +
           `${FAIL_MS / 1000} seconden nog niet binnen.\n\n` +
           "Controleer de verbinding en laad de pagina opnieuw.", "stalled");
  }, FAIL_MS);

  // What the page says when the module could not be made: err is what the
  // module's loader rejected with.
  function failed(err) {
    if (fromDisk) {
      notice(fromDiskText(), "file");
      return;
    }
    if (state.failed.size > 0) return;  // named already
    notice(`Het spel kon niet laden.\n${err}`, "other");
  }

  // The module's code, fetched (the preload's answer) and compiled from the
  // start: streamed where it is served as application/wasm, else (a server
  // that does not know the type) taken whole. A file that does not come is
  // named, and the promise fails with `named` set.
  const WASM = "glimbortuvaks.wasm";
  async function compileWasm() {
    state.expected.add(WASM);
    const named = (why) => Object.assign(new Error(why), { named: true });
    let response;
    try {
      response = await fetch(WASM, { credentials: "same-origin" });
    } catch (err) {
      fileFailed(WASM, null, err);
      throw named(String(err));
    }
    if (!response.ok) {
      fileFailed(WASM, response, null);
      throw named(`${WASM}: ${response.status}`);
    }
    const type = (response.headers.get("content-type") || "").split(";")[0].trim();
    let module;
    if (type === "application/wasm" && WebAssembly.compileStreaming) {
      module = await WebAssembly.compileStreaming(response);
    } else {
      console.warn(`${WASM} is served as ${type || "no type"}, not application/wasm`);
      module = await WebAssembly.compile(await response.arrayBuffer());
    }
    glimLoad.arrived(WASM);
    return module;
  }

  const glimLoad = {
    failed,
    describe,
    fileFailed,
    // The page fetches a file itself (the .wasm) and says when it is in.
    expect(name) {
      state.expected.add(name);
    },
    arrived(name) {
      state.arrived.add(name);
      if (state.shown === "slow" && late().length === 0) {
        state.shown = "";
        document.getElementById("notice").textContent = "Even geduld…";
      }
    },
    // Whether a load failure is on show (the game's own notices keep off it).
    get failure() { return state.shown === "slow" ? "" : state.shown; },
    // The module's compiled code (a WebAssembly.Module), or null in a
    // browser without WebAssembly (loading.js says so).
    wasm: null,
  };
  window.glimLoad = glimLoad;
  if (typeof WebAssembly === "object" && typeof WebAssembly.compile === "function") {
    // At once: the page's preload of the file comes before this script, so
    // this fetch takes that one's answer rather than fetching it again.
    glimLoad.wasm = compileWasm();
    glimLoad.wasm.catch(() => {});  // loading.js answers a failure
  }
})();
