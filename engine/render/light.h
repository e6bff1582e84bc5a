#pragma once

// A light: spot lights shine from their object's position along its forward
// (+Z) axis; directional lights only use the forward axis.

#include "engine/core/component.h"
#include "engine/render/renderer.h"

namespace velmora::engine::render {

class Light : public Component {
 public:
  LightType Type() const { return type_; }
  void Type(LightType type) { type_ = type; }
  Vec3 Color() const { return color_; }
  void Color(Vec3 color) { color_ = color; }
  float Intensity() const { return intensity_; }
  void Intensity(float intensity) { intensity_ = intensity; }
  // World units (spot lights).
  float Range() const { return range_; }
  void Range(float range) { range_ = range; }
  // Full cone angle in degrees (spot lights).
  float Spot_angle() const { return spot_angle_; }
  void Spot_angle(float degrees) { spot_angle_ = degrees; }
  bool Shadows() const { return shadows_; }
  void Shadows(bool value) { shadows_ = value; }

  LightDesc MakeDesc() const;

  // Enlist with and leave the World's render system.
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  LightType type_ = LightType::Spot;
  Vec3 color_{1.0f};
  float intensity_ = 1.0f;
  float range_ = 10.0f;
  float spot_angle_ = 30.0f;
  bool shadows_ = false;
};

}  // namespace velmora::engine::render
