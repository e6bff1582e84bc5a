/*
 * Shapes an ellipse from two semi-axis vectors and samples its outline for both drawing and
 * picking. Dragging the radius handle goes through ChangeShape, which replaces the main vector
 * and, within a band of angles, the additional one too. EllipsePoints uses both lengths but takes
 * the turn from the main vector, so the direction of the additional vector has no effect on the
 * outline. The centre handle moves the position and also carries the mark that shows when the
 * shape has snapped to a circle.
 */
#include "drawing/drawing_element_ellipse.h"

#include <cmath>
#include <utility>

#include "drawing/drawing_board.h"

namespace orvant::velmora::modules::drawing {

namespace {
Vec3 Turned(Vec3 v, float degrees) {
  return ::velmora::engine::AngleAxis(degrees, ::velmora::engine::axis::kForward) * v;
}
}  // namespace

DrawingElementEllipse::DrawingElementEllipse(DrawingBoard& board, std::string name)
    : DrawingElement(board, DrawingElementType::Ellipse, std::move(name)),
      ellipse_state_(std::make_unique<EllipseState>()) {
  editing_point_center_ = AddEditingPoint(EditingMarkerType::Movement, -1);
  editing_point_radius_ = AddEditingPoint(EditingMarkerType::Editing, -1);
  ellipse_state_->virtual_scale = board.Current_virtual_scale_element();
  ellipse_state_->Line_color = board.Current_element_color();
  const Vec3 radius(Tuning().min_circle_radius, 0.0f, 0.0f);
  // The two vectors have equal length, so the starting shape is a circle of the minimum radius.
  ellipse_state_->Local_main_semi_axle_vector = Turned(radius, -45.0f);
  ellipse_state_->Local_additional_semi_axle_vector = Turned(radius, 45.0f);
}

void DrawingElementEllipse::Start() {
  // Must come before the handle is made active: until it is true, OnActivateEditingPoint leaves
  // the process unchanged.
  started_ = true;
  Active_editing_point(editing_point_radius_);
}

void DrawingElementEllipse::OnActivateEditingPoint(int index) {
  if (!started_ || index < 0) return;
  Process(index == editing_point_center_ ? ChangingProcess::Position : ChangingProcess::Geometry);
}

void DrawingElementEllipse::OnFinalizeEditing() {
  Point(editing_point_center_).features_shown = false;
}

bool DrawingElementEllipse::EditingColliderEnabled(int index) const {
  // The centre handle can be picked only while the element is selected; this adds no such
  // condition for the radius handle.
  return index != editing_point_center_ || Is_selected();
}

void DrawingElementEllipse::ActivateElement(Vec3 position) {
  ellipse_state_->position = AdaptAccessoryPoint(position);
  DrawingElement::ActivateElement(position);
}

void DrawingElementEllipse::ChangePosition(Vec3 position) {
  if (Active_editing_point() != editing_point_center_) return;
  ellipse_state_->position = AdaptAccessoryPoint(position);
}

void DrawingElementEllipse::ChangeShape(Vec3 position) {
  if (Active_editing_point() != editing_point_radius_) return;
  // The mark is cleared on each drag step and set again below only if the step falls in the
  // snapping band.
  Point(editing_point_center_).features_shown = false;
  Vec3 main = LocalTouchPoint(position);
  main.z = 0.0f;
  const float min_radius = Tuning().min_circle_radius;
  const float length = glm::length(main);
  // Short drags are stretched to the minimum radius with their direction kept: with a minimum of
  // 2, (0.6, 0.8) has length 1 and becomes (1.2, 1.6). A drag of zero length has no direction to
  // stretch, so it passes unchanged and the division is avoided.
  if (length * length < min_radius * min_radius && length > 0.0f) {
    main *= min_radius / length;
  }
  ellipse_state_->Local_main_semi_axle_vector = main;
  const float below = -MakeNormalizedAngleFromLocalRay(main);
  const float centre = Tuning().symmetric_shapes_draw_angle;
  const float threshold = Tuning().symmetric_shapes_draw_threshold;
  // The bounds are exclusive. With a centre of 45 and a threshold of 5, a main axis at -43° gives
  // 43 and snaps, while one at -40° gives 40 and does not. Outside the band the additional axis
  // keeps its last length: pulling to length 3 inside it and then swinging to length 5 at 0° gives
  // semi-axes of 5 and 3.
  if (centre - threshold < below && below < centre + threshold) {
    Point(editing_point_center_).features_shown = true;
    ellipse_state_->Local_additional_semi_axle_vector = main;
  }
}

void DrawingElementEllipse::ChangeRadiusEditingPointPosition(Vec2 screen_position,
                                                             bool assign_as_active_editing_point) {
  Vec3 main = AdaptAccessoryPoint(Board().Camera().ScreenToWorldPoint(screen_position)) -
              ellipse_state_->position;
  main.z = 0.0f;
  ellipse_state_->Local_main_semi_axle_vector = main;
  if (assign_as_active_editing_point) Active_editing_point(editing_point_radius_);
  // The new axis is applied at once here, whereas ChangeShape leaves the update to its caller.
  UpdateElement();
}

float DrawingElementEllipse::Main_axis_angle() const {
  return MakeNormalizedAngleFromLocalRay(ellipse_state_->Local_main_semi_axle_vector);
}

std::vector<Vec3> DrawingElementEllipse::EllipsePoints() const {
  const float a = glm::length(ellipse_state_->Local_main_semi_axle_vector);
  const float b = glm::length(ellipse_state_->Local_additional_semi_axle_vector);
  // At least one segment, since n is a divisor and a modulus below.
  const int n = std::max(1, Tuning().circle_segmets);
  const float turn = Main_axis_angle();
  std::vector<Vec3> points;
  points.reserve(static_cast<std::size_t>(n) + 1);
  for (int k = 0; k <= n; ++k) {
    // Taking k modulo n makes the last point use angle 0 again, so it equals the first exactly
    // instead of differing by rounding at 360°.
    const float theta =
        static_cast<float>(k % n) * 360.0f / static_cast<float>(n) * ::velmora::engine::kDegToRad;
    // The point is placed on an upright ellipse with the main axis to the right, then turned as a
    // whole.
    points.push_back(Turned(Vec3(a * std::cos(theta), b * std::sin(theta), 0.0f), turn));
  }
  return points;
}

void DrawingElementEllipse::UpdateElement() {
  if (Object_active() && Process() != ChangingProcess::Deleted) outline_enabled_ = true;
  if (Object_active()) {
    // Copies the main axis's turn into the state's z angle and keeps x and y. EllipsePoints does
    // not read it back; it works from the vector.
    ellipse_state_->Local_euler_angles = {ellipse_state_->Local_euler_angles.x,
                                          ellipse_state_->Local_euler_angles.y,
                                          ::velmora::engine::WrapDegrees(Main_axis_angle())};
  }
  DrawingElement::UpdateElement();
}

void DrawingElementEllipse::InitializeElement(const ChangingState& new_state,
                                              ChangingProcess final_process) {
  ellipse_state_->GetValuesFrom(new_state);
  DrawingElement::InitializeElement(new_state, final_process);
}

void DrawingElementEllipse::UpdateEditingPoints() {
  Point(editing_point_center_).local_position = Vec3(0.0f);
  Point(editing_point_radius_).local_position = ellipse_state_->Local_main_semi_axle_vector;
}

std::vector<StrokePath> DrawingElementEllipse::BuildStrokePaths(const DrawingCamera& camera) const {
  std::vector<Vec3> points = EllipsePoints();
  points.pop_back();  // the closed stroke joins the last point to the first itself
  return {MakeStroke(points, true, ellipse_state_->Line_color, camera)};
}

void DrawingElementEllipse::CollectSelectionColliders(std::vector<SelectionCollider>& out) const {
  // Chords of 18° with the defaults, each a quarter longer so that neighbours overlap.
  const std::vector<Vec3> points = EllipsePoints();
  const int n = static_cast<int>(points.size()) - 1;
  // 100 segments give a step of 5 and 20 chords; 10 segments would give 0, so the step is raised
  // to 1, without which the loop would never advance.
  const int step = std::max(1, n / kSelectionColliderSegments);
  for (int k = step; k <= n; k += step) {
    out.push_back(SegmentCollider(points[static_cast<std::size_t>(k - step)],
                                  points[static_cast<std::size_t>(k)], SelectionMode::Editing,
                                  1.25f));
  }
}

}  // namespace orvant::velmora::modules::drawing
