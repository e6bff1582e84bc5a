/*
 * Runs the shared life of an element as edits to its state plus a few flags for outline,
 * colliders, selection and markers. The public calls fix the order of the steps and hand the
 * geometry to hooks, which derived classes fill in. Strokes, markers and hit tests are computed on
 * request from the position and the handles, with no cache. The handles hold copies of positions
 * in the state, so UpdateEditingPoints has to run after a geometry change before a hit test can
 * see it.
 */
#include "drawing/drawing_element.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "drawing/drawing_board.h"

namespace orvant::velmora::modules::drawing {

namespace {

// Distance from `p` to the segment a-b in the plane (z ignored).
float DistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  // A segment of zero length takes t = 0 and gives the distance to a, which avoids a division by
  // zero. Clamping keeps the nearest point between the ends: for a = (0,0), b = (4,0), p = (6,0),
  // t is 24/16, cut to 1, and the distance is 2.
  const float length_sq = glm::dot(ab, ab);
  const float t = length_sq > 0.0f ? std::clamp(glm::dot(p - a, ab) / length_sq, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + t * ab));
}

Vec2 Flat(Vec3 v) { return {v.x, v.y}; }

}  // namespace

float MakeNormalizedAngleFromLocalRay(Vec3 ray) {
  if (ray.x == 0.0f && ray.y == 0.0f) return 0.0f;
  return std::atan2(ray.y, ray.x) * ::velmora::engine::kRadToDeg;
}

float SignedSweep(Vec3 from_ray, Vec3 to_ray) {
  // The two readings can differ by more than half a turn, so the result is folded once. From 170
  // to -170 the difference is -340, which becomes 20. Opposite rays give +180 in either order,
  // because -180 is folded up too.
  float sweep = std::fmod(
      MakeNormalizedAngleFromLocalRay(to_ray) - MakeNormalizedAngleFromLocalRay(from_ray), 360.0f);
  if (sweep > 180.0f) sweep -= 360.0f;
  if (sweep <= -180.0f) sweep += 360.0f;
  return sweep;
}

Vec3 NormalizedOr(Vec3 ray, Vec3 fallback) {
  const float length = glm::length(Vec2(ray.x, ray.y));
  // Written as a negated test so that a NaN length also takes the fallback. The z part counts
  // neither for the length nor in the result.
  if (!(length > 1e-6f)) return fallback;
  return Vec3(ray.x / length, ray.y / length, 0.0f);
}

// The board is held by plain pointer and must outlive the element. The render order is read from
// the board once, here, and stays the same through later edits.
DrawingElement::DrawingElement(DrawingBoard& board, DrawingElementType type, std::string name)
    : board_(&board),
      element_type_(type),
      name_(std::move(name)),
      render_order_(board.Current_render_queue()) {}

const DrawingTuning& DrawingElement::Tuning() const { return board_->Tuning(); }

// Returns the handle's place in the list, which is what the other methods take as index;
// point_index is a separate label passed on to the marker. Handles are not removed, so a returned
// index stays valid.
int DrawingElement::AddEditingPoint(EditingMarkerType type, int point_index, Vec3 local_position) {
  EditingPoint point;
  point.editing_marker_type = type;
  point.point_index = point_index;
  point.local_position = local_position;
  editing_points_.push_back(point);
  return static_cast<int>(editing_points_.size()) - 1;
}

// The index is not checked: -1, the value for no handle, must not be passed.
Vec3 DrawingElement::EditingPointWorld(int index) const {
  return Position() + editing_points_[static_cast<std::size_t>(index)].local_position;
}

// The index is stored before the hook runs, so the hook can read it back. Select and Deselect
// write the field directly and so do not trigger the hook.
void DrawingElement::Active_editing_point(int index) {
  active_editing_point_ = index;
  OnActivateEditingPoint(index);
}

