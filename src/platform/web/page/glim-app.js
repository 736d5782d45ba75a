// The page as an app: the service worker that keeps it for offline play
// and brings a new version only with a reload, the full-screen and sound
// buttons, and the hint to turn an upright phone.
(() => {
  "use strict";

  const glim = window.glim;
  if (!glim) return;

  // ---- Offline -------------------------------------------------------------

  // Only served pages have a worker (not one opened as a file); a page that
  // has none still plays, only not offline. A new version's worker waits
  // while this page plays, so that it never gets files of two builds: the
  // page says there is one, and the button (or a reload before the game
  // starts) lets it take over and loads the page anew.
  const updateButton = document.getElementById("update");
  const note = document.getElementById("page-note");
  const say = (text) => {
    note.textContent = text;
    note.hidden = !text;
  };
  if ("serviceWorker" in navigator && window.isSecureContext && location.protocol !== "file:") {
    const sw = navigator.serviceWorker;
    let switching = false;
    const takeOver = (worker) => {
      switching = true;
      worker.postMessage("activate");
    };
    sw.addEventListener("controllerchange", () => {
      if (switching) location.reload();
    });
    const waiting = (worker) => {
      if (!sw.controller) return;  // the first visit's worker: nothing to mix
      if (glim.state === "loading" || glim.state === "ready") {
        takeOver(worker);
        return;
      }
      updateButton.hidden = false;
      updateButton.onclick = () => takeOver(worker);
      say("Er is een nieuwe versie van het spel: hij komt met de knop of als u de pagina opnieuw laadt.");
    };
    // Registered once the page has loaded and is idle, so that the worker's
    // first fetches of every file do not compete with the page's start.
    const register = () => sw.register("sw.js").then((reg) => {
      if (reg.waiting) waiting(reg.waiting);
      reg.addEventListener("updatefound", () => {
        const worker = reg.installing;
        if (!worker) return;
        worker.addEventListener("statechange", () => {
          if (worker.state === "installed") waiting(worker);
        });
      });
    }).catch((err) => console.warn("No offline copy:", err));
    const later = () => (window.requestIdleCallback ? requestIdleCallback(register, { timeout: 2000 })
                                                     : setTimeout(register, 500));
    if (document.readyState === "complete") later();
    else window.addEventListener("load", later, { once: true });
  }

  // ---- Sound on or off, kept for the visit ------------------------------------

  const SOUND_KEY = "glimbortuvaks.sound";
  const soundButton = document.getElementById("sound");
  function soundOn() {
    try {
      return sessionStorage.getItem(SOUND_KEY) !== "off";
    } catch (err) {
      return true;
    }
  }
  function showSound(on) {
    if (glim.soundProblem) {
      // The sound's file did not come: the game plays silent.
      soundButton.textContent = "Geluid: geen";
      soundButton.setAttribute("aria-pressed", "false");
      soundButton.setAttribute("aria-disabled", "true");
      say(`Geen geluid: ${glim.soundProblem}.`);
      return;
    }
    soundButton.textContent = on ? "Geluid: aan" : "Geluid: uit";
    soundButton.setAttribute("aria-pressed", on ? "true" : "false");
  }
  function setSound(on) {
    try {
      sessionStorage.setItem(SOUND_KEY, on ? "on" : "off");
    } catch (err) {
      // Without storage the setting holds until the page is left.
    }
    glim.setSound(on);
    showSound(on);
  }
  glim.setSound(soundOn());
  showSound(soundOn());
  glim.onSoundMissing = () => showSound(false);
  soundButton.addEventListener("click", () => {
    if (!glim.soundProblem) setSound(!soundOn());
  });

  // ---- Full screen -----------------------------------------------------------

  const fullButton = document.getElementById("fullscreen");
  const root = document.documentElement;
  const canFull = !!(root.requestFullscreen || root.webkitRequestFullscreen);
  const fullElement = () => document.fullscreenElement || document.webkitFullscreenElement || null;
  function showFull() {
    const on = !!fullElement();
    fullButton.textContent = on ? "Venster" : "Volledig scherm";
    fullButton.title = on ? "Terug naar het venster" : "Volledig scherm";
    fullButton.setAttribute("aria-pressed", on ? "true" : "false");
  }
  fullButton.hidden = !canFull;
  fullButton.addEventListener("click", () => {
    if (fullElement()) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else {
      const request = root.requestFullscreen || root.webkitRequestFullscreen;
      const done = request.call(root, { navigationUI: "hide" });
      if (done && done.then) {
        // Sideways, where the phone lets a full-screen page choose.
        done.then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock("landscape"))
          .catch(() => {});
      }
    }
  });
  document.addEventListener("fullscreenchange", showFull);
  document.addEventListener("webkitfullscreenchange", showFull);
  showFull();

  // ---- An upright phone ------------------------------------------------------

  // Once in a visit, the start notice of a phone held upright says that
  // sideways the screen is larger.
  const TURN_KEY = "glimbortuvaks.turned";
  const coarse = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
  glim.startHint = () => {
    if (!coarse || window.innerHeight <= window.innerWidth) return "";
    try {
      if (sessionStorage.getItem(TURN_KEY) === "1") return "";
      sessionStorage.setItem(TURN_KEY, "1");
    } catch (err) {
      // Without storage: once for this page.
    }
    return "Houd de telefoon dwars voor een groter scherm.";
  };
})();
