// SDL2 audio device (being built).
#include "platform/audio/sdl_audio.hpp"

namespace platform {
SdlAudio::SdlAudio() = default;
SdlAudio::~SdlAudio() { close(); }
bool SdlAudio::open() { return false; }
void SdlAudio::start() {}
void SdlAudio::close() {}
}  // namespace platform
