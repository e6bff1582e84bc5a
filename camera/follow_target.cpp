/*
 * Once a frame the object is moved to where target_transform stands, and while that reference is
 * empty it stays put.
 */
#include "camera/follow_target.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

namespace orvant::velmora {

void FollowTarget::OnStart() {
  starting_position = Transform().Position();
  starting_angles = Transform().Euler_angles();
}

void FollowTarget::OnUpdate() {
  if (engine::SceneObject* followed = target_transform.Get()) {
    Transform().Position(followed->Transform().Position());
  }
}

}  // namespace orvant::velmora
