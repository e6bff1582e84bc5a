/*
 * Builds a curve section by section and draws those still visible. Two lists matched by index
 * carry it: the geometry in curve_sections_ and the visibility flags in the state. Dragging the
 * end handle appends to both, the eraser clears flags, and a state with a shorter flag list leaves
 * the tail of the geometry dormant without losing it. Drawing, handles and colliders therefore go
 * through Live_section_count and SectionShown rather than trusting the raw list.
 */
#include "drawing/drawing_element_curve.h"

#include <utility>

#include "drawing/drawing_board.h"

namespace orvant::velmora::modules::drawing {

DrawingElementCurveMultiRendered::DrawingElementCurveMultiRendered(DrawingBoard& board,
                                                                   std::string name)
    : DrawingElement(board, DrawingElementType::Curve, std::move(name)),
      curve_state_(std::make_unique<MultiRenderedCurveState>()) {
  editing_point_start_ = AddEditingPoint(EditingMarkerType::Movement, 0);
  editing_point_end_ = AddEditingPoint(EditingMarkerType::Editing, 1);
  curve_state_->virtual_scale = board.Current_virtual_scale_element();
  curve_state_->Line_color = board.Current_element_color();
}

void DrawingElementCurveMultiRendered::Start() {
  // Set before the handle is made active, because OnActivateEditingPoint ignores handles while
  // this is false.
  started_ = true;
  Active_editing_point(editing_point_end_);
}

void DrawingElementCurveMultiRendered::OnActivateEditingPoint(int index) {
  if (!started_ || index < 0) return;
  Process(index == editing_point_start_ ? ChangingProcess::Position : ChangingProcess::Geometry);
}

void DrawingElementCurveMultiRendered::ActivateElement(Vec3 position) {
  curve_state_->position = AdaptAccessoryPoint(position);
  DrawingElement::ActivateElement(position);
}

void DrawingElementCurveMultiRendered::ChangePosition(Vec3 position) {
  if (Active_editing_point() != editing_point_start_) return;
  // Section points are local to this position, so moving it carries the whole curve without
  // touching a section.
  curve_state_->position = AdaptAccessoryPoint(position);
}

void DrawingElementCurveMultiRendered::ChangeShape(Vec3 position) {
  if (Active_editing_point() != editing_point_end_) return;
  // Sections beyond the flag list were undone; the new ones take their places.
  curve_sections_.resize(Live_section_count());
  // Both lists now have the same length, so the two appends below land on the same index. With 5
  // sections and 3 flags, sections 3 and 4 are dropped and the new one takes index 3, starting
  // where section 2 ends.
  curve_state_->Section_activity.resize(curve_sections_.size());
  CurveSection section;
  section.Start_point = curve_sections_.empty() ? Vec3(0.0f) : curve_sections_.back().End_point;
  section.End_point = LocalTouchPoint(position);
  section.End_point.z = 0.0f;
  curve_sections_.push_back(section);
  curve_state_->Section_activity.push_back(true);
}

// Clears the flag of the section whose index the collider carries and keeps its geometry, so a
// state with that flag set shows the section again. A negative index stands for no section and is
// ignored.
void DrawingElementCurveMultiRendered::ContactWithEraser(const SelectionCollider& collider) {
  if (collider.section < 0) return;
  const auto index = static_cast<std::size_t>(collider.section);
  if (index < curve_state_->Section_activity.size()) curve_state_->Section_activity[index] = false;
}

void DrawingElementCurveMultiRendered::UpdateElement() {
  if (Object_active() && Process() != ChangingProcess::Deleted) outline_enabled_ = true;
  DrawingElement::UpdateElement();
}

void DrawingElementCurveMultiRendered::InitializeElement(const ChangingState& new_state,
                                                         ChangingProcess final_process) {
  curve_state_->GetValuesFrom(new_state);
  DrawingElement::InitializeElement(new_state, final_process);
}

void DrawingElementCurveMultiRendered::RestoreSections(std::vector<CurveSection> sections,
                                                       std::vector<bool> activity) {
  curve_sections_ = std::move(sections);
  curve_state_->Section_activity = std::move(activity);
  // Missing flags count as shown and surplus ones are cut off: three sections with the single flag
  // false end up as false, true, true.
  curve_state_->Section_activity.resize(curve_sections_.size(), true);
}

std::size_t DrawingElementCurveMultiRendered::Visible_section_count() const {
  std::size_t count = 0;
  for (std::size_t i = 0; i < Live_section_count(); ++i) count += SectionShown(i) ? 1 : 0;
  return count;
}

void DrawingElementCurveMultiRendered::UpdateEditingPoints() {
  Point(editing_point_start_).local_position = Vec3(0.0f);
  // On the last section of the current state, not on an undone one past it.
  const std::size_t live = Live_section_count();
  // The handle stays at the end of the last live section even if that section is erased, which is
  // also where ChangeShape continues the curve.
  Point(editing_point_end_).local_position =
      live > 0 ? curve_sections_[live - 1].End_point : Vec3(0.0f);
}

std::vector<StrokePath> DrawingElementCurveMultiRendered::BuildStrokePaths(
    const DrawingCamera& camera) const {
  // Each run of connected shown sections is one stroke, so its joins are mitred.
  std::vector<StrokePath> paths;
  std::vector<Vec3> run;
  const auto flush = [&] {
    if (run.size() >= 2) paths.push_back(MakeStroke(run, false, curve_state_->Line_color, camera));
    run.clear();
  };
  // With sections 0 to 4 joined end to end and section 2 erased, this gives two strokes of three
  // points each: one for sections 0 and 1, one for 3 and 4.
  for (std::size_t i = 0; i < Live_section_count(); ++i) {
    if (!SectionShown(i)) {
      flush();
      continue;
    }
    const CurveSection& section = curve_sections_[i];
    // The exact comparison holds for dragged sections because ChangeShape copies the last end
    // point as the next start. A section that starts elsewhere begins a new stroke.
    if (run.empty() || run.back() != section.Start_point) {
      flush();
      run.push_back(section.Start_point);
    }
    run.push_back(section.End_point);
  }
  flush();
  return paths;
}

void DrawingElementCurveMultiRendered::CollectSelectionColliders(
    std::vector<SelectionCollider>& out) const {
  const std::size_t live = Live_section_count();
  for (std::size_t i = 0; i < live; ++i) {
    if (!SectionShown(i)) continue;
    const CurveSection& section = curve_sections_[i];
    // Picking spans the previous and this section, a quarter longer.
    const CurveSection& previous = curve_sections_[i > 0 ? i - 1 : 0];
    out.push_back(SegmentCollider(previous.Start_point, section.End_point, SelectionMode::Editing,
                                  1.25f, static_cast<int>(i)));
    // The erasing collider covers its own section alone, at its true length. The index passed with
    // it tells ContactWithEraser which flag to clear.
    out.push_back(SegmentCollider(section.Start_point, section.End_point, SelectionMode::Erasing,
                                  1.0f, static_cast<int>(i)));
  }
}

}  // namespace orvant::velmora::modules::drawing
