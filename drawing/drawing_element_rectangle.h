#pragma once

// An axis-aligned rectangle dragged out from its left-top corner (the element's
// position). It never gets smaller than the minimum size and never flips; its
// right-bottom corner snaps it to a square near the 45° diagonal.

#include <array>
#include <memory>

#include "drawing/drawing_element.h"

namespace orvant::velmora::modules::drawing {

class DrawingElementRectangle : public DrawingElement {
 public:
  enum RectanglePointType { Left_top = 0, Right_top = 1, Right_bottom = 2, Left_bottom = 3 };

  DrawingElementRectangle(DrawingBoard& board, std::string name);

  const RectangleState& Rectangle_state() const { return *rectangle_state_; }
  const commands::ChangingState& State() const override { return *rectangle_state_; }
  commands::ChangingState& State() override { return *rectangle_state_; }
  Vec4 Element_color() const override { return rectangle_state_->Line_color; }
  float Line_width() const override { return Outline_width(); }

  void Start() override;
  void ActivateElement(Vec3 position) override;
  void ChangePosition(Vec3 position) override;
  void ChangeShape(Vec3 position) override;
  void SetColor(Vec4 color) override { rectangle_state_->Line_color = color; }
  void SetLineWidth(float virtual_scale) override {
    rectangle_state_->virtual_scale = virtual_scale;
  }
  void UpdateElement() override;
  void InitializeElement(const ChangingState& new_state, ChangingProcess final_process) override;

  void CheckForRectangleMinSize();
  // Whether the diagonal `angle_vector` lies in the snapping window round the
  // symmetric angle (open at both ends); shows or hides the centre's square mark.
  bool ChangeShapeAsSquare(Vec3 angle_vector);
  bool Square_mark_shown() const { return Editing_points()[editing_point_center_].features_shown; }

  int Editing_point_center() const { return editing_point_center_; }
  int Editing_point_corner(RectanglePointType corner) const {
    return editing_point_corners_[corner];
  }
  // The four corners, local: left-top, right-top, right-bottom, left-bottom.
  virtual std::array<Vec3, 4> Corners() const;

 protected:
  DrawingElementRectangle(DrawingBoard& board, DrawingElementType type, std::string name,
                          std::unique_ptr<RectangleState> state);
  RectangleState& Rectangle_state_mutable() { return *rectangle_state_; }
  void OnActivateEditingPoint(int index) override;
  void OnSelectElement() override {}
  void OnFinalizeEditing() override;
  void UpdateEditingPoints() override;
  bool EditingColliderEnabled(int index) const override;
  std::vector<StrokePath> BuildStrokePaths(const DrawingCamera& camera) const override;
  void CollectSelectionColliders(std::vector<SelectionCollider>& out) const override;

 private:
  std::unique_ptr<RectangleState> rectangle_state_;
  int editing_point_center_;
  std::array<int, 4> editing_point_corners_{};
  bool started_ = false;
};

}  // namespace orvant::velmora::modules::drawing
