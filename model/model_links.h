#pragma once

// What a skater model asks of the managers and screens around it. Each one that
// takes part implements its interface beside its component base; the model finds
// the first live component that does (inactive objects included) at the moment it
// needs it — at creation and at the end of an animation, never every frame — so it
// keeps no reference that could outlive its target. A missing participant is
// skipped: the model then works on its own.

#include "core/enumerations.h"
#include "core/find_link.h"
#include "engine/core/world.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// Models control: the user's trail visibility switches.
class ModelTrailsVisibilityLink {
 public:
  virtual ~ModelTrailsVisibilityLink() = default;
  virtual bool Show_hand_trails() const = 0;
  virtual bool Show_foot_trails() const = 0;
};

// The player screen of an element.
class ModelPlayerScreenLink {
 public:
  virtual ~ModelPlayerScreenLink() = default;
  // The screen's window is shown.
  virtual bool Is_active() const = 0;
  // The screen's own pause (it pauses the current model and shows the paused icon).
  virtual void Pause() = 0;
  // A new model initialised its trails: show the hand and foot trail icons as
  // given and the normal speed step (×1), without animating the icons.
  virtual void ShowModelTrailsAndSpeed(bool hand_trails_visible, bool foot_trails_visible) = 0;
};

// The animation camera.
class ModelCameraLink {
 public:
  virtual ~ModelCameraLink() = default;
  virtual MovementMode Current_movement_mode() const = 0;
  // Called when a looping animation starts over: the camera's following
  // smoothing returns gradually rather than jumping.
  virtual void GainLerpDampingSmoothly() = 0;
};

// Carried by the avatar component of the avatar screen: a model whose object
// carries one is an avatar, which only loops and never drives the player screen.
class ModelAvatarLink {
 public:
  virtual ~ModelAvatarLink() = default;
};

}  // namespace orvant::velmora
