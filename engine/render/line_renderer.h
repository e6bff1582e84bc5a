#pragma once

// Draws a polyline as a ribbon: facing the camera (View) or lying flat in the
// plane facing this object's forward (+Z) axis (Flat). Points are in world
// space, or in this object's local space when Use_world_space is off.

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace velmora::engine::render {

class LineRenderer : public Component {
 public:
  // Starts with its own "Transparent" material.
  LineRenderer();

  const std::vector<Vec3>& Positions() const { return positions_; }
  void Positions(std::vector<Vec3> positions) { positions_ = std::move(positions); }
  int Position_count() const { return static_cast<int>(positions_.size()); }
  // Grows with zero points or drops points from the end.
  void Position_count(int count);
  // Contract: 0 <= index < Position_count().
  Vec3 GetPosition(int index) const;
  void SetPosition(int index, Vec3 position);

  float Start_width() const { return start_width_; }
  void Start_width(float width) { start_width_ = width; }
  float End_width() const { return end_width_; }
  void End_width(float width) { end_width_ = width; }
  // Scales every width, including per-point ones.
  float Width_multiplier() const { return width_multiplier_; }
  void Width_multiplier(float value) { width_multiplier_ = value; }
  // Per-point widths; empty: start to end width along the length.
  const std::vector<float>& Widths() const { return widths_; }
  void Widths(std::vector<float> widths) { widths_ = std::move(widths); }
  Vec4 Start_color() const { return start_color_; }
  void Start_color(Vec4 color) { start_color_ = color; }
  Vec4 End_color() const { return end_color_; }
  void End_color(Vec4 color) { end_color_ = color; }
  // Per-point colours; empty: start to end colour along the length.
  const std::vector<Vec4>& Colors() const { return colors_; }
  void Colors(std::vector<Vec4> colors) { colors_ = std::move(colors); }
  bool Use_world_space() const { return use_world_space_; }
  void Use_world_space(bool value) { use_world_space_ = value; }
  bool Loop() const { return loop_; }
  void Loop(bool value) { loop_ = value; }
  LineAlignment Alignment() const { return alignment_; }
  void Alignment(LineAlignment alignment) { alignment_ = alignment; }
  const std::shared_ptr<render::Material>& Material() const { return material_; }
  void Material(std::shared_ptr<render::Material> material) { material_ = std::move(material); }
  bool Receive_shadows() const { return receive_shadows_; }
  void Receive_shadows(bool value) { receive_shadows_ = value; }

  // The draw record for this frame; spans point into this component.
  LineItem MakeItem();

  // Enlist with and leave the World's render system.
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  std::vector<Vec3> positions_;
  std::vector<float> widths_;
  std::vector<float> scaled_widths_;
  std::vector<Vec4> colors_;
  float start_width_ = 0.1f;
  float end_width_ = 0.1f;
  float width_multiplier_ = 1.0f;
  Vec4 start_color_{1.0f};
  Vec4 end_color_{1.0f};
  bool use_world_space_ = true;
  bool loop_ = false;
  bool receive_shadows_ = false;
  LineAlignment alignment_ = LineAlignment::View;
  std::shared_ptr<render::Material> material_;
};

}  // namespace velmora::engine::render
