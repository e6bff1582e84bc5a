#pragma once

// How the player screen reaches the drawing module above it (FindLink): it
// starts the drawing mode on the paused picture. `animate_canvas_action` runs
// once the drawing screen is up; the player passes one that leaves full screen.

#include <functional>

namespace orvant::velmora {

class DrawingModuleLink {
 public:
  virtual ~DrawingModuleLink() = default;
  virtual void StartDrawingMode(std::function<void()> animate_canvas_action) = 0;
  // The options panel leaves the full-screen mode for Hidden (the screen collapsed).
  virtual void LeaveFullscreenOptions() = 0;
  // The drawing mode is open over the picture (the player's keys then rest).
  virtual bool Drawing_mode_is_open() const = 0;
};

}  // namespace orvant::velmora
