#include "platform/window/window.hpp"

#include <SDL2/SDL.h>
#ifndef _WIN32
#include <dlfcn.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifndef _WIN32
#include "platform/posix_signals.hpp"
#endif
#include "platform/system_clock.hpp"
#include "platform/window/renderer_choice.hpp"
#include "platform/window/window_keys.hpp"

namespace platform {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
// The last stretch of an exact wait that is slept without looking for events:
// the fraction of a millisecond SDL cannot count, and on Windows some more, since
// SDL's wait there is a window timer (wine's, on a busy machine, fires a few
// milliseconds late), where a tone queued after the wait needs its time.
#ifdef _WIN32
constexpr std::int64_t kLastStretchNs = 4 * 1'000'000;
#else
constexpr std::int64_t kLastStretchNs = 1'000'000;
#endif
// The least time between two looks at the display for keys.
constexpr std::int64_t kPumpIntervalNs = 2 * kNsPerMs;
// The PC screen's shape: 720x400 pixels shown 4:3, as 720x540.
constexpr int kWideHeight = render::kPixelWidth * 3 / 4;

// Set once the window is closing: the display is taken down, and an error
// answer still on its way (a request about the window just destroyed) means
// nothing any more.
volatile sig_atomic_t g_closing = 0;

// A library's message on one line.
std::string one_line(const char* message) {
  std::string s = message != nullptr && *message != '\0' ? message : "unknown error";
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

#ifndef _WIN32
// The displays the environment names, as the user would write them:
// "DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0 or DISPLAY=:0"; empty for none.
std::string display_names() {
  std::string names;
  for (const char* var : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(var);
    if (value == nullptr || *value == '\0') continue;
    if (!names.empty()) names += " or ";
    names += std::string(var) + "=" + value;
  }
  return names;
}

// Xlib's own handlers print a dump of several lines and exit when the window
// is destroyed by another program or the connection is lost; these print the
// one Error line and end as the terminal does when it goes away. SDL loads
// Xlib itself, so its two functions are looked up where SDL loaded them.
struct XErrorReport {  // the start of Xlib's XErrorEvent
  int type;
  void* display;
  unsigned long resource;
  unsigned long serial;
  unsigned char error_code;
  unsigned char request_code;
  unsigned char minor_code;
};
using XErrorHandler = int (*)(void*, XErrorReport*);
using XIOErrorHandler = int (*)(void*);
char g_x_display[128];

[[noreturn]] void x_gone(const char* what) {
  char line[256];
  const int n = std::snprintf(line, sizeof line, "Error: %s (%s)\n", what, g_x_display);
  if (n > 0) {
    const ssize_t unused = write(STDERR_FILENO, line, std::min<std::size_t>(sizeof line - 1, n));
    (void)unused;
  }
  _exit(1);
}

int on_x_error(void*, XErrorReport* e) {
  if (g_closing) return 0;
  // BadWindow, BadDrawable, BadPixmap: what the program drew in is gone.
  if (e->error_code == 3 || e->error_code == 9 || e->error_code == 4) {
    x_gone("the window was destroyed by another program");
  }
  char what[96];
  std::snprintf(what, sizeof what, "the display refused a request (X error %d, request %d)",
                e->error_code, e->request_code);
  x_gone(what);
}

int on_x_io_error(void*) {
  // Xlib ends the program once this returns: a connection lost while the
  // window closes ends it as the close would have.
  if (g_closing) _exit(0);
  x_gone("the connection to the display was lost");
}

// Ours replace Xlib's handlers, in the Xlib that SDL loads (the same library
// when loaded here first). Set before SDL starts its video too, so that SDL,
// which puts back the handler it found when it takes the display down, puts
// back ours: closing the window goes through SDL's teardown, and an error
// answer that comes while it closes the display ends nothing.
void catch_x_errors(const std::string& display, bool before_sdl) {
  std::snprintf(g_x_display, sizeof g_x_display, "%s", display.c_str());
  void* xlib = dlopen("libX11.so.6", before_sdl ? RTLD_NOW : RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using SetError = XErrorHandler (*)(XErrorHandler);
  using SetIOError = XIOErrorHandler (*)(XIOErrorHandler);
  const auto set_error = reinterpret_cast<SetError>(dlsym(xlib, "XSetErrorHandler"));
  const auto set_io_error = reinterpret_cast<SetIOError>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set_error != nullptr) set_error(on_x_error);
  if (set_io_error != nullptr) set_io_error(on_x_io_error);
  // Still loaded: SDL holds it (before SDL, the reference is kept for it).
  if (!before_sdl) dlclose(xlib);
}

// A signal ends the program as it does in the terminal (128 + the signal),
// not through SDL's quit event: the display server drops the window (its
// full screen is the desktop's own mode, so no mode is left changed).
void end_on_signals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  for_each_ending_signal([](int sig, bool fault) {
    if (fault || started_ignoring(sig)) return;
    struct sigaction sa {};
    sa.sa_handler = [](int caught) { _exit(128 + caught); };
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  });
}
#endif

// SDL's accelerated renderer where a GPU draws, else its software renderer,
// which draws into the window's own framebuffer (never through an OpenGL
// texture: that would load the software rasteriser all the same).
SDL_Renderer* create_renderer(SDL_Window* w) {
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool by_name = named != nullptr && *named != '\0';
#ifdef _WIN32
  // Every Windows desktop draws through Direct3D (in software where there
  // is no GPU, as WARP): SDL's own choice comes first.
  const bool gpu = true;
#else
  const bool gpu = window::gpu_device_present();
#endif
  if (window::first_renderer(by_name, gpu) == window::RendererKind::kAccelerated) {
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
    if (r == nullptr || by_name) return r;
    SDL_RendererInfo info{};
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const bool gl = SDL_GetRendererInfo(r, &info) == 0 && info.name != nullptr &&
                    std::string_view(info.name).rfind("opengl", 0) == 0;
    const unsigned char* name = gl && get_string != nullptr ? get_string(kGlRenderer) : nullptr;
    if (name == nullptr || !window::renders_in_software(reinterpret_cast<const char*>(name))) {
      return r;
    }
    SDL_DestroyRenderer(r);
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
}

}  // namespace

Window::Window() = default;

Window::~Window() {
  shutdown();
}

bool Window::open(std::string& error) {
  // SDL would fall back on a driver that shows nothing; without a display
  // (or a video driver asked for by name) there is no window to play in.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  const bool named = driver != nullptr && *driver != '\0';
#ifdef _WIN32
  // Windows has one desktop; the screen's picture is sized in device pixels
  // (the manifest makes the program aware of each monitor's scale).
  const std::string display = "the desktop";
#else
  const std::string display = display_names();
  if (!named && display.empty()) {
    error = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
    return false;
  }
  // With only an X display, only X is tried: a Wayland library asked to find
  // no compositor prints lines of its own.
  if (!named && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  end_on_signals();
  const char* x_display = std::getenv("DISPLAY");
  if (x_display != nullptr && *x_display != '\0' && (!named || std::string_view(driver) == "x11")) {
    catch_x_errors(display, true);
  }
#endif
  const std::string where = named ? "with SDL_VIDEODRIVER=" + std::string(driver) : "on " + display;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
#ifdef _WIN32
    const bool say_why = true;  // the video driver that failed says why
#else
    const bool say_why = named;
#endif
    error = "no window can be opened " + where + ": " +
            (say_why ? one_line(SDL_GetError()) : std::string("no display server answers there"));
    return false;
  }
  const std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (!named && (current == "offscreen" || current == "dummy")) {
    error = "no window can be opened " + where + ": no display server answers there";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
#ifndef _WIN32
  if (current == "x11") catch_x_errors(display, false);
#endif
  // The largest whole multiple of the 4:3 picture that fits the desktop.
  int scale = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale =
        std::max(1, std::min((usable.w - 32) / render::kPixelWidth, (usable.h - 64) / kWideHeight));
  }
  window_ = SDL_CreateWindow("Glimbortuvaks", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             render::kPixelWidth * scale, kWideHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error = "no window can be opened " + where + ": " + one_line(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_SetWindowMinimumSize(window_, render::kPixelWidth / 4, render::kPixelHeight / 4);
  // No vsync: a frame is shown when the game has drawn one, and the game's
  // thread never waits for the display.
  renderer_ = create_renderer(window_);
  if (renderer_ == nullptr || !make_textures()) {
    error = "no window can be drawn " + where + ": " + one_line(SDL_GetError());
    shutdown();
    return false;
  }
  SDL_StartTextInput();
  open_ = true;
  frame_needed_ = true;
  show_frame();
  return true;
}

bool Window::make_textures() {
  if (screen_texture_ != nullptr) SDL_DestroyTexture(screen_texture_);
  if (scaled_texture_ != nullptr) SDL_DestroyTexture(scaled_texture_);
  scaled_texture_ = nullptr;
  scaled_w_ = scaled_h_ = 0;
  screen_texture_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                        render::kPixelWidth, render::kPixelHeight);
  if (screen_texture_ == nullptr) return false;
  SDL_SetTextureScaleMode(screen_texture_, SDL_ScaleModeNearest);
  cells_.invalidate();
  return true;
}

void Window::show_frame() {
  int w = 0;
  int h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);  // device pixels
  const render::PictureRect r = render::picture_rect(w, h, aspect_4_3_);
  const SDL_Rect dst{r.x, r.y, r.w, r.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const bool whole = dst.w % render::kPixelWidth == 0 && dst.h % render::kPixelHeight == 0;
  if (whole || !SDL_RenderTargetSupported(renderer_)) {
    SDL_RenderCopy(renderer_, screen_texture_, nullptr, &dst);
  } else {
    // Sharp scaling to a shape that is no whole multiple (4:3): first by whole
    // numbers with hard edges to at least the size wanted, then down to it
    // smoothly, so that only the pixel edges are blended.
    const int sw = render::kPixelWidth * ((dst.w + render::kPixelWidth - 1) / render::kPixelWidth);
    const int sh =
        render::kPixelHeight * ((dst.h + render::kPixelHeight - 1) / render::kPixelHeight);
    if (scaled_texture_ == nullptr || sw != scaled_w_ || sh != scaled_h_) {
      if (scaled_texture_ != nullptr) SDL_DestroyTexture(scaled_texture_);
      scaled_texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sw, sh);
      scaled_w_ = sw;
      scaled_h_ = sh;
      if (scaled_texture_ != nullptr) SDL_SetTextureScaleMode(scaled_texture_, SDL_ScaleModeLinear);
    }
    if (scaled_texture_ != nullptr && SDL_SetRenderTarget(renderer_, scaled_texture_) == 0) {
      SDL_RenderCopy(renderer_, screen_texture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, scaled_texture_, nullptr, &dst);
    } else {
      SDL_RenderCopy(renderer_, screen_texture_, nullptr, &dst);
    }
  }
  SDL_RenderPresent(renderer_);
  frame_needed_ = false;
}

void Window::draw() {
  if (!open_) return;
  const std::int64_t now = now_ns();
  if (have_screen_) {
    const auto& spans = cells_.draw(screen_, cursor_, render::phase_at(now));
    const auto& pixels = cells_.pixels();
    for (const render::Span& s : spans) {
      const int x = s.col_from * vga_font::kCellWidth;
      const int y = s.row * vga_font::kCellHeight;
      const SDL_Rect rect{x, y, (s.col_to - s.col_from + 1) * vga_font::kCellWidth,
                          vga_font::kCellHeight};
      SDL_UpdateTexture(screen_texture_, &rect,
                        &pixels[static_cast<std::size_t>(y) * render::kPixelWidth + x],
                        render::kPixelWidth * static_cast<int>(sizeof(std::uint32_t)));
    }
    if (!spans.empty()) frame_needed_ = true;
    // Only a turn of what shows (the cursor, else the blink) needs a draw.
    next_phase_ns_ = cells_.next_change(now);
  }
  if (frame_needed_) show_frame();
}

void Window::present(const ScreenBuffer& screen, const CursorState& cursor) {
  screen_ = screen;
  cursor_ = cursor;
  have_screen_ = true;
  draw();
}

void Window::toggle_fullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  frame_needed_ = true;
}

