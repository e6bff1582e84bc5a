#pragma once

// FollowTarget: copies the position of a target onto its own object every frame
// (the offset and the constraints are kept for the scene but not applied).

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

// Axes a follower would hold still.
enum class FollowConstraints : int32_t { None = 0, Freeze_position_y = 1 };

class FollowTarget : public engine::Component {
 public:
  engine::WeakRef<engine::SceneObject> target;
  engine::WeakRef<engine::SceneObject> target_transform;
  engine::Vec3 offset{0.0f};
  FollowConstraints constraints = FollowConstraints::Freeze_position_y;

  engine::Vec3 Starting_position() const { return starting_position; }
  engine::Vec3 Starting_angles() const { return starting_angles; }

  void OnStart() override;
  void OnUpdate() override;

 private:
  engine::Vec3 starting_position{0.0f};
  engine::Vec3 starting_angles{0.0f};
};

// An empty marker of a place in the scene.
class WayPoint : public engine::Component {};

}  // namespace orvant::velmora
