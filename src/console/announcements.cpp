// What the game tells a backend beside the screen: the keys the screen shown
// takes (for buttons) and its sentences of what changed (for a screen
// reader), both passed on with the present of the screen they belong to.
#include <utility>
#include <vector>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/port.hpp"

namespace {

struct Announcements {
  // The keys the game says the screen takes, and the last offer the
  // platform heard of.
  std::vector<OfferedKey> offered;
  std::vector<OfferedKey> sent;
  // Sentences for the platform's next present.
  std::vector<Text> announced;
};

Announcements& ann() {
  static Announcements state;
  return state;
}

}  // namespace

namespace console_detail {

void announcements_reset() {
  ann() = Announcements{};
}

void announcements_send() {
  Announcements& a = ann();
  if (a.offered != a.sent) {
    a.sent = a.offered;
    platform().offer_keys(a.sent);
  }
  for (const Text& sentence : a.announced) platform().announce(sentence);
  a.announced.clear();
}

}  // namespace console_detail

void console_offer_keys(std::vector<OfferedKey> keys) {
  ann().offered = std::move(keys);
}

const std::vector<OfferedKey>& console_offered_keys() {
  return ann().offered;
}

void console_announce(Text sentence) {
  ann().announced.push_back(std::move(sentence));
}
