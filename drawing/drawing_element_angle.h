#pragma once

// Two rays from a common vertex (the element's position) with a small arc
// between them; the measured angle also shows the angle's value in degrees
// beyond the arc. A tap without a drag leaves no angle: only the first drag
// shapes it.

#include <memory>
#include <string>

#include "drawing/drawing_element.h"
#include "drawing/drawing_element_arc.h"

namespace orvant::velmora::modules::drawing {

class DrawingElementAngle : public DrawingElement {
 public:
  enum class AnglePoint { End_first = 0, Center = 1, End_second = 2 };

  DrawingElementAngle(DrawingBoard& board, std::string name);
  ~DrawingElementAngle() override;

  const AngleState& Angle_state() const { return *angle_state_; }
  const commands::ChangingState& State() const override { return *angle_state_; }
  commands::ChangingState& State() override { return *angle_state_; }
  Vec4 Element_color() const override { return angle_state_->Line_color; }
  float Line_width() const override { return Outline_width(); }
  // The arc made at start; none before.
  const DrawingElementArc* Angle_arc() const { return angle_arc_.get(); }

  void Start() override;
  void ActivateElement(Vec3 position) override;
  void ChangePosition(Vec3 position) override;
  void ChangeShape(Vec3 position) override;
  void SetColor(Vec4 color) override;
  void SetLineWidth(float virtual_scale) override;
  void UpdateElement() override;
  void InitializeElement(const ChangingState& new_state, ChangingProcess final_process) override;

  int Editing_point_center() const { return editing_point_center_; }
  int Editing_point_end_first() const { return editing_point_end_first_; }
  int Editing_point_end_second() const { return editing_point_end_second_; }

  // The signed smaller angle in degrees (-180 to 180) from the first ray to the second.
  float Signed_angle() const;
  // The unit direction from the vertex through the middle of the angle. For
  // opposite rays (or rays of no length) the bisector has no direction and the
  // middle of the arc's sweep is taken instead.
  Vec3 Bisector() const;

 protected:
  void OnActivateEditingPoint(int index) override;
  void UpdateEditingPoints() override;
  std::vector<StrokePath> BuildStrokePaths(const DrawingCamera& camera) const override;
  void CollectSelectionColliders(std::vector<SelectionCollider>& out) const override;

 private:
  std::unique_ptr<AngleState> angle_state_;
  std::unique_ptr<DrawingElementArc> angle_arc_;
  int editing_point_center_;
  int editing_point_end_first_;
  int editing_point_end_second_;
  bool started_ = false;
};

class DrawingElementAngleMeasured : public DrawingElementAngle {
 public:
  DrawingElementAngleMeasured(DrawingBoard& board, std::string name);

  // The value shown: the ceiling of the absolute angle between the rays, so an
  // angle and its mirror image read the same (44.2° and -44.2° both read 45).
  int Angle_value() const;
  std::string Angle_value_text() const { return std::to_string(Angle_value()); }
  std::vector<OverlayText> OverlayTexts(const DrawingCamera& camera) const override;
};

}  // namespace orvant::velmora::modules::drawing
