#pragma once

// What the main level asks of the player screen and the animation camera above
// it. Each implements its interface beside its component base; the level finds the
// first live component that does (FindLink) when it needs it and keeps no
// reference. A missing participant is skipped.

#include "core/find_link.h"

namespace orvant::velmora {

// The player screen.
class MainLevelPlayerLink {
 public:
  virtual ~MainLevelPlayerLink() = default;
  // A transition ended: the screen button shows the mode's icon.
  virtual void UpdateUIScreenModeIcon() = 0;
  // The level starts with a current model: show the player.
  virtual void ActivatePlayer() = 0;
};

// The animation camera.
class MainLevelCameraLink {
 public:
  virtual ~MainLevelCameraLink() = default;
  virtual bool Camera_is_enabled() const = 0;
  virtual void EnableCamera() = 0;
};

}  // namespace orvant::velmora
