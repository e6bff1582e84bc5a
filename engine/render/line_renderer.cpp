/*
 * Turns a polyline and its style settings into a LineItem that borrows this component's arrays
 * instead of owning copies. Resizing or replacing those vectors invalidates an item made earlier,
 * so MakeItem has to run again after such a change.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/check.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/render_system.h"

namespace velmora::engine::render {

// Create returns a material even on failure, so material_ starts out non-null.
LineRenderer::LineRenderer() : material_(Material::Create("Transparent").material) {}

void LineRenderer::Position_count(int count) {
  VELMORA_CHECK_OR_RETURN(count >= 0);
  positions_.resize(static_cast<size_t>(count), Vec3(0.0f));
}

Vec3 LineRenderer::GetPosition(int index) const {
  VELMORA_CHECK_OR_RETURN(index >= 0 && index < Position_count(), Vec3(0.0f));
  return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPosition(int index, Vec3 position) {
  VELMORA_CHECK_OR_RETURN(index >= 0 && index < Position_count());
  positions_[static_cast<size_t>(index)] = position;
}

LineItem LineRenderer::MakeItem() {
  LineItem item;
  item.points = positions_;
  item.local_to_world = use_world_space_ ? Mat4(1.0f) : Transform().Local_to_world();
  item.colors = colors_;
  item.start_color = start_color_;
  item.end_color = end_color_;
  // The scaled widths live in a member because the item's span outlives this call. Widths {1, 2}
  // with multiplier 0.5 give {0.5, 1}; empty widths stay empty, leaving the start and end widths
  // to apply.
  scaled_widths_.resize(widths_.size());
  for (size_t i = 0; i < widths_.size(); ++i) scaled_widths_[i] = widths_[i] * width_multiplier_;
  item.widths = scaled_widths_;
  item.start_width = start_width_ * width_multiplier_;
  item.end_width = end_width_ * width_multiplier_;
  item.loop = loop_;
  item.alignment = alignment_;
  item.plane_normal = Transform().Forward();
  item.material = material_.get();
  item.layer = Object().Layer();
  item.receive_shadows = receive_shadows_;
  return item;
}

void LineRenderer::OnEnabled() { RenderSystem::Enlist(*this); }

void LineRenderer::OnDisabled() { RenderSystem::Delist(*this); }

}  // namespace velmora::engine::render
