// The window platform: the 80x25 text screen in a window of its own through
// SDL2's video, as the PC showed it: 9x16 glyphs, the VGA palette, blink and
// the underline cursor at the VGA's rates, scaled by whole numbers (or to the
// PC screen's 4:3 shape) with black borders. Keys come from SDL's key and text
// events. It waits on SDL's events and its own timers; it never spins.
#pragma once

#include <cstdint>
#include <string>

#include "platform/posix_process.hpp"
#include "platform/render/cell_renderer.hpp"
#include "platform/window/window_keys.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform {

class Window final : public PosixProcess {
 public:
  Window();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window (SDL video). False with `error` when there is no display
  // or SDL cannot make a window.
  bool open(std::string& error);

  void present(const ScreenBuffer& screen, const CursorState& cursor) override;
  void take_keys() override;
  std::int64_t now_ns() override;
  void sleep_until(std::int64_t t_ns) override;
  void wait_input(std::int64_t t_ns) override;
  std::int64_t time_of_day_ns() override;
  bool display_available() override;
  void shutdown() override;

 private:
  // Asks the display for events and handles them (never waits).
  void pump_events();
  // Handles the events SDL already holds, then draws what changed.
  void handle_pending_events();
  void handle(const SDL_Event& event);
  // Waits for an event until `t_ns`, never later when `exact` (else up to a
  // millisecond later); handles it.
  void wait_event_until(std::int64_t t_ns, bool exact);
  // The earliest of `t_ns` and the next blink or cursor change, when the
  // screen shows either.
  std::int64_t next_wake(std::int64_t t_ns) const;
  // Redraws the cells whose look changed (the blink's phase included) and
  // shows the frame when anything did, or when the window needs it.
  void draw();
  void show_frame();
  bool make_textures();
  void toggle_fullscreen();
  // Types the decoded keys into the console's buffer.
  void take_typed();
  [[noreturn]] void closed();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_texture_ = nullptr;  // 720x400, the cells
  SDL_Texture* scaled_texture_ = nullptr;  // whole multiples of it, for the 4:3 shape
  int scaled_w_ = 0;
  int scaled_h_ = 0;
  bool open_ = false;
  bool aspect_4_3_ = true;
  bool frame_needed_ = false;
  window::KeyboardDecoder keyboard_;
  std::vector<Text> typed_;  // scratch: the keys of one batch of events, typed at once

  render::CellRenderer cells_;
  ScreenBuffer screen_;
  CursorState cursor_;
  bool have_screen_ = false;
  std::int64_t next_phase_ns_ = 0;
  std::int64_t last_pump_ns_ = 0;
};

}  // namespace platform
