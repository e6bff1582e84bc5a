/*
 * Sets up small scenes of box and sphere colliders and checks ray casts, overlap queries and
 * trigger contacts. Queries answer at once from the current transforms, whereas new contacts are
 * found when the world runs a frame. Each collider's object also carries a component that writes
 * its enter and exit hooks to a shared log, so a test can compare both the events and their order.
 * Distances are worked out from faces and surfaces, not from centres.
 */
#include "engine/physics/physics_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace velmora::engine::physics {
namespace {

// Records the trigger hooks its object receives, as "+Name" / "-Name".
class ContactLog : public Component {
 public:
  explicit ContactLog(std::vector<std::string>* log) : log_(log) {}
  void OnTriggerEnter(Component& other) override {
    // The receiver's name comes first, so one contact between two logged objects leaves two
    // entries, one from either side.
    log_->push_back(Object().Name() + "+" + other.Object().Name());
  }
  void OnTriggerExit(Component& other) override {
    log_->push_back(Object().Name() + "-" + other.Object().Name());
  }

 private:
  std::vector<std::string>* log_;
};

struct Scene {
  World world;
  std::vector<std::string> log;

  BoxCollider* AddBox(const char* name, Vec3 position, Vec3 size = Vec3(1), int layer = 0,
                      bool trigger = false) {
    SceneObject* object = world.CreateObject(name);
    object->Transform().Position(position);
    object->Layer(layer);
    auto* box = object->AddComponent<BoxCollider>();
    box->Size(size);
    box->Is_trigger(trigger);
    object->AddComponent<ContactLog>(&log);
    return box;
  }
  SphereCollider* AddSphere(const char* name, Vec3 position, float radius, bool trigger = false) {
    SceneObject* object = world.CreateObject(name);
    object->Transform().Position(position);
    auto* sphere = object->AddComponent<SphereCollider>();
    sphere->Radius(radius);
    sphere->Is_trigger(trigger);
    object->AddComponent<ContactLog>(&log);
    return sphere;
  }
  PhysicsWorld& Physics() { return PhysicsWorld::Of(world); }
  void Frame() { world.Frame(1.0f / 60.0f); }
};

const std::string& HitName(const std::optional<RaycastHit>& hit) {
  // Static, because the function returns a reference that must stay valid after the call.
  static const std::string none = "(none)";
  return hit ? hit->collider->Object().Name() : none;
}

TEST(PhysicsWorld, RaycastReportsTheNearestMatchingCollider) {
  Scene s;
  s.AddBox("Far", {0, 0, 10});
  s.AddSphere("Near", {0, 0, 5}, 0.5f);
  // The nearest thing on the ray: a box of size 1 centred at z = 2 has its front face at 1.5.
  s.AddBox("Ghost", {0, 0, 2}, Vec3(1), 0, /*trigger=*/true);
  s.AddBox("OtherLayer", {0, 0, 3}, Vec3(1), 5);
  s.AddBox("Aside", {3, 0, 1});
  PhysicsWorld& physics = s.Physics();
  const Vec3 origin(0, 0, 0);
  const Vec3 forward = axis::kForward;
  struct Case {
    const char* what;
    float max_distance;
    std::uint32_t mask;
    bool triggers;
    const char* expected;
    float distance;
  };
  const Case cases[] = {
      {"everything", 100, kAllLayers, true, "Ghost", 1.5f},
      {"triggers skipped", 100, kAllLayers, false, "OtherLayer", 2.5f},
      {"layer 5 masked out", 100, ~(1u << 5), false, "Near", 4.5f},
      {"only layer 0", 100, 1u << 0, false, "Near", 4.5f},
      {"short ray", 4.0f, 1u << 0, false, "(none)", 0},
      {"empty mask", 100, 0, true, "(none)", 0},
  };
  for (const Case& c : cases) {
    // The direction has length 3 on purpose: distances must still come out in world units, not in
    // multiples of the given vector.
    const auto hit = physics.Raycast(origin, forward * 3.0f, c.max_distance, c.mask, c.triggers);
    EXPECT_EQ(HitName(hit), c.expected) << c.what;
    if (!hit) continue;
    EXPECT_NEAR(hit->distance, c.distance, 1e-5f) << c.what;
    // The ray starts at the origin and runs along z, so the hit point's z equals the distance; the
    // normal points back at the ray.
    EXPECT_NEAR(hit->point.z, c.distance, 1e-5f) << c.what;
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-5f) << c.what;
  }
  // A zero vector has no direction and gives no hit.
  EXPECT_FALSE(physics.Raycast(origin, Vec3(0), 100));
}

