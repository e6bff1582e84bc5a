#pragma once

// CanvasAnimationMarkerCollider: the fixed marker across the frames strip.
// While its trigger is on, the picture whose box passes under the marker's
// centre is detected when it enters; the marker keeps that picture's index and
// time and sends the current model to the time, traced by the frames slider.
// Switching the trigger on detects the picture already under it.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::ui {
class RectTransform;
}

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CanvasAnimationButtonFrame;

class CanvasAnimationMarkerCollider : public engine::Component {
 public:
  engine::WeakRef<engine::ui::RectTransform> marker_rect_transform;

  int32_t Slider_frame_index() const { return slider_frame_index; }
  float Animation_real_time() const { return animation_real_time; }
  bool Trigger_enabled() const { return marker_collider; }

  // Switch the trigger on or off, only when it is not in that state already.
  void Enable();
  void Disable();
  // The trigger's contact test: whichever of `frames` holds the marker's
  // centre enters it when it is not the one inside already.
  void DetectFrames(const std::vector<engine::WeakRef<CanvasAnimationButtonFrame>>& frames);
  // A picture entered the trigger.
  void OnFrameEnter(CanvasAnimationButtonFrame& frame);
  // Takes a picture without moving the model (a wheel or key step that seeks
  // by itself).
  void Take(int32_t index, float real_time);

 private:
  bool MarkerCenter(engine::Vec2& center) const;

  bool marker_collider = false;  // the trigger is on
  int32_t slider_frame_index = 0;
  float animation_real_time = 0.0f;
  engine::WeakRef<CanvasAnimationButtonFrame> inside;
};

}  // namespace orvant::velmora
