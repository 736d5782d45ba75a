// Sound in the page: the tone player runs on the platform clock (the
// console's clock-driven mode), and every time the game yields to the page
// the samples of the units played since the last time are rendered here,
// with the same renderer as the sound device, and handed to the page's
// audio worklet, which plays them in order after a short prebuffer.
#pragma once

#include <cstdint>

namespace web {

// The page's audio runs at `rate` samples per second from now on.
void audio_start(std::int64_t rate);
// Plays the player up to the present and passes on the new samples.
void audio_pump(std::int64_t now_ns);

}  // namespace web
