// SDL2 audio: a 48000 Hz mono device whose callback renders the plan the game's
// thread hands it (platform::DeviceFeed); it never waits and never touches the
// player. SDL's own messages go nowhere (its log output
// function); what its drivers' libraries write on standard error never
// reaches the game's screen (platform/terminal/library_messages.hpp).
#include "platform/audio/sdl_audio.hpp"

#include <SDL.h>
#ifndef _WIN32
#include <pthread.h>
#include <signal.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "console/timer.hpp"
#include "platform/audio/device_feed.hpp"
#include "platform/audio/reopen_backoff.hpp"
#include "platform/audio/tone_render.hpp"
#include "platform/system_clock.hpp"

namespace platform {

namespace {

// 128 samples, 2.7 ms a buffer, for a device someone listens to: a tone's
// first sample is due 5.7 ms after its time (DeviceFeed::latency_ns), and a
// sound server adds about one buffer of its own (SDL asks PulseAudio for a
// target length of one buffer) and its sink's latency. The buffers and
// margins measured for the choice are in docs/performance.md ("Lower
// latency: buffer and margin").
constexpr int kBufferSamples = 128;
// The disk and dummy drivers have no listener to keep waiting, and every
// buffer wakes their thread twice (the driver's own wait of a whole number of
// milliseconds, then the callback's pacing, see Impl::pace): a larger buffer
// costs fewer wakeups while sound plays. SDL waits 21 ms between buffers of
// the disk driver's 21.875 ms, so its pacing has almost a millisecond a
// buffer to make up for a wait that overslept: the recording keeps to real
// time, and tones keep their places in it. (SDL's dummy driver overruns a
// buffer of any other size than a power of two.)
constexpr int kDiskBufferSamples = 1050;
constexpr int kDummyBufferSamples = 1024;

bool self_paced_driver(const char* driver) {
  return driver != nullptr &&
         (std::strcmp(driver, "disk") == 0 || std::strcmp(driver, "dummy") == 0);
}

void discard_log(void*, int, SDL_LogPriority, const char*) {}

// For the sound benchmarks: GLIM_SOUND_BUFFER sets the buffer of a device
// someone listens to (16 to 4096 samples), GLIM_SOUND_STATS names a file the
// feed's counts are appended to when the device closes.
std::size_t buffer_from_environment() {
  const char* v = std::getenv("GLIM_SOUND_BUFFER");
  if (v == nullptr) return 0;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return end != v && *end == '\0' && n >= 16 && n <= 4096 ? static_cast<std::size_t>(n) : 0;
}

void write_stats(const DeviceFeed& feed, std::size_t buffer) {
  const char* path = std::getenv("GLIM_SOUND_STATS");
  if (path == nullptr || *path == '\0') return;
  std::FILE* f = std::fopen(path, "a");
  if (f == nullptr) return;
  const DeviceFeed::Stats s = feed.stats();
  std::fprintf(f,
               "buffer=%zu samples=%llu rests=%d late_starts=%d late_fills=%d "
               "late_fills_in_sound=%d worst_late_ms=%.3f worst_wake_ms=%.3f\n",
               buffer, static_cast<unsigned long long>(s.samples), s.rests, s.late_starts,
               s.late_fills, s.late_fills_in_sound, static_cast<double>(s.worst_late_ns) / 1e6,
               static_cast<double>(s.worst_wake_ns) / 1e6);
  std::fclose(f);
}

}  // namespace

struct SdlAudio::Impl {
  SDL_AudioDeviceID device = 0;
  bool started = false;
  std::unique_ptr<DeviceFeed> feed;
  // What the device was opened with, to open it again after a rest.
  SDL_AudioSpec wanted_format{};
  // Closes a device that rests and opens it again for the next tone.
  std::thread rester;
  std::mutex device_mutex;  // device, between the rester and close()
  // Drivers without a sound card behind them, which the callback paces.
  bool self_paced = false;
  bool paced_started = false;
  std::uint64_t paced_samples = 0;
  std::int64_t paced_origin_ns = 0;  // monotonic time of sample 0

  // Holds a buffer back until the time its first sample is due, counted
  // from the first buffer (or from the first after the feed rested), so
  // that the player runs at real time; returns that time. The same
  // monotonic clock as the game's and the feed's.
  std::int64_t pace() {
    const std::int64_t now = monotonic_ns();
    const auto samples_ns = static_cast<std::int64_t>(static_cast<timer::Wide>(paced_samples) *
                                                      timer::kNsPerSecond / kAudioRate);
    if (!paced_started || feed->rested_before_last_fill()) {
      paced_started = true;
      paced_origin_ns = now - samples_ns;
      return now;
    }
    const std::int64_t due = paced_origin_ns + samples_ns;
    if (due > now) sleep_until_monotonic(due);
    return due;
  }

  static void callback(void* self, Uint8* stream, int len) {
    static_cast<Impl*>(self)->fill(reinterpret_cast<std::int16_t*>(stream),
                                   static_cast<std::size_t>(len) / sizeof(std::int16_t));
  }

  // A driver without a sound card writes its samples at their time, late
  // or not: what it writes is the recording's own time, never a stall.
  void fill(std::int16_t* out, std::size_t n) {
    if (self_paced) {
      feed->fill_at(out, n, pace());
    } else {
      feed->fill(out, n);
    }
    paced_samples += n;
  }

