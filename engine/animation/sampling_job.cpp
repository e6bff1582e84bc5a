/*
 * Fills a whole skeleton's local pose from a clip, starting each joint at rest and replacing only
 * the channels that have keys.
 */
#include "engine/animation/sampling_job.h"

#include <algorithm>

namespace velmora::engine::animation {

bool SamplingJob::Validate() const {
  if (!clip || !skeleton) return false;
  // Tracks and joints pair up by index, so a clip may have fewer tracks than the skeleton has
  // joints, but a surplus track would have no joint to drive.
  if (clip->tracks.size() > static_cast<std::size_t>(skeleton->Joint_count())) return false;
  return output.size() >= static_cast<std::size_t>(skeleton->Joint_count());
}

bool SamplingJob::Run() const {
  if (!Validate()) return false;
  // Clamping also keeps a zero-length clip at its single pose (time 0).
  const float t = std::clamp(time, 0.0f, clip->duration);
  const std::span<const JointPose> rest = skeleton->Rest_poses();
  for (std::size_t joint = 0; joint < rest.size(); ++joint) {
    JointPose pose = rest[joint];
    if (joint < clip->tracks.size()) {
      const JointTrack& track = clip->tracks[joint];
      if (!track.translations.empty()) pose.translation = SampleKeys(track.translations, t);
      if (!track.rotations.empty()) pose.rotation = SampleKeys(track.rotations, t);
      if (!track.scales.empty()) pose.scale = SampleKeys(track.scales, t);
    }
    output[joint] = pose;
  }
  return true;
}

}  // namespace velmora::engine::animation
