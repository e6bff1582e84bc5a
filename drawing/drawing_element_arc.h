#pragma once

// A circular arc round the element's position between two ray directions. It
// serves as an angle's accessory: the angle sets its rays and draws it. The arc
// always takes the smaller way round, from the first ray to the second (rays
// at 170° and -170° give a 20° arc through 180°, never a 340° one).

#include <memory>

#include "drawing/drawing_element.h"

namespace orvant::velmora::modules::drawing {

enum class ArcMode { Independent = 0, Accessory = 1 };

class DrawingElementArc : public DrawingElement {
 public:
  enum class ArcPoint { Start = 0, End = 1 };

  DrawingElementArc(DrawingBoard& board, std::string name);

  const ArcState& Arc_state() const { return *arc_state_; }
  const commands::ChangingState& State() const override { return *arc_state_; }
  commands::ChangingState& State() override { return *arc_state_; }
  Vec4 Element_color() const override { return arc_state_->Line_color; }
  float Line_width() const override { return Outline_width(); }

  ArcMode Arc_mode() const { return arc_mode_; }
  void SetRadius(float radius) { arc_state_->Radius = radius; }
  void SetArcVectorStart(Vec3 vector) { arc_state_->Local_vector_start = vector; }
  void SetArcVectorEnd(Vec3 vector) { arc_state_->Local_vector_end = vector; }
  void SetPosition(Vec3 position) { arc_state_->position = position; }
  void SetColor(Vec4 color) override { arc_state_->Line_color = color; }
  void SetLineWidth(float virtual_scale) override { arc_state_->virtual_scale = virtual_scale; }
  void UpdateElement() override;
  void InitializeElement(const ChangingState& new_state, ChangingProcess final_process) override;

  // Degrees: the first ray's direction and the signed smaller sweep to the second.
  float Start_angle() const;
  float Sweep() const;
  // The outline: the whole part of |sweep| × segments / 360, plus one, points.
  std::vector<Vec3> ArcPoints() const;
  // What the arc shows, in the plane of its angle.
  std::vector<StrokePath> ArcStrokePaths(const DrawingCamera& camera) const {
    return StrokePaths(camera);
  }

 protected:
  std::vector<StrokePath> BuildStrokePaths(const DrawingCamera& camera) const override;
  void CollectSelectionColliders(std::vector<SelectionCollider>& /*out*/) const override {}

 private:
  std::unique_ptr<ArcState> arc_state_;
  ArcMode arc_mode_ = ArcMode::Accessory;
};

}  // namespace orvant::velmora::modules::drawing
