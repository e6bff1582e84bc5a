/*
 * Writes one fixed message to the log at start when an animation camera control is found in the
 * World.
 */
#include "camera/camera_targeting_object.h"

#include "camera/animation_camera_control.h"
#include "engine/core/diagnostics.h"

namespace orvant::velmora::utilites {

void CameraTargetingObject::OnStart() {
  if (AnimationCameraControl::Instance(World())) {
    ::velmora::engine::Log(::velmora::engine::Severity::Message, kUsingText);
  }
}

}  // namespace orvant::velmora::utilites
