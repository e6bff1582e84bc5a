/*
 * Saves the placement of a small object tree into the settings store, scrambles the tree and loads
 * it back. The keys join the object's name, P, R or S for position, rotation or scale, and the
 * axis, as in APx. The tests also cover texts that cannot be read as numbers and the deletion of
 * the stored keys.
 */
#include "core/soffites_exchange_manager.h"

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "settings_test_fixture.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;

void ExpectVec3Near(engine::Vec3 actual, engine::Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class SoffitesTest : public testing::SettingsWorldTest {
 protected:
  // The base SetUp comes first because it creates world_ and store_. a_ is placed before its child
  // b_: changing a parent afterwards would carry the child away from the world position it was
  // given.
  void SetUp() override {
    SettingsWorldTest::SetUp();
    root_ = world_->CreateObject("Soffites");
    root_->Transform().Position({10.0f, 0.0f, 0.0f});
    manager_ = root_->AddComponent<SoffitesExchangeManager>();
    a_ = world_->CreateObject("A", root_);
    b_ = world_->CreateObject("B", a_);
    b_->SetActive(false);
    a_->Transform().Position({1.5f, 2.0f, -3.25f});
    a_->Transform().Euler_angles({0.0f, 90.0f, 0.0f});
    a_->Transform().Local_scale({2.0f, 2.0f, 2.0f});
    b_->Transform().Position({4.0f, 5.0f, 6.0f});
    b_->Transform().Euler_angles({10.0f, 20.0f, 30.0f});
    b_->Transform().Local_scale({0.5f, 1.0f, 1.5f});
  }
  // Resets the parent first, so that putting b_ at the world origin also leaves it with a local
  // position of zero.
  void Scramble() {
    for (engine::SceneObject* object : {a_, b_}) {
      object->Transform().Position({0.0f, 0.0f, 0.0f});
      object->Transform().Euler_angles({0.0f, 0.0f, 0.0f});
      object->Transform().Local_scale({1.0f, 1.0f, 1.0f});
    }
  }

  engine::SceneObject* root_ = nullptr;
  engine::SceneObject* a_ = nullptr;
  engine::SceneObject* b_ = nullptr;
  SoffitesExchangeManager* manager_ = nullptr;
};

TEST_F(SoffitesTest, SaveWritesNineTextsPerDescendantAndLoadRestoresThem) {
  ASSERT_TRUE(manager_->Save());
  // The root is counted although its own placement is not written: Soffites, A and the inactive B
  // make 3.
  EXPECT_EQ(manager_->Soffite_count(), 3u);
  // The stored position is the world one: the root stands at x = 10, so a local value would be
  // -8.5 instead of 1.5.
  EXPECT_EQ(store_->GetString("APx"), "1.5");
  EXPECT_EQ(store_->GetString("APz"), "-3.25");
  EXPECT_EQ(store_->GetString("ASy"), "2");
  EXPECT_TRUE(store_->Has_key("BRz"));
  EXPECT_FALSE(store_->Has_key("SoffitesPx"));  // its own placement is not stored

  Scramble();
  ASSERT_TRUE(manager_->Load());
  ExpectVec3Near(a_->Transform().Position(), {1.5f, 2.0f, -3.25f});
  ExpectVec3Near(a_->Transform().Euler_angles(), {0.0f, 90.0f, 0.0f}, 1e-3f);
  ExpectVec3Near(a_->Transform().Local_scale(), {2.0f, 2.0f, 2.0f});
  ExpectVec3Near(b_->Transform().Position(), {4.0f, 5.0f, 6.0f});
  ExpectVec3Near(b_->Transform().Euler_angles(), {10.0f, 20.0f, 30.0f}, 1e-3f);
  ExpectVec3Near(b_->Transform().Local_scale(), {0.5f, 1.0f, 1.5f});
}

TEST_F(SoffitesTest, CommaTextsAreReadAndAMissingNumberStopsAtThatObject) {
  ASSERT_TRUE(manager_->Save());
  store_->SetString("APx", "7,5");
  store_->DeleteKey("BSz");
  Scramble();
  EXPECT_FALSE(manager_->Load());
  EXPECT_FLOAT_EQ(a_->Transform().Position().x, 7.5f);                   // restored before the stop
  // Compared locally because b_ moves along with its restored parent. Its other eight texts are
  // still stored, so a single missing number keeps the whole object from being changed.
  ExpectVec3Near(b_->Transform().Local_position(), {0.0f, 0.0f, 0.0f});  // left as it was

  // A text that is no number stops the load just as a missing key does.
  store_->SetString("BSz", "wide");
  EXPECT_FALSE(manager_->Load());
  ExpectVec3Near(b_->Transform().Local_scale(), {1.0f, 1.0f, 1.0f});
}

TEST_F(SoffitesTest, ClearDeletesTheKeysOfTheLastGatheredObjects) {
  // A key that belongs to no object in the tree; wiping the whole store would remove it too.
  store_->SetString("Elsewhere", "1");
  ASSERT_TRUE(manager_->Save());
  manager_->Clear();
  for (const char* key : {"APx", "ARy", "ASz", "BPx", "BRz", "BSx"}) {
    EXPECT_FALSE(store_->Has_key(key)) << key;
  }
  EXPECT_TRUE(store_->Has_key("Elsewhere"));
}

}  // namespace
}  // namespace orvant::velmora
