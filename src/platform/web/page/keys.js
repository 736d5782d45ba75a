// Keys: key events become the game's key texts, as the page's key numbers (a
// character code 0..255, or 256 + a PC scan code for a key without a
// character), and wait in a buffer of the PC's size until the game takes
// them. The named keys and the buffer's size come from the module.

// Keys that stay the browser's whatever the module knows: F5 reloads.
const BROWSER_KEYS = new Set(["F5"]);
// Ctrl with these letters stays the browser's: reload, address bar, find,
// new tab, close tab, new window, print (with or without Shift).
const BROWSER_CTRL = new Set(["r", "l", "f", "t", "w", "n", "p"]);

// The module's named keys: {"Enter": 13, "ArrowUp": 328, ...}.
export function keyTable(mod) {
  return JSON.parse(mod.UTF8ToString(mod._glim_key_table()));
}

// What the keys of the main block type on a US keyboard, by their place
// (KeyboardEvent.code), for Ctrl with a key whose character the layout
// changes or hides.
const US_KEYS = {
  Minus: "-", Equal: "=", BracketLeft: "[", BracketRight: "]", Backslash: "\\", Semicolon: ";",
  Quote: "'", Backquote: "`", Comma: ",", Period: ".", Slash: "/", Space: " ",
};
function usCharacter(code) {
  if (/^Key[A-Z]$/.test(code)) return code.slice(3).toLowerCase();
  if (/^Digit[0-9]$/.test(code)) return code.slice(5);
  return US_KEYS[code];
}
const KEYPAD_OPERATORS = { NumpadDivide: "/", NumpadMultiply: "*", NumpadSubtract: "-", NumpadAdd: "+" };

// The key number of a key press, or null for a key the game has no text for
// or that belongs to the browser (Alt with anything, Tab, F5, F11, F12,
// Ctrl+R...). `fromUnicode` gives a character's code page 437 code or -1;
// `pcKey(kind, value, mods)` is the module's PC key table (glim_pc_key):
// what Shift and Ctrl make of a key is the same as in the window and the
// terminal, so Ctrl with a key the PC gives nothing for reaches the game
// as a refused key (it beeps).
export function keyCode(e, table, fromUnicode, pcKey) {
  if (e.metaKey || e.isComposing) return null;
  const altGraph = e.getModifierState ? e.getModifierState("AltGraph") : false;
  if (e.altKey && !altGraph) return null;
  const k = e.key;
  if (BROWSER_KEYS.has(k)) return null;
  const ctrl = e.ctrlKey && !altGraph;
  const mods = (e.shiftKey ? 1 : 0) | (ctrl ? 2 : 0);
  const fromTable = (kind, value) => {
    const n = pcKey(kind, value, mods);
    return n >= 0 ? n : null;
  };
  if (ctrl && Object.prototype.hasOwnProperty.call(KEYPAD_OPERATORS, e.code)) {
    return fromTable(2, KEYPAD_OPERATORS[e.code].charCodeAt(0));
  }
  if (Object.prototype.hasOwnProperty.call(table, k)) {
    const n = table[k];
    return n < 256 ? fromTable(0, n) : fromTable(1, n - 256);
  }
  if (k.length === 0 || [...k].length !== 1) return null;  // "Shift", "Dead", "Tab", "F11"...
  const cp = k.codePointAt(0);
  if (ctrl) {
    if (BROWSER_CTRL.has(k.toLowerCase())) return null;
    // The key's character where it is one of the US keyboard's, else the
    // character of the US key in its place.
    const c = cp > 32 && cp < 127 ? k : usCharacter(e.code || "");
    return c === undefined ? null : fromTable(0, c.charCodeAt(0));
  }
  if (cp < 32 || cp === 127) return null;
  const code = fromUnicode(cp);
  return code >= 0 ? code : null;
}

// Whether a key press may start sound: browsers count printable keys,
// Enter and Space as a gesture, but not Esc, Tab or the function keys.
export function isGestureKey(e) {
  return e.key === "Enter" || (e.key.length > 0 && [...e.key].length === 1 && !e.ctrlKey && !e.metaKey);
}

// The keys waiting for the game. The PC's keyboard buffer holds `size` keys
// and so does the game's; a key typed while that many wait here would be
// dropped there anyway.
export class KeyQueue {
  constructor(size) {
    this.size = size;
    this.keys = [];
  }
  // False (and the key is dropped) when full.
  push(code) {
    if (this.keys.length >= this.size) return false;
    this.keys.push(code);
    return true;
  }
  take() {
    return this.keys.length > 0 ? this.keys.shift() : -1;
  }
  get length() {
    return this.keys.length;
  }
}
