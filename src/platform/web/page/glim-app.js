// The page as an app: the service worker that keeps it for offline play,
// the full-screen and sound buttons, and the hint to turn an upright phone.
(() => {
  "use strict";

  const glim = window.glim;
  if (!glim) return;

  // ---- Offline -------------------------------------------------------------

  // Only served pages have a worker (not one opened as a file); a page that
  // has none still plays, only not offline.
  if ("serviceWorker" in navigator && window.isSecureContext && location.protocol !== "file:") {
    navigator.serviceWorker.register("sw.js").catch((err) => console.warn("No offline copy:", err));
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
    soundButton.textContent = on ? "Geluid: aan" : "Geluid: uit";
    soundButton.setAttribute("aria-pressed", on ? "true" : "false");
    soundButton.title = on ? "Geluid uit" : "Geluid aan";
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
  soundButton.addEventListener("click", () => setSound(!soundOn()));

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

  // A click on one with the mouse gives the game's screen its keyboard back
  // (from the keyboard the focus stays on the button).
  for (const b of [soundButton, fullButton]) {
    b.addEventListener("click", (e) => {
      if (e.detail > 0 && glim.focusScreen) glim.focusScreen();
    });
  }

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
