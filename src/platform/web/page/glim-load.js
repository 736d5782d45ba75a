// The page's loading, watched: runs first (in the head), so that whatever
// goes wrong while the game's files come in ends in a notice in plain Dutch
// rather than a browser's error text or "Even geduld…" for ever.
//  - opened from disk (file://): the browser will not fetch the game's
//    module there; the notice says to serve the folder from a web server;
//  - a file the server does not have (a script, the module's .wasm): the
//    notice names it;
//  - a script that has not come in after a few seconds: the notice says so
//    and names it (should it come after all, the game starts as usual).
(() => {
  "use strict";

  // The files the page loads, in order, and what each is for the visitor.
  const SCRIPTS = ["glimbortuvaks.js", "glim.js"];
  const WASM = "glimbortuvaks.wasm";
  // How long the page waits for a script before it says so.
  const SLOW_MS = 6000;
  const SERVE_COMMAND = "python3 -m http.server -d web 8000";

  const state = { shown: "", missing: [] };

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

  function missingText(files) {
    const list = files.join(" en ");
    return `Het spel kon niet laden: ${files.length > 1 ? "de bestanden" : "het bestand"} ${list} ` +
           `${files.length > 1 ? "ontbreken" : "ontbreekt"} op de server.\n\n` +
           "Zet alle bestanden van de map web/ op de server en laad de pagina opnieuw.";
  }

  const fromDisk = location.protocol === "file:";
  if (fromDisk) notice(fromDiskText(), "file");

  // A script element that fails to load fires "error" on itself only; the
  // capture phase on the window sees it.
  window.addEventListener("error", (e) => {
    const el = e.target;
    if (!el || el.tagName !== "SCRIPT" || fromDisk) return;
    const name = new URL(el.src, location.href).pathname.split("/").pop();
    if (!state.missing.includes(name)) state.missing.push(name);
    notice(missingText(state.missing), "missing");
  }, true);

  function arrived(name) {
    if (name === "glimbortuvaks.js") return typeof window.createGlim === "function";
    if (name === "glim.js") return typeof window.glim === "object";
    return false;
  }

  setTimeout(() => {
    if (state.shown) return;
    const slow = SCRIPTS.find((name) => !arrived(name));
    if (!slow) return;
    notice(`Het laden duurt lang: ${slow} is na ${SLOW_MS / 1000} seconden nog niet binnen.\n\n` +
           "Controleer de verbinding en laad de pagina opnieuw. " +
           "Komt het bestand alsnog binnen, dan gaat het spel gewoon door.", "slow");
  }, SLOW_MS);

  // What the page says when the module could not be made: err is what the
  // module's loader rejected with. A missing .wasm (or another file) is
  // named; anything else is shown as it came.
  async function failed(err) {
    if (fromDisk) {
      notice(fromDiskText(), "file");
      return;
    }
    let status = 0;
    try {
      status = (await fetch(WASM, { method: "HEAD", cache: "no-store" })).status;
    } catch (e) {
      status = -1;
    }
    if (status === 404 || status === 410) {
      notice(missingText([WASM]), "missing");
    } else if (status < 0) {
      notice("Het spel kon niet laden: de server is niet te bereiken.\n\n" +
             "Controleer de verbinding en laad de pagina opnieuw.", "network");
    } else {
      notice(`Het spel kon niet laden.\n${err}`, "other");
    }
  }

  window.glimLoad = {
    failed,
    // Whether a load failure is on show (the game's own notices keep off it).
    get failure() { return state.shown === "slow" ? "" : state.shown; },
  };
})();
