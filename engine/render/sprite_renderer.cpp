#include "engine/render/sprite_renderer.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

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
  item.material = material_.get();
  item.layer = Object().Layer();
  return item;
}

}  // namespace velmora::engine::render
