// How the game's screens read keys: keys typed while a screen was drawn are
// dropped, then the screen waits for a key it acts on and beeps at the rest.
// Every wait names the keys it takes (console_offer_keys), so a platform can
// offer them as buttons.
#pragma once

#include <utility>
#include <vector>

#include "console/console.hpp"

// Drops every key typed so far.
void drop_waiting_keys();

// Drops the keys typed so far up to the first Esc and returns whether there
// was one; the keys after it stay for the screen the Esc leads to.
bool drop_waiting_keys_until_esc();

// The offer of a screen that takes Esc alone (the race, the payout, the
// type-ahead check before the stakes): "Esc, stoppen".
std::vector<OfferedKey> esc_only_offer();
// The offer of a prompt that takes any key: Space, named by the prompt.
std::vector<OfferedKey> any_key_offer(const Text& prompt);

// Offers `offered`, then polls until a key that `accepts` takes and returns
// it; every other key beeps. A loop of empty polls lets the console wait
// without burning a core.
template <class Accepts>
Text wait_for_accepted_key(Accepts accepts, std::vector<OfferedKey> offered) {
  console_offer_keys(std::move(offered));
  for (;;) {
    Text key = key_poll();
    if (key.empty()) continue;
    if (accepts(key)) return key;
    key_beep();
  }
}
