// The console services the game is written against: an 80x25 colour text
// screen of code page 437 cells, printing rules, number and text formatting,
// the key queue, tones, the music string, delays on the 18.2 Hz clock and
// random numbers. Every operation acts on the one console of the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/keys.hpp"

namespace platform {
class Platform;
}
namespace sound {
class Driver;
}

// A text is a byte string of code page 437 codes.
using Text = std::string;

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;
inline constexpr int kMaxTextLength = 32767;

// One screen cell: a code page 437 character and its attribute
// (bits 0-3 foreground, bits 4-6 background, bit 7 blink).
struct Cell {
  std::uint8_t ch = 32;
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

inline constexpr std::uint8_t attr_foreground(std::uint8_t attr) {
  return attr & 0x0F;
}
inline constexpr std::uint8_t attr_background(std::uint8_t attr) {
  return (attr >> 4) & 0x07;
}
inline constexpr bool attr_blink(std::uint8_t attr) {
  return (attr & 0x80) != 0;
}

// 25 rows x 80 columns; rows and columns count from 1.
struct ScreenBuffer {
  std::array<Cell, kScreenRows * kScreenCols> cells{};
  Cell& at(int row, int col) { return cells[(row - 1) * kScreenCols + (col - 1)]; }
  const Cell& at(int row, int col) const { return cells[(row - 1) * kScreenCols + (col - 1)]; }
  bool operator==(const ScreenBuffer&) const = default;
};

struct CursorState {
  int row = 1;
  int col = 1;
  bool visible = true;
  bool operator==(const CursorState&) const = default;
};

// ---- Text console and keyboard ---------------------------------------------

// Key texts of the keys the game acts on, as key_poll returns them.
inline const Text kKeyEsc = "\x1b";
inline const Text kKeyEnter = "\r";
inline const Text kKeySpace = " ";
inline const Text kKeyPageUp = extended_key(scan_code::kPageUp);
inline const Text kKeyPageDown = extended_key(scan_code::kPageDown);

// A key the screen shown takes, as the game names it: its key text, a short
// caption for a button ("1. Glimbortuvaks spelen", "A  1-2") and a whole
// name for a screen reader ("A, paard 1 en 2, betaalt 27"), both in code
// page 437 as every text. `any_key` marks the one key that stands for "any
// key" ("Druk op een toets").
struct OfferedKey {
  Text key;
  Text caption;
  Text label;
  bool any_key = false;
  bool operator==(const OfferedKey&) const = default;
};

// The keys the screen takes from now on, oldest offer replaced; an empty list
// when it takes none. The platform hears of a change with the next present,
// before the game waits, so it may offer them as buttons or read them out;
// an offer made and changed again between two waits never reaches it.
void console_offer_keys(std::vector<OfferedKey> keys);
const std::vector<OfferedKey>& console_offered_keys();
// A sentence that tells a player who cannot see the screen what just changed
// on it (a stake and the capital, a race's winner and payout), in code page
// 437. The platform hears it with the next present, after the screen it
// describes; one that reads the screen out says it in place of the rows
// that changed.
void console_announce(Text sentence);

void console_text_mode();
void console_set_colour(int fg, int bg);
void console_clear();
void console_locate(int row, int col);
void console_print(const Text& text);
void console_newline();
int console_char_at(int row, int col);
Text number_to_text(long long n);
Text format_using(const Text& mask, long long n);
Text text_spaces(int n);
Text text_repeat(int n, int code);
Text text_mid(const Text& s, int start, int len);
Text text_upper(const Text& s);
Text text_char(int code);
int text_code(const Text& s);
long long text_value(const Text& s);
int text_length(const Text& s);
Text key_poll();
bool key_waiting();
void console_shutdown();

// ---- Tones, music strings, delays and random numbers -----------------------

void sound_tone(int freq, double ticks);
void key_beep();
void music_play(const Text& text);
void delay_seconds(double s);
double random_unit();
void random_seed_from_clock();

// ---- Program plumbing (not game operations) --------------------------------

// An argument out of range: shows "Error: <what>" and ends the program the way
// the platform ends it (the terminal exits non-zero, the headless platform
// throws platform::Fault).
[[noreturn]] void console_fault(const std::string& what);

// Connects the console to the world outside and resets every console state
// (screen, cursor, colours, key queue, tone queue, music settings, random
// state) to the state at program start. The tones go to `sound`
// (console/sound_driver.hpp); without one they keep their time silently.
void console_attach(platform::Platform& platform, sound::Driver& sound);
void console_attach(platform::Platform& platform);

// The screen and cursor as the console holds them (what the next present shows).
const ScreenBuffer& console_screen();
const CursorState& console_cursor();
std::uint8_t console_attribute();

// Presents the buffer now if anything changed since the last present.
void console_present();
