// Sound in the page: the tone player runs on the platform clock as
// everywhere, and hands its stretches to this driver; every time the game
// yields to the page the stretches played since the last time are rendered,
// with the same renderer as the sound device, and handed to the page's audio
// worklet, which plays them in order after a short prebuffer.
#pragma once

#include <cstdint>

#include "console/sound_driver.hpp"

namespace web {

// The driver to attach the console with.
sound::Driver& audio_driver();
// The page's audio runs at `rate` samples per second from now on.
void audio_start(std::int64_t rate);
// Plays the player up to the present and passes on the new samples.
void audio_pump();
// Whether the tone player has a tone sounding or waiting.
bool audio_playing();

}  // namespace web
