// Keys: key events become the game's key texts, as the page's key numbers (a
// character code 0..255, or 256 + a PC scan code for a key without a
// character), typed into the console's one buffer, the PC's 15 keys, as
// they come: the module decodes and types a key event in one call.

// The key number of a key press, or null for none of the game's: the module
// decodes it (glim_key_of_event) from its key, its code and the modifiers
// held, and with `type` types it into the game's buffer, in one call. The
// page only writes the event's two names into the module's buffer for it.
const FIELD = 64;
const encoder = new TextEncoder();
const buffers = new WeakMap();  // each module's buffer, asked for once
export function keyCodeOf(mod, e, type = false) {
  if (!buffers.has(mod)) buffers.set(mod, mod._glim_key_event());
  const at = buffers.get(mod);
  const buffer = mod.HEAPU8.subarray(at, at + 2 * FIELD);
  buffer.fill(0);
  encoder.encodeInto(e.key || "", buffer.subarray(0, FIELD - 1));
  encoder.encodeInto(e.code || "", buffer.subarray(FIELD, 2 * FIELD - 1));
  const altGraph = e.getModifierState ? e.getModifierState("AltGraph") : false;
  const modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
                    (e.isComposing ? 16 : 0) | (altGraph ? 32 : 0);
  const n = mod._glim_key_of_event(modifiers, type ? 1 : 0);
  return n >= 0 ? n : null;
}

// Whether a key press may start sound: browsers count printable keys,
// Enter and Space as a gesture, but not Esc, Tab or the function keys.
export function isGestureKey(e) {
  return e.key === "Enter" || (e.key.length > 0 && [...e.key].length === 1 && !e.ctrlKey && !e.metaKey);
}
