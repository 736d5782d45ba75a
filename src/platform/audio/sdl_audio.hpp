// The sound device: SDL2 audio that renders the tone player into samples.
// With no usable device open() returns false and the console keeps the tone
// timing on the clock instead (silent).
#pragma once

#include <cstdint>

namespace platform {

class SdlAudio {
 public:
  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // True when a real device will play; then the caller attaches the console
  // with device_drives_player = true. Opens the device paused.
  bool open();
  // Unpauses the device; called after console_attach.
  void start();
  // Stops the device and SDL audio; called after console_shutdown.
  void close();

 private:
  std::uint32_t device_ = 0;
  bool sdl_inited_ = false;
};

}  // namespace platform
