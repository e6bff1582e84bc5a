#pragma once

// CanvasScaler: how many pixels one UI unit is on a root canvas.
//  - Constant_pixel_size: scale_factor pixels per unit, times the pixel density
//    when use_pixel_density is set (so a layout looks the same size on a
//    high-density screen);
//  - Scale_with_screen_size: the window compared with the reference resolution,
//    width and height blended in log space by match_width_or_height (0 = width
//    decides, 1 = height decides), as phone layouts are authored.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace velmora::engine::ui {

enum class ScaleMode { Constant_pixel_size, Scale_with_screen_size };

class CanvasScaler : public Component {
 public:
  ScaleMode scale_mode = ScaleMode::Constant_pixel_size;
  float scale_factor = 1.0f;
  bool use_pixel_density = false;
  Vec2 reference_resolution{800.0f, 600.0f};
  float match_width_or_height = 0.0f;

  float ComputeScaleFactor(IVec2 screen_size, float pixel_density) const;
};

}  // namespace velmora::engine::ui
