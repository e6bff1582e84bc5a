/*
 * Keeps a light's settings and combines them with the object's current position and forward axis
 * into a new LightDesc on request; enabling or disabling the component enlists or delists it with
 * RenderSystem.
 */
#include "engine/render/light.h"

#include "engine/core/transform.h"
#include "engine/render/render_system.h"

namespace velmora::engine::render {

LightDesc Light::MakeDesc() const {
  LightDesc desc;
  desc.type = type_;
  desc.position = Transform().Position();
  desc.direction = Transform().Forward();
  desc.color = color_;
  desc.intensity = intensity_;
  desc.range = range_;
  desc.spot_angle = spot_angle_;
  desc.shadows = shadows_;
  return desc;
}

void Light::OnEnabled() { RenderSystem::Enlist(*this); }

void Light::OnDisabled() { RenderSystem::Delist(*this); }

}  // namespace velmora::engine::render
