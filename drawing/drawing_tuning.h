#pragma once

// The tuning values the drawing elements read from their controller, the
// enumerations they share, and the orthographic drawing camera that maps the
// drawing plane onto the frozen picture. Lengths are world units of the drawing
// plane; the camera turns them into pixels.

#include <algorithm>
#include <string_view>

#include "engine/core/math.h"

namespace orvant::velmora::modules::drawing {

using ::velmora::engine::Vec2;
using ::velmora::engine::Vec3;
using ::velmora::engine::Vec4;

enum class DrawingElementType {
  None = 0,
  Arc = 1,
  Text = 2,
  Curve = 3,
  Line = 4,
  Rectangle = 5,
  Eraser = 6,
  Ellipse = 7,
  Arrow = 8,
  Angle = 9,
  Angle_measured = 10,
};

// " (Line)", " (Angle Measured)"…; empty for None.
std::string_view DrawingElementTypeSuffix(DrawingElementType type);
// "Line", "Angle_measured"…, the member names (the saved document uses them).
std::string_view DrawingElementTypeName(DrawingElementType type);
DrawingElementType DrawingElementTypeFromName(std::string_view name);

enum class EditingMarkerType { Invisible = 0, Editing = 1, Movement = 2 };
enum class SelectionMode { Editing = 0, Erasing = 1 };

struct DrawingTuning {
  float symmetric_shapes_draw_angle = 45.0f;     // degrees
  float symmetric_shapes_draw_threshold = 5.0f;  // degrees, half-width of the snapping window
  float render_distance_to_camera = 0.1f;
  float min_rect_size = 0.1f;
  float min_ray_size = 0.2f;
  float min_line_width = 0.005f;
  float min_arc_radius = 0.1f;
  float min_arrowhead_size = 0.03f;
  float min_arrowhead_angle = 60.0f;  // degrees
  int circle_segmets = 360;
  float min_circle_radius = 0.01f;
  float angle_value_offset = 0.035f;
  int min_font_size = 44;
  bool adapt_borders_to_text_area = true;
  float selection_collider_width = 0.05f;
  float selection_collider_height = 0.05f;
  float editing_collider_width = 0.1f;
  float editing_collider_height = 0.1f;
  float erasing_collider_width = 0.005f;
  float erasing_collider_height = 0.005f;
  // Reach of the eraser's cursor (the world radius of its circle).
  float eraser_radius = 0.03f;
  // Height in pixels of the measured angle's value label.
  float angle_value_label_height = 30.0f;
};

// The drawing camera: orthographic, at the world origin looking along +Z, so a
// world point (x, y, z) shows at the same pixel for every z. Pixels have their
// origin at the bottom left of the picture, y up. The orthographic size spans
// the picture's shorter side, so strokes keep their thickness and shapes their
// size when the phone turns between landscape and portrait.
struct DrawingCamera {
  Vec2 viewport{1280.0f, 720.0f};  // pixels
  float orthographic_size = 0.5f;  // half the shorter side of the view, world units

  float Pixels_per_unit() const {
    return std::min(viewport.x, viewport.y) / (2.0f * orthographic_size);
  }
  // The world point at depth 0 under the pixel.
  Vec3 ScreenToWorldPoint(Vec2 pixel) const {
    const Vec2 world = (pixel - 0.5f * viewport) / Pixels_per_unit();
    return {world.x, world.y, 0.0f};
  }
  Vec2 WorldToScreenPoint(Vec3 world) const {
    return Vec2(world.x, world.y) * Pixels_per_unit() + 0.5f * viewport;
  }
};

}  // namespace orvant::velmora::modules::drawing