void Window::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed();
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closed();
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          frame_needed_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      if (scaled_texture_ != nullptr) SDL_DestroyTexture(scaled_texture_);
      scaled_texture_ = nullptr;
      frame_needed_ = true;
      break;
    case SDL_RENDER_DEVICE_RESET:
      make_textures();
      frame_needed_ = true;
      break;
    case SDL_KEYDOWN: {
      const window::WindowCommand command = keyboard_.key_press(event.key.keysym, typed_);
      // A held F11 or F12 switches once.
      if (event.key.repeat != 0) break;
      if (command == window::WindowCommand::kToggleFullscreen) toggle_fullscreen();
      if (command == window::WindowCommand::kToggleAspect) {
        aspect_4_3_ = !aspect_4_3_;
        frame_needed_ = true;
      }
      break;
    }
    case SDL_TEXTINPUT:
      keyboard_.text_input(event.text.text, typed_);
      break;
    default:
      break;
  }
}

void Window::pump_events() {
  if (!open_) return;
  // A wait that just ended has asked the display already; looking again
  // within a couple of milliseconds finds nothing new and costs a round of
  // reads on the connection.
  const std::int64_t now = now_ns();
  if (now - last_pump_ns_ >= kPumpIntervalNs) {
    SDL_PumpEvents();
    last_pump_ns_ = now;
  }
  handle_pending_events();
}

