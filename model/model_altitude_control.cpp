/*
 * Keeps a connected model at world height 0 and records how low its skates reached when it was
 * connected. The weak references let a model or skate disappear without a disconnect; OnUpdate
 * then does nothing.
 */
#include "model/model_altitude_control.h"

#include <algorithm>
#include <limits>

#include "engine/core/instance_component.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace orvant::velmora {

void ModelAltitudeControl::OnCreated() { SetEnabled(false); }

float ModelAltitudeControl::LowestAltitude(const engine::render::SkinnedMeshRenderer* skate) const {
  if (!skate) return 0.0f;
  const auto* render = engine::Instance<engine::render::RenderSystem>::Get(World());
  if (!render) return 0.0f;
  const engine::render::Bounds bounds = render->Backend().MeshBounds(skate->Mesh());
  const engine::Transform& placement = skate->Transform();
  // Each bit of `corner` picks max or min on one axis: corner 5 (binary 101) takes max x, min y
  // and max z. All eight are tried because a rotated skate can have any of them lowest.
  float lowest = std::numeric_limits<float>::max();
  for (int corner = 0; corner < 8; ++corner) {
    const engine::Vec3 point((corner & 1) ? bounds.max.x : bounds.min.x,
                             (corner & 2) ? bounds.max.y : bounds.min.y,
                             (corner & 4) ? bounds.max.z : bounds.min.z);
    lowest = std::min(lowest, placement.TransformPoint(point).y);
  }
  return lowest;
}

void ModelAltitudeControl::ConnectModel(engine::SceneObject* model,
                                        engine::render::SkinnedMeshRenderer* left,
                                        engine::render::SkinnedMeshRenderer* right) {
  model_transform = model;
  skate_left = left;
  skate_right = right;
  // Measured at connection, before OnUpdate first puts this model at height 0.
  skate_left_starting_altitude = LowestAltitude(left);
  skate_right_starting_altitude = LowestAltitude(right);
  SetEnabled(true);
}

void ModelAltitudeControl::DisconnectModel() {
  model_transform.Reset();
  skate_left.Reset();
  skate_right.Reset();
  SetEnabled(false);
}

void ModelAltitudeControl::OnUpdate() {
  engine::SceneObject* model = model_transform.Get();
  if (!model) return;
  const engine::Vec3 position = model->Transform().Position();
  model->Transform().Position(engine::Vec3(position.x, 0.0f, position.z));
}

}  // namespace orvant::velmora
