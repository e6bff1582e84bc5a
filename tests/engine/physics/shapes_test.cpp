/*
 * Checks ray casts and overlap tests on oriented boxes and spheres against distances and normals
 * worked out by hand. The box tests run tables of named cases through one loop per table, and the
 * name is streamed into the failure message so that the case can be found. Spheres and bounds are
 * checked with direct calls. The tests share only constants and the Box helper, so they can run in
 * any order.
 */
#include "engine/physics/shapes.h"

#include <gtest/gtest.h>

#include <limits>

namespace velmora::engine::physics {
namespace {

// An infinite reach keeps the distance limit from deciding a case, so only the geometry does.
constexpr float kFar = std::numeric_limits<float>::infinity();

// Takes half sizes, not full ones: Vec3(1) spans -1 to 1 on each axis. The rotation becomes a
// matrix whose columns are the box's axes in world space.
OrientedBox Box(Vec3 center, Vec3 half, Quat rotation = IdentityQuat()) {
  return {center, glm::mat3_cast(rotation), half};
}

TEST(Shapes, RayAgainstBoxes) {
  struct Case {
    const char* what;
    Vec3 origin;
    Vec3 direction;
    float max_distance;
    OrientedBox box;
    bool hits;
    // Compared only for hits; the misses in the table carry 0 as filler.
    float distance;
    // A zero vector means that no particular normal is expected. The edge hit needs this, because
    // two faces meet the ray at the same distance and either normal is acceptable.
    Vec3 normal;
  };
  const Case cases[] = {
      {"front face", {0, 0, -5}, {0, 0, 1}, kFar, Box({0, 0, 0}, Vec3(1)), true, 4, {0, 0, -1}},
      {"top face from above",
       {0.5f, 5, 0.5f},
       {0, -1, 0},
       kFar,
       Box({0, 0, 0}, Vec3(1)),
       true,
       4,
       {0, 1, 0}},
      {"just beyond reach", {0, 0, -5}, {0, 0, 1}, 3.999f, Box({0, 0, 0}, Vec3(1)), false, 0, {}},
      {"exactly at reach",
       {0, 0, -5},
       {0, 0, 1},
       4.0f,
       Box({0, 0, 0}, Vec3(1)),
       true,
       4,
       {0, 0, -1}},
      {"pointing away", {0, 0, -5}, {0, 0, -1}, kFar, Box({0, 0, 0}, Vec3(1)), false, 0, {}},
      {"parallel, outside slab",
       {0, 2, -5},
       {0, 0, 1},
       kFar,
       Box({0, 0, 0}, Vec3(1)),
       false,
       0,
       {}},
      {"starts inside", {0, 0, 0.5f}, {0, 0, 1}, kFar, Box({0, 0, 0}, Vec3(1)), false, 0, {}},
      // A box turned 45° about up shows an edge to -Z at distance sqrt(2).
      {"rotated box edge",
       {0, 0, -5},
       {0, 0, 1},
       kFar,
       Box({0, 0, 0}, Vec3(1), AngleAxis(45, axis::kUp)),
       true,
       5.0f - std::sqrt(2.0f),
       {}},
      // Passes the unrotated box's corner region that the turned box does not cover.
      {"misses turned box corner",
       {0.9f, 0, -5},
       {0, 0, 1},
       kFar,
       Box({0, 0, 0}, Vec3(0.5f, 1, 0.5f), AngleAxis(45, axis::kUp)),
       false,
       0,
       {}},
  };
  for (const Case& c : cases) {
    // Normalizing makes the hit distance count in world units even if a case is added with a
    // longer direction. A zero direction would turn into NaN here.
    const auto hit = IntersectRay(c.origin, glm::normalize(c.direction), c.max_distance, c.box);
    // A mismatch ends the whole test, not just this case, so the hit read below exists exactly
    // when the case expects one.
    ASSERT_EQ(hit.has_value(), c.hits) << c.what;
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, c.distance, 1e-5f) << c.what;
    EXPECT_NEAR(glm::length(hit->normal), 1.0f, 1e-5f) << c.what;
    if (glm::length(c.normal) > 0.0f) {
      EXPECT_NEAR(glm::distance(hit->normal, c.normal), 0.0f, 1e-5f) << c.what;
    }
    // The normal faces the incoming ray.
    EXPECT_LT(glm::dot(hit->normal, c.direction), 0.0f) << c.what;
  }
}

TEST(Shapes, RayAgainstSpheres) {
  // Along z the near surface lies at 10 - 2 = 8, which is the distance for a ray through the
  // centre.
  const Sphere sphere{{0, 1, 10}, 2};
  auto hit = IntersectRay({0, 1, 0}, {0, 0, 1}, kFar, sphere);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 8.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(hit->normal, Vec3(0, 0, -1)), 0.0f, 1e-5f);
  // Grazing off-centre: enters where the offset ray meets the surface.
  hit = IntersectRay({0, 2, 0}, {0, 0, 1}, kFar, sphere);
  ASSERT_TRUE(hit);
  // The ray at y = 2 passes 1 beside the centre, so half its chord is sqrt(2² - 1²) = sqrt(3) and
  // it enters at about 8.268.
  EXPECT_NEAR(hit->distance, 10.0f - std::sqrt(3.0f), 1e-4f);
  // At y = 3.01 the ray passes 2.01 from the centre, just outside the radius of 2.
  EXPECT_FALSE(IntersectRay({0, 3.01f, 0}, {0, 0, 1}, kFar, sphere));
  EXPECT_FALSE(IntersectRay({0, 1, 0}, {0, 0, 1}, 7.9f, sphere));
  EXPECT_FALSE(IntersectRay({0, 1, 20}, {0, 0, 1}, kFar, sphere));  // behind
  EXPECT_FALSE(IntersectRay({0, 1, 10}, {0, 0, 1}, kFar, sphere));  // inside
}

