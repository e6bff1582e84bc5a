/*
 * Packs a sprite component's settings and its object's transform and layer into a draw item, and
 * enlists the component with the render system while it is enabled.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/render_system.h"

namespace velmora::engine::render {

SpriteRenderer::SpriteRenderer() : material_(Material::Create("Transparent").material) {}

SpriteItem SpriteRenderer::MakeItem() const {
  SpriteItem item;
  item.world = Transform().Local_to_world();
  item.size = size_;
  item.pivot = pivot_;
  item.texture = texture_;
  item.uv_rect = uv_rect_;
  item.color = color_;
  // A borrowed pointer: the item must not be used after this material is released.
  item.material = material_.get();
  item.layer = Object().Layer();
  return item;
}

void SpriteRenderer::OnEnabled() { RenderSystem::Enlist(*this); }

void SpriteRenderer::OnDisabled() { RenderSystem::Delist(*this); }

}  // namespace velmora::engine::render
