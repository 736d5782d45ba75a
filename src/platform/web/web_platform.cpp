#include "platform/web/web_platform.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/web/web_audio.hpp"
#include "platform/web/web_exports.hpp"

// The page side lives in Module.page (glim.js). Every wait below resolves a
// promise there; Asyncify unwinds the game's stack meanwhile, so the browser
// stays free to draw, take keys and run its timers.

// Sleeps about `ms` milliseconds. The timer is started from a message task
// so that a long chain of waits never falls under the browser's clamp for
// nested timers (4 ms).
EM_ASYNC_JS(void, glim_js_sleep, (double ms), { await Module.page.sleep(ms); });

// Sleeps until a key arrives or about `ms` milliseconds have passed.
EM_ASYNC_JS(void, glim_js_wait_key, (double ms), { await Module.page.waitKey(ms); });

// The oldest key the page has collected: -1 for none, a character code
// 0..255, or 256 + scan code for a key that produces no character.
EM_JS(int, glim_js_take_key, (), { return Module.page.takeKey(); });

EM_JS(int, glim_js_keys_waiting, (), { return Module.page.keysWaiting(); });

// The cells at glim_cells() and the cursor at glim_cursor() changed.
EM_JS(void, glim_js_presented, (), { Module.page.presented(); });

// Milliseconds since local midnight, by the page's clock.
EM_JS(double, glim_js_time_of_day_ms, (), {
  const d = new Date();
  return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
});

EM_JS(void, glim_js_ended, (), { Module.page.ended(""); });
EM_JS(void, glim_js_fatal, (const char* message), { Module.page.ended(UTF8ToString(message)); });

namespace {

// The longest single sleep: the sound is passed on at least this often.
constexpr std::int64_t kSliceNs = 10'000'000;

web::Shown& shown() {
  static web::Shown s;
  return s;
}

}  // namespace

namespace web {
Shown& shown_state() {
  return shown();
}
}  // namespace web

namespace platform {

void Web::present(const ScreenBuffer& screen, const CursorState& cursor) {
  web::Shown& s = shown();
  for (std::size_t i = 0; i < screen.cells.size(); ++i) {
    s.cells[2 * i] = screen.cells[i].ch;
    s.cells[2 * i + 1] = screen.cells[i].attr;
  }
  s.cursor[0] = cursor.row;
  s.cursor[1] = cursor.col;
  s.cursor[2] = cursor.visible ? 1 : 0;
  ++s.presents;
  glim_js_presented();
  web::audio_pump(now_ns());
}

void Web::collect_keys(std::deque<Text>& out) {
  web::audio_pump(now_ns());
  for (int k = glim_js_take_key(); k >= 0; k = glim_js_take_key()) {
    if (k < 256) {
      out.push_back(Text(1, static_cast<char>(k)));
    } else {
      Text key(1, '\0');
      key += static_cast<char>(k - 256);
      out.push_back(std::move(key));
    }
  }
}

std::int64_t Web::now_ns() {
  // performance.now: monotonic milliseconds, fractional.
  return static_cast<std::int64_t>(std::floor(emscripten_get_now() * 1e6));
}

void Web::sleep_until(std::int64_t t_ns) {
  for (std::int64_t now = now_ns(); now < t_ns; now = now_ns()) {
    glim_js_sleep(static_cast<double>(std::min(t_ns - now, kSliceNs)) / 1e6);
    web::audio_pump(now_ns());
  }
}

void Web::wait_input(std::int64_t t_ns) {
  const std::int64_t now = now_ns();
  if (now >= t_ns || glim_js_keys_waiting() != 0) return;
  glim_js_wait_key(static_cast<double>(std::min(t_ns - now, kSliceNs)) / 1e6);
  web::audio_pump(now_ns());
}

std::int64_t Web::time_of_day_ns() {
  return static_cast<std::int64_t>(glim_js_time_of_day_ms()) * 1'000'000;
}

void Web::shutdown() {
  glim_js_ended();
}

void Web::fatal(const std::string& message) {
  glim_js_fatal(message.c_str());
  emscripten_force_exit(1);
  std::abort();
}

}  // namespace platform
