// The program in a browser page: the page calls main after the visitor's
// first click or key (audio may only start on a gesture), and main runs the
// game on the web platform until the player leaves it.
#include <emscripten.h>

#include <cstdint>

#include "console/console.hpp"
#include "console/cp437.hpp"
#include "platform/font/vga_font.hpp"
#include "platform/web/web_audio.hpp"
#include "platform/web/web_exports.hpp"
#include "platform/web/web_platform.hpp"
#include "shell/shell.hpp"

extern "C" {

// The presented cells (2000 pairs of code and attribute) and the cursor.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* glim_cells() {
  return web::shown_state().cells;
}
EMSCRIPTEN_KEEPALIVE const std::int32_t* glim_cursor() {
  return web::shown_state().cursor;
}
EMSCRIPTEN_KEEPALIVE std::uint32_t glim_presents() {
  return web::shown_state().presents;
}

// The text font: 16 rows of 8 columns for each of the 256 codes, row by row
// (bit 7 the leftmost column), 4096 bytes.
static_assert(sizeof(vga_font::kGlyphs) == 256 * vga_font::kCellHeight, "one byte a glyph row");
EMSCRIPTEN_KEEPALIVE const std::uint8_t* glim_font() {
  return vga_font::kGlyphs.front().data();
}

// The Unicode code point of the glyph of a code page 437 code.
EMSCRIPTEN_KEEPALIVE std::uint32_t glim_cp437_glyph(int code) {
  return static_cast<std::uint32_t>(kCp437ToUnicode[static_cast<std::uint8_t>(code)]);
}

// The code page 437 code of a typed character, or -1 when it has none.
EMSCRIPTEN_KEEPALIVE int glim_cp437_from_unicode(std::uint32_t c) {
  const auto code = cp437_from_unicode(static_cast<char32_t>(c));
  return code ? *code : -1;
}

}  // extern "C"

int main() {
  static platform::Web web;
  console_attach(web, web::audio_driver());
  run_program();
  return 0;
}
