/*
 * Drives a marker that follows a touch and fades out after it. Show activates, resets and places
 * the marker, MoveTo converts screen positions to canvas units, and Hide starts a task that
 * applies the look frame by frame and finally deactivates the marker. The calls steer a running
 * task through hiding_in_progress and the fade number.
 */
#include "ui/touch_visualization.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "ui/canvas_base.h"
#include "ui/debug_manager.h"

namespace orvant::velmora::modules::generic {

using engine::Vec2;

void TouchVisualization::OnCreated() { TakeReferences(); }

void TouchVisualization::OnEnabled() { TakeReferences(); }

void TouchVisualization::TakeReferences() {
  // Fills only references that are unset, so ones assigned from outside are kept.
  if (!touch_transform) touch_transform = Object().GetComponent<engine::ui::RectTransform>();
  if (!touch_image) {
    if (engine::ui::RectTransform* placement = touch_transform.Get()) {
      touch_image = placement->Object().GetComponent<engine::ui::Image>();
    }
  }
}

// Without an alpha curve the marker fades evenly from opaque to clear; without a size curve its
// size is left alone.
void TouchVisualization::ApplyLook(float alpha_time, float size_time) {
  if (engine::ui::Image* image = touch_image.Get()) {
    const float alpha =
        touch_alpha_curve.Empty() ? 1.0f - alpha_time : touch_alpha_curve.Evaluate(alpha_time);
    image->Color(engine::Vec4(touch_color.r, touch_color.g, touch_color.b, alpha));
  }
  engine::ui::RectTransform* placement = touch_transform.Get();
  if (placement != nullptr && !touch_size_curve.Empty()) {
    const float size = touch_size_curve.Evaluate(size_time);
    placement->SetSizeWithCurrentAnchors(engine::ui::RectAxis::Horizontal, size);
    placement->SetSizeWithCurrentAnchors(engine::ui::RectAxis::Vertical, size);
  }
}

void TouchVisualization::Show(Vec2 touch_position) {
  TakeReferences();
  if (engine::ui::RectTransform* placement = touch_transform.Get()) {
    placement->Object().SetActive(true);
  }
  ApplyLook(0.0f, 0.0f);
  hiding_in_progress = false;  // a running fade ends at its next step
  MoveTo(touch_position);
}

Vec2 TouchVisualization::Canvas_to_screen_ratio() {
  if (DebugManager* debug = DebugManager::Instance(World())) {
    return debug->Canvas_to_screen_ratio();
  }
  // Without a debug manager the nearest canvas at or above this object gives the ratio; with none,
  // screen and canvas units count as equal.
  for (engine::Transform* t = &Transform(); t != nullptr; t = t->Parent()) {
    if (auto* canvas = t->Object().GetComponent<CanvasBase>())
      return canvas->Canvas_to_screen_ratio();
  }
  return Vec2(1.0f);
}

void TouchVisualization::MoveTo(Vec2 touch_position) {
  engine::ui::RectTransform* placement = touch_transform.Get();
  if (placement == nullptr) return;
  // With a ratio of 0.5, a touch at (800, 400) becomes (400, 200); for a marker anchored at the
  // centre of a 1000 by 600 parent the result is (-100, -100).
  Vec2 position = touch_position * Canvas_to_screen_ratio();
  // Canvas units from the parent's bottom left; a marker anchored elsewhere in
  // its parent (the console centres them) is moved by that anchor's offset.
  if (engine::ui::RectTransform* parent = placement->Parent_rect()) {
    // The parent's size is read next, so its layout has to be up to date.
    parent->EnsureLayout();
    position -= placement->Anchor_min() * parent->Rect().Size();
  }
  placement->Anchored_position(position);
}

void TouchVisualization::Hide(Vec2 /*touch_position*/) {
  if (hiding_in_progress || !Can_run_tasks()) return;
  engine::ui::RectTransform* placement = touch_transform.Get();
  if (placement == nullptr || !placement->Object().Active_in_hierarchy()) return;
  hiding_in_progress = true;
  // If Show and Hide both run before the old task resumes, the flag is true again; only the new
  // number tells that task it has been replaced.
  StartTask(Hiding(++fade_));
}

engine::Task TouchVisualization::Hiding(std::uint64_t fade) {
  // A zero or negative time skips the loop, and with it the division by duration.
  const float duration = touch_time > 0.0f ? touch_time : 0.0f;
  for (float t = 0.0f; t < duration; t += World().Time().Unscaled_delta_time()) {
    if (!hiding_in_progress || fade != fade_) co_return;  // shown again
    ApplyLook(t / duration, t / duration);
    co_await engine::NextFrame();
  }
  if (!hiding_in_progress || fade != fade_) co_return;
  // The loop stops short of the full duration, so the end of each curve is applied here.
  ApplyLook(touch_alpha_curve.Empty() ? 1.0f : touch_alpha_curve.Last_key_time(),
            touch_size_curve.Empty() ? 1.0f : touch_size_curve.Last_key_time());
  hiding_in_progress = false;
  if (engine::ui::RectTransform* placement = touch_transform.Get()) {
    placement->Object().SetActive(false);
  }
}

}  // namespace orvant::velmora::modules::generic
