// The console's start and end: attached to a platform with every state as at
// program start, and shut down with the display and keyboard given back.
#include "console/console.hpp"
#include "console/internal.hpp"
#include "console/port.hpp"
#include "console/sound_driver.hpp"

namespace {

platform::Platform* g_platform = nullptr;

}  // namespace

namespace console_detail {

platform::Platform& platform() {
  return *g_platform;
}

platform::Platform* attached_platform() {
  return g_platform;
}

}  // namespace console_detail

void console_attach(platform::Platform& platform, sound::Driver& sound) {
  g_platform = &platform;
  console_detail::screen_reset();
  console_detail::announcements_reset();
  console_detail::key_queue_reset(platform);
  console_detail::clock_reset();
  console_detail::sound_reset(sound);
  console_detail::random_reset();
}

void console_attach(platform::Platform& platform) {
  console_attach(platform, sound::no_device());
}

void console_shutdown() {
  console_detail::sound_play_out();
  console_detail::ScreenState& s = console_detail::screen_state();
  s.cursor.visible = true;
  s.dirty = true;
  console_present();
  g_platform->shutdown();
}
