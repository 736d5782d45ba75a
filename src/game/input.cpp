/*
 * Empties the waiting keys by polling, entirely or up to the first Esc, and builds key offers for
 * screens that wait.
 */
#include "game/input.hpp"

void drop_waiting_keys() {
  while (!key_poll().empty()) {
  }
}

bool drop_waiting_keys_until_esc() {
  while (key_waiting()) {
    if (key_poll() == kKeyEsc) return true;
  }
  return false;
}

std::vector<OfferedKey> esc_only_offer() {
  return {OfferedKey{kKeyEsc, "Esc", "Esc, stoppen", false}};
}

std::vector<OfferedKey> any_key_offer(const Text& prompt) {
  return {OfferedKey{kKeySpace, prompt, prompt, true}};
}
