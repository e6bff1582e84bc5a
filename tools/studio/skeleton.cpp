/*
 * Finds joints by name or body part, builds rest positions and world frames, and sums segments
 * into masses, a centre of mass and an inertia. A pose goes through ComputeWorld first; both
 * whole-body functions then index its result by each segment's joint. The hierarchy is walked
 * once, front to back, so parents must precede their children.
 */
#include "tools/studio/skeleton.h"

#include "engine/core/check.h"

namespace velmora::studio {

int Skeleton::Find(std::string_view name) const {
  for (size_t i = 0; i < joints.size(); ++i) {
    if (joints[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int Skeleton::FindBodyPart(BodyPart part) const {
  for (size_t i = 0; i < joints.size(); ++i) {
    if (joints[i].body_part == part) return static_cast<int>(i);
  }
  return -1;
}

std::vector<Vec3> Skeleton::RestPositions() const {
  std::vector<Vec3> positions(joints.size());
  for (size_t i = 0; i < joints.size(); ++i) {
    const int parent = joints[i].parent;
    // Rest rotations are identity, so offsets simply add: 0.4 above a parent at height 0.5 rests
    // at 0.9.
    positions[i] = (parent < 0 ? Vec3(0.0f) : positions[parent]) + joints[i].rest_offset;
  }
  return positions;
}

float Skeleton::Total_mass() const {
  float total = 0.0f;
  for (const Segment& segment : segments) total += segment.mass;
  return total;
}

Pose RestPose(const Skeleton& skeleton) {
  Pose pose;
  pose.root_translation = skeleton.joints.empty() ? Vec3(0.0f) : skeleton.joints[0].rest_offset;
  pose.local_rotations.assign(skeleton.joints.size(), engine::IdentityQuat());
  return pose;
}

std::vector<JointWorld> ComputeWorld(const Skeleton& skeleton, const Pose& pose) {
  // A rotation count that differs from the joint count gives an empty list, which must not be
  // indexed by joint.
  VELMORA_CHECK_OR_RETURN(pose.local_rotations.size() == skeleton.joints.size(), {});
  std::vector<JointWorld> world(skeleton.joints.size());
  for (size_t i = 0; i < skeleton.joints.size(); ++i) {
    const Joint& joint = skeleton.joints[i];
    if (joint.parent < 0) {
      world[i].position = pose.root_translation;
      world[i].rotation = pose.local_rotations[i];
    } else {
      const JointWorld& parent = world[joint.parent];
      // A joint's own rotation turns its children, never its own position.
      world[i].position = parent.Transform(joint.rest_offset);
      world[i].rotation = parent.rotation * pose.local_rotations[i];
    }
  }
  return world;
}

Vec3 CentreOfMass(const Skeleton& skeleton, const std::vector<JointWorld>& world) {
  Vec3 sum(0.0f);
  float mass = 0.0f;
  for (const Segment& segment : skeleton.segments) {
    sum += segment.mass * world[segment.joint].Transform(segment.centre);
    mass += segment.mass;
  }
  // Without mass the result is the origin, not a division by zero.
  return mass > 0.0f ? sum / mass : Vec3(0.0f);
}

float VerticalMomentOfInertia(const Skeleton& skeleton, const std::vector<JointWorld>& world,
                              Vec3 axis_point) {
  float inertia = 0.0f;
  for (const Segment& segment : skeleton.segments) {
    const Vec3 p = world[segment.joint].Transform(segment.centre) - axis_point;
    // Height plays no part: mass 2 at x 3, z 4 with radius 1 gives 2 * (9 + 16 + 1) = 52.
    inertia += segment.mass * (p.x * p.x + p.z * p.z + segment.radius * segment.radius);
  }
  return inertia;
}

}  // namespace velmora::studio
