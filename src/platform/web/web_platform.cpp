#include "platform/web/web_platform.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "console/cp437.hpp"
#include "platform/web/web_audio.hpp"
#include "platform/web/web_exports.hpp"
#include "platform/web/web_keys.hpp"

// The page side lives in Module.page (glim.js). Every wait below resolves a
// promise there; Asyncify unwinds the game's stack meanwhile, so the browser
// stays free to draw, take keys and run its timers.

// Sleeps about `ms` milliseconds, on a worker's timer: the browser throttles
// the timers of a hidden tab to one a second, but not a worker's.
EM_ASYNC_JS(void, glim_js_sleep, (double ms), { await Module.page.sleep(ms); });

// Sleeps until a key arrives or about `ms` milliseconds have passed; a
// negative `ms` waits for the key alone.
EM_ASYNC_JS(void, glim_js_wait_key, (double ms), { await Module.page.waitKey(ms); });

// Whether the window is large enough to show the screen.
EM_JS(int, glim_js_display_available, (), { return Module.page.displayAvailable() ? 1 : 0; });

// The cells at glim_cells() and the cursor at glim_cursor() changed.
EM_JS(void, glim_js_presented, (), { Module.page.presented(); });

// The keys the screen takes changed: their offer as JSON (web::offer_json).
EM_JS(void, glim_js_offer_keys, (const char* json),
      { Module.page.offerKeys(JSON.parse(UTF8ToString(json))); });

// The game's sentence about the screen just presented, in UTF-8.
EM_JS(void, glim_js_announce, (const char* utf8), { Module.page.announce(UTF8ToString(utf8)); });

// Milliseconds since local midnight, by the page's clock.
EM_JS(double, glim_js_time_of_day_ms, (), {
  const d = new Date();
  return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1000 + d.getMilliseconds();
});

EM_JS(void, glim_js_ended, (), { Module.page.ended(""); });
EM_JS(void, glim_js_fatal, (const char* message), { Module.page.ended(UTF8ToString(message)); });

namespace {

// The longest single sleep while there is sound to pass on.
constexpr std::int64_t kSliceNs = 10'000'000;
// How long the sound is still passed on after the player went idle: the
// renderer's end ramp and the worklet's last samples.
constexpr std::int64_t kSoundTailNs = 500'000'000;

// Whether a wait must wake up to pass on sound: the player is busy or has
// just stopped. Otherwise a wait sleeps in one piece, so a waiting game
// wakes the page only for a key or the end of a delay.
bool sound_pending(std::int64_t now) {
  static std::int64_t busy_until = 0;
  if (web::audio_playing()) busy_until = now + kSoundTailNs;
  return now < busy_until;
}

web::Shown& shown() {
  static web::Shown s;
  return s;
}

// The game shows the cursor again as it leaves; behind the page's notice it
// would only blink on an empty screen.
void hide_cursor() {
  shown().cursor.visible = false;
}

}  // namespace

namespace web {

Shown& shown_state() {
  return shown();
}

const std::string& shown_text() {
  static std::string text;
  text.clear();
  const ScreenBuffer& screen = shown().screen;
  Text row;
  for (int r = 1; r <= kScreenRows; ++r) {
    row.clear();
    for (int c = 1; c <= kScreenCols; ++c) row += static_cast<char>(screen.at(r, c).ch);
    text += cp437_to_utf8(row);
    text += '\n';
  }
  return text;
}

Picture& picture() {
  static Picture p;
  return p;
}

void invalidate_picture() {
  picture().renderer.invalidate();
}

bool draw_picture(double t_ms) {
  const Shown& s = shown();
  const auto t_ns = static_cast<std::int64_t>(std::floor(t_ms * 1e6));
  Picture& p = picture();
  const render::Phase phase = p.calm ? render::Phase{} : render::phase_at(t_ns);
  const std::vector<render::Span>& spans =
      p.renderer.draw(p.calm ? p.calm_screen.filter(s.screen, t_ns) : s.screen, s.cursor, phase);
  std::int32_t* c = p.changed;
  const std::size_t count = std::min<std::size_t>(spans.size(), kScreenRows * kScreenCols);
  c[0] = static_cast<std::int32_t>(count);
  c[1] = (phase.blink_on ? 1 : 0) | (phase.cursor_on ? 2 : 0);
  std::int32_t* out = c + 2;
  for (std::size_t i = 0; i < count; ++i) {
    const render::Span& span = spans[i];
    *out++ = span.row;
    *out++ = span.col_from;
    *out++ = span.col_to;
  }
  if (p.calm) {
    const std::int64_t next = p.calm_screen.next_change();
    p.next_change_ms = next < 0 ? -1.0 : static_cast<double>(next) / 1e6;
  } else {
    const std::int64_t next = p.renderer.next_change(t_ns);
    p.next_change_ms = next < 0 ? -1.0 : static_cast<double>(next) / 1e6;
  }
  return !spans.empty();
}

}  // namespace web

