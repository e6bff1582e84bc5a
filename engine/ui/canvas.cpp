/*
 * Sizes canvases to the window and works out how many pixels one UI unit covers. Enabling a canvas
 * sizes it at once and registers it with the UiSystem if the world has one; disabling unregisters
 * it. UpdateScreen takes the factor from the object's CanvasScaler and writes it into a root
 * canvas's transform, while a nested canvas only copies its root's factor.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace velmora::engine::ui {

float CanvasScaler::ComputeScaleFactor(IVec2 screen_size, float pixel_density) const {
  switch (scale_mode) {
    case ScaleMode::Constant_pixel_size:
      // The floor keeps the factor above zero, because UpdateScreen divides the window size by it.
      return std::max(1e-3f, scale_factor * (use_pixel_density ? pixel_density : 1.0f));
    case ScaleMode::Scale_with_screen_size: {
      if (reference_resolution.x <= 0.0f || reference_resolution.y <= 0.0f || screen_size.x <= 0 ||
          screen_size.y <= 0) {
        return 1.0f;
      }
      // Blending logarithms treats doubling and halving as equal and opposite: with an 800x600
      // reference, a 1600x300 window gives w = 1 and h = -1, so a match of 0.5 yields 2^0 = 1,
      // where averaging the plain ratios would give 1.25.
      const float w = std::log2(static_cast<float>(screen_size.x) / reference_resolution.x);
      const float h = std::log2(static_cast<float>(screen_size.y) / reference_resolution.y);
      const float match = std::clamp(match_width_or_height, 0.0f, 1.0f);
      return std::exp2(w + (h - w) * match);
    }
  }
  return 1.0f;
}

bool Canvas::Is_root_canvas() const {
  engine::Transform* parent = Transform().Parent();
  return parent == nullptr || parent->Object().GetComponentInParent<Canvas>() == nullptr;
}

Canvas& Canvas::Root_canvas() {
  Canvas* root = this;
  for (engine::Transform* t = Transform().Parent(); t != nullptr; t = t->Parent()) {
    // Keeps overwriting on the way up, so the outermost canvas wins.
    if (auto* c = t->Object().GetComponent<Canvas>()) root = c;
  }
  return *root;
}

RectTransform& Canvas::Rect_transform() { return RequireRectTransform(Object()); }

void Canvas::OnCreated() { RequireRectTransform(Object()); }

void Canvas::OnEnabled() {
  // Sized at once, so layout queries before the first frame see the window.
  UpdateScreen(World().Input().window_size, World().Input().pixel_density);
  if (auto* system = World().Instances().Get<UiSystem>()) system->RegisterCanvas(*this);
}

void Canvas::OnDisabled() {
  if (auto* system = World().Instances().Get<UiSystem>()) system->UnregisterCanvas(*this);
}

void Canvas::UpdateScreen(IVec2 screen_size, float pixel_density) {
  screen_size_ = screen_size;
  if (!Is_root_canvas()) {
    // Reads the root's stored factor, so it is current only once the root has been updated for
    // this window.
    scale_factor_ = Root_canvas().Scale_factor();
    return;
  }
  const auto* scaler = Object().GetComponent<CanvasScaler>();
  scale_factor_ = scaler != nullptr ? scaler->ComputeScaleFactor(screen_size, pixel_density) : 1.0f;
  // The canvas's centre sits at the window's centre (in world space, which for
  // UI is canvas pixels); its rect is the window in UI units; its scale turns
  // units into pixels. A root canvas under a plain object assumes that object
  // is unscaled.
  const Vec2 size_px(static_cast<float>(screen_size.x), static_cast<float>(screen_size.y));
  const Vec3 position(size_px * 0.5f, 0.0f);
  const Vec3 scale(scale_factor_, scale_factor_, 1.0f);
  engine::Transform& t = Transform();
  if (t.Position() != position) t.Position(position);
  if (t.Local_scale() != scale) t.Local_scale(scale);
  if (t.Local_rotation() != IdentityQuat()) t.Local_rotation(IdentityQuat());
  // A 1600x1200 window at factor 2 gives an 800x600 rect starting at (-400, -300).
  const Vec2 size_units = size_px / scale_factor_;
  Rect_transform().DriveRect(
      Rect{-size_units.x * 0.5f, -size_units.y * 0.5f, size_units.x, size_units.y});
}

}  // namespace velmora::engine::ui