TEST(PhysicsWorld, RayStartingInsideABoxFindsWhatLiesBeyond) {
  Scene s;
  s.AddBox("Room", {0, 0, 0}, Vec3(4));
  s.AddBox("Wall", {0, 0, 6});
  // The room reaches 2 units out on each side and encloses the origin. A box that contains the
  // start is passed over, even its far wall.
  const auto hit = s.Physics().Raycast({0, 0, 0}, axis::kForward);
  EXPECT_EQ(HitName(hit), "Wall");
}

TEST(PhysicsWorld, ShapesFollowRotationAndScale) {
  Scene s;
  // A thin slab 4 wide, turned 90° about up: it now spans z, not x.
  BoxCollider* slab = s.AddBox("Slab", {0, 0, 0}, Vec3(4, 1, 0.2f));
  slab->Transform().Rotation(AngleAxis(90, axis::kUp));
  PhysicsWorld& physics = s.Physics();
  EXPECT_EQ(HitName(physics.Raycast({0, 0, 1.5f}, -axis::kRight)), "(none)");  // starts inside
  auto hit = physics.Raycast({-5, 0, 1.5f}, axis::kRight);
  ASSERT_TRUE(hit);
  // Turned, the slab is 0.2 thick along x, so its face is at -0.1 and the ray from -5 travels 4.9.
  // Unturned, it would reach only 0.1 along z and the ray at 1.5 would miss.
  EXPECT_NEAR(hit->distance, 4.9f, 1e-5f);
  EXPECT_NEAR(hit->normal.x, -1.0f, 1e-5f);
  // The turned slab ends at z = 2, so a ray at 2.5 goes past it.
  EXPECT_FALSE(physics.Raycast({-5, 0, 2.5f}, axis::kRight));
  // A parent's scale stretches the child's box and sphere; a centre offset is local.
  SceneObject* parent = s.world.CreateObject("Parent");
  parent->Transform().Local_scale({2, 1, 1});
  SphereCollider* ball = s.AddSphere("Ball", {0, 10, 0}, 0.5f);
  // Without keeping the world pose, the parent's scale really applies to the ball instead of being
  // cancelled out.
  ball->Transform().SetParent(&parent->Transform(), /*keep_world=*/false);
  ball->Transform().Local_position({0, 10, 0});
  ball->Center({1, 0, 0});
  const WorldShape shape = ball->World_shape();
  EXPECT_NEAR(shape.sphere.radius, 1.0f, 1e-6f);  // the largest axis scale
  // The local offset of 1 is stretched by the parent's x scale of 2.
  EXPECT_NEAR(shape.sphere.center.x, 2.0f, 1e-6f);
  hit = physics.Raycast({2, 20, 0}, -axis::kUp);
  EXPECT_EQ(HitName(hit), "Ball");
  ASSERT_TRUE(hit);
  // The ball's centre is at height 10 with radius 1, so its top is at 11 and a ray from 20 travels
  // 9.
  EXPECT_NEAR(hit->distance, 9.0f, 1e-5f);
}

