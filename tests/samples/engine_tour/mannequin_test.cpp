/*
 * Builds the mannequin and checks what skinned drawing relies on: sound weights and size,
 * triangles that face outwards, and poses that reach the joints. A pose passes through one job
 * that gives model-space matrices and then, together with the inverse bind matrices, through
 * another that gives the skinning palette.
 */
#include "samples/engine_tour/mannequin.h"

#include <gtest/gtest.h>

#include "engine/animation/local_to_model_job.h"
#include "engine/animation/skinning_palette_job.h"

namespace velmora::engine::samples {
namespace {

TEST(Mannequin, MeshIsValidSkinnedAndStandsOnTheFloor) {
  const Mannequin m = BuildMannequin(12);
  EXPECT_EQ(m.mesh.Validate(), "");
  ASSERT_TRUE(m.mesh.Has_bones());
  EXPECT_EQ(m.skeleton.Joint_count(), mannequin_joint::kCount);
  for (size_t i = 0; i < m.mesh.bone_weights.size(); ++i) {
    const Vec4 w = m.mesh.bone_weights[i];
    ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-5f) << "vertex " << i;
    for (int k = 0; k < 4; ++k) {
      ASSERT_GE(w[k], 0.0f);
      // Checked for all four slots, even those with zero weight, so that no index can point past
      // the joints.
      ASSERT_LT(m.mesh.bone_indices[i][k], mannequin_joint::kCount);
    }
  }
  const render::Bounds bounds = m.mesh.ComputeBounds();
  EXPECT_NEAR(bounds.min.y, 0.0f, 0.03f);  // the soles
  EXPECT_NEAR(bounds.max.y, 1.8f, 0.03f);  // the crown
  EXPECT_LT(bounds.max.x - bounds.min.x, 0.9f);
}

TEST(Mannequin, TrianglesFaceOutwards) {
  // Clockwise seen from the front means the computed face normal agrees with the
  // surface normal; an inverted triangle would be culled and leave a hole.
  const Mannequin m = BuildMannequin(12);
  int inverted = 0;
  for (size_t t = 0; t + 2 < m.mesh.indices.size(); t += 3) {
    const uint32_t a = m.mesh.indices[t], b = m.mesh.indices[t + 1], c = m.mesh.indices[t + 2];
    const Vec3 face = glm::cross(m.mesh.positions[b] - m.mesh.positions[a],
                                 m.mesh.positions[c] - m.mesh.positions[a]);
    // The summed vertex normals need no scaling, as only the sign counts. For corners (0,0,0),
    // (1,0,0), (0,1,0) the cross product is (0,0,1); with unit normals along +Z the result is 3,
    // and swapping two corners gives -3.
    if (glm::dot(face, m.mesh.normals[a] + m.mesh.normals[b] + m.mesh.normals[c]) < 0.0f)
      ++inverted;
  }
  EXPECT_EQ(inverted, 0);
}

TEST(Mannequin, PosedWristMovesAndBindPoseIsIdentity) {
  const Mannequin m = BuildMannequin(8);
  std::vector<animation::JointPose> pose;
  std::vector<Mat4> model(mannequin_joint::kCount), palette(mannequin_joint::kCount);
  auto wrist_at = [&](float seconds, bool rest) {
    if (rest) {
      pose.assign(m.skeleton.Rest_poses().begin(), m.skeleton.Rest_poses().end());
    } else {
      PoseMannequin(m.skeleton, seconds, pose);
    }
    animation::LocalToModelJob job{&m.skeleton, pose, Mat4(1.0f), model};
    EXPECT_TRUE(job.Run());
    return Vec3(model[mannequin_joint::kRightWrist][3]);
  };
  // Called for its effect on model, which the palette job reads next. In the rest pose each joint
  // matrix cancels its inverse bind matrix, so every palette entry must be the identity.
  wrist_at(0.0f, true);
  animation::SkinningPaletteJob skin{model, m.inverse_bind, {}, palette};
  ASSERT_TRUE(skin.Run());
  for (const Mat4& entry : palette) {
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) ASSERT_NEAR(entry[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
    }
  }
  const Vec3 a = wrist_at(0.0f, false);
  const Vec3 b = wrist_at(1.0f, false);
  EXPECT_GT(glm::distance(a, b), 0.1f);  // the trail has something to follow
  EXPECT_GT(a.x, 0.0f);                  // the right wrist stays on the right
}

}  // namespace
}  // namespace velmora::engine::samples