TEST(Shapes, BoxesOverlapBySeparatingAxes) {
  struct Case {
    const char* what;
    OrientedBox a;
    OrientedBox b;
    bool overlap;
  };
  const Quat turn45 = AngleAxis(45, axis::kUp);
  const float diagonal = std::sqrt(2.0f);
  const Case cases[] = {
      {"apart on x", Box({0, 0, 0}, Vec3(1)), Box({2.01f, 0, 0}, Vec3(1)), false},
      {"touching faces", Box({0, 0, 0}, Vec3(1)), Box({2, 0, 0}, Vec3(1)), true},
      {"nested", Box({0, 0, 0}, Vec3(2)), Box({0.5f, 0, 0}, Vec3(0.1f)), true},
      // The diamond's corner reaches x = sqrt(2): bounds overlap either way, the shapes
      // only once the gap closes.
      {"diamond corner short", Box({0, 0, 0}, Vec3(1), turn45),
       Box({1 + diagonal + 0.01f, 0, 0}, Vec3(1)), false},
      {"diamond corner in", Box({0, 0, 0}, Vec3(1), turn45),
       Box({1 + diagonal - 0.01f, 0, 0}, Vec3(1)), true},
      {"tilted boxes apart on the diagonal", Box({0, 0, 0}, Vec3(1), Euler(45, 45, 0)),
       Box({2.5f, 2.5f, 0}, Vec3(1), Euler(45, 45, 0)), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Overlaps(c.a, c.b), c.overlap) << c.what;
    // Overlap must not depend on argument order. The swap catches an implementation that tests the
    // face axes of just one of the boxes.
    EXPECT_EQ(Overlaps(c.b, c.a), c.overlap) << c.what << " (swapped)";
  }
}

TEST(Shapes, SpheresAgainstBoxesAndSpheres) {
  const OrientedBox box = Box({0, 0, 0}, Vec3(1));
  // Near the corner (1, 1, 1): inside the bounds grown by the radius, but the
  // corner is sqrt(3) · 0.5 away from (1.5, 1.5, 1.5).
  EXPECT_FALSE(Overlaps(Sphere{{1.5f, 1.5f, 1.5f}, 0.8f}, box));
  // The corner is about 0.866 away, so the radii 0.8 and 0.9 bracket it from both sides.
  EXPECT_TRUE(Overlaps(Sphere{{1.5f, 1.5f, 1.5f}, 0.9f}, box));
  EXPECT_TRUE(Overlaps(Sphere{{1.5f, 0, 0}, 0.5f}, box));  // touching a face
  EXPECT_TRUE(Overlaps(Sphere{{0, 0, 0}, 0.1f}, box));     // inside
  EXPECT_TRUE(Overlaps(Sphere{{0, 0, 0}, 1}, Sphere{{2, 0, 0}, 1}));
  // Contact counts as overlap: centres 2 apart with radii summing to 2 touch, while 2.01 leaves a
  // gap.
  EXPECT_FALSE(Overlaps(Sphere{{0, 0, 0}, 1}, Sphere{{2.01f, 0, 0}, 1}));
  // Turning a square with half side 1 by 45° puts its corners on the x and y axes, so both extents
  // grow to cos 45° + sin 45° = sqrt(2).
  const Aabb bounds = BoundsOf(Box({1, 0, 0}, Vec3(1, 1, 0), AngleAxis(45, axis::kForward)));
  EXPECT_NEAR(bounds.extents.x, std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(bounds.extents.y, std::sqrt(2.0f), 1e-5f);
}

}  // namespace
}  // namespace velmora::engine::physics
