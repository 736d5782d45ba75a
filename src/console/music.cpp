// The music string: notes, pauses and the settings that shape them. The
// settings stay from one music_play to the next for the whole run.
#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/tones.hpp"

namespace {

enum class Articulation { kNormal, kLegato, kStaccato };

struct MusicState {
  bool background = false;
  Articulation articulation = Articulation::kNormal;
  int octave = 4;
  int length = 4;   // default note length: 4 is a quarter note
  int tempo = 120;  // quarter notes per minute
};

MusicState& music() {
  static MusicState state;
  return state;
}

// Timer divisors of octave 0, C D E F G A B; each octave up halves them.
constexpr std::uint16_t kOctave0Divisor[7] = {18078, 16070, 14463, 13559, 12052, 10847, 9642};
// A whole note lasts 139825 div tempo tone units (1165 at tempo 120).
constexpr int kWholeNoteAtTempo1 = 139825;

class Reader {
 public:
  explicit Reader(const Text& text) : text_(text) {}

  bool done() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    return pos_ >= text_.size();
  }
  // The next character, upper case, or 0 at the end.
  char peek() const {
    if (pos_ >= text_.size()) return 0;
    const char c = text_[pos_];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  char next() {
    const char c = peek();
    if (pos_ < text_.size()) ++pos_;
    return c;
  }
  bool has_digit() const { return peek() >= '0' && peek() <= '9'; }
  // A decimal number; a caller fault unless it lies in lo..hi.
  int number(const char* what, int lo, int hi) {
    if (!has_digit()) fault(std::string(what) + " needs a number");
    long long v = 0;
    while (has_digit()) {
      v = v * 10 + (next() - '0');
      if (v > 1'000'000) v = 1'000'000;
    }
    if (v < lo || v > hi) {
      fault(std::string(what) + " " + std::to_string(v) + " outside " + std::to_string(lo) + ".." +
            std::to_string(hi));
    }
    return static_cast<int>(v);
  }
  int dots() {
    int n = 0;
    while (peek() == '.') {
      next();
      ++n;
    }
    return n;
  }
  [[noreturn]] void fault(const std::string& what) const {
    console_fault("music string at character " + std::to_string(pos_ + 1) + ": " + what);
  }

 private:
  static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
  const Text& text_;
  std::size_t pos_ = 0;
};

// Tone units of a note or pause of length 1/len with `dots` dots.
std::uint32_t note_units(int len, int dots) {
  const std::uint64_t base = static_cast<std::uint64_t>(kWholeNoteAtTempo1 / music().tempo) / len;
  const int d = dots > 16 ? 16 : dots;
  // Each dot adds half of what the one before added.
  const std::uint64_t total = base * ((std::uint64_t{2} << d) - 1) / (std::uint64_t{1} << d);
  return static_cast<std::uint32_t>(total > 0 ? total : 1);
}

void queue_note(int note, int len, int dots) {
  const std::uint32_t total = note_units(len, dots);
  std::uint32_t sounding = total;
  switch (music().articulation) {
    case Articulation::kNormal:
      sounding = total * 7 / 8;
      break;
    case Articulation::kStaccato:
      sounding = total * 3 / 4;
      break;
    case Articulation::kLegato:
      break;
  }
  if (sounding == 0) sounding = 1;
  const auto divisor = static_cast<std::uint16_t>(kOctave0Divisor[note] >> music().octave);
  console_detail::tone_enqueue({divisor, sounding, static_cast<std::uint16_t>(total - sounding)});
}

}  // namespace

namespace console_detail {
void music_reset() {
  music() = MusicState{};
}
}  // namespace console_detail

void music_play(const Text& text) {
  MusicState& m = music();
  Reader r(text);
  while (!r.done()) {
    const char c = r.next();
    switch (c) {
      case 'M': {
        const char mode = r.next();
        if (mode == 'B') {
          m.background = true;
        } else if (mode == 'F') {
          m.background = false;
        } else if (mode == 'L') {
          m.articulation = Articulation::kLegato;
        } else if (mode == 'N') {
          m.articulation = Articulation::kNormal;
        } else if (mode == 'S') {
          m.articulation = Articulation::kStaccato;
        } else {
          r.fault("no music command M" + std::string(mode ? 1 : 0, mode));
        }
        break;
      }
      case 'O':
        m.octave = r.number("octave", 0, 6);
        break;
      case '>':
        if (m.octave == 6) r.fault("octave above 6");
        ++m.octave;
        break;
      case '<':
        if (m.octave == 0) r.fault("octave below 0");
        --m.octave;
        break;
      case 'T':
        m.tempo = r.number("tempo", 32, 255);
        break;
      case 'L':
        m.length = r.number("note length", 1, 64);
        break;
      case 'P': {
        const int len = r.number("pause length", 1, 64);
        console_detail::tone_enqueue({0, note_units(len, r.dots()), 0});
        break;
      }
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G':
      case 'A':
      case 'B': {
        if (r.peek() == '#' || r.peek() == '+' || r.peek() == '-') {
          r.fault("sharps and flats are not played");
        }
        const int note = c >= 'C' ? c - 'C' : c - 'A' + 5;
        const int len = r.has_digit() ? r.number("note length", 1, 64) : m.length;
        queue_note(note, len, r.dots());
        break;
      }
      default:
        r.fault(std::string("no music command ") +
                (static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) < 127
                     ? std::string{'\'', c, '\''}
                     : "code " + std::to_string(static_cast<unsigned char>(c))));
    }
  }
  // In the foreground the call lasts until the last note is nearly over.
  if (!m.background) console_detail::tone_wait_until_left_at_most(10);
}
