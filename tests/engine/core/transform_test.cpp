/*
 * Pins down the engine's spatial conventions and checks that Transform follows them. The first
 * group tests the free math functions: rotation direction, Euler order and range, projection, and
 * conversion to and from glTF. The second group builds a parent and a child in a World and checks
 * how local values combine into world values, how world setters are carried back through the
 * parent, and how reparenting and cached matrices behave. Expected values are small enough to work
 * out by hand, and rotations are compared by effect because two quaternions can stand for the same
 * one.
 */
#include "engine/core/transform.h"

#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/core/world.h"

namespace velmora::engine {
namespace {

// Copies both arguments first, so an expression with side effects runs once. The do-while makes
// the macro a single statement, usable as the body of a loop without braces. An eps of 0.0f asks
// for exact equality.
#define EXPECT_VEC3_NEAR(a, b, eps)      \
  do {                                   \
    const Vec3 va = (a), vb = (b);       \
    EXPECT_NEAR(va.x, vb.x, eps) << "x"; \
    EXPECT_NEAR(va.y, vb.y, eps) << "y"; \
    EXPECT_NEAR(va.z, vb.z, eps) << "z"; \
  } while (false)

// Same rotation: q and -q are equal rotations.
void ExpectSameRotation(Quat a, Quat b) {
  // For unit quaternions the dot product is the cosine of half the angle between the rotations,
  // and abs folds the two signs together. The tolerance of 1e-4 lets through a difference of about
  // 1.6 degrees.
  EXPECT_NEAR(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f, 1e-4f);
}

// Positive angles turn +Z to +X about up, and +Y to +Z about right. The other tests build on these
// two facts.
TEST(Conventions, AngleAxisUpTurnsForwardTowardsRight) {
  EXPECT_VEC3_NEAR(AngleAxis(90.0f, axis::kUp) * axis::kForward, axis::kRight, 1e-6f);
  EXPECT_VEC3_NEAR(AngleAxis(90.0f, axis::kRight) * axis::kUp, axis::kForward, 1e-6f);
}

TEST(Conventions, EulerAppliesZThenXThenY) {
  // Three different angles, so that swapping two axes or reversing the order would give another
  // rotation.
  const Quat q = Euler(30.0f, 40.0f, 50.0f);
  // Quaternion products apply from right to left: 50 about forward, then 30 about right, then 40
  // about up.
  const Quat zxy = AngleAxis(40.0f, axis::kUp) * AngleAxis(30.0f, axis::kRight) *
                   AngleAxis(50.0f, axis::kForward);
  ExpectSameRotation(q, zxy);
  // Z first: +X turns towards +Y about forward; then X=90 carries +Y to +Z.
  EXPECT_VEC3_NEAR(Euler(90.0f, 0.0f, 90.0f) * axis::kRight, axis::kForward, 1e-6f);
}

TEST(Conventions, EulerReadsBackInZeroTo360) {
  struct Case {
    Vec3 in;
    Vec3 out;
  };
  // X stays between -90 and 90 here, where the read-back gives the same triple apart from
  // wrapping: -10 becomes 350, and 725 becomes 5 after two full turns.
  const Case cases[] = {
      {{10, 20, 30}, {10, 20, 30}}, {{-10, -20, -30}, {350, 340, 330}},
      {{0, 360, 0}, {0, 0, 0}},     {{0, -90, 0}, {0, 270, 0}},
      {{0, 725, 0}, {0, 5, 0}},     {{80, 200, 10}, {80, 200, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    const Vec3 e = EulerAngles(Euler(c.in));
    EXPECT_VEC3_NEAR(e, c.out, 2e-3f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      // The upper bound is exclusive: a full turn has to read as 0, not as 360.
      EXPECT_LT(e[i], 360.0f);
    }
  }
  // Gimbal: X = ±90 merges Y and Z; the read-back is a different triple for the same rotation.
  for (const Vec3 in : {Vec3(90, 30, 40), Vec3(-90, 10, 70)}) {
    const Vec3 e = EulerAngles(Euler(in));
    // Builds a rotation again from the angles read and compares that, since the Y and Z values
    // themselves may differ from the input.
    ExpectSameRotation(Euler(e), Euler(in));
    // X is the one angle that can still be compared; WrapDegrees brings -90 to 270, the range of
    // the read-back.
    EXPECT_NEAR(e.x, WrapDegrees(in.x), 1e-2f);
  }
}

TEST(Conventions, GlProjectionKeepsForwardInFrontAndRightOnTheRight) {
  // With the camera 10 units behind the origin, the points below lie between the near plane at 0.1
  // and the far plane at 100.
  const Mat4 view = ViewMatrix(Vec3(0, 0, -10), IdentityQuat());  // looking down +Z
  const Mat4 proj = PerspectiveProjection(60.0f, 16.0f / 9.0f, 0.1f, 100.0f);
  const auto clip = [&](Vec3 p) {
    const Vec4 c = proj * view * Vec4(p, 1.0f);
    // The perspective divide by w gives normalised coordinates, where OpenGL keeps visible depth
    // between -1 and 1.
    return Vec3(c) / c.w;
  };
  const Vec3 ahead = clip({0, 0, 0});
  EXPECT_NEAR(ahead.x, 0.0f, 1e-6f);
  EXPECT_GT(ahead.z, -1.0f);
  EXPECT_LT(ahead.z, 1.0f);
  EXPECT_GT(clip({1, 0, 0}).x, 0.0f);                // +X lands right of centre
  EXPECT_GT(clip({0, 1, 0}).y, 0.0f);                // +Y above
  EXPECT_LT(clip({0, 0, -5}).z, clip({0, 0, 5}).z);  // nearer is smaller depth
  // A camera turned with AngleAxis(+90, up) looks along +X.
  const Mat4 turned = ViewMatrix(Vec3(0), AngleAxis(90.0f, axis::kUp));
  // The point is 5 units ahead of the turned camera and comes out at +5 on Z, so view space keeps
  // +Z as forward.
  EXPECT_VEC3_NEAR(Vec3(turned * Vec4(5, 0, 0, 1)), Vec3(0, 0, 5), 1e-5f);
}

TEST(Conventions, GltfBoundaryMirrorsZAndRoundTrips) {
  // glTF looks down its -Z; that is our +Z.
  EXPECT_VEC3_NEAR(gltf::FromGltfPosition({0, 0, -1}), axis::kForward, 0.0f);
  const Quat ours = Euler(10.0f, 70.0f, -20.0f);
  ExpectSameRotation(gltf::FromGltfRotation(gltf::ToGltfRotation(ours)), ours);
  // Rotating a point in glTF space, then converting, equals converting then rotating here.
  const Vec3 p_gltf(0.3f, -0.2f, 0.9f);
  // An oblique axis with a negative part, so that a wrong sign on one component cannot cancel out.
  const Quat q_gltf = glm::angleAxis(0.7f, glm::normalize(Vec3(0.2f, 1.0f, -0.4f)));
  EXPECT_VEC3_NEAR(gltf::FromGltfPosition(q_gltf * p_gltf),
                   gltf::FromGltfRotation(q_gltf) * gltf::FromGltfPosition(p_gltf), 1e-5f);
  // Adds a translation, which the rotation check above cannot cover; the converted matrix must
  // move the converted point to the same place.
  const Mat4 m_gltf = glm::translate(Mat4(1.0f), Vec3(1, 2, 3)) * glm::mat4_cast(q_gltf);
  EXPECT_VEC3_NEAR(Vec3(gltf::FromGltfMatrix(m_gltf) * Vec4(gltf::FromGltfPosition(p_gltf), 1)),
                   gltf::FromGltfPosition(Vec3(m_gltf * Vec4(p_gltf, 1))), 1e-5f);
}

// The references point into objects owned by world, and child needs parent to exist, so the order
// of the three members matters.
struct TransformFixture : ::testing::Test {
  World world;
  Transform& parent = world.CreateObject("parent")->Transform();
  Transform& child = world.CreateObject("child", &parent.Object())->Transform();
};

using TransformSpace = TransformFixture;

TEST_F(TransformSpace, WorldValuesComposeThroughTheParent) {
  // Scale applies first, then rotation, then translation: the child's (0,0,1) becomes (0,0,2),
  // turns to (2,0,0), and lands at (3,2,3).
  parent.Local_position({1, 2, 3});
  parent.Local_rotation(AngleAxis(90.0f, axis::kUp));
  parent.Local_scale({2, 2, 2});
  child.Local_position({0, 0, 1});
  EXPECT_VEC3_NEAR(child.Position(), Vec3(3, 2, 3), 1e-5f);  // forward of parent is +X, scaled 2
  EXPECT_VEC3_NEAR(child.Forward(), axis::kRight, 1e-5f);
  EXPECT_VEC3_NEAR(child.Lossy_scale(), Vec3(2), 1e-5f);
  EXPECT_VEC3_NEAR(parent.InverseTransformPoint(parent.TransformPoint({4, 5, 6})), Vec3(4, 5, 6),
                   1e-4f);
  // A direction is only rotated and keeps its length, whereas a vector is scaled as well and comes
  // out twice as long.
  EXPECT_VEC3_NEAR(parent.TransformDirection(axis::kForward), axis::kRight, 1e-6f);
  EXPECT_VEC3_NEAR(parent.TransformVector(axis::kForward), 2.0f * axis::kRight, 1e-5f);
  EXPECT_VEC3_NEAR(parent.InverseTransformDirection(axis::kRight), axis::kForward, 1e-6f);

  child.Position({0, 0, 0});  // world setter goes through the parent
  EXPECT_VEC3_NEAR(child.Local_position(), Vec3(1.5f, -1.0f, -0.5f),
                   1e-5f);  // (-1,-2,-3) turned back, halved
  // The world angle of 180 about up, less the parent's 90, leaves 90 as the local angle.
  child.Euler_angles({0, 180, 0});
  EXPECT_VEC3_NEAR(child.Local_euler_angles(), Vec3(0, 90, 0), 1e-3f);
  const Mat4 identity = child.Local_to_world() * child.World_to_local();
  // Indexing a glm matrix gives a column, so this compares four columns by their upper three rows.
  for (int c = 0; c < 4; ++c) EXPECT_VEC3_NEAR(Vec3(identity[c]), Vec3(Mat4(1.0f)[c]), 1e-5f);
}

TEST_F(TransformSpace, NegativeScaleMirrorsAndFlipsTheDeterminant) {
  parent.Local_scale({-1, 2, 1});
  child.Local_position({1, 1, 1});
  EXPECT_VEC3_NEAR(child.Position(), Vec3(-1, 2, 1), 1e-6f);
  // The sign of the determinant tells handedness: here it is -1 * 2 * 1 = -2, and the child's own
  // mirror below turns it to +2.
  EXPECT_LT(glm::determinant(child.Local_to_world()), 0.0f);
  EXPECT_VEC3_NEAR(parent.Lossy_scale(), Vec3(-1, 2, 1), 1e-6f);
  child.Local_scale({-1, 1, 1});  // mirrored twice: proper again
  EXPECT_GT(glm::determinant(child.Local_to_world()), 0.0f);
  EXPECT_VEC3_NEAR(child.Lossy_scale(), Vec3(1, 2, 1), 1e-6f);
}

TEST_F(TransformSpace, TranslateAndRotateInSelfAndWorldSpace) {
  parent.Local_rotation(AngleAxis(90.0f, axis::kUp));
  // In Self space the step follows the object's own forward, which now points along +X; the World
  // step below ignores the rotation.
  parent.Translate({0, 0, 1}, Space::Self);
  EXPECT_VEC3_NEAR(parent.Position(), Vec3(1, 0, 0), 1e-6f);
  parent.Translate({0, 0, 1}, Space::World);
  EXPECT_VEC3_NEAR(parent.Position(), Vec3(1, 0, 1), 1e-6f);

  parent.Rotation(IdentityQuat());
  parent.Rotate({90, 0, 0}, Space::World);  // forward pitches down to -Y
  parent.Rotate({0, 90, 0}, Space::Self);   // about its own up, which is now +Z
  // Forward was at -Y, and 90 degrees about +Z carries it to +X.
  EXPECT_VEC3_NEAR(parent.Forward(), axis::kRight, 1e-5f);
  parent.Rotation(IdentityQuat());
  parent.Rotate({90, 0, 0}, Space::World);
  parent.Rotate({0, 90, 0}, Space::World);  // about world up
  // Forward lies on the world up axis after the first turn, so the second one leaves it where it
  // was.
  EXPECT_VEC3_NEAR(parent.Forward(), Vec3(0, -1, 0), 1e-5f);
}

TEST_F(TransformSpace, RotateAroundMovesAndTurns) {
  parent.Position({2, 0, 0});
  // The offset from the pivot is (1,0,0); turned it is (0,0,-1), and adding the pivot gives
  // (1,0,-1). The object's own rotation turns by the same 90 degrees.
  parent.RotateAround({1, 0, 0}, axis::kUp, 90.0f);
  EXPECT_VEC3_NEAR(parent.Position(), Vec3(1, 0, -1), 1e-5f);  // +X offset turns to -Z
  EXPECT_VEC3_NEAR(parent.Forward(), axis::kRight, 1e-5f);
}

TEST_F(TransformSpace, LookAtPointsForwardAndKeepsUp) {
  parent.Position({1, 1, 1});
  // The argument is a point to look at, not a direction: from (1,1,1) to (1,1,5) is straight along
  // +Z.
  parent.LookAt({1, 1, 5});
  ExpectSameRotation(parent.Rotation(), IdentityQuat());
  parent.LookAt({4, 1, 1});
  EXPECT_VEC3_NEAR(parent.Forward(), axis::kRight, 1e-5f);
  EXPECT_VEC3_NEAR(parent.Up(), axis::kUp, 1e-5f);
  // The view direction is parallel to up here, so up alone cannot settle the roll and a cross
  // product of the two would vanish.
  parent.LookAt({1, 5, 1});  // straight up: still a valid rotation
  EXPECT_VEC3_NEAR(parent.Forward(), axis::kUp, 1e-5f);
  const Quat before = parent.Rotation();
  parent.LookAt(parent.Position());  // no direction: unchanged
  ExpectSameRotation(parent.Rotation(), before);
}

TEST_F(TransformSpace, ReparentingKeepsWorldPoseOrLocalValues) {
  Transform& other = world.CreateObject("other")->Transform();
  other.Local_position({5, 0, 0});
  other.Local_rotation(AngleAxis(-90.0f, axis::kUp));
  other.Local_scale({2, 2, 2});
  child.Local_position({1, 2, 3});
  // Keeping the world pose means rewriting the local values: position (1.5,1,2) and scale 0.5
  // under the new parent give (1,2,3) and 1 again.
  child.SetParent(&other, true);
  EXPECT_VEC3_NEAR(child.Position(), Vec3(1, 2, 3), 1e-5f);
  EXPECT_VEC3_NEAR(child.Lossy_scale(), Vec3(1), 1e-5f);
  child.SetParent(&parent, false);
  // The parent is still at identity, so kept local values must equal the world values.
  EXPECT_VEC3_NEAR(child.Position(), child.Local_position(), 1e-6f);
  EXPECT_EQ(other.Child_count(), 0u);
}

TEST_F(TransformSpace, CachedMatricesFollowChangesAndHasChangedIsClearable) {
  // Clears both flags first, so that a later true can come only from the moves made in this test.
  parent.Has_changed(false);
  child.Has_changed(false);
  // Fills the matrix cache; reading must not raise the flag, as the next line checks.
  const Mat4 before = child.Local_to_world();
  EXPECT_FALSE(child.Has_changed());
  parent.Local_position({0, 3, 0});
  EXPECT_TRUE(child.Has_changed());  // an ancestor moved
  EXPECT_NE(child.Local_to_world(), before);
  EXPECT_VEC3_NEAR(child.Position(), Vec3(0, 3, 0), 0.0f);
  // Clearing acknowledges one change and must not keep the next one from being reported.
  child.Has_changed(false);
  parent.Local_position({0, 4, 0});  // again, while the child's matrix is still cached stale
  EXPECT_TRUE(child.Has_changed());
  EXPECT_VEC3_NEAR(child.Position(), Vec3(0, 4, 0), 0.0f);
}

}  // namespace
}  // namespace velmora::engine
