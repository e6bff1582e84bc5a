/*
 * Checks how joint poses given relative to their parents become matrices in model space. Arm owns
 * the skeleton, the input poses and the output matrices, and its Run hands all of them to the job
 * with a root matrix. The tests change the local poses or the root, run the job and read joint
 * positions back out of the matrices.
 */
#include "engine/animation/local_to_model_job.h"

#include <gtest/gtest.h>

#include "tests/engine/animation/animation_test_helpers.h"

namespace velmora::engine::animation {
namespace {

// Column 3 of the column-major matrix holds the translation.
Vec3 Position(const Mat4& m) { return Vec3(m[3]); }

// Shoulder at (0, 1, 0), upper arm and forearm each one unit along local +Z.
struct Arm {
  Skeleton skeleton = *Skeleton::Create(
      {{"Shoulder", Skeleton::kNoParent, {}}, {"Elbow", 0, {}}, {"Wrist", 1, {}}});
  std::vector<JointPose> local{3};
  std::vector<Mat4> model{3};
  Arm() {
    local[0].translation = {0, 1, 0};
    local[1].translation = {0, 0, 1};
    local[2].translation = {0, 0, 1};
  }
  bool Run(Mat4 root = Mat4(1.0f)) { return LocalToModelJob{&skeleton, local, root, model}.Run(); }
};

TEST(LocalToModelJob, ArmChainAccumulatesParentTransforms) {
  struct Case {
    const char* what;
    Quat shoulder;
    Quat elbow;
    Vec3 shoulder_scale;
    Vec3 elbow_at;
    Vec3 wrist_at;
  };
  // In "both turned" the turns add up to 180° at the elbow, so the forearm points along -Z and the
  // wrist lands at (1, 1, 0) + (0, 0, -1).
  const Case cases[] = {
      {"straight", IdentityQuat(), IdentityQuat(), Vec3(1), {0, 1, 1}, {0, 1, 2}},
      // +90° about up turns +Z to +X.
      {"shoulder turned", AngleAxis(90, axis::kUp), IdentityQuat(), Vec3(1), {1, 1, 0}, {2, 1, 0}},
      {"both turned",
       AngleAxis(90, axis::kUp),
       AngleAxis(90, axis::kUp),
       Vec3(1),
       {1, 1, 0},
       {1, 1, -1}},
      {"shoulder scaled", IdentityQuat(), IdentityQuat(), Vec3(2), {0, 1, 2}, {0, 1, 4}},
  };
  for (const Case& c : cases) {
    Arm arm;
    arm.local[0].rotation = c.shoulder;
    arm.local[0].scale = c.shoulder_scale;
    arm.local[1].rotation = c.elbow;
    ASSERT_TRUE(arm.Run());
    EXPECT_VEC3_NEAR(Position(arm.model[0]), Vec3(0, 1, 0), 1e-5f) << c.what;
    EXPECT_VEC3_NEAR(Position(arm.model[1]), c.elbow_at, 1e-5f) << c.what;
    EXPECT_VEC3_NEAR(Position(arm.model[2]), c.wrist_at, 1e-5f) << c.what;
  }
}

TEST(LocalToModelJob, RootMatrixPlacesTheWholeChain) {
  Arm arm;
  // The unturned wrist sits at (0, 1, 2); the root turns that to (-2, 1, 0) and then adds 10 to x.
  ASSERT_TRUE(arm.Run(Trs({10, 0, 0}, AngleAxis(-90, axis::kUp), Vec3(1))));
  // -90° about up turns +Z to -X.
  EXPECT_VEC3_NEAR(Position(arm.model[2]), Vec3(8, 1, 0), 1e-5f);
}

TEST(LocalToModelJob, ValidateNeedsBuffersForEveryJoint) {
  Arm arm;
  std::vector<Mat4> short_output(2);
  // Run itself must refuse two matrices for three joints.
  EXPECT_FALSE((LocalToModelJob{&arm.skeleton, arm.local, Mat4(1.0f), short_output}.Run()));
  EXPECT_FALSE((LocalToModelJob{nullptr, arm.local, Mat4(1.0f), arm.model}.Validate()));
  const std::span<const JointPose> two(arm.local.data(), 2);
  EXPECT_FALSE((LocalToModelJob{&arm.skeleton, two, Mat4(1.0f), arm.model}.Validate()));
}

}  // namespace
}  // namespace velmora::engine::animation
