// The program in a browser page: the page calls main after the visitor's
// first click or key (audio may only start on a gesture), and main runs the
// game on the web platform until the player leaves it.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "console/console.hpp"
#include "console/cp437.hpp"
#include "console/keys.hpp"
#include "platform/font/vga_font.hpp"
#include "platform/web/web_audio.hpp"
#include "platform/web/web_exports.hpp"
#include "platform/web/web_keys.hpp"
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

// The PC's text screen: columns, rows, and a cell's width and height in
// pixels (80, 25, 9, 16); the picture is cols * width by rows * height.
EMSCRIPTEN_KEEPALIVE const std::int32_t* glim_screen_geometry() {
  static const std::int32_t geometry[4] = {kScreenCols, kScreenRows, vga_font::kCellWidth,
                                           vga_font::kCellHeight};
  return geometry;
}

// The picture of the shown cells: 720 x 400 pixels, the bytes R, G, B, A.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* glim_picture() {
  return web::picture().renderer.pixels().data();
}
// Draws the shown cells into the picture with the blink and cursor phase of
// the page's time t_ms (performance.now); 1 when a cell changed. What
// changed and the phase drawn are at glim_picture_changed(): first row, last
// row, first column, last column (0-based cells), phase bits (1 the blink
// on, 2 the cursor on).
// Reduced motion on or off (the visitor's prefers-reduced-motion).
EMSCRIPTEN_KEEPALIVE void glim_picture_calm(int on) {
  web::picture().calm = on != 0;
  web::invalidate_picture();
}
EMSCRIPTEN_KEEPALIVE int glim_draw_picture(double t_ms) {
  return web::draw_picture(t_ms) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE const std::int32_t* glim_picture_changed() {
  return web::picture().changed;
}
// When the picture next changes by itself, in the page's milliseconds; -1
// when nothing on it blinks.
EMSCRIPTEN_KEEPALIVE double glim_picture_next_change() {
  return web::picture().next_change_ms;
}
// The next draw draws every cell (the page made a new canvas).
EMSCRIPTEN_KEEPALIVE void glim_picture_invalidate() {
  web::invalidate_picture();
}

// The keys the page may hold for the game at most: the PC's keyboard buffer.
EMSCRIPTEN_KEEPALIVE int glim_key_buffer_size() {
  return static_cast<int>(KeyBuffer::kCapacity);
}
// The named keys as the page's key numbers (web::page_key_table_json).
EMSCRIPTEN_KEEPALIVE const char* glim_key_table() {
  static const std::string table = web::page_key_table_json();
  return table.c_str();
}

// What a key gives with Shift (1), Ctrl (2) and Alt (4) held, by the PC's
// key table: a page key number, -1 for nothing (web::page_pc_key).
EMSCRIPTEN_KEEPALIVE int glim_pc_key(int kind, int value, int mods) {
  return web::page_pc_key(kind, value, mods);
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
