/*
 * Builds the avatar's joint tree and its mass segments from body proportions, and looks joints up
 * again by name. A small builder keeps each joint's model-space position beside the skeleton,
 * because a joint stores just its offset from its parent while later joints and segment centres
 * are worked out in model space. Parents therefore have to be added before their children: trunk
 * and head first, then each side's face, arm and leg chains. The name lookup relies on the same
 * names and side suffixes, so renaming a joint means changing both functions.
 */
#include "tools/studio/avatar_skeleton.h"

#include <cmath>

#include "engine/core/check.h"

namespace velmora::studio {

namespace {

constexpr const char* kSideSuffix[2] = {"_L", "_R"};

struct Builder {
  Skeleton skeleton;
  std::vector<Vec3> positions;  // rest positions in model space

  int Add(const std::string& name, int parent, Vec3 position, std::optional<BodyPart> part) {
    Joint joint;
    joint.name = name;
    joint.parent = parent;
    // The parent's position is read here, so the parent must already be in the list. Offsets are
    // plain differences along the model axes, with no rest rotation taken out; a root keeps its
    // model-space position.
    joint.rest_offset = parent < 0 ? position : position - positions[parent];
    joint.body_part = part;
    skeleton.joints.push_back(joint);
    positions.push_back(position);
    return static_cast<int>(positions.size()) - 1;
  }

