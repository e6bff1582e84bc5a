#pragma once

// A textured, coloured quad in the local XY plane of its object, facing the
// object's -Z (towards a camera looking along the object's +Z).

#include <memory>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace velmora::engine::render {

class SpriteRenderer : public Component {
 public:
  // Starts with its own "Transparent" material.
  SpriteRenderer();

  // 0 draws the material's main texture (white when it has none).
  TextureId Texture() const { return texture_; }
  void Texture(TextureId texture) { texture_ = texture; }
  Vec4 Color() const { return color_; }
  void Color(Vec4 color) { color_ = color; }
  // World units before the object's scale.
  Vec2 Size() const { return size_; }
  void Size(Vec2 size) { size_ = size; }
  // The point of the quad (0..1 of its size from the bottom-left) at the object's origin.
  Vec2 Pivot() const { return pivot_; }
  void Pivot(Vec2 pivot) { pivot_ = pivot; }
  // u, v, width, height of the texture shown (v from the top).
  Vec4 Uv_rect() const { return uv_rect_; }
  void Uv_rect(Vec4 rect) { uv_rect_ = rect; }
  const std::shared_ptr<render::Material>& Material() const { return material_; }
  void Material(std::shared_ptr<render::Material> material) { material_ = std::move(material); }

  SpriteItem MakeItem() const;

  // Enlist with and leave the World's render system.
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  TextureId texture_ = TextureId::Null;
  Vec4 color_{1.0f};
  Vec2 size_{1.0f};
  Vec2 pivot_{0.5f};
  Vec4 uv_rect_{0.0f, 0.0f, 1.0f, 1.0f};
  std::shared_ptr<render::Material> material_;
};

}  // namespace velmora::engine::render
