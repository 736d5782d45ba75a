// Buttons for the keys the screen takes, as the game offers them: the game
// names each key (Module.page.offerKeys), the page holds no game text. A
// press of a button is the key press itself: at once, on the touch.
//
// An offer is a list of { key, caption, label, any }: the page's key number
// (keys.js), a short caption for the button, the whole name for a screen
// reader, and whether the key stands for "any key". The button's name is
// its caption, as it shows (so a voice that says "A 1-2" presses it); the
// whole name, where it says more, is its description. From the keyboard (Enter
// or Space on a focused button) the press comes with the button's click.
// A text's words, without its punctuation: "1. Spelen" and "1, Spelen" say
// the same.
const words = (text) => text.replace(/[\s.,:;]+/g, " ").trim();

export class KeyButtons {
  // `press(code)` for a button's press; `pointed()` when a pointer pressed
  // one (the game's screen takes the keyboard back).
  constructor(container, press, pointed = () => {}) {
    this.container = container;
    this.offer = [];
    this.enabled = false;
    this.shown = "";
    container.addEventListener("pointerdown", (e) => {
      const b = e.target.closest("button");
      if (!b) return;
      e.preventDefault();
      pointed();
      press(Number(b.dataset.code));
    });
    container.addEventListener("click", (e) => {
      const b = e.target.closest("button");
      if (!b || e.detail !== 0) return;  // a pointer's click: its press went in already
      press(Number(b.dataset.code));
    });
    container.addEventListener("contextmenu", (e) => e.preventDefault());
  }

  // The keys the screen takes from now on.
  setOffer(offer) {
    this.offer = offer;
    this.update();
  }

  // Whether the buttons show or not.
  enable(on) {
    this.enabled = on;
    this.update();
  }

  update() {
    const list = this.enabled ? this.offer : [];
    const sig = JSON.stringify(list);
    if (sig === this.shown) return;
    this.shown = sig;
    const active = document.activeElement;
    const focused = active && this.container.contains(active) ? active.dataset.code : null;
    this.container.replaceChildren(...list.map((k) => {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = k.caption;
      if (words(k.label) !== words(k.caption)) b.setAttribute("aria-description", k.label);
      b.dataset.code = String(k.key);
      return b;
    }));
    this.container.dataset.count = String(list.length);
    this.container.classList.toggle("pairs", list.length > 6);
    // The keyboard's focus stays on the keys: on the same key where the
    // next screen has it, else on the first.
    if (focused !== null) {
      const again = this.container.querySelector(`button[data-code="${focused}"]`) || this.container.firstElementChild;
      if (again) again.focus();
    }
  }

  // What the buttons show, for tests.
  list() {
    return [...this.container.querySelectorAll("button")].map((b) => ({
      label: b.textContent, name: b.textContent, description: b.getAttribute("aria-description") || "",
      code: Number(b.dataset.code),
      rect: b.getBoundingClientRect().toJSON(),
    }));
  }
}