  void AddSegment(int joint, Vec3 centre_model, float mass, float radius) {
    // The centre comes in as a model-space point and is stored relative to its joint, so it can
    // follow the joint when posed.
    skeleton.segments.push_back({joint, centre_model - positions[joint], mass, radius});
  }
};

}  // namespace

SkeletonIndices SkeletonIndices::Resolve(const Skeleton& s) {
  SkeletonIndices i;
  i.hips = s.Find("Hips");
  i.spine = s.Find("Spine");
  i.chest = s.Find("Chest");
  i.neck = s.Find("Neck");
  i.head = s.Find("Head");
  i.nose = s.Find("Nose");
  for (int side = 0; side < 2; ++side) {
    const std::string suffix = kSideSuffix[side];
    i.eye[side] = s.Find("Eye" + suffix);
    i.ear[side] = s.Find("Ear" + suffix);
    i.shoulder[side] = s.Find("Shoulder" + suffix);
    i.elbow[side] = s.Find("Elbow" + suffix);
    i.wrist[side] = s.Find("Wrist" + suffix);
    i.hand[side] = s.Find("Hand" + suffix);
    i.hip[side] = s.Find("Hip" + suffix);
    i.knee[side] = s.Find("Knee" + suffix);
    i.ankle[side] = s.Find("Ankle" + suffix);
    i.toe[side] = s.Find("Toe" + suffix);
  }
  return i;
}

Skeleton BuildAvatarSkeleton(const AvatarProportions& p) {
  const float h = p.height;
  const float lift = kSkateLift;
  // Only y is a fraction of body height; x and z are already metres, which is why callers multiply
  // them by h. With h = 1.7, a y fraction of 0.63 gives 0.085 + 1.071 = 1.156 m above the ice.
  auto at = [&](float x, float y_fraction, float z) { return Vec3(x, lift + y_fraction * h, z); };
  Builder b;

  const int hips = b.Add("Hips", -1, at(0.0f, p.hip_height + 0.03f, 0.0f), std::nullopt);
  const int spine = b.Add("Spine", hips, at(0.0f, 0.63f, -0.012f * h), BodyPart::Spine);
  const int chest = b.Add("Chest", spine, at(0.0f, 0.72f, -0.008f * h), BodyPart::Chest);
  const int neck =
      b.Add("Neck", chest, at(0.0f, p.shoulder_height + 0.012f, -0.012f * h), BodyPart::Neck);
  const int head = b.Add("Head", neck, at(0.0f, p.chin_height + 0.012f, 0.0f), BodyPart::Head);
  b.Add("Nose", head, at(0.0f, p.eye_height - 0.028f, 0.066f * h), BodyPart::Nose);

  const float arm_drop = kRestArmDropDegrees * engine::kDegToRad;
  for (int side = 0; side < 2; ++side) {
    const float sx = side == 0 ? -1.0f : 1.0f;
    const std::string suffix = kSideSuffix[side];
    const bool left = side == 0;
    b.Add("Eye" + suffix, head, at(sx * 0.018f * h, p.eye_height, 0.045f * h),
          left ? BodyPart::LEye : BodyPart::REye);
    b.Add("Ear" + suffix, head, at(sx * 0.043f * h, p.eye_height - 0.012f, 0.0f),
          left ? BodyPart::LEar : BodyPart::REar);
    const Vec3 shoulder_pos =
        at(sx * 0.5f * p.shoulder_width * h, p.shoulder_height - 0.012f, -0.012f * h);
    // A unit vector, so multiplying by a length in metres gives the bone directly. At 40 degrees
    // the left arm's direction is about (-0.766, -0.643, 0), and the right arm mirrors x.
    const Vec3 arm_dir(sx * std::cos(arm_drop), -std::sin(arm_drop), 0.0f);
    const int shoulder = b.Add("Shoulder" + suffix, chest, shoulder_pos,
                               left ? BodyPart::LShoulder : BodyPart::RShoulder);
    const Vec3 elbow_pos = shoulder_pos + arm_dir * (p.upper_arm * h);
    const int elbow =
        b.Add("Elbow" + suffix, shoulder, elbow_pos, left ? BodyPart::LElbow : BodyPart::RElbow);
    const Vec3 wrist_pos = elbow_pos + arm_dir * (p.forearm * h);
    const int wrist =
        b.Add("Wrist" + suffix, elbow, wrist_pos, left ? BodyPart::LWrist : BodyPart::RWrist);
    // The hand joint sits halfway along the hand, not at the fingertips. The wrist's segment below
    // uses a fraction of 1.0 and so puts the hand's mass exactly on this joint.
    const Vec3 hand_pos = wrist_pos + arm_dir * (0.5f * p.hand * h);
    const int hand = b.Add("Hand" + suffix, wrist, hand_pos, std::nullopt);

    const float hx = sx * 0.5f * p.hip_joint_width * h;
    const int hip = b.Add("Hip" + suffix, hips, at(hx, p.hip_height, 0.0f),
                          left ? BodyPart::LHip : BodyPart::RHip);
    const int knee = b.Add("Knee" + suffix, hip, at(hx * 1.05f, p.knee_height, 0.004f * h),
                           left ? BodyPart::LKnee : BodyPart::RKnee);
    const int ankle = b.Add("Ankle" + suffix, knee, at(hx * 1.1f, p.ankle_height, 0.0f),
                            left ? BodyPart::LAnkle : BodyPart::RAnkle);
    // Built without at() because the toe's height is a fixed 12 mm above the sole, not a share of
    // body height.
    const int toe =
        b.Add("Toe" + suffix, ankle, Vec3(hx * 1.12f, lift + 0.012f, 0.105f * h), std::nullopt);

    // Segment masses, fractions of body mass; centres along the segment from the
    // proximal joint.
    auto along = [&](int from, int to, float f) {
      return b.positions[from] + (b.positions[to] - b.positions[from]) * f;
    };
    b.AddSegment(shoulder, along(shoulder, elbow, 0.436f), 0.027f * p.mass, 0.03f);
    b.AddSegment(elbow, along(elbow, wrist, 0.43f), 0.016f * p.mass, 0.025f);
    b.AddSegment(wrist, along(wrist, hand, 1.0f), 0.006f * p.mass, 0.02f);
    b.AddSegment(hip, along(hip, knee, 0.433f), 0.100f * p.mass, 0.05f);
    b.AddSegment(knee, along(knee, ankle, 0.433f), 0.0465f * p.mass, 0.035f);
    // The skate's mass is added in full on each side and is not scaled by body mass. It shares the
    // foot's centre, 40 percent of the way from ankle to toe.
    b.AddSegment(ankle, along(ankle, toe, 0.4f), 0.0145f * p.mass + p.skate_mass, 0.05f);
  }
  // The trunk and head fractions from here on add up to 0.578. With 0.21 for each side's limbs
  // that makes 0.998 of the body mass before skates, so changing one fraction shifts the total
  // unless another is changed with it.
  b.AddSegment(hips, b.positions[hips] + Vec3(0.0f, -0.01f * h, -0.01f * h), 0.142f * p.mass,
               0.085f);
  b.AddSegment(spine, b.positions[spine] + Vec3(0.0f, 0.01f * h, 0.01f * h), 0.139f * p.mass,
               0.08f);
  b.AddSegment(chest, b.positions[chest] + Vec3(0.0f, 0.03f * h, 0.01f * h), 0.216f * p.mass,
               0.09f);
  b.AddSegment(neck, b.positions[neck] + Vec3(0.0f, 0.01f * h, 0.005f * h), 0.012f * p.mass, 0.04f);
  b.AddSegment(head, b.positions[head] + Vec3(0.0f, 0.04f * h, 0.01f * h), 0.069f * p.mass, 0.07f);

  VELMORA_CHECK(b.skeleton.joints.size() == b.positions.size());
  return b.skeleton;
}

}  // namespace velmora::studio
