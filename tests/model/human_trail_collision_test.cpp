/*
 * Checks how a trail probe knows that it touches the ice. The fixture builds an ice box, a second
 * box and a small trigger sphere. The tests feed contacts in two ways: by moving the sphere and
 * running a frame so that the physics reports the overlap, or by calling the collision handlers
 * directly. Only contacts with the collider set through Surface_collider may count.
 */
#include "model/human_trail_collision.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
namespace physics = ::velmora::engine::physics;

using engine::Vec3;

constexpr float kFrame = 0.125f;

// A trigger probe above an ice box whose top is at height 0, and a second box
// (a boot, say) that is not the ice.
class HumanTrailCollisionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Centred at y -0.1 with a height of 0.2, so the top is at 0. The boxes are 2 wide: the ice
    // covers x -1 to 1 and the other box 4 to 6, so the probe cannot touch both.
    ice = AddBox("Ice", Vec3(0.0f, -0.1f, 0.0f));
    other = AddBox("Other", Vec3(5.0f, -0.1f, 0.0f));
    probe_object = world.CreateObject("Probe");
    probe_object->Transform().Position(Vec3(0.0f, 1.0f, 0.0f));
    auto* sphere = probe_object->AddComponent<physics::SphereCollider>();
    sphere->Radius(0.01f);
    sphere->Is_trigger(true);
    probe = probe_object->AddComponent<HumanTrailCollision>();
    probe->Surface_collider(ice);
  }
  physics::BoxCollider* AddBox(const char* name, Vec3 position) {
    engine::SceneObject* object = world.CreateObject(name);
    object->Transform().Position(position);
    auto* box = object->AddComponent<physics::BoxCollider>();
    box->Size(Vec3(2.0f, 0.2f, 2.0f));
    return box;
  }
  void MoveProbe(Vec3 position) {
    probe_object->Transform().Position(position);
    // Contacts change in the physics step, so moving the probe without this frame would leave the
    // old state standing.
    world.Frame(kFrame);
  }

  engine::World world;
  engine::World::Scope scope{world};
  physics::BoxCollider* ice = nullptr;
  physics::BoxCollider* other = nullptr;
  engine::SceneObject* probe_object = nullptr;
  HumanTrailCollision* probe = nullptr;
};

TEST_F(HumanTrailCollisionTest, TriggerContactWithTheIceOnlyIsFollowed) {
  world.Frame(kFrame);
  EXPECT_FALSE(probe->Stays_on_surface());
  MoveProbe(Vec3(5.0f, 0.005f, 0.0f));  // touching the other box
  EXPECT_FALSE(probe->Stays_on_surface());
  MoveProbe(Vec3(0.0f, 0.005f, 0.0f));
  EXPECT_TRUE(probe->Stays_on_surface());
  EXPECT_FALSE(probe->Current_collision().has_value());  // a trigger keeps no record
  MoveProbe(Vec3(0.0f, 0.5f, 0.0f));
  EXPECT_FALSE(probe->Stays_on_surface());
}

TEST_F(HumanTrailCollisionTest, ContactEndsWhenTheProbeIsPutAway) {
  MoveProbe(Vec3(0.0f, 0.005f, 0.0f));
  ASSERT_TRUE(probe->Stays_on_surface());
  // No frame runs before the check, so deactivation itself must end the contact. After
  // reactivation a frame is needed to find the overlap again.
  probe_object->SetActive(false);
  EXPECT_FALSE(probe->Stays_on_surface());
  probe_object->SetActive(true);
  world.Frame(kFrame);
  EXPECT_TRUE(probe->Stays_on_surface());
}

TEST_F(HumanTrailCollisionTest, DisabledProbeKeepsFollowingItsContact) {
  // Only the component is switched off; the sphere stays active, and the single frame runs
  // meanwhile. No frame follows the switch back on, so the contact must have been noted while
  // disabled.
  probe->SetEnabled(false);
  MoveProbe(Vec3(0.0f, 0.005f, 0.0f));
  probe->SetEnabled(true);
  EXPECT_TRUE(probe->Stays_on_surface());
}

TEST_F(HumanTrailCollisionTest, PhysicalContactKeepsItsRecordUntilItEnds) {
  const TrailSurfaceContact with_other{other, Vec3(5.0f, 0.0f, 0.0f)};
  probe->OnCollisionEnter(with_other);
  EXPECT_FALSE(probe->Stays_on_surface());
  EXPECT_FALSE(probe->Current_collision().has_value());

  const TrailSurfaceContact with_ice{ice, Vec3(0.0f, 0.0f, 0.1f)};
  probe->OnCollisionEnter(with_ice);
  EXPECT_TRUE(probe->Stays_on_surface());
  ASSERT_TRUE(probe->Current_collision().has_value());
  EXPECT_EQ(probe->Current_collision()->collider.Get(), ice);
  EXPECT_EQ(probe->Current_collision()->point, Vec3(0.0f, 0.0f, 0.1f));

  probe->OnCollisionExit(with_other);  // another contact's end changes nothing
  EXPECT_TRUE(probe->Stays_on_surface());
  probe->OnCollisionExit(with_ice);
  EXPECT_FALSE(probe->Stays_on_surface());
  EXPECT_FALSE(probe->Current_collision().has_value());
}

TEST_F(HumanTrailCollisionTest, GoneIceIsNotTouched) {
  MoveProbe(Vec3(0.0f, 0.005f, 0.0f));
  ASSERT_TRUE(probe->Stays_on_surface());
  // The probe stays where it was, so only the loss of the ice can end the contact.
  world.Destroy(&ice->Object());
  world.Frame(kFrame);
  EXPECT_FALSE(probe->Stays_on_surface());
}

}  // namespace
}  // namespace orvant::velmora