TEST(PhysicsWorld, TriggerEnterAndExitAsAnObjectPassesThrough) {
  Scene s;
  s.AddBox("Gate", {0, 0, 0}, Vec3(1), 0, /*trigger=*/true);
  SphereCollider* skater = s.AddSphere("Skater", {-3, 0, 0}, 0.5f);
  s.AddBox("Bystander", {10, 0, 0});  // solid and solid never make a contact
  s.AddBox("Wall", {10, 0, 0.5f});
  // The sphere touches the gate while |x| <= 1.
  const float xs[] = {-2.0f, -1.0f, 0.0f, 1.0f, 1.5f, 2.0f};
  // One list per position. Exact touch at -1 already enters, staying in contact logs nothing more,
  // and the exit comes at 1.5, the first position past 1.
  const std::vector<std::string> expected[] = {{}, {"Gate+Skater", "Skater+Gate"}, {},
                                               {}, {"Gate-Skater", "Skater-Gate"}, {}};
  for (std::size_t i = 0; i < std::size(xs); ++i) {
    skater->Transform().Position({xs[i], 0, 0});
    s.log.clear();
    s.Frame();
    EXPECT_EQ(s.log, expected[i]) << "x " << xs[i];
  }
  // The skater has left the gate, and the two overlapping solid boxes were never counted.
  EXPECT_EQ(s.Physics().Contact_count(), 0u);
}

TEST(PhysicsWorld, DisablingOrDestroyingEndsTheContactWithExits) {
  Scene s;
  BoxCollider* gate = s.AddBox("Gate", {0, 0, 0}, Vec3(2), 0, /*trigger=*/true);
  SphereCollider* a = s.AddSphere("A", {0, 0, 0}, 0.5f);
  SphereCollider* b = s.AddSphere("B", {0.5f, 0, 0}, 0.5f);
  s.Frame();
  // The gate touches A and B. Those two overlap each other as well, but neither is a trigger, so
  // that pair adds nothing.
  EXPECT_EQ(s.Physics().Contact_count(), 2u);
  s.log.clear();
  a->SetEnabled(false);
  // Each side in turn, the earlier-registered collider's object first.
  EXPECT_EQ(s.log, (std::vector<std::string>{"Gate-A", "A-Gate"}));
  s.log.clear();
  s.Frame();
  EXPECT_TRUE(s.log.empty());  // no second exit, no re-entry while disabled
  a->SetEnabled(true);
  // Enabling alone doesn't bring the contact back; the next frame finds the overlap and reports it
  // as a new enter.
  s.Frame();
  EXPECT_EQ(s.log, (std::vector<std::string>{"Gate+A", "A+Gate"}));
  s.log.clear();
  b->Object().SetActive(false);
  EXPECT_EQ(s.log, (std::vector<std::string>{"Gate-B", "B-Gate"}));
  s.log.clear();
  s.world.Destroy(&gate->Object());
  // B's contact ended earlier, when its object went inactive, so destroying the gate leaves only
  // the pair with A to report.
  s.Frame();
  EXPECT_EQ(s.log, (std::vector<std::string>{"Gate-A", "A-Gate"}));
  EXPECT_EQ(s.Physics().Contact_count(), 0u);
  // Just A is left: the gate is destroyed, and B's inactive object no longer counts.
  EXPECT_EQ(s.Physics().Collider_count(), 1u);
}

TEST(PhysicsWorld, OverlapSphereFindsTouchingColliders) {
  Scene s;
  s.AddBox("Box", {2, 0, 0});
  s.AddSphere("Ball", {-2, 0, 0}, 0.5f, /*trigger=*/true);
  s.AddBox("Far", {9, 0, 0});
  auto names = [&](std::vector<Collider*> found) {
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->Object().Name());
    return out;
  };
  PhysicsWorld& physics = s.Physics();
  // The box's face and the ball's surface are both exactly 1.5 away, and touching counts as
  // overlap. Triggers are included unless the last argument turns them off.
  EXPECT_EQ(names(physics.OverlapSphere({0, 0, 0}, 1.5f)),
            (std::vector<std::string>{"Box", "Ball"}));
  EXPECT_EQ(names(physics.OverlapSphere({0, 0, 0}, 1.5f, kAllLayers, false)),
            std::vector<std::string>{"Box"});
  // With a radius of 1.4 the query stops 0.1 short of both.
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, 1.4f).empty());
}

}  // namespace
}  // namespace velmora::engine::physics
