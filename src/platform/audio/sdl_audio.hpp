// The sound device: SDL2 audio that renders the tone player into samples.
// With no usable device open() returns false and the console keeps the tone
// timing on the clock instead (silent).
#pragma once

#include <memory>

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
  // Lets the last samples leave the device, then stops it and SDL audio;
  // called after console_shutdown.
  void close();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
