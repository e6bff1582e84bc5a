/*
 * Checks that a skinning matrix is a joint's current model matrix times its inverse bind matrix.
 * The fixture poses a two-joint skeleton at rest and inverts the result; the tests then feed those
 * matrices, moved, reordered or cut short, to the job. Run() returns a bool that tells whether the
 * buffers and the remap were accepted.
 */
#include "engine/animation/skinning_palette_job.h"

#include <gtest/gtest.h>

#include "engine/animation/local_to_model_job.h"
#include "tests/engine/animation/animation_test_helpers.h"

namespace velmora::engine::animation {
namespace {

struct Rig {
  Skeleton skeleton;
  std::vector<Mat4> bind_model;
  std::vector<Mat4> inverse_bind;
  Rig() {
    JointPose root;
    root.translation = {0, 1, 0};
    root.rotation = AngleAxis(30, axis::kRight);
    JointPose child;
    child.translation = {0, 0, 2};
    child.rotation = AngleAxis(-45, axis::kUp);
    child.scale = Vec3(1.5f);
    skeleton = *Skeleton::Create({{"Root", Skeleton::kNoParent, root}, {"Child", 0, child}});
    // Both vectors need their two elements before the calls, which write into them, and bind_model
    // must be filled before it can be inverted.
    bind_model.resize(2);
    inverse_bind.resize(2);
    LocalToModelJob{&skeleton, skeleton.Rest_poses(), Mat4(1.0f), bind_model}.Run();
    InvertBindMatrices(bind_model, inverse_bind);
  }
};

TEST(SkinningPaletteJob, IdentityAtTheRestPose) {
  Rig rig;
  std::vector<Mat4> palette(2);
  // An empty remap pairs palette entry i with joint i. The extra parentheses stop the macro from
  // splitting the braced list at its commas.
  ASSERT_TRUE((SkinningPaletteJob{rig.bind_model, rig.inverse_bind, {}, palette}.Run()));
  for (const Mat4& entry : palette) EXPECT_MAT4_NEAR(entry, Mat4(1.0f), 1e-5f);
}

TEST(SkinningPaletteJob, MovesBindSpaceVerticesWithTheirJoint) {
  Rig rig;
  std::vector<JointPose> pose(rig.skeleton.Rest_poses().begin(), rig.skeleton.Rest_poses().end());
  pose[0].translation += Vec3(0, 0, 3);
  std::vector<Mat4> model(2);
  ASSERT_TRUE((LocalToModelJob{&rig.skeleton, pose, Mat4(1.0f), model}.Run()));
  // Palette entry 0 is bound to the child joint, entry 1 to the root.
  const int remap[] = {1, 0};
  // Inverse binds follow palette order, not joint order, so they are swapped to match the remap:
  // entry 0 is model[1] times the child's inverse bind.
  const Mat4 inverse_bind[] = {rig.inverse_bind[1], rig.inverse_bind[0]};
  std::vector<Mat4> palette(2);
  ASSERT_TRUE((SkinningPaletteJob{model, inverse_bind, remap, palette}.Run()));
  // A vertex sitting on the child joint in the bind pose follows the root's move.
  const Vec4 on_child = rig.bind_model[1][3];
  const Vec3 moved = Vec3(palette[0] * on_child);
  EXPECT_VEC3_NEAR(moved, Vec3(on_child) + Vec3(0, 0, 3), 1e-4f);
}

TEST(SkinningPaletteJob, ValidateRejectsBadRemapsAndShortBuffers) {
  Rig rig;
  std::vector<Mat4> palette(2);
  std::vector<Mat4> short_palette(1);
  // With two joints the valid remap values are 0 and 1, so 2 is the first past the end.
  const int out_of_range[] = {0, 2};
  const int negative[] = {-1, 0};
  const int too_few[] = {0};
  EXPECT_FALSE((SkinningPaletteJob{rig.bind_model, rig.inverse_bind, out_of_range, palette}.Run()));
  EXPECT_FALSE((SkinningPaletteJob{rig.bind_model, rig.inverse_bind, negative, palette}.Run()));
  EXPECT_FALSE((SkinningPaletteJob{rig.bind_model, rig.inverse_bind, too_few, palette}.Run()));
  EXPECT_FALSE((SkinningPaletteJob{rig.bind_model, rig.inverse_bind, {}, short_palette}.Run()));
  const std::span<const Mat4> one_model(rig.bind_model.data(), 1);
  EXPECT_FALSE((SkinningPaletteJob{one_model, rig.inverse_bind, {}, palette}.Run()));
}

}  // namespace
}  // namespace velmora::engine::animation
