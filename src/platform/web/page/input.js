// The visitor's input: keys go to the game (or start it), a click or tap
// starts it and after its end starts it anew, and the first input decides
// whether the buttons are laid out for touch. Where the keyboard is: a
// button pressed with Enter or Space keeps the focus (the next Enter
// presses it again); a mouse or touch press gives the game's screen its
// keyboard back; Esc on a button is the game's Esc, as on the PC.
import { isGestureKey, keyCodeOf } from "./keys.js";

// Whether a key press belongs to a focused button of the page: its Enter
// and Space press the button, not a key of the game.
function forButton(e) {
  const t = e.target;
  return t instanceof Element && t.closest("button") !== null && (e.key === "Enter" || e.key === " ");
}

export function installInput(app) {
  const { glim, sound } = app;
  let firstInput = true;

  window.addEventListener("keydown", (e) => {
    firstInput = false;
    if (forButton(e)) return;
    // After the end, Enter or Space starts anew (as a click or a tap does).
    if (glim.state === "ended" && app.mod && !e.repeat && (e.key === "Enter" || e.key === " ")) {
      e.preventDefault();
      location.reload();
      return;
    }
    // Decoded, and typed into the game's buffer while it runs, in one call.
    let code = null;
    const typed = glim.state === "running" && app.mainRunning;
    try {
      code = app.mod ? keyCodeOf(app.mod, e, typed) : null;
    } catch (err) {
      // Ctrl+C behind the size notice ends the program there and then.
      if (!err || err.name !== "ExitStatus") throw err;
      e.preventDefault();
      return;
    }
    if (code === null) return;  // the browser's, or no key of the game's
    e.preventDefault();
    if (isGestureKey(e)) sound.retry();
    if (glim.state === "ready") app.start();
    else if (glim.state === "running") app.gameKey(code, typed);
  }, true);

  // A touch as the first input lays the buttons out for touch.
  let downAfterEnd = false;
  window.addEventListener("pointerdown", (e) => {
    downAfterEnd = glim.state === "ended";
    if (firstInput && e.pointerType === "touch" && !app.touchLayout) {
      app.touchLayout = true;
      app.layout.run();
    }
    firstInput = false;
  }, true);
  for (const type of ["pointerup", "click", "touchend"]) window.addEventListener(type, () => sound.retry(), true);

  // A click or tap anywhere starts the game, and after its end starts it
  // anew (not the tap on 9 itself, whose click comes after the end). A
  // pointer's click gives the screen the keyboard; the click that Enter or
  // Space makes on a focused button (detail 0) leaves the focus there.
  window.addEventListener("click", (e) => {
    if (glim.state === "ready") app.start();
    else if (glim.state === "ended" && app.mod && downAfterEnd) location.reload();
    if (e.detail > 0 || !(e.target instanceof Element && e.target.closest("button"))) app.canvas.focus();
  });
}
