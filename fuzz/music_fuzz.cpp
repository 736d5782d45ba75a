// The music string over any text: it ends with its notes queued or with the
// console's "Error" fault, never a crash or a hang. A small reading of the
// music language (commands, numbers and their ranges) says which texts are
// played and how many entries they queue; every queued entry must be a pitch
// the language can make (an octave-0 divisor halved per octave, or a rest)
// with a sounding time of at least one tone unit. Each input may be split in
// two calls, so settings carried from one music_play to the next are fuzzed
// too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "platform/headless/headless.hpp"

namespace {

constexpr std::uint16_t kOctave0[7] = {18078, 16070, 14463, 13559, 12052, 10847, 9642};

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
bool digit(char c) {
  return c >= '0' && c <= '9';
}

// The settings a model reading keeps between calls.
struct ModelState {
  int octave = 4;
};

// How many entries a text queues, or nothing when the console must fault.
std::optional<std::size_t> model_entries(const std::string& s, ModelState& m) {
  std::size_t i = 0;
  std::size_t entries = 0;
  // A number in lo..hi must follow; false when it is missing or outside.
  auto number = [&](long long lo, long long hi, long long* out) {
    if (i >= s.size() || !digit(s[i])) return false;
    long long v = 0;
    while (i < s.size() && digit(s[i])) {
      v = v * 10 + (s[i++] - '0');
      if (v > 1'000'000) v = 1'000'000;
    }
    if (out != nullptr) *out = v;
    return v >= lo && v <= hi;
  };
  auto skip_dots = [&] {
    while (i < s.size() && s[i] == '.') ++i;
  };
  for (;;) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n')) ++i;
    if (i >= s.size()) return entries;
    const char c = upper(s[i++]);
    if (c == 'M') {
      const char mode = i < s.size() ? upper(s[i++]) : '\0';
      if (std::strchr("BFLNS", mode) == nullptr || mode == '\0') return std::nullopt;
    } else if (c == 'O') {
      long long v = 0;
      if (!number(0, 6, &v)) return std::nullopt;
      m.octave = static_cast<int>(v);
    } else if (c == '>') {
      if (m.octave == 6) return std::nullopt;
      ++m.octave;
    } else if (c == '<') {
      if (m.octave == 0) return std::nullopt;
      --m.octave;
    } else if (c == 'T') {
      if (!number(32, 255, nullptr)) return std::nullopt;
    } else if (c == 'L') {
      if (!number(1, 64, nullptr)) return std::nullopt;
    } else if (c == 'P') {
      if (!number(1, 64, nullptr)) return std::nullopt;
      skip_dots();
      ++entries;
    } else if (c >= 'A' && c <= 'G') {
      if (i < s.size() && (s[i] == '#' || s[i] == '+' || s[i] == '-')) return std::nullopt;
      if (i < s.size() && digit(s[i]) && !number(1, 64, nullptr)) return std::nullopt;
      skip_dots();
      ++entries;
    } else {
      return std::nullopt;
    }
  }
}

bool playable(const console_detail::ToneEntry& e) {
  if (e.sound_units < 1) return false;
  if (e.divisor == 0) return e.silent_units == 0;  // a rest
  for (std::uint16_t d : kOctave0) {
    for (int octave = 0; octave <= 6; ++octave) {
      if (e.divisor == (d >> octave)) return true;
    }
  }
  return false;
}

[[noreturn]] void fail(const std::string& what, const std::string& text) {
  std::fprintf(stderr, "music string of %zu characters: %s\n", text.size(), what.c_str());
  std::abort();
}

// Plays one text; false when the console faulted (checked as a fault).
bool play(const std::string& text, platform::Headless& headless, ModelState& model) {
  const std::optional<std::size_t> want = model_entries(text, model);
  const std::size_t before = console_detail::tone_log().size();
  try {
    music_play(text);
  } catch (const platform::Fault& f) {
    if (want) fail(std::string("faulted on a playable text: ") + f.what(), text);
    if (std::strncmp(f.what(), "Error", 5) != 0) fail("a fault without \"Error\"", text);
    if (!headless.ended()) fail("a fault that did not end the program", text);
    return false;
  }
  if (!want) fail("played a text the console must refuse", text);
  const auto& log = console_detail::tone_log();
  if (log.size() - before != *want) {
    fail(
        "queued " + std::to_string(log.size() - before) + " entries, want " + std::to_string(*want),
        text);
  }
  for (std::size_t k = before; k < log.size(); ++k) {
    if (!playable(log[k])) fail("queued an entry no note or rest makes", text);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static platform::Headless* headless = nullptr;
  delete headless;
  headless = new platform::Headless();
  headless->set_time_limit(std::numeric_limits<std::int64_t>::max() / 2);
  // The checks below read what was queued.
  console_detail::set_tone_recording(true);
  console_attach(*headless);

  // A first byte of 0xFF..0xF0 splits the rest in two calls at that point.
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t split = text.size();
  if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0xF0) {
    split = 1 + (text.size() - 1) * (static_cast<unsigned char>(text[0]) - 0xF0) / 16;
    text.erase(0, 1);
    --split;
  }
  ModelState model;
  if (play(text.substr(0, split), *headless, model) && split < text.size()) {
    play(text.substr(split), *headless, model);
  }
  return 0;
}
