/*
 * Shapes a straight segment and its variant with an arrowhead. The state object holds the
 * geometry: activation and handle drags write it, and handles, strokes and colliders are derived
 * from it. Start() must run before activating a handle counts as a geometry change. The arrow
 * works on the same state object as the line beneath it and adds a second stroke for its head.
 */
#include "drawing/drawing_element_line.h"

#include <array>
#include <utility>

#include "drawing/drawing_board.h"

namespace orvant::velmora::modules::drawing {

DrawingElementLine::DrawingElementLine(DrawingBoard& board, std::string name)
    : DrawingElementLine(board, DrawingElementType::Line, std::move(name),
                         std::make_unique<LineState>()) {}

DrawingElementLine::DrawingElementLine(DrawingBoard& board, DrawingElementType type,
                                       std::string name, std::unique_ptr<LineState> state)
    : DrawingElement(board, type, std::move(name)), line_state_(std::move(state)) {
  // The returned indices are kept because later code compares them with Active_editing_point() and
  // looks the handles up by them.
  editing_point_start_ =
      AddEditingPoint(EditingMarkerType::Movement, static_cast<int>(LinePoint::Start));
  editing_point_end_ =
      AddEditingPoint(EditingMarkerType::Editing, static_cast<int>(LinePoint::End));
  line_state_->virtual_scale = board.Current_virtual_scale_element();
  line_state_->Line_color = board.Current_element_color();
}

void DrawingElementLine::Start() {
  // Set before the handle is activated, because OnActivateEditingPoint ignores activations until
  // this flag is true.
  started_ = true;
  // The end handle is active from the start, so the first drag pulls the end out.
  Active_editing_point(editing_point_end_);
}

void DrawingElementLine::OnActivateEditingPoint(int index) {
  if (started_ && index >= 0) Process(ChangingProcess::Geometry);
}

void DrawingElementLine::ActivateElement(Vec3 position) {
  // The state is filled before the base call, which gets the raw position rather than the adapted
  // one.
  line_state_->position = AdaptAccessoryPoint(position);
  line_state_->Local_start_position = Vec3(0.0f);
  line_state_->Local_end_position = Vec3(Tuning().min_rect_size, 0.0f, 0.0f);
  DrawingElement::ActivateElement(position);
}

void DrawingElementLine::ChangePosition(Vec3 position) {
  if (Active_editing_point() >= 0) ChangeShape(position);
}

// Dragging the start handle changes only the position. With the start at (2, 1) and a local end of
// (3, 0), an adapted touch at (4, 1) carries the end from (5, 1) to (7, 1).
void DrawingElementLine::ChangeShape(Vec3 position) {
  line_state_->Local_start_position = Vec3(0.0f);
  if (Active_editing_point() == editing_point_start_) {
    // The whole segment moves; the end keeps its offset.
    line_state_->position = AdaptAccessoryPoint(position);
  } else if (Active_editing_point() == editing_point_end_) {
    line_state_->Local_end_position = LocalTouchPoint(position);
  }
}

void DrawingElementLine::UpdateElement() {
  if (Object_active() && Process() != ChangingProcess::Deleted) outline_enabled_ = true;
  DrawingElement::UpdateElement();
}

void DrawingElementLine::InitializeElement(const ChangingState& new_state,
                                           ChangingProcess final_process) {
  line_state_->GetValuesFrom(new_state);
  DrawingElement::InitializeElement(new_state, final_process);
}

void DrawingElementLine::UpdateEditingPoints() {
  Point(editing_point_start_).local_position = line_state_->Local_start_position;
  Point(editing_point_end_).local_position = line_state_->Local_end_position;
}

std::vector<StrokePath> DrawingElementLine::BuildStrokePaths(const DrawingCamera& camera) const {
  const std::array<Vec3, 2> points{line_state_->Local_start_position,
                                   line_state_->Local_end_position};
  return {MakeStroke(points, false, line_state_->Line_color, camera)};
}

// The arrow inherits this unchanged, so its shaft gets a collider and its barbs do not.
void DrawingElementLine::CollectSelectionColliders(std::vector<SelectionCollider>& out) const {
  out.push_back(SegmentCollider(line_state_->Local_start_position, line_state_->Local_end_position,
                                SelectionMode::Editing));
}

DrawingElementArrow::DrawingElementArrow(DrawingBoard& board, std::string name)
    : DrawingElementLine(board, DrawingElementType::Arrow, std::move(name),
                         std::make_unique<ArrowState>()) {
  // Points into the object that line_state_ owns, so it must not be deleted through this pointer.
  // The cast holds because this constructor passed an ArrowState.
  arrow_state_ = static_cast<ArrowState*>(&Line_state_mutable());
}

void DrawingElementArrow::Start() {
  DrawingElementLine::Start();
  arrow_state_->virtual_scale = Board().Current_virtual_scale_element();
  // Replaces an angle set through SetArrowheadAngle before Start().
  arrow_state_->Arrowhead_angle = Tuning().min_arrowhead_angle;
}

std::array<Vec3, 3> DrawingElementArrow::ArrowheadPoints() const {
  const Vec3 tip = arrow_state_->Local_end_position;
  // Back along the shaft towards the start; a shaft of no length points right,
  // as a fresh arrow does.
  const Vec3 back = NormalizedOr(arrow_state_->Local_start_position - tip, Vec3(-1.0f, 0.0f, 0.0f));
  const float half_angle = 0.5f * arrow_state_->Arrowhead_angle;
  const float length = Tuning().min_arrowhead_size * arrow_state_->virtual_scale;
  const auto barb = [&](float degrees) {
    const Vec3 turned =
        ::velmora::engine::AngleAxis(degrees, ::velmora::engine::axis::kForward) * back;
    return tip + length * turned;
  };
  return {barb(half_angle), tip, barb(-half_angle)};
}

std::vector<StrokePath> DrawingElementArrow::BuildStrokePaths(const DrawingCamera& camera) const {
  std::vector<StrokePath> paths = DrawingElementLine::BuildStrokePaths(camera);
  const std::array<Vec3, 3> head = ArrowheadPoints();
  paths.push_back(MakeStroke(head, false, arrow_state_->Line_color, camera));
  return paths;
}

}  // namespace orvant::velmora::modules::drawing
