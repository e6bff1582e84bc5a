#pragma once

// TouchVisualization: a small marker on a canvas that shows where the screen is
// touched and fades out when the touch ends. Show places it at full look (the
// curves at 0), MoveTo follows the finger, Hide plays the curves over
// touch_time and then deactivates the marker; a Show during the fade ends it.
//
// Screen positions are pixels from the bottom left, as DeviceInputManager gives
// them; they reach canvas units through the debug console's canvas-to-screen
// ratio (or the marker's own canvas without a console).

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::ui {
class Image;
class RectTransform;
}  // namespace velmora::engine::ui

namespace orvant::velmora::modules::generic {

namespace engine = ::velmora::engine;

class TouchVisualization : public engine::Component {
 public:
  // The marker's placement; its object's own when unset.
  engine::WeakRef<engine::ui::RectTransform> touch_transform;
  // Taken from the placement's object when unset.
  engine::WeakRef<engine::ui::Image> touch_image;
  // Over normalized time 0..1 of the fade. Without keys the alpha fades
  // linearly from 1 to 0 and the size stays as laid out.
  engine::Curve touch_alpha_curve;
  engine::Curve touch_size_curve;
  float touch_time = 1.0f;  // seconds of the fade
  engine::Vec4 touch_color{1.0f, 0.0f, 0.0f, 1.0f};
  bool hiding_in_progress = false;

  void Show(engine::Vec2 touch_position);
  void MoveTo(engine::Vec2 touch_position);
  void Hide(engine::Vec2 touch_position);

  void OnCreated() override;
  void OnEnabled() override;

 private:
  void TakeReferences();
  void ApplyLook(float alpha_time, float size_time);
  engine::Vec2 Canvas_to_screen_ratio();
  engine::Task Hiding(std::uint64_t fade);

  std::uint64_t fade_ = 0;  // which Hide the running fade belongs to
};

}  // namespace orvant::velmora::modules::generic
