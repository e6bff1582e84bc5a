/*
 * Builds skaters and checks their skeleton, rest pose, body surface and skates, taking the mass,
 * volume and height bounds from each avatar's own proportions. The parameterized tests run once
 * per avatar type and build their own avatar, so no state passes between them. The skeleton test
 * skips the meshes, while the surface test needs the body and the skates. The last test compares
 * two avatars directly, reading the head surface at the height of each one's nose joint.
 */
#include "tools/studio/avatar.h"

#include <gtest/gtest.h>

#include <set>

#include "core/human_pose_description.h"
#include "tests/tools/studio/mesh_checks.h"

namespace velmora::studio {

namespace {

class AvatarTest : public ::testing::TestWithParam<AvatarType> {};

}  // namespace

TEST_P(AvatarTest, SkeletonCoversEveryBodyPartWithSidedNames) {
  const Avatar avatar = BuildAvatar(GetParam(), AvatarMeshes::Skip);
  for (int part = 0; part < kBodyPartCount; ++part) {
    // Body is the one part that needs no joint here; the other values must resolve to one.
    if (static_cast<BodyPart>(part) == BodyPart::Body) continue;
    const int joint = avatar.skeleton.FindBodyPart(static_cast<BodyPart>(part));
    // The result indexes the joint list just below, so a negative value has to end the test
    // instead of only being recorded.
    ASSERT_GE(joint, 0) << "body part " << part;
    const std::string& name = avatar.skeleton.joints[joint].name;
    const BodySide side =
        ::orvant::velmora::HumanPoseDescription::GetBodySideFor(static_cast<BodyPart>(part));
    if (side == BodySide::Left_side) {
      EXPECT_EQ(name.substr(name.size() - 2), "_L");
    } else if (side == BodySide::Right_side) {
      EXPECT_EQ(name.substr(name.size() - 2), "_R");
    }
    // Left joints lie at negative x in the rest pose (+X is the skater's right).
    const Vec3 p = avatar.skeleton.RestPositions()[joint];
    if (side == BodySide::Left_side) {
      EXPECT_LT(p.x, 0.0f) << name;
    } else if (side == BodySide::Right_side) {
      EXPECT_GT(p.x, 0.0f) << name;
    }
  }
  for (const char* name : {"Hand_L", "Hand_R", "Toe_L", "Toe_R"}) {
    EXPECT_GE(avatar.skeleton.Find(name), 0) << name;
  }
  // Standing on the skates: the blade runner touches the ice plane.
  const auto world = ComputeWorld(avatar.skeleton, RestPose(avatar.skeleton));
  // The glide point is given relative to the ankle joint, so the ankle's world transform carries
  // it to the ice plane at y = 0.
  const JointWorld& ankle = world[avatar.indices.ankle[0]];
  EXPECT_NEAR(ankle.Transform(avatar.blade.glide_point).y, 0.0f, 1e-4f);
  EXPECT_GT(world[avatar.indices.toe[0]].position.z, ankle.position.z) << "+Z is forward";
  // The tolerance is 2% of the body's mass: a 60 kg skater may be off by 1.2 kg, skates included.
  EXPECT_NEAR(avatar.skeleton.Total_mass(),
              avatar.proportions.mass + 2 * avatar.proportions.skate_mass,
              0.02f * avatar.proportions.mass);
}

TEST_P(AvatarTest, BodyIsOneClosedSkinnedSurfaceOfTheRightSize) {
  const Avatar avatar = BuildAvatar(GetParam());
  const SkinnedMesh& body = avatar.body;
  EXPECT_GE(body.Triangle_count(), 8000u);
  EXPECT_LE(body.Triangle_count(), 20000u);
  EXPECT_TRUE(IsClosedAndConsistent(body));
  // Wound outwards, and about the volume of a slim adult (body density about 1000 kg/m³).
  const double volume = EnclosedVolume(body);
  // For a 60 kg skater the reference volume is 0.06 m³, so 0.03 to 0.072 m³ passes.
  EXPECT_GT(volume, 0.5 * avatar.proportions.mass / 1000.0);
  EXPECT_LT(volume, 1.2 * avatar.proportions.mass / 1000.0);
  // Starts below the ice plane, so vertices of a standing body replace it.
  float top = -1.0f;
  for (size_t v = 0; v < body.positions.size(); ++v) {
    top = std::max(top, body.positions[v].y);
    const Vec4 w = body.weights[v];
    EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-4f);
    EXPECT_NEAR(glm::length(body.normals[v]), 1.0f, 1e-3f);
  }
  // Head top: the body's height plus the skates' lift, within a few centimetres.
  EXPECT_NEAR(top, avatar.proportions.height + kSkateLift, 0.05f);
  // One material slot per triangle, in triangle order.
  ASSERT_EQ(body.triangle_materials.size(), body.Triangle_count());
  for (const SkinnedMesh& skate : avatar.skates) {
    EXPECT_GT(skate.Triangle_count(), 200u);
    std::set<MaterialSlot> slots(skate.triangle_materials.begin(), skate.triangle_materials.end());
    EXPECT_TRUE(slots.count(MaterialSlot::Boot) && slots.count(MaterialSlot::Blade));
  }
}

TEST(AvatarLook, ClothedSkatersHaveClothesAndTheMannequinHasNoFace) {
  const Avatar man = BuildAvatar(AvatarType::Man);
  std::set<MaterialSlot> slots(man.body.triangle_materials.begin(),
                               man.body.triangle_materials.end());
  EXPECT_TRUE(slots.count(MaterialSlot::Top) && slots.count(MaterialSlot::Bottom) &&
              slots.count(MaterialSlot::Skin) && slots.count(MaterialSlot::Hair));
  // The mannequin's head has no nose: nothing sticks out past the skull's front.
  const Avatar dummy = BuildAvatar(AvatarType::Dummy);
  const Vec3 nose = dummy.skeleton.RestPositions()[dummy.indices.nose];
  const Vec3 man_nose = man.skeleton.RestPositions()[man.indices.nose];
  // Returns the largest z among body vertices within 2 cm of the nose height and 2 cm of the
  // centre plane x = 0; +Z is forward, so that is the foremost point there. It stays at -1 when no
  // vertex falls in that window.
  auto front_of_face = [](const Avatar& a, Vec3 nose_tip) {
    float front = -1.0f;
    for (const Vec3& p : a.body.positions) {
      if (std::abs(p.y - nose_tip.y) < 0.02f && std::abs(p.x) < 0.02f) front = std::max(front, p.z);
    }
    return front;
  };
  // The man's face must reach at least 1 cm further forward than the mannequin's.
  EXPECT_GT(front_of_face(man, man_nose), front_of_face(dummy, nose) + 0.01f);
}

INSTANTIATE_TEST_SUITE_P(DefaultAvatars, AvatarTest,
                         ::testing::Values(AvatarType::Dummy, AvatarType::Man, AvatarType::Woman),
                         [](const auto& info) { return std::string(AvatarName(info.param)); });

}  // namespace velmora::studio
