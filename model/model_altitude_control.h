#pragma once

// ModelAltitudeControl: holds a connected model on the ground — every frame while
// enabled and connected, the model's transform is put back to height 0, keeping
// its x and z. It starts disabled; ConnectModel enables it and DisconnectModel
// disables it again.
//
// No skater model asks for this today (see ModelAltitudeCheck): whether and by
// which rule models should be held on the ground is still open, so the recorded
// starting altitudes are kept for that rule and not used yet.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/weak_ref.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// Carried by a model type that wants models control to hold it on the ground.
class ModelAltitudeCheck {
 public:
  virtual ~ModelAltitudeCheck() = default;
};

class ModelAltitudeControl : public engine::Component {
 public:
  engine::SceneObject* Model_transform() const { return model_transform.Get(); }
  engine::render::SkinnedMeshRenderer* Skate_left() const { return skate_left.Get(); }
  engine::render::SkinnedMeshRenderer* Skate_right() const { return skate_right.Get(); }
  // Metres: the lowest world height of each skate's bounds when connected; 0 for a
  // missing skate (or without a renderer to ask for the bounds).
  float Skate_left_starting_altitude() const { return skate_left_starting_altitude; }
  float Skate_right_starting_altitude() const { return skate_right_starting_altitude; }

  void ConnectModel(engine::SceneObject* model, engine::render::SkinnedMeshRenderer* left,
                    engine::render::SkinnedMeshRenderer* right);
  void DisconnectModel();

  void OnCreated() override;
  void OnUpdate() override;

 private:
  float LowestAltitude(const engine::render::SkinnedMeshRenderer* skate) const;

  engine::WeakRef<engine::SceneObject> model_transform;
  engine::WeakRef<engine::render::SkinnedMeshRenderer> skate_left;
  engine::WeakRef<engine::render::SkinnedMeshRenderer> skate_right;
  float skate_left_starting_altitude = 0.0f;
  float skate_right_starting_altitude = 0.0f;
};

}  // namespace orvant::velmora
