#pragma once

// CanvasMainMenuJumpsSpin: the choice of the direction of rotation on the
// features panel. Two athlete pictures stand for counterclockwise and
// clockwise (the current one bright, the other grey), and every rotating
// circle picture below the panel's features turns the chosen way. A choice is
// the preferred spin: it is stored at once and kept when the application
// restarts.

#include "core/jump_spin_property.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::ui {
class Button;
class Graphic;
}  // namespace velmora::engine::ui

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CanvasMainMenuJumpsSpin : public engine::InstanceComponent<CanvasMainMenuJumpsSpin> {
 public:
  // --- scene references ---
  engine::WeakRef<engine::SceneObject> panel_features;
  JumpSpinProperty spin_counterclockwise_property{FigureSkatingSpin::Counterclockwise,
                                                  engine::Vec3(1.0f, 1.0f, 1.0f),
                                                  engine::Vec3(0.0f, 0.0f, 1.0f),
                                                  {}};
  JumpSpinProperty spin_clockwise_property{FigureSkatingSpin::Clockwise,
                                           engine::Vec3(-1.0f, 1.0f, 1.0f),
                                           engine::Vec3(0.0f, 0.0f, -1.0f),
                                           {}};
  // The athlete pictures of both directions (their graphics take the colours).
  engine::WeakRef<engine::ui::Graphic> image_counterclockwise;
  engine::WeakRef<engine::ui::Graphic> image_clockwise;
  engine::Vec4 image_current_jump_color{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Vec4 image_inactive_jump_color{0.5f, 0.5f, 0.5f, 1.0f};

  void OnClickSpinCounterclockwise(engine::ui::Button* button);
  void OnClickSpinClockwise(engine::ui::Button* button);
  void UpdateSpinButtons();
  void UpdateSpinFeatures();

  void OnCreated() override;
  void OnEnabled() override;

 private:
  void ChooseSpin(FigureSkatingSpin spin, engine::ui::Button* button);
};

}  // namespace orvant::velmora
