// The sound device: SDL2 audio that renders the tone player into samples
// (platform::DeviceFeed). With no usable device open() returns false and the
// game plays silently (sound::no_device()).
#pragma once

#include <cstddef>
#include <memory>

#include "console/sound_driver.hpp"

namespace platform {

class DeviceFeed;

class SdlAudio {
 public:
  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // True when a real device will play; then the console is attached with
  // driver(). Opens the device paused. `buffer_samples` 0 takes the
  // device's default (128 samples, 1050 for the disk driver, 1024 for the dummy one).
  bool open(std::size_t buffer_samples = 0);
  // The driver to attach the console with; only after open() returned true.
  sound::Driver& driver();
  // The feed behind driver(), for measurements.
  DeviceFeed& feed();
  // Unpauses the device; called after console_attach.
  void start();
  // Stops the device and SDL audio; called after console_shutdown, which
  // has let the last tones leave the device.
  void close();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
