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
