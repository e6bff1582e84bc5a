#pragma once

// RawImage: a texture shown as it is (a camera's render target, a picture).

#include "engine/render/render_types.h"
#include "engine/ui/graphic.h"

namespace velmora::engine::ui {

class RawImage : public Graphic {
 public:
  render::TextureId texture = render::TextureId::Null;
  Vec4 uv_rect{0.0f, 0.0f, 1.0f, 1.0f};  // u, v (from the top), width, height

  void Populate(UiGeometry& geometry, UiSystem& system) override;
};

}  // namespace velmora::engine::ui
