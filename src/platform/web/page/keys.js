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

// The key number of a key press, or null for a key the game has no text for
// or that belongs to the browser (Alt with anything, Tab, F5, F11, F12,
// Ctrl+R...). `fromUnicode` gives a character's code page 437 code or -1.
export function keyCode(e, table, fromUnicode) {
  if (e.metaKey || e.isComposing) return null;
  const altGraph = e.getModifierState ? e.getModifierState("AltGraph") : false;
  if (e.altKey && !altGraph) return null;
  const k = e.key;
  if (BROWSER_KEYS.has(k)) return null;
  if (Object.prototype.hasOwnProperty.call(table, k)) return table[k];
  if (k.length === 0 || [...k].length !== 1) return null;  // "Shift", "Dead", "Tab", "F11"...
  const cp = k.codePointAt(0);
  if (e.ctrlKey && !altGraph) {
    const lower = k.toLowerCase();
    if (BROWSER_CTRL.has(lower)) return null;
    if (lower >= "a" && lower <= "z") return lower.charCodeAt(0) - 96;  // Ctrl+A = 1
    return null;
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