void Window::handle_pending_events() {
  // Only what the last pump brought in: SDL_PeepEvents does not ask the
  // display again, so each wait costs one look at the connection.
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(event);
  // A key press and its text input come in the same batch of events.
  keyboard_.flush(typed_);
  take_typed();
  // The cells change only in present; here only the blink or the window can.
  const bool blink_due = have_screen_ && cells_.depends_on_phase() && now_ns() >= next_phase_ns_;
  if (frame_needed_ || blink_due) draw();
}

std::int64_t Window::next_wake(std::int64_t t_ns) const {
  if (have_screen_ && cells_.depends_on_phase()) return std::min(t_ns, next_phase_ns_);
  return t_ns;
}

void Window::wait_event_until(std::int64_t t_ns, bool exact) {
  if (t_ns == kNoDeadline) {
    // Nothing due, nothing blinking: only an event ends the wait.
    SDL_Event event;
    const int got = SDL_WaitEvent(&event);  // pumps before it returns
    last_pump_ns_ = now_ns();
    if (got != 0) handle(event);
    return;
  }
  std::int64_t remaining = t_ns - now_ns();
  if (remaining <= 0) return;
  // A wait for keys may end a fraction of a millisecond late: one wake-up
  // instead of two.
  if (!exact) remaining = (remaining + kNsPerMs - 1) / kNsPerMs * kNsPerMs;
  const std::int64_t last = exact ? kLastStretchNs : kNsPerMs;
  if (remaining < last) {
    // SDL counts in milliseconds: the last stretch is an absolute sleep.
    sleep_until_monotonic(t_ns);
    return;
  }
  // The wait for events stops that last stretch before the time.
  remaining -= last - kNsPerMs;
  SDL_Event event;
  const int ms = static_cast<int>(std::min<std::int64_t>(remaining / kNsPerMs, 1'000'000));
  const int got = SDL_WaitEventTimeout(&event, ms);  // pumps before it returns
  last_pump_ns_ = now_ns();
  if (got != 0) handle(event);
}

