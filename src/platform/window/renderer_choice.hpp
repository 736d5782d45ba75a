// Which of SDL's renderers draws the window. 720 x 400 pixels of cells need
// no 3D hardware: where there is no GPU, OpenGL would only be a software
// rasteriser (Mesa's llvmpipe: a large library and a thread per core) doing
// what SDL's own software renderer does with a few copies. No SDL here.
#pragma once

#include <string_view>

namespace window {

enum class RendererKind { kAccelerated, kSoftware };

// The first choice, before any renderer exists. `named` is whether the
// user named a render driver (SDL_RENDER_DRIVER): SDL follows that. Without
// a GPU device to render on, the software renderer; else the accelerated one.
RendererKind first_renderer(bool named, bool gpu_device);

// Whether an accelerated renderer that came up draws in software after all
// (an OpenGL driver whose renderer string names a software rasteriser, as
// on an X server without direct rendering): then the software renderer
// takes its place.
bool renders_in_software(std::string_view gl_renderer);

// Whether the machine has a device a GPU driver renders on: a DRM render or
// card node under `dri_dir`, or the NVIDIA driver's control device.
bool gpu_device_present(const char* dri_dir = "/dev/dri", const char* nvidia = "/dev/nvidiactl");

}  // namespace window
