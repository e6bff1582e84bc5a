#pragma once

// CanvasLockScreen: a transparent full-screen image that swallows every touch
// while the device controls are locked (model loading, quality changes).

#include "engine/core/instance_component.h"
#include "ui/canvas_base.h"

namespace velmora::engine::ui {
class Image;
}

namespace orvant::velmora::modules::generic {

class CanvasLockScreen : public CanvasBase {
 public:
  using InstanceType = CanvasLockScreen;
  // The registered lock screen; else the live one of the level, registered then.
  static CanvasLockScreen* Instance(engine::World& world) {
    return engine::Instance<CanvasLockScreen>::Get(world);
  }

  engine::WeakRef<engine::ui::Image> image_lock_screen;

  // Activates the image and sets the pointer flag and is_active.
  void Show();
  // Deactivates the image and clears both.
  void Hide();

  void OnCreated() override;
  void OnStart() override {}
};

}  // namespace orvant::velmora::modules::generic
