/*
 * Translates element types to display suffixes and names, and names back to types, by searching
 * one shared table.
 */
#include "drawing/drawing_tuning.h"

#include <array>
#include <utility>

namespace orvant::velmora::modules::drawing {

namespace {
struct TypeNames {
  DrawingElementType type;
  std::string_view name;
  std::string_view suffix;
};
// None has no row, and the fallbacks below rely on that. Names are what a saved document holds, so
// respelling one makes documents written earlier read back as None.
constexpr std::array<TypeNames, 10> kTypeNames{{
    {DrawingElementType::Arc, "Arc", " (Arc)"},
    {DrawingElementType::Text, "Text", " (Text)"},
    {DrawingElementType::Curve, "Curve", " (Curve)"},
    {DrawingElementType::Line, "Line", " (Line)"},
    {DrawingElementType::Rectangle, "Rectangle", " (Rectangle)"},
    {DrawingElementType::Eraser, "Eraser", " (Eraser)"},
    {DrawingElementType::Ellipse, "Ellipse", " (Ellipse)"},
    {DrawingElementType::Arrow, "Arrow", " (Arrow)"},
    {DrawingElementType::Angle, "Angle", " (Angle)"},
    {DrawingElementType::Angle_measured, "Angle_measured", " (Angle Measured)"},
}};
}  // namespace

// The views point at string literals, so they stay valid for the whole run.
std::string_view DrawingElementTypeSuffix(DrawingElementType type) {
  for (const TypeNames& entry : kTypeNames) {
    if (entry.type == type) return entry.suffix;
  }
  return {};
}

std::string_view DrawingElementTypeName(DrawingElementType type) {
  for (const TypeNames& entry : kTypeNames) {
    if (entry.type == type) return entry.name;
  }
  return "None";
}

// The match is exact and case-sensitive: "Line" gives Line, while "line" or "None" finds no row
// and gives None.
DrawingElementType DrawingElementTypeFromName(std::string_view name) {
  for (const TypeNames& entry : kTypeNames) {
    if (entry.name == name) return entry.type;
  }
  return DrawingElementType::None;
}

}  // namespace orvant::velmora::modules::drawing
