/*
 * Keeps an axis-aligned rectangle as a left-top position plus a width and height, and turns handle
 * drags into changes of those values. World y grows upwards, so the lower corners have a negative
 * local y. The centre handle moves the rectangle through ChangePosition, and the corner handles
 * resize it through ChangeShape. Handles, strokes and colliders take their points from the virtual
 * Corners(), so a subclass that overrides it changes them together. Start() must run before
 * activating a handle sets the process.
 */
#include "drawing/drawing_element_rectangle.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "drawing/drawing_board.h"

namespace orvant::velmora::modules::drawing {

DrawingElementRectangle::DrawingElementRectangle(DrawingBoard& board, std::string name)
    : DrawingElementRectangle(board, DrawingElementType::Rectangle, std::move(name),
                              std::make_unique<RectangleState>()) {}

DrawingElementRectangle::DrawingElementRectangle(DrawingBoard& board, DrawingElementType type,
                                                 std::string name,
                                                 std::unique_ptr<RectangleState> state)
    : DrawingElement(board, type, std::move(name)), rectangle_state_(std::move(state)) {
  editing_point_center_ = AddEditingPoint(EditingMarkerType::Movement, -1);
  // Corner handles are created in enum order, so the array index, the id passed on and the order
  // of Corners() agree. UpdateEditingPoints relies on that match.
  for (int corner = Left_top; corner <= Left_bottom; ++corner) {
    editing_point_corners_[static_cast<std::size_t>(corner)] =
        AddEditingPoint(EditingMarkerType::Editing, corner);
  }
  rectangle_state_->virtual_scale = board.Current_virtual_scale_element();
  rectangle_state_->Line_color = board.Current_element_color();
}

void DrawingElementRectangle::Start() {
  started_ = true;
  Active_editing_point(editing_point_corners_[Right_bottom]);
}

void DrawingElementRectangle::OnActivateEditingPoint(int index) {
  if (!started_ || index < 0) return;
  Process(index == editing_point_center_ ? ChangingProcess::Position : ChangingProcess::Geometry);
}

void DrawingElementRectangle::OnFinalizeEditing() {
  // The square mark belongs to a running drag and must not outlast it.
  Point(editing_point_center_).features_shown = false;
}

bool DrawingElementRectangle::EditingColliderEnabled(int index) const {
  // The centre handle can be grabbed only on a selected rectangle.
  return index != editing_point_center_ || Is_selected();
}

void DrawingElementRectangle::ActivateElement(Vec3 position) {
  rectangle_state_->position = AdaptAccessoryPoint(position);
  rectangle_state_->Width = Tuning().min_rect_size;
  rectangle_state_->Height = Tuning().min_rect_size;
  DrawingElement::ActivateElement(position);
}

void DrawingElementRectangle::ChangePosition(Vec3 position) {
  if (Active_editing_point() != editing_point_center_) return;
  // The centre follows the finger.
  const Vec3 touched = AdaptAccessoryPoint(position);
  // Turns the centre back into the left-top corner: an adapted touch at (10, 10) with width 4 and
  // height 2 gives (8, 11).
  rectangle_state_->position =
      touched + Vec3(-0.5f * rectangle_state_->Width, 0.5f * rectangle_state_->Height, 0.0f);
}

// Also catches negative sizes, which come from dragging a corner past the opposite edge; this is
// what stops the rectangle from flipping.
void DrawingElementRectangle::CheckForRectangleMinSize() {
  rectangle_state_->Width = std::max(rectangle_state_->Width, Tuning().min_rect_size);
  rectangle_state_->Height = std::max(rectangle_state_->Height, Tuning().min_rect_size);
}

bool DrawingElementRectangle::ChangeShapeAsSquare(Vec3 angle_vector) {
  const float alpha = std::abs(MakeNormalizedAngleFromLocalRay(angle_vector));
  const float centre = Tuning().symmetric_shapes_draw_angle;
  const float threshold = Tuning().symmetric_shapes_draw_threshold;
  // With a centre of 45 and a threshold of 3, an angle of 43 snaps, while 42 and 48 do not.
  const bool snapped = centre - threshold < alpha && alpha < centre + threshold;
  Point(editing_point_center_).features_shown = snapped;
  return snapped;
}

// The corner branches compute from the left-top corner as it was before this step (e), and the
// position is written once at the end. For the left-top handle with e at (0, 0), a size of 4 by 3,
// a minimum of 1 and a touch at (1, -1), the size becomes 3 by 2 and the corner (1, -1), so the
// right and bottom edges stay at 4 and -3.
void DrawingElementRectangle::ChangeShape(Vec3 position) {
  const Vec3 a = AdaptAccessoryPoint(position);
  // Cleared on each call, so the mark shows only while the right-bottom branch below snaps.
  Point(editing_point_center_).features_shown = false;
  RectangleState& s = *rectangle_state_;
  const Vec3 e = s.position;
  const float min = Tuning().min_rect_size;
  Vec3 moved = e;
  const int active = Active_editing_point();
  if (active == editing_point_corners_[Left_top]) {
    s.Width -= a.x - e.x;
    s.Height -= e.y - a.y;
    CheckForRectangleMinSize();
    if (s.Width > min) moved.x = a.x;
    if (s.Height > min) moved.y = a.y;
  } else if (active == editing_point_corners_[Right_top]) {
    s.Width = a.x - e.x;
    s.Height -= e.y - a.y;
    CheckForRectangleMinSize();
    if (s.Height > min) moved.y = a.y;
  } else if (active == editing_point_corners_[Right_bottom]) {
    s.Width = a.x - e.x;
    s.Height = e.y - a.y;
    CheckForRectangleMinSize();
    if (ChangeShapeAsSquare(Vec3(s.Width, -s.Height, 0.0f))) {
      // The side is the mean of the two, so 4 by 3.8 becomes 3.9. Both were clamped above, so the
      // mean cannot fall below the minimum.
      s.Width = s.Height = 0.5f * (std::abs(s.Width) + std::abs(s.Height));
    }
  } else if (active == editing_point_corners_[Left_bottom]) {
    s.Width -= a.x - e.x;
    s.Height = e.y - a.y;
    CheckForRectangleMinSize();
    if (s.Width > min) moved.x = a.x;
  } else {
    return;
  }
  s.position = moved;
}

std::array<Vec3, 4> DrawingElementRectangle::Corners() const {
  const float w = rectangle_state_->Width;
  const float h = rectangle_state_->Height;
  return {Vec3(0.0f), Vec3(w, 0.0f, 0.0f), Vec3(w, -h, 0.0f), Vec3(0.0f, -h, 0.0f)};
}

void DrawingElementRectangle::UpdateElement() {
  if (Object_active() && Process() != ChangingProcess::Deleted) outline_enabled_ = true;
  DrawingElement::UpdateElement();
}

void DrawingElementRectangle::InitializeElement(const ChangingState& new_state,
                                                ChangingProcess final_process) {
  rectangle_state_->GetValuesFrom(new_state);
  DrawingElement::InitializeElement(new_state, final_process);
}

void DrawingElementRectangle::UpdateEditingPoints() {
  const std::array<Vec3, 4> corners = Corners();
  for (std::size_t i = 0; i < corners.size(); ++i) {
    Point(editing_point_corners_[i]).local_position = corners[i];
  }
  Point(editing_point_center_).local_position = 0.5f * corners[Right_bottom];
}

std::vector<StrokePath> DrawingElementRectangle::BuildStrokePaths(
    const DrawingCamera& camera) const {
  const std::array<Vec3, 4> corners = Corners();
  return {MakeStroke(corners, true, rectangle_state_->Line_color, camera)};
}

void DrawingElementRectangle::CollectSelectionColliders(std::vector<SelectionCollider>& out) const {
  const std::array<Vec3, 4> corners = Corners();
  for (std::size_t i = 0; i < corners.size(); ++i) {
    // The modulo joins the last corner back to the first. These are the edges only; the interior
    // gets no collider here.
    out.push_back(
        SegmentCollider(corners[i], corners[(i + 1) % corners.size()], SelectionMode::Editing));
  }
}

}  // namespace orvant::velmora::modules::drawing
