#pragma once

// An ellipse round the element's position given by two semi-axes. It starts as
// a small circle; dragging the radius handle sets the main semi-axis (length and
// turn) while the other keeps its length, and near 45° below the horizontal the
// ellipse snaps to the circle of the main semi-axis. So the user first pulls
// out a circle, then stretches and turns it.

#include <memory>

#include "drawing/drawing_element.h"

namespace orvant::velmora::modules::drawing {

class DrawingElementEllipse : public DrawingElement {
 public:
  static constexpr int kSelectionColliderSegments = 20;

  DrawingElementEllipse(DrawingBoard& board, std::string name);

  const EllipseState& Ellipse_state() const { return *ellipse_state_; }
  const commands::ChangingState& State() const override { return *ellipse_state_; }
  commands::ChangingState& State() override { return *ellipse_state_; }
  Vec4 Element_color() const override { return ellipse_state_->Line_color; }
  float Line_width() const override { return Outline_width(); }

  void Start() override;
  void ActivateElement(Vec3 position) override;
  void ChangePosition(Vec3 position) override;
  void ChangeShape(Vec3 position) override;
  void SetColor(Vec4 color) override { ellipse_state_->Line_color = color; }
  void SetLineWidth(float virtual_scale) override { ellipse_state_->virtual_scale = virtual_scale; }
  void UpdateElement() override;
  void InitializeElement(const ChangingState& new_state, ChangingProcess final_process) override;

  // The main semi-axis to the touched screen point (no minimum, no snapping);
  // with `assign` the radius handle becomes the active handle.
  void ChangeRadiusEditingPointPosition(Vec2 screen_position, bool assign_as_active_editing_point);
  bool Circle_mark_shown() const { return Editing_points()[editing_point_center_].features_shown; }
  int Editing_point_center() const { return editing_point_center_; }
  int Editing_point_radius() const { return editing_point_radius_; }

  // The closed outline, local: circle_segmets + 1 points, the last equal to the first.
  std::vector<Vec3> EllipsePoints() const;
  // Degrees: the turn of the main semi-axis from the right axis.
  float Main_axis_angle() const;

 protected:
  void OnActivateEditingPoint(int index) override;
  void OnFinalizeEditing() override;
  void UpdateEditingPoints() override;
  bool EditingColliderEnabled(int index) const override;
  std::vector<StrokePath> BuildStrokePaths(const DrawingCamera& camera) const override;
  void CollectSelectionColliders(std::vector<SelectionCollider>& out) const override;

 private:
  std::unique_ptr<EllipseState> ellipse_state_;
  int editing_point_center_;
  int editing_point_radius_;
  bool started_ = false;
};

}  // namespace orvant::velmora::modules::drawing