Vec3 DrawingElement::AdaptAccessoryPoint(Vec3 world) const {
  return {world.x, world.y, world.z + Tuning().render_distance_to_camera};
}

void DrawingElement::ActivateElement(Vec3 /*position*/) {
  outline_enabled_ = true;
  Object_active(true);
}

void DrawingElement::FinalizeEditing(ChangingProcess final_process) {
  // The hook runs while the old process is still set, and the handles are refreshed after it in
  // case it adjusts the geometry.
  OnFinalizeEditing();
  Process(final_process);
  UpdateEditingPoints();
  ShowEditingPoints();
}

void DrawingElement::Select(int current_editing_point) {
  // Only a resting element becomes Selected; one in another process, such as Created or Geometry,
  // keeps it.
  if (Process() == ChangingProcess::Default) Process(ChangingProcess::Selected);
  markers_created_ = true;
  markers_shown_ = true;
  // The marker looks are reset before OnSelectElement, so that hook can set them again for the
  // current shape.
  for (EditingPoint& point : editing_points_) {
    point.features_shown = false;
    point.alpha = 1.0f;
  }
  active_editing_point_ = current_editing_point;
  is_selected_ = true;
  OnSelectElement();
}

void DrawingElement::Deselect() {
  markers_created_ = false;
  markers_shown_ = false;
  // A deleted element stays Deleted when it is deselected; without this test, deselecting would
  // mark it as resting.
  if (Process() != ChangingProcess::Deleted) Process(ChangingProcess::Default);
  is_selected_ = false;
  active_editing_point_ = -1;
  OnDeselectElement();
}

void DrawingElement::Delete() {
  ChangingElement::Delete();
  Deselect();
  colliders_enabled_ = false;
  State().activity = false;
  Process(ChangingProcess::Deleted);
}

void DrawingElement::Restore() {
  ChangingElement::Restore();
  Deselect();
  colliders_enabled_ = true;
  State().activity = true;
  // Deselect leaves a Deleted process alone, so this assignment is what brings the element back to
  // rest.
  Process(ChangingProcess::Default);
}

void DrawingElement::UpdateElement() {
  ChangingElement::UpdateElement();
  // Hit tests read the handles, so they follow the state on every update.
  UpdateEditingPoints();
  // This sets only the shown flag. Markers also need the created flag, which Select sets and
  // Deselect clears.
  if (is_selected_) ShowEditingPoints();
}

// Only the position is copied here. A derived class copies its own values before calling this,
// since the hook and the handle refresh below read them.
void DrawingElement::InitializeElement(const ChangingState& new_state,
                                       ChangingProcess final_process) {
  Process(final_process);
  State().position = new_state.position;
  OnInitializeElement();
  UpdateEditingPoints();
  Deselect();
}

std::vector<StrokePath> DrawingElement::StrokePaths(const DrawingCamera& camera) const {
  if (!Object_active() || !outline_enabled_) return {};
  return BuildStrokePaths(camera);
}

std::vector<HandleMarker> DrawingElement::Markers(const DrawingCamera& camera) const {
  std::vector<HandleMarker> markers;
  if (!Object_active() || !Editing_points_shown()) return markers;
  for (std::size_t i = 0; i < editing_points_.size(); ++i) {
    const EditingPoint& point = editing_points_[i];
    // Skipped handles make this list shorter than the handle list, so a marker is matched by its
    // point_index, not by its place.
    if (point.editing_marker_type == EditingMarkerType::Invisible) continue;
    HandleMarker marker;
    // Off-screen handles land off the panel: the position is never clamped.
    marker.screen_position = camera.WorldToScreenPoint(Position() + point.local_position);
    if (point.editing_marker_type == EditingMarkerType::Editing) {
      marker.shape = MarkerShape::Editing;
    } else if (element_type_ == DrawingElementType::Ellipse) {
      marker.shape = MarkerShape::Movement_circle;
    } else if (element_type_ == DrawingElementType::Rectangle) {
      marker.shape = MarkerShape::Movement_square;
    } else {
      marker.shape = MarkerShape::Movement;
    }
    marker.features_shown = point.features_shown;
    marker.alpha = point.alpha;
    marker.point_index = point.point_index;
    markers.push_back(marker);
  }
  return markers;
}

