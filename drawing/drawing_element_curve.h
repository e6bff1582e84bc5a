#pragma once

// A free-hand curve: the finger's path as a chain of short straight sections,
// one per drag step, each of which the eraser can hide on its own. The state
// keeps one visibility flag per section; sections are hidden and shown, never
// removed, except that extending a curve whose last sections were undone first
// destroys those undone sections (they lie beyond the flag list and would
// otherwise be mistaken for the new ones).

#include <algorithm>
#include <memory>
#include <span>

#include "drawing/drawing_element.h"

namespace orvant::velmora::modules::drawing {

struct CurveSection {
  Vec3 Start_point{0.0f};  // local to the curve's first point
  Vec3 End_point{0.0f};
};

class DrawingElementCurveMultiRendered : public DrawingElement {
 public:
  DrawingElementCurveMultiRendered(DrawingBoard& board, std::string name);

  const MultiRenderedCurveState& Curve_state() const { return *curve_state_; }
  const commands::ChangingState& State() const override { return *curve_state_; }
  commands::ChangingState& State() override { return *curve_state_; }
  Vec4 Element_color() const override { return curve_state_->Line_color; }
  float Line_width() const override { return Outline_width(); }

  void Start() override;
  void ActivateElement(Vec3 position) override;
  void ChangePosition(Vec3 position) override;
  // Appends one section from the last end point to the touched point.
  void ChangeShape(Vec3 position) override;
  void ContactWithEraser(const SelectionCollider& collider) override;
  void SetColor(Vec4 color) override { curve_state_->Line_color = color; }
  void SetLineWidth(float virtual_scale) override { curve_state_->virtual_scale = virtual_scale; }
  void UpdateElement() override;
  void InitializeElement(const ChangingState& new_state, ChangingProcess final_process) override;

  std::span<const CurveSection> Curve_sections() const { return curve_sections_; }
  // A saved curve's sections and flags (one flag per section).
  void RestoreSections(std::vector<CurveSection> sections, std::vector<bool> activity);
  int Editing_point_start() const { return editing_point_start_; }
  int Editing_point_end() const { return editing_point_end_; }
  // Sections drawn now: those within the flag list whose flag is set.
  std::size_t Visible_section_count() const;

 protected:
  void OnActivateEditingPoint(int index) override;
  void UpdateEditingPoints() override;
  std::vector<StrokePath> BuildStrokePaths(const DrawingCamera& camera) const override;
  void CollectSelectionColliders(std::vector<SelectionCollider>& out) const override;

 private:
  bool SectionShown(std::size_t index) const {
    return index < curve_state_->Section_activity.size() && curve_state_->Section_activity[index];
  }
  // Sections that belong to the current state: within the flag list.
  std::size_t Live_section_count() const {
    return std::min(curve_sections_.size(), curve_state_->Section_activity.size());
  }

  std::unique_ptr<MultiRenderedCurveState> curve_state_;
  std::vector<CurveSection> curve_sections_;
  int editing_point_start_;
  int editing_point_end_;
  bool started_ = false;
};

}  // namespace orvant::velmora::modules::drawing
