// Drives the terminal platform directly for the end-to-end tests: shows a
// pattern with all 256 glyphs, every colour pair with and without blink and
// the bottom-right cell, then writes each key text it reads (hex bytes) on
// rows 20-23 until Ctrl+Q. "--compare FILE [--ansi]" compares a capture with
// the pattern; "--fault" ends through a console fault.
#include <cstdio>
#include <cstring>
#include <string>

#include "capture_compare.hpp"
#include "console/console.hpp"
#include "platform/terminal/terminal.hpp"

namespace {

// Calls itself until the stack runs out (nothing clears `g_deeper`); the
// volatile array keeps every call its own frame.
volatile bool g_deeper = true;
int overflow_stack(int depth) {
  if (!g_deeper) return depth;
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  return overflow_stack(depth + 1) + frame[0];
}

ScreenBuffer pattern() {
  ScreenBuffer s;
  s.cells.fill(Cell{32, 0x07});
  // Rows 1-8: codes 0..255, 32 to a row.
  for (int code = 0; code < 256; ++code) {
    s.at(1 + code / 32, 1 + code % 32) = Cell{static_cast<std::uint8_t>(code), 0x07};
  }
  // Rows 10-17: background 0..7; a letter and a full block in each
  // foreground, then the same blinking.
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      const auto attr = static_cast<std::uint8_t>(fg | (bg << 4));
      s.at(10 + bg, 1 + fg * 2) = Cell{static_cast<std::uint8_t>('A' + fg), attr};
      s.at(10 + bg, 2 + fg * 2) = Cell{219, attr};
      s.at(10 + bg, 41 + fg) =
          Cell{static_cast<std::uint8_t>('a' + fg), static_cast<std::uint8_t>(attr | 0x80)};
    }
  }
  const char* label = "probe";
  for (int i = 0; label[i] != '\0'; ++i) s.at(25, 1 + i).ch = static_cast<std::uint8_t>(label[i]);
  s.at(25, 80) = Cell{'Z', 0x4E};  // yellow on red in the last cell
  return s;
}

void show_log(ScreenBuffer& s, const std::string& log) {
  for (int i = 0; i < 4 * kScreenCols; ++i) {
    const char c = i < static_cast<int>(log.size()) ? log[i] : ' ';
    s.at(20 + i / kScreenCols, 1 + i % kScreenCols) = Cell{static_cast<std::uint8_t>(c), 0x07};
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--compare") == 0) {
    return tools::screen_tool_main(pattern(), argc, argv);
  }
  platform::Terminal term;
  std::string error;
  if (!term.open(error)) {
    std::fprintf(stderr, "Error: %s\n", error.c_str());
    return 1;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--fault") == 0) {
    console_attach(term);
    console_set_colour(14, 1);
    console_clear();
    console_present();
    console_locate(26, 1);  // out of range: ends the program
    return 0;
  }
  ScreenBuffer s = pattern();
  CursorState cursor{1, 1, false};
  term.present(s, cursor);
  if (argc >= 2 && std::strcmp(argv[1], "--overflow") == 0) return overflow_stack(0);
  std::string log = "keys:";
  // The terminal types its keys into a buffer of the PC's size, as into
  // the console's.
  struct Buffer final : platform::KeySink {
    void type(Text key) override { keys.push(std::move(key)); }
    std::size_t waiting() const override { return keys.size(); }
    KeyBuffer keys;
  } sink;
  KeyBuffer& keys = sink.keys;
  term.connect_keys(&sink);
  for (;;) {
    term.wait_input(term.now_ns() + 1'000'000'000);
    term.take_keys();
    if (keys.empty()) continue;
    bool quit = false;
    while (!keys.empty()) {
      const Text key = keys.pop();
      log += ' ';
      for (std::size_t i = 0; i < key.size(); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i == 0 ? "%02x" : ".%02x",
                      static_cast<unsigned char>(key[i]));
        log += hex;
      }
      if (key == "\x11") quit = true;
    }
    show_log(s, log);
    term.present(s, cursor);
    if (quit) break;
  }
  term.shutdown();
  return 0;
}
