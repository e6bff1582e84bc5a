#pragma once

// What the animation camera asks of the player screen above it. The player screen
// implements it beside its component base; the camera finds the first live
// component that does (FindLink) when it needs it and keeps no reference.

#include "core/enumerations.h"
#include "core/find_link.h"

namespace orvant::velmora {

class CameraPlayerLink {
 public:
  virtual ~CameraPlayerLink() = default;
  // The player's window is shown.
  virtual bool Is_active() const = 0;
  // The frames strip or the linear slider is being moved by the user.
  virtual bool Sliders_are_moving() const = 0;
  // The outlook icon shows `mode` (hidden for Random).
  virtual void UpdateUIOutlookMode(OutlookMode mode) = 0;
};

}  // namespace orvant::velmora
