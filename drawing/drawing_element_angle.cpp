/*
 * Keeps an angle as a vertex and two ray ends relative to it, and draws the rays with an arc
 * between them. Dragging a handle changes only the angle's state; UpdateElement then copies that
 * state to the arc, a child element that exists only after Start, so its uses are guarded by a
 * null check. The measured variant adds a label with the whole degrees, placed on the bisector
 * just beyond the arc.
 */
#include "drawing/drawing_element_angle.h"

#include <array>
#include <cmath>
#include <utility>

#include "drawing/drawing_board.h"
#include "engine/ui/utf8.h"

namespace orvant::velmora::modules::drawing {

namespace {
constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
}  // namespace

DrawingElementAngle::DrawingElementAngle(DrawingBoard& board, std::string name)
    : DrawingElement(board, DrawingElementType::Angle, std::move(name)),
      angle_state_(std::make_unique<AngleState>()) {
  editing_point_center_ =
      AddEditingPoint(EditingMarkerType::Movement, static_cast<int>(AnglePoint::Center));
  editing_point_end_first_ =
      AddEditingPoint(EditingMarkerType::Editing, static_cast<int>(AnglePoint::End_first));
  editing_point_end_second_ =
      AddEditingPoint(EditingMarkerType::Editing, static_cast<int>(AnglePoint::End_second));
  // Width and colour start from the board's current settings; later changes go through the setters
  // or a snapshot.
  angle_state_->virtual_scale = board.Current_virtual_scale_element();
  angle_state_->Line_color = board.Current_element_color();
  // Before the start no handle hook turns this into a shape change: a tap
  // leaves the angle unshaped.
  Active_editing_point(editing_point_end_first_);
}

DrawingElementAngle::~DrawingElementAngle() = default;

void DrawingElementAngle::Start() {
  started_ = true;
  std::unique_ptr<DrawingElement> arc =
      Board().CreateAccessoryElement(DrawingElementType::Arc, ChangingProcess::Created);
  // Ownership passes from the base pointer to the arc's own. The cast is unchecked, so the board
  // has to return a DrawingElementArc for the Arc type.
  angle_arc_.reset(static_cast<DrawingElementArc*>(arc.release()));
  // The arc takes its values from the angle's state, not from the board, so changes made to the
  // angle before the start are carried over.
  angle_arc_->SetPosition(angle_state_->position);
  angle_arc_->State().virtual_scale = angle_state_->virtual_scale;
  angle_arc_->State().activity = angle_state_->activity;
  angle_arc_->State().process = angle_state_->process;
  angle_arc_->SetRadius(Tuning().min_arc_radius);
  angle_arc_->SetColor(angle_state_->Line_color);
}

void DrawingElementAngle::OnActivateEditingPoint(int index) {
  // Clearing the active handle with -1 leaves the process as it is.
  if (started_ && index >= 0) Process(ChangingProcess::Geometry);
}

void DrawingElementAngle::ActivateElement(Vec3 position) {
  angle_state_->position = AdaptAccessoryPoint(position);
  // The first end starts on the vertex and the second lies on the right axis. The constructor made
  // the first end active, so the opening drag pulls out the first ray. While the first end and the
  // vertex coincide, a hit test there returns the end, since an Editing handle beats a Movement
  // one.
  angle_state_->Local_end_first_position = Vec3(0.0f);
  angle_state_->Local_end_second_position = Vec3(Tuning().min_ray_size, 0.0f, 0.0f);
  DrawingElement::ActivateElement(position);
}

void DrawingElementAngle::ChangePosition(Vec3 position) {
  // With no active handle the drag is ignored.
  if (Active_editing_point() >= 0) ChangeShape(position);
}

void DrawingElementAngle::ChangeShape(Vec3 position) {
  const int active = Active_editing_point();
  if (active == editing_point_center_) {
    // The ends are stored relative to the position, so moving the vertex carries both rays along
    // unchanged. An end takes the touch minus the position: with the vertex at (2,1), a touch at
    // (5,5) stores (3,4) in x and y.
    angle_state_->position = AdaptAccessoryPoint(position);
  } else if (active == editing_point_end_first_) {
    angle_state_->Local_end_first_position = LocalTouchPoint(position);
  } else if (active == editing_point_end_second_) {
    angle_state_->Local_end_second_position = LocalTouchPoint(position);
  }
}

void DrawingElementAngle::SetColor(Vec4 color) {
  angle_state_->Line_color = color;
  // Before Start there is no arc to recolour; Start then copies the colour from the state.
  if (angle_arc_) angle_arc_->SetColor(color);
}

void DrawingElementAngle::SetLineWidth(float virtual_scale) {
  angle_state_->virtual_scale = virtual_scale;
  if (angle_arc_) angle_arc_->SetLineWidth(virtual_scale);
}

void DrawingElementAngle::UpdateElement() {
  // InitializeElement does not go through ActivateElement, so an angle set up from a snapshot gets
  // its outline switched on here.
  if (Object_active() && Process() != ChangingProcess::Deleted) outline_enabled_ = true;
  if (angle_arc_) {
    // The arc keeps its own copy of the geometry and follows the angle only through these calls,
    // which come before its own update so that it works with the new rays.
    angle_arc_->SetPosition(angle_state_->position);
    angle_arc_->SetArcVectorStart(angle_state_->Local_end_first_position);
    angle_arc_->SetArcVectorEnd(angle_state_->Local_end_second_position);
    angle_arc_->SetColor(angle_state_->Line_color);
    angle_arc_->SetLineWidth(angle_state_->virtual_scale);
    angle_arc_->UpdateElement();
  }
  DrawingElement::UpdateElement();
}

void DrawingElementAngle::InitializeElement(const ChangingState& new_state,
                                            ChangingProcess final_process) {
  // The full state has to be in place before the base call, which refreshes the handles from it.
  // The arc catches up at the next UpdateElement.
  angle_state_->GetValuesFrom(new_state);
  DrawingElement::InitializeElement(new_state, final_process);
}

void DrawingElementAngle::UpdateEditingPoints() {
  Point(editing_point_center_).local_position = angle_state_->Local_center_position;
  Point(editing_point_end_first_).local_position = angle_state_->Local_end_first_position;
  Point(editing_point_end_second_).local_position = angle_state_->Local_end_second_position;
}

// Positive is counterclockwise from the first ray: ends at (1,0) and (0,1) give 90, and swapped
// they give -90.
float DrawingElementAngle::Signed_angle() const {
  // The arc's own reading, so label and arc always agree.
  return SignedSweep(angle_state_->Local_end_first_position,
                     angle_state_->Local_end_second_position);
}

Vec3 DrawingElementAngle::Bisector() const {
  // Unit rays keep a long ray from pulling the direction towards itself. A zero ray counts as the
  // right axis, which matches its angle reading of 0.
  const Vec3 u1 = NormalizedOr(angle_state_->Local_end_first_position, kRight);
  const Vec3 u2 = NormalizedOr(angle_state_->Local_end_second_position, kRight);
  const Vec3 half = 0.5f * (u1 + u2);
  // Nearly opposite rays cancel out and leave no usable direction, so the first ray is turned by
  // half the sweep instead. For (1,0) and (-1,0) the sweep is 180 and the result points along 90
  // degrees, (0,1).
  if (glm::length(half) > 1e-4f) return glm::normalize(half);
  const float middle =
      (MakeNormalizedAngleFromLocalRay(u1) + 0.5f * Signed_angle()) * ::velmora::engine::kDegToRad;
  return {std::cos(middle), std::sin(middle), 0.0f};
}

std::vector<StrokePath> DrawingElementAngle::BuildStrokePaths(const DrawingCamera& camera) const {
  // The vertex sits between the two ends, so both rays form one open line that bends there.
  const std::array<Vec3, 3> points{angle_state_->Local_end_first_position,
                                   angle_state_->Local_center_position,
                                   angle_state_->Local_end_second_position};
  std::vector<StrokePath> paths{MakeStroke(points, false, angle_state_->Line_color, camera)};
  if (angle_arc_) {
    for (StrokePath& path : angle_arc_->ArcStrokePaths(camera)) paths.push_back(std::move(path));
  }
  return paths;
}

// Each ray gets a picking box over its full length. The arc adds none, so a touch on it counts
// only where it also falls within a ray's box.
void DrawingElementAngle::CollectSelectionColliders(std::vector<SelectionCollider>& out) const {
  out.push_back(SegmentCollider(angle_state_->Local_center_position,
                                angle_state_->Local_end_first_position, SelectionMode::Editing));
  out.push_back(SegmentCollider(angle_state_->Local_center_position,
                                angle_state_->Local_end_second_position, SelectionMode::Editing));
}

DrawingElementAngleMeasured::DrawingElementAngleMeasured(DrawingBoard& board, std::string name)
    : DrawingElementAngle(board, std::move(name)) {
  // The angle's constructor set the type of a plain angle.
  Element_type(DrawingElementType::Angle_measured);
}

int DrawingElementAngleMeasured::Angle_value() const {
  // A reading a hair above a whole number is that number: rays placed at whole
  // degrees come back from the trigonometry a few millionths off.
  constexpr float kReadingTolerance = 1e-3f;
  // Fractions round up and the sign is dropped: 45.2 shows as 46, while 90.000004 becomes
  // 89.999004 and shows as 90. The value runs from 0 to 180.
  return static_cast<int>(std::ceil(std::abs(Signed_angle()) - kReadingTolerance));
}

std::vector<OverlayText> DrawingElementAngleMeasured::OverlayTexts(
    const DrawingCamera& camera) const {
  if (!Object_active()) return {};
  // Without an arc the label uses the radius that Start gives a new one.
  const float reach = (Angle_arc() ? Angle_arc()->Arc_state().Radius : Tuning().min_arc_radius) +
                      Tuning().angle_value_offset;
  const Vec2 centre = camera.WorldToScreenPoint(Position() + reach * Bisector());
  OverlayText label;
  label.text = Angle_value_text();
  const float height = Tuning().angle_value_label_height;
  const auto font_size = static_cast<int>(height);
  // As wide as its glyphs measure, with a little room: the value never wraps.
  float width = 6.0f;
  // The loop has no step of its own: DecodeUtf8 moves the offset past the character it reads.
  for (std::size_t offset = 0; offset < label.text.size();) {
    width +=
        Board().Glyph_measure()(::velmora::engine::ui::DecodeUtf8(label.text, offset), font_size).x;
  }
  label.size = {width, height};
  // The anchor is the bottom-left corner, so half the size is taken off to centre the label:
  // centre (200,100) and size (46,20) give (177,90).
  label.anchored_position = centre - 0.5f * label.size;
  label.font_size = font_size;
  label.color = Element_color();
  return {label};
}

}  // namespace orvant::velmora::modules::drawing
