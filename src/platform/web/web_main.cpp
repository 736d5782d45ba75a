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

namespace {

// The platform the game runs on, once main has made it (keys typed before
// then wait on the page: the game is not there yet).
platform::Web* running = nullptr;

}  // namespace

extern "C" {

// The presented cells (2000 pairs of code and attribute, row by row), and
// the cursor.
EMSCRIPTEN_KEEPALIVE std::uint8_t* glim_cells() {
  return reinterpret_cast<std::uint8_t*>(web::shown_state().screen.cells.data());
}
// The cursor: row 1..25, column 1..80, visible 0 or 1.
EMSCRIPTEN_KEEPALIVE const std::int32_t* glim_cursor() {
  static std::int32_t cursor[3];
  const CursorState& c = web::shown_state().cursor;
  cursor[0] = c.row;
  cursor[1] = c.col;
  cursor[2] = c.visible ? 1 : 0;
  return cursor;
}
// Sets the cursor (the tests' screens shown before the game runs).
EMSCRIPTEN_KEEPALIVE void glim_set_cursor(int row, int col, int visible) {
  web::shown_state().cursor = CursorState{row, col, visible != 0};
}
EMSCRIPTEN_KEEPALIVE std::uint32_t glim_presents() {
  return web::shown_state().presents;
}
// The shown screen's text: 25 rows of 80 characters, each ended by a
// newline, in UTF-8 (web::shown_text).
EMSCRIPTEN_KEEPALIVE const char* glim_screen_text() {
  return web::shown_text().c_str();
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
// changed and the phase drawn are at glim_picture_changed(): the number of
// changed spans, the phase bits (1 the blink on, 2 the cursor on), then each
// span's row, first and last column (0-based cells).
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
// A key event, as the page writes it here: its key (KeyboardEvent.key) from
// byte 0 and its code (KeyboardEvent.code) from byte kKeyEventField, each in
// UTF-8 ended by a zero byte.
constexpr int kKeyEventField = 64;
EMSCRIPTEN_KEEPALIVE char* glim_key_event() {
  static char event[2 * kKeyEventField];
  return event;
}
// The page key number of the key event at glim_key_event() with these
// modifiers (web::key_event's bits), -1 when it is none of the game's; with
// `type`, a key of the game's is typed into the console's buffer too.
EMSCRIPTEN_KEEPALIVE int glim_key_of_event(int modifiers, int type) {
  char* event = glim_key_event();
  event[kKeyEventField - 1] = event[2 * kKeyEventField - 1] = '\0';
  const int number = web::page_key_of_event(event, event + kKeyEventField, modifiers);
  if (type != 0 && number >= 0 && running != nullptr) running->type_page_key(number);
  return number;
}
// Types a key by its page key number (a button's press); whether the game
// was there to take it.
EMSCRIPTEN_KEEPALIVE int glim_type_key(int number) {
  if (running == nullptr) return 0;
  running->type_page_key(number);
  return 1;
}
// How many keys wait in the console's buffer.
EMSCRIPTEN_KEEPALIVE int glim_keys_waiting() {
  return running == nullptr ? 0 : static_cast<int>(running->waiting_keys());
}

}  // extern "C"

int main() {
  static platform::Web web;
  console_attach(web, web::audio_driver());
  running = &web;
  run_program();
  return 0;
}
