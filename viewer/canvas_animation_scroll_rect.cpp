/*
 * Moves the strip's content along one axis and brings it to rest on a picture. The scroll axis
 * owns position and velocity, and ApplyPosition copies the position to the content. A drag feeds
 * the axis; its release starts Aim, which waits while OnLateUpdate lets the strip coast, then
 * glides to the nearest picture. Configure must run first: while the count is 0, drags, wheel
 * steps and the late update do nothing.
 */
#include "viewer/canvas_animation_scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "model/model.h"
#include "model/models_control.h"
#include "viewer/canvas_animation_marker_collider.h"
#include "viewer/canvas_animations.h"

namespace orvant::velmora {

namespace eui = ::velmora::engine::ui;
using engine::Vec2;

CanvasAnimations* CanvasAnimationScrollRect::Player() const {
  return CanvasAnimations::Instance(World());
}

eui::RectTransform* CanvasAnimationScrollRect::Viewport_rect() const {
  if (eui::RectTransform* rect = viewport.Get()) return rect;
  return Object().GetComponent<eui::RectTransform>();
}

float CanvasAnimationScrollRect::Viewport_length() const {
  eui::RectTransform* rect = Viewport_rect();
  // Without a rect one step stands in for the length; a measured length is held to at least 1.
  if (rect == nullptr) return step;
  const eui::Rect r = rect->Rect();
  return std::max(1.0f, vertical ? r.height : r.width);
}

bool CanvasAnimationScrollRect::LocalPoint(Vec2 screen, Vec2& local) const {
  eui::RectTransform* rect = Viewport_rect();
  return rect != nullptr && rect->ScreenToLocal(screen, local);
}

void CanvasAnimationScrollRect::Configure(bool vertical_strip, float strip_step, int pictures) {
  vertical = vertical_strip;
  step = std::max(0.0f, strip_step);
  count = std::max(0, pictures);
  const float viewport_length = Viewport_length();
  // Five pictures 80 apart span 320. Adding a viewport of 600 gives an extent of 920, which leaves
  // exactly 320 to scroll, so the last picture can just reach the marker.
  const float span = count > 1 ? step * static_cast<float>(count - 1) : 0.0f;
  const float position = axis.Position();
  axis.SetExtent(span + viewport_length, viewport_length);
  // The old position is read before the extent changes and put back within the new range: at 320,
  // a cut from five pictures to three brings it to 160.
  axis.Position(std::clamp(position, 0.0f, span));
  ApplyPosition();
}

Vec2 CanvasAnimationScrollRect::ContentPosition(float position) const {
  // Later pictures stand further up (landscape) or further right (portrait):
  // the content moves the other way to bring them under the marker.
  return vertical ? Vec2(0.0f, -position) : Vec2(-position, 0.0f);
}

// The inverse of ContentPosition: in landscape, position 160 and content (0, -160) stand for each
// other. Both must change sign together.
float CanvasAnimationScrollRect::PositionOfContent(Vec2 content_position) const {
  return vertical ? -content_position.y : -content_position.x;
}

void CanvasAnimationScrollRect::Scroll_position(float position) {
  axis.Position(position);
  ApplyPosition();
}

Vec2 CanvasAnimationScrollRect::Velocity() const {
  return vertical ? Vec2(0.0f, -axis.Velocity()) : Vec2(-axis.Velocity(), 0.0f);
}

void CanvasAnimationScrollRect::Velocity(Vec2 velocity) {
  // The content moves against the scroll position, so the sign flips here and back again in the
  // getter.
  axis.Velocity(vertical ? -velocity.y : -velocity.x);
}

void CanvasAnimationScrollRect::ApplyPosition() {
  eui::RectTransform* rect = content.Get();
  if (rect == nullptr) return;
  const Vec2 position = ContentPosition(axis.Position());
  // Writes only a changed position, so a strip at rest does not touch its rect every frame.
  if (rect->Anchored_position() != position) rect->Anchored_position(position);
}

void CanvasAnimationScrollRect::Detect() {
  CanvasAnimations* player = Player();
  if (player == nullptr) return;
  if (CanvasAnimationMarkerCollider* marker = player->animation_marker_collider.Get())
    marker->DetectFrames(player->Image_frames());
}

// Ends a drag or a snap at once and leaves the content where it stands. The flags are cleared by
// hand because Aim resets them only at its own end.
void CanvasAnimationScrollRect::Stop() {
  axis.Velocity(0.0f);
  if (dragging) axis.EndDrag();
  dragging = false;
  is_aiming = false;
  is_moving = false;
  is_touchig = false;
  aim_task.Stop();
  if (CanvasAnimations* player = Player()) {
    player->Slider_pixel_perfect_mode(false);
    if (CanvasAnimationMarkerCollider* marker = player->animation_marker_collider.Get())
      marker->Disable();
  }
}

void CanvasAnimationScrollRect::OnBeginDrag(eui::PointerEventData& event) {
  if (event.button != eui::PointerButton::Left || count == 0) return;
  // The start is kept in the viewport's local units, so travel is in UI units, and the viewport
  // does not move with the content. If mapping fails no drag begins, and later drag events are
  // ignored.
  if (!LocalPoint(event.position, drag_start_local)) return;
  // A snap still running would fight the pointer over the content's position.
  aim_task.Stop();
  dragging = true;
  axis.BeginDrag();
  is_aiming = false;
  is_moving = true;
  is_touchig = true;
  if (CanvasAnimations* player = Player()) {
    player->UpdateUIPauseOnly();
    player->Slider_pixel_perfect_mode(true);
    if (CanvasAnimationMarkerCollider* marker = player->animation_marker_collider.Get())
      marker->Enable();
  }
}

void CanvasAnimationScrollRect::OnDrag(eui::PointerEventData& event) {
  Vec2 local;
  if (!dragging || !LocalPoint(event.position, local)) return;
  // Measured from the start of the drag, not from the last event. In landscape a pointer 30 units
  // up gives the axis -30, which moves the content up.
  const Vec2 travel = local - drag_start_local;
  // The content follows the pointer.
  axis.Drag(vertical ? -travel.y : -travel.x);
  ApplyPosition();
  is_aiming = false;
  is_moving = true;
  if (CanvasAnimations* player = Player()) {
    player->UpdateUIPauseOnly();
    if (CanvasAnimationMarkerCollider* marker = player->animation_marker_collider.Get())
      marker->Enable();
  }
  Detect();
}

void CanvasAnimationScrollRect::OnEndDrag(eui::PointerEventData& event) {
  if (event.button != eui::PointerButton::Left || !dragging) return;
  dragging = false;
  is_touchig = false;
  axis.EndDrag();
  AimSlider();
}

void CanvasAnimationScrollRect::OnScroll(eui::PointerEventData& event) {
  if (count == 0) return;
  const Vec2 wheel = event.scroll_delta;
  // The vertical wheel wins and a sideways one counts only when y is 0. A wheel of (0, -1) or (1,
  // 0) gives -1, which steps to the next picture.
  const float amount = wheel.y != 0.0f ? wheel.y : -wheel.x;
  if (amount == 0.0f) return;
  // The wheel turned towards the user shows the next picture.
  if (CanvasAnimations* player = Player()) player->StepFramesSlider(amount < 0.0f ? 1 : -1);
}

void CanvasAnimationScrollRect::AimSlider() {
  // Only one snap may run, since each would write the position.
  aim_task.Stop();
  aim_task = StartTask(Aim());
}

engine::Task CanvasAnimationScrollRect::Aim() {
  is_aiming = true;
  is_moving = true;
  CanvasAnimations* player = Player();
  const float aim_velocity = player ? player->slider_aim_velocity : 100.0f;
  // Coasting: the physics of the late update move the strip meanwhile.
  while (is_aiming) {
    const Vec2 velocity = Velocity();
    // One component is zero on either layout, so this compares the speed along the strip. With a
    // limit of 100, a strip at 140 coasts on and one at 90 goes on to the glide.
    if (std::abs(velocity.x) < aim_velocity && std::abs(velocity.y) < aim_velocity) {
      player = Player();
      // The target is chosen once, after the strip has slowed, so the glide does not change its
      // mind between pictures.
      target_position =
          player ? player->GetNearestSliderNormalizedPosition() : ContentPosition(axis.Position());
      eui::RectTransform* rect = content.Get();
      current_position = rect ? rect->Anchored_position() : ContentPosition(axis.Position());
      // Zero velocity while aiming is what makes OnLateUpdate leave the axis to this task.
      axis.Velocity(0.0f);
      break;
    }
    co_await engine::NextFrame();
  }
  while (is_aiming) {
    player = Player();
    const float lerp_speed = player ? player->slider_lerp_speed : 10.0f;
    const float stop_distance = player ? player->slider_stop_distance : 5.0f;
    // Covers a share of the remaining gap: speed 10 over 0.02 s gives 0.2, so a gap of 100 shrinks
    // to 80. The clamp to 1 makes a long frame land on the target instead of passing it.
    const float t = std::clamp(World().Time().Unscaled_delta_time() * lerp_speed, 0.0f, 1.0f);
    current_position += (target_position - current_position) * t;
    const Vec2 difference = glm::abs(target_position - current_position);
    if (difference.x < stop_distance && difference.y < stop_distance) {
      // The shrinking steps alone would only creep closer, so within the stop distance the strip
      // is set exactly on the target. Then the model is paused and pixel perfect mode ends.
      axis.Position(PositionOfContent(target_position));
      ApplyPosition();
      if (eui::RectTransform* rect = content.Get()) rect->Anchored_position(target_position);
      ModelsControl* control = ModelsControl::Instance(World());
      if (Model* model = control ? control->Current_model() : nullptr) model->Pause();
      if (player != nullptr) player->Slider_pixel_perfect_mode(false);
      break;
    }
    axis.Position(PositionOfContent(current_position));
    ApplyPosition();
    co_await engine::NextFrame();
  }
  is_aiming = false;
  is_moving = false;
}

void CanvasAnimationScrollRect::OnLateUpdate() {
  if (content.Get() == nullptr || count == 0) return;
  // While snapping the task places the content itself.
  if (!is_aiming || axis.Velocity() != 0.0f) {
    // Runs when idle, dragged or coasting. Unscaled time keeps the strip moving when game time is
    // slowed or stopped.
    axis.Step(World().Time().Unscaled_delta_time());
    ApplyPosition();
  }
  // Comes after the step so that the marker tests this frame's position, and it covers the glide
  // too, as Aim does no detection itself.
  if (is_moving) Detect();
}

}  // namespace orvant::velmora
