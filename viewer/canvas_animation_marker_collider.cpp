/*
 * Finds the picture under the marker's centre and sends the current model to that picture's time.
 * The strip runs the test after moving its content, handing over the player's pictures. The last
 * one entered is remembered, so it fires once rather than on every call.
 */
#include "viewer/canvas_animation_marker_collider.h"

#include "engine/ui/rect_transform.h"
#include "model/model.h"
#include "model/models_control.h"
#include "viewer/canvas_animation_button_frame.h"

namespace orvant::velmora {

namespace eui = ::velmora::engine::ui;

void CanvasAnimationMarkerCollider::Enable() {
  // The strip calls this on every drag move; clearing the remembered picture each time would seek
  // the model again and again.
  if (marker_collider) return;
  marker_collider = true;
  // A trigger switched on over a picture reports it as entering.
  inside = nullptr;
}

void CanvasAnimationMarkerCollider::Disable() {
  if (!marker_collider) return;
  marker_collider = false;
  inside = nullptr;
}

bool CanvasAnimationMarkerCollider::MarkerCenter(engine::Vec2& center) const {
  eui::RectTransform* rect = marker_rect_transform.Get();
  if (rect == nullptr) rect = Object().GetComponent<eui::RectTransform>();
  if (rect == nullptr) return false;
  rect->EnsureLayout();
  const auto corners = rect->GetWorldCorners();
  // Corners 0 and 2 are opposite, so their midpoint is the centre: (10, 20) and (30, 60) give (20,
  // 40).
  center = engine::Vec2((corners[0] + corners[2]) * 0.5f);
  return true;
}

void CanvasAnimationMarkerCollider::DetectFrames(
    const std::vector<engine::WeakRef<CanvasAnimationButtonFrame>>& frames) {
  if (!marker_collider) return;
  engine::Vec2 center;
  if (!MarkerCenter(center)) return;
  CanvasAnimationButtonFrame* current = inside.Get();
  // Testing the remembered picture first keeps it on an edge shared with a neighbour.
  if (current != nullptr && current->BoxContains(center)) return;
  for (const engine::WeakRef<CanvasAnimationButtonFrame>& weak : frames) {
    CanvasAnimationButtonFrame* frame = weak.Get();
    if (frame == nullptr || frame == current || !frame->Object().Active_in_hierarchy()) continue;
    if (frame->BoxContains(center)) {
      // In a gap nothing is found and the old picture stays remembered, so coming back to it does
      // not enter it again.
      inside = frame;
      OnFrameEnter(*frame);
      return;
    }
  }
}

void CanvasAnimationMarkerCollider::OnFrameEnter(CanvasAnimationButtonFrame& frame) {
  // Stored before the seek, which reads the time from the field, and kept even when there is no
  // model.
  Take(frame.Slider_frame_index, frame.Animation_real_time);
  ModelsControl* control = ModelsControl::Instance(World());
  if (Model* model = control ? control->Current_model() : nullptr)
    model->GoToAnimationRealTime(animation_real_time,
                                 ModelAnimationState::Tracing_by_frames_slider);
}

void CanvasAnimationMarkerCollider::Take(int32_t index, float real_time) {
  slider_frame_index = index;
  animation_real_time = real_time;
}

}  // namespace orvant::velmora
