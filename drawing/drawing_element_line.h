#pragma once

// A straight segment from the element's position (its start) to a local end
// point. A tap leaves a short segment to the right; dragging the end handle
// moves the end, dragging the start handle moves the whole segment.

#include <array>
#include <memory>

#include "drawing/drawing_element.h"

namespace orvant::velmora::modules::drawing {

class DrawingElementLine : public DrawingElement {
 public:
  enum class LinePoint { Start = 0, End = 1 };

  DrawingElementLine(DrawingBoard& board, std::string name);

  const LineState& Line_state() const { return *line_state_; }
  const commands::ChangingState& State() const override { return *line_state_; }
  commands::ChangingState& State() override { return *line_state_; }
  Vec4 Element_color() const override { return line_state_->Line_color; }
  float Line_width() const override { return Outline_width(); }

  void Start() override;
  void ActivateElement(Vec3 position) override;
  void ChangePosition(Vec3 position) override;
  void ChangeShape(Vec3 position) override;
  void SetColor(Vec4 color) override { line_state_->Line_color = color; }
  void SetLineWidth(float virtual_scale) override { line_state_->virtual_scale = virtual_scale; }
  void UpdateElement() override;
  void InitializeElement(const ChangingState& new_state, ChangingProcess final_process) override;

  int Editing_point_start() const { return editing_point_start_; }
  int Editing_point_end() const { return editing_point_end_; }

 protected:
  DrawingElementLine(DrawingBoard& board, DrawingElementType type, std::string name,
                     std::unique_ptr<LineState> state);
  void OnActivateEditingPoint(int index) override;
  void UpdateEditingPoints() override;
  std::vector<StrokePath> BuildStrokePaths(const DrawingCamera& camera) const override;
  void CollectSelectionColliders(std::vector<SelectionCollider>& out) const override;
  LineState& Line_state_mutable() { return *line_state_; }

 private:
  std::unique_ptr<LineState> line_state_;
  int editing_point_start_;
  int editing_point_end_;
  bool started_ = false;
};

// A line with an open arrowhead at its end: two barbs, `Arrowhead_angle`
// degrees apart, symmetric round the shaft.
class DrawingElementArrow : public DrawingElementLine {
 public:
  enum class ArrowheadPoint { End_first = 0, Spearhead = 1, End_second = 2 };

  DrawingElementArrow(DrawingBoard& board, std::string name);

  const ArrowState& Arrow_state() const { return *arrow_state_; }
  void Start() override;
  void SetArrowheadAngle(float arrowhead_angle) { arrow_state_->Arrowhead_angle = arrowhead_angle; }
  // The arrowhead's three points, local to the element: first barb, tip, second barb.
  std::array<Vec3, 3> ArrowheadPoints() const;

 protected:
  std::vector<StrokePath> BuildStrokePaths(const DrawingCamera& camera) const override;

 private:
  ArrowState* arrow_state_;
};

}  // namespace orvant::velmora::modules::drawing
