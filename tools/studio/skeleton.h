#pragma once

// A joint hierarchy with its rest pose, poses as local rotations plus a root
// translation, forward kinematics, and the segment mass model that gives the
// whole-body centre of mass and the moment of inertia about the vertical axis.
// Lengths in metres, masses in kilograms, model space as the engine's maths:
// left-handed, +Y up, +Z forward of the skater at rest.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "tools/studio/element.h"

namespace velmora::studio {

using engine::Mat3;
using engine::Mat4;
using engine::Quat;
using engine::Vec3;

struct Joint {
  std::string name;                   // left and right joints end in "_L" / "_R"
  int parent = -1;                    // index of a joint earlier in the list; -1 for the root
  Vec3 rest_offset{0.0f};             // rest position in the parent's frame
  std::optional<BodyPart> body_part;  // tracked point this joint stands for, if any
};

// One body segment as a rigid mass carried by a joint's frame.
struct Segment {
  int joint = 0;
  Vec3 centre{0.0f};    // centre of mass in the joint's frame, metres
  float mass = 0.0f;    // kilograms
  float radius = 0.0f;  // radius of gyration about the segment's own axis, metres
};

struct Skeleton {
  std::vector<Joint> joints;  // parents before children; joint 0 is the root
  std::vector<Segment> segments;

  // Index of the joint with that exact name, or -1.
  int Find(std::string_view name) const;
  // Index of the joint standing for a body part, or -1.
  int FindBodyPart(BodyPart part) const;
  // Rest positions in model space.
  std::vector<Vec3> RestPositions() const;
  float Total_mass() const;
};

// Joint 0's translation replaces its rest offset; every joint's rotation is
// relative to the rest pose (identity everywhere is the rest pose).
struct Pose {
  Vec3 root_translation{0.0f};
  std::vector<Quat> local_rotations;
};

struct JointWorld {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 Transform(Vec3 local) const { return position + rotation * local; }
};

Pose RestPose(const Skeleton& skeleton);

// Model-space position and rotation of every joint.
std::vector<JointWorld> ComputeWorld(const Skeleton& skeleton, const Pose& pose);

// Whole-body centre of mass from the segments.
Vec3 CentreOfMass(const Skeleton& skeleton, const std::vector<JointWorld>& world);

// Moment of inertia about the vertical line through `axis_point`, kg·m².
float VerticalMomentOfInertia(const Skeleton& skeleton, const std::vector<JointWorld>& world,
                              Vec3 axis_point);

}  // namespace velmora::studio