int DrawingElement::EditingColliderAt(Vec3 world) const {
  if (!Object_active() || !colliders_enabled_) return -1;
  const DrawingTuning& tuning = Tuning();
  int found = -1;
  for (std::size_t i = 0; i < editing_points_.size(); ++i) {
    const auto index = static_cast<int>(i);
    if (editing_points_[i].editing_marker_type == EditingMarkerType::Invisible) continue;
    if (!EditingColliderEnabled(index)) continue;
    const Vec3 offset = world - EditingPointWorld(index);
    const float half = 0.5f * tuning.editing_collider_width;
    // The box is square and ignores z: with a width of 0.4 the point may be up to 0.2 away on each
    // axis. Among handles of the same kind the first added wins.
    if (std::abs(offset.x) > half || std::abs(offset.y) > half) continue;
    // A movement handle's box is shallower than an editing handle's, so where
    // both hold the point the editing handle is the nearer hit.
    if (found < 0 || (editing_points_[static_cast<std::size_t>(found)].editing_marker_type ==
                          EditingMarkerType::Movement &&
                      editing_points_[i].editing_marker_type == EditingMarkerType::Editing)) {
      found = index;
    }
  }
  return found;
}

std::vector<SelectionCollider> DrawingElement::Selection_colliders() const {
  std::vector<SelectionCollider> colliders;
  if (!Object_active() || !colliders_enabled_) return colliders;
  CollectSelectionColliders(colliders);
  return colliders;
}

bool DrawingElement::SelectionColliderAt(Vec3 world) const {
  for (const SelectionCollider& collider : Selection_colliders()) {
    if (collider.selection_mode != SelectionMode::Editing) continue;
    const Vec2 a = Flat(collider.start);
    const Vec2 b = Flat(collider.end);
    // The scale shrinks the segment about its middle: from (0,0) to (10,0) at 0.8 it runs from x =
    // 1 to x = 9. Testing by distance rounds the ends, which reach half a width further.
    const Vec2 middle = 0.5f * (a + b);
    const Vec2 half = 0.5f * collider.length_scale * (b - a);
    if (DistanceToSegment(Flat(world), middle - half, middle + half) <= 0.5f * collider.width) {
      return true;
    }
  }
  return false;
}

SelectionCollider DrawingElement::SegmentCollider(Vec3 local_start, Vec3 local_end,
                                                  SelectionMode mode, float length_scale,
                                                  int section) const {
  SelectionCollider collider;
  collider.selection_mode = mode;
  collider.start = Position() + local_start;
  collider.end = Position() + local_end;
  // The erasing width grows with the element's line scale, while the picking width stays the same
  // for thin and thick lines.
  collider.width = mode == SelectionMode::Editing
                       ? Tuning().selection_collider_width
                       : Tuning().erasing_collider_width * State().virtual_scale;
  collider.length_scale = length_scale;
  collider.section = section;
  return collider;
}

StrokePath DrawingElement::MakeStroke(std::span<const Vec3> local_points, bool closed, Vec4 color,
                                      const DrawingCamera& camera) const {
  StrokePath path;
  path.points.reserve(local_points.size());
  for (const Vec3& point : local_points) {
    path.points.push_back(camera.WorldToScreenPoint(Position() + point));
  }
  path.closed = closed;
  // The width is converted from world units to pixels like the points: 0.06 units at 100 pixels
  // per unit gives 6.
  path.width = Outline_width() * camera.Pixels_per_unit();
  path.color = color;
  return path;
}

}  // namespace orvant::velmora::modules::drawing