namespace platform {

void Web::present(const ScreenBuffer& screen, const CursorState& cursor) {
  web::Shown& s = shown();
  s.screen = screen;
  s.cursor = cursor;
  ++s.presents;
  glim_js_presented();
  web::audio_pump();
}

void Web::offer_keys(const std::vector<OfferedKey>& keys) {
  glim_js_offer_keys(web::offer_json(keys).c_str());
}

void Web::announce(const Text& sentence) {
  glim_js_announce(cp437_to_utf8(sentence).c_str());
}

// The page types each key as it comes (type_page_key); here only the sound
// is passed on.
void Web::take_keys() {
  web::audio_pump();
}

void Web::type_page_key(int number) {
  const Text key = web::page_key_text(number);
  if (!key.empty()) type_key(key);
}

std::int64_t Web::now_ns() {
  // performance.now: monotonic milliseconds, fractional.
  return static_cast<std::int64_t>(std::floor(emscripten_get_now() * 1e6));
}

void Web::sleep_until(std::int64_t t_ns) {
  for (std::int64_t now = now_ns(); now < t_ns; now = now_ns()) {
    const std::int64_t span = sound_pending(now) ? std::min(t_ns - now, kSliceNs) : t_ns - now;
    glim_js_sleep(static_cast<double>(span) / 1e6);
    web::audio_pump();
  }
}

// The console waits here inside a loop that polls for a key and does
// nothing else until one comes (its deadline merely bounds how long the
// loop sleeps at a time), or behind the size notice, where it looks again
// when the window changes. With no sound to pass on, nothing can change
// before a key or a resize (the page wakes the wait for both), so the wait
// lasts until one: an idle page is not woken at all. The page draws, blinks
// and follows resizes by itself.
void Web::wait_input(std::int64_t t_ns) {
  const std::int64_t now = now_ns();
  if (now >= t_ns || keys_waiting() != 0) return;
  const double ms =
      sound_pending(now) ? static_cast<double>(std::min(t_ns - now, kSliceNs)) / 1e6 : -1.0;
  glim_js_wait_key(ms);
  web::audio_pump();
}

std::int64_t Web::time_of_day_ns() {
  return static_cast<std::int64_t>(glim_js_time_of_day_ms()) * 1'000'000;
}

bool Web::display_available() {
  return glim_js_display_available() != 0;
}

// Ctrl+C behind the size notice ends the game as leaving it does.
void Web::interrupt() {
  hide_cursor();
  glim_js_ended();
  emscripten_force_exit(130);
  std::abort();
}

void Web::shutdown() {
  hide_cursor();
  glim_js_ended();
}

void Web::report_fault(const std::string& message) {
  if (fault_reported_) return;
  fault_reported_ = true;
  hide_cursor();
  glim_js_fatal(message.c_str());
}

void Web::fatal(const std::string& message) {
  report_fault(message);
  emscripten_force_exit(1);
  std::abort();
}

}  // namespace platform
