/*
 * Turns two local rays and a radius into a polyline along the smaller sweep between them, then
 * hands it on as one open stroke. Start_angle and Sweep read the rays, ArcPoints steps from one to
 * the other, and BuildStrokePaths passes the points to MakeStroke. The points are worked out from
 * the state on each call, so a ray or radius set beforehand is what they follow.
 */
#include "drawing/drawing_element_arc.h"

#include <cmath>
#include <utility>

#include "drawing/drawing_board.h"

namespace orvant::velmora::modules::drawing {

DrawingElementArc::DrawingElementArc(DrawingBoard& board, std::string name)
    : DrawingElement(board, DrawingElementType::Arc, std::move(name)),
      arc_state_(std::make_unique<ArcState>()) {
  arc_state_->virtual_scale = board.Current_virtual_scale_element();
}

float DrawingElementArc::Start_angle() const {
  return MakeNormalizedAngleFromLocalRay(arc_state_->Local_vector_start);
}

float DrawingElementArc::Sweep() const {
  return SignedSweep(arc_state_->Local_vector_start, arc_state_->Local_vector_end);
}

std::vector<Vec3> DrawingElementArc::ArcPoints() const {
  const float a = Start_angle();
  const float sweep = Sweep();
  // A thousandth of a point of slack: rays at whole degrees come back from the
  // trigonometry a few millionths short.
  const int n = static_cast<int>(
      std::abs(sweep) * static_cast<float>(Tuning().circle_segmets) / 360.0f + 1e-3f);
  std::vector<Vec3> points;
  points.reserve(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    // With 72 segments and a sweep of -20° from 10°, n is 4 and the points fall at 10°, 5°, 0°,
    // -5° and -10°. A sweep too small for one step leaves n at 0; the start angle then stands
    // alone, which avoids dividing by zero.
    const float theta = (n == 0 ? a : a + static_cast<float>(k) * sweep / static_cast<float>(n)) *
                        ::velmora::engine::kDegToRad;
    points.emplace_back(arc_state_->Radius * std::cos(theta), arc_state_->Radius * std::sin(theta),
                        0.0f);
  }
  return points;
}

void DrawingElementArc::UpdateElement() {
  if (Object_active() && Process() != ChangingProcess::Deleted) outline_enabled_ = true;
  DrawingElement::UpdateElement();
}

void DrawingElementArc::InitializeElement(const ChangingState& new_state,
                                          ChangingProcess final_process) {
  arc_state_->GetValuesFrom(new_state);
  DrawingElement::InitializeElement(new_state, final_process);
}

std::vector<StrokePath> DrawingElementArc::BuildStrokePaths(const DrawingCamera& camera) const {
  const std::vector<Vec3> points = ArcPoints();
  return {MakeStroke(points, false, arc_state_->Line_color, camera)};
}

}  // namespace orvant::velmora::modules::drawing
