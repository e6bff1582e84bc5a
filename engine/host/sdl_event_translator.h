#pragma once

// SDL2 events -> frame input. Internal to the window host: this header includes
// SDL and is not for code outside engine/host.

#include <SDL.h>

#include "engine/core/input.h"
#include "engine/host/input_accumulator.h"

namespace velmora::engine::host {

// What an SDL event means to the host besides input.
enum class WindowEvent { None, Quit, Focus_gained, Focus_lost, Low_memory, Resized };

// Window size in SDL's window coordinates and the drawable in pixels: on
// high-density screens they differ and mouse positions are scaled to pixels.
struct WindowMetrics {
  IVec2 window_size{1, 1};
  IVec2 drawable_size{1, 1};
  Vec2 Pixel_scale() const;
};

Key KeyFromSdl(SDL_Keycode code);

// Feeds `event` into `input` (mouse and finger positions in drawable pixels,
// top-left origin) and tells the host what else it means.
WindowEvent TranslateSdlEvent(const SDL_Event& event, const WindowMetrics& metrics,
                              InputAccumulator& input);

}  // namespace velmora::engine::host
