#pragma once

// Image: a coloured rect, optionally textured with a sprite. Sliced images keep
// their borders (in sprite pixels) at constant size and stretch the middle,
// for buttons and panels; filled images draw a fraction of themselves
// (progress bars).

#include "engine/render/render_types.h"
#include "engine/ui/graphic.h"

namespace velmora::engine::ui {

struct Sprite {
  render::TextureId texture = render::TextureId::Null;  // null: plain white
  Vec4 uv_rect{0.0f, 0.0f, 1.0f, 1.0f};                 // u, v (from the top), width, height
  Vec2 pixel_size{0.0f};                                // pixels of the uv rect, for borders
  Vec4 border{0.0f};                                    // left, bottom, right, top in sprite pixels
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic {
 public:
  Sprite sprite;
  ImageType type = ImageType::Simple;
  FillMethod fill_method = FillMethod::Horizontal;
  float fill_amount = 1.0f;                 // 0..1
  bool fill_from_end = false;               // fill from the right / top instead of left / bottom
  float pixels_per_unit_multiplier = 1.0f;  // sprite pixels per UI unit, for borders

  void Populate(UiGeometry& geometry, UiSystem& system) override;
};

}  // namespace velmora::engine::ui
