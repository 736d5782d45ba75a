// How the game's screens read keys: keys typed while a screen was drawn are
// dropped, then the screen waits for a key it acts on and beeps at the rest.
#pragma once

#include "console/console.hpp"

// Drops every key typed so far.
void drop_waiting_keys();

// Drops the keys typed so far up to the first Esc and returns whether there
// was one; the keys after it stay for the screen the Esc leads to.
bool drop_waiting_keys_until_esc();

// Polls until a key that `accepts` takes and returns it; every other key
// beeps. A loop of empty polls lets the console wait without burning a core.
template <class Accepts>
Text wait_for_accepted_key(Accepts accepts) {
  for (;;) {
    Text key = key_poll();
    if (key.empty()) continue;
    if (accepts(key)) return key;
    key_beep();
  }
}