void Window::take_typed() {
  for (Text& key : typed_) type_key(std::move(key));
  typed_.clear();
}

void Window::sleep_until(std::int64_t t_ns) {
  while (open_) {
    if (now_ns() >= t_ns) return;
    wait_event_until(next_wake(t_ns), true);
    handle_pending_events();
  }
}

void Window::wait_input(std::int64_t t_ns) {
  // The console has just collected the keys (and pumped the events).
  const bool was_available = display_available();
  const std::uint64_t typed = keys_typed();
  while (open_ && keys_typed() == typed) {
    if (now_ns() >= t_ns || display_available() != was_available) return;
    wait_event_until(next_wake(t_ns), false);
    handle_pending_events();
  }
}

void Window::take_keys() {
  pump_events();
}

std::int64_t Window::now_ns() {
  return monotonic_ns();
}

std::int64_t Window::time_of_day_ns() {
  return local_time_of_day_ns();
}

// A minimised or hidden window shows nothing: the game holds until it is
// shown again, as a terminal too small for it does.
bool Window::display_available() {
  if (window_ == nullptr) return true;
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

void Window::shutdown() {
  open_ = false;
  if (scaled_texture_ != nullptr) SDL_DestroyTexture(scaled_texture_);
  if (screen_texture_ != nullptr) SDL_DestroyTexture(screen_texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  scaled_texture_ = screen_texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void Window::closed() {
  // Closing the window ends the program at once, as a hang-up ends it in a
  // terminal, through SDL's own teardown: the display closes with our error
  // handler in place (catch_x_errors), which ignores what comes now. The
  // sound device goes with the process: its callback never waits, and the
  // player it renders from outlives the program's end.
  g_closing = 1;
  shutdown();
  std::fflush(nullptr);
  std::exit(0);
}

}  // namespace platform