  // Only the buffer size may change: SDL converts to whatever the hardware
  // takes, and the latency follows the buffer the device really asks for.
  // The device's thread starts with SIGXFSZ blocked: when the disk driver's
  // recording reaches the file size limit (or a full disk), its write fails
  // and SDL ends the recording while the game plays on silently. The kernel
  // sends that signal to the writing thread alone, where it stays pending; a
  // SIGXFSZ sent to the program from outside ends it as before.
  // (Windows has no such signal: a failed write only ends the recording.)
  SDL_AudioDeviceID open_device(SDL_AudioSpec& have) {
#ifndef _WIN32
    sigset_t xfsz;
    sigset_t old;
    sigemptyset(&xfsz);
    sigaddset(&xfsz, SIGXFSZ);
    pthread_sigmask(SIG_BLOCK, &xfsz, &old);
#endif
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(nullptr, 0, &wanted_format, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
#endif
    return id;
  }

  // A device whose feed rests still has its stream open, and a sound
  // server keeps asking it for samples (hundreds of times a second) while
  // the game is silent. Once the feed rests, the device closes here (SDL
  // waits for its thread, whose callback never waits); the next
  // tone opens it again, which takes a couple of milliseconds, well inside
  // the fixed latency the feed places a sound after silence with. A device
  // that would not open again (the sound server has gone, or it asks for
  // buffers of another size: the feed's latency is fixed) is tried again at
  // a later tone (ReopenBackoff); meanwhile the game goes on silently and
  // drain gives up on it.
  void rest_loop() {
    ReopenBackoff backoff;
    while (feed->wait_to_suspend()) {
      {
        std::lock_guard<std::mutex> lock(device_mutex);
        if (device != 0) SDL_CloseAudioDevice(device);
        device = 0;
      }
      for (;;) {
        if (!feed->wait_for_wake()) return;
        if (!backoff.may_try(monotonic_ns())) continue;
        if (reopen()) break;
        backoff.failed(monotonic_ns());
        feed->forget_played();
      }
      backoff.opened();
      feed->resume();
      std::lock_guard<std::mutex> lock(device_mutex);
      SDL_PauseAudioDevice(device, 0);
    }
  }
  bool reopen() {
    std::lock_guard<std::mutex> lock(device_mutex);
    SDL_AudioSpec have{};
    device = open_device(have);
    if (device != 0 && have.samples != feed_samples) {
      SDL_CloseAudioDevice(device);
      device = 0;
    }
    return device != 0;
  }
  std::uint16_t feed_samples = 0;
  bool opened = false;
};

SdlAudio::SdlAudio() : impl_(std::make_unique<Impl>()) {}

SdlAudio::~SdlAudio() {
  close();
}

bool SdlAudio::open(std::size_t buffer_samples) {
  if (impl_->opened) return true;
  // SDL must leave SIGINT and SIGTERM to the program.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_LogSetOutputFunction(discard_log, nullptr);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kAudioRate);
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  impl_->self_paced = self_paced_driver(SDL_GetCurrentAudioDriver());
  if (buffer_samples == 0 && !impl_->self_paced) buffer_samples = buffer_from_environment();
  if (buffer_samples == 0) {
    const char* name = SDL_GetCurrentAudioDriver();
    buffer_samples = !impl_->self_paced               ? kBufferSamples
                     : std::strcmp(name, "disk") == 0 ? kDiskBufferSamples
                                                      : kDummyBufferSamples;
  }
  want.samples = static_cast<Uint16>(buffer_samples);
  want.callback = &Impl::callback;
  want.userdata = impl_.get();
  impl_->wanted_format = want;
  SDL_AudioSpec have{};
  impl_->device = impl_->open_device(have);
  if (impl_->device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  impl_->opened = true;
  impl_->feed_samples = have.samples;
  impl_->feed = std::make_unique<DeviceFeed>(kAudioRate, have.samples);
  return true;
}

sound::Driver& SdlAudio::driver() {
  return *impl_->feed;
}

DeviceFeed& SdlAudio::feed() {
  return *impl_->feed;
}

void SdlAudio::start() {
  if (impl_->device == 0 || impl_->started) return;
  impl_->started = true;
  SDL_PauseAudioDevice(impl_->device, 0);
  // The disk and dummy drivers cost no server anything, and opening the
  // disk driver again would start its file afresh: they stay open, silent.
  // SDL keeps an error message for each thread that calls it, and frees it
  // by itself only for threads it made: the rester frees its own.
  if (!impl_->self_paced) {
    impl_->rester = std::thread([this] {
      impl_->rest_loop();
      SDL_TLSCleanup();
    });
  }
}

void SdlAudio::close() {
  // Open until here, though the device may be shut for a rest.
  if (!impl_->opened) return;
  impl_->opened = false;
  // Every fill from now on is silent; the rester closes nothing more.
  impl_->feed->stop();
  if (impl_->rester.joinable()) impl_->rester.join();
  write_stats(*impl_->feed, impl_->feed_samples);
  if (impl_->device != 0) SDL_CloseAudioDevice(impl_->device);
  impl_->device = 0;
  impl_->started = false;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform
