/*
 * Checks a single named key: how its state flags combine, how it deletes its stored value, and
 * when disabling it flushes the store. The last test covers how the store reads integers as
 * booleans.
 */
#include "core/settings_key.h"

#include <gtest/gtest.h>

#include "settings_test_fixture.h"

namespace orvant::velmora {
namespace {

using SettingsKeyTest = testing::SettingsWorldTest;

TEST_F(SettingsKeyTest, StateFlagsAddUpAndResetToDefault) {
  auto* key = world_->CreateObject("Key")->AddComponent<SettingsKey>("Tutorial_hidden");
  EXPECT_EQ(key->Key_state(), KeyState::Default);
  key->MarkAsChanged();
  key->MarkAsSaved();
  // The two marks are added together, giving 5. Loaded then contributes the missing 2 and makes 7.
  EXPECT_EQ(static_cast<int>(key->Key_state()), 5);
  EXPECT_TRUE(HasAny(key->Key_state(), KeyState::Saved));
  EXPECT_FALSE(HasAny(key->Key_state(), KeyState::Loaded));
  key->MarkAsLoaded();
  EXPECT_EQ(static_cast<int>(key->Key_state()), 7);
  key->MarkAsDefault();
  EXPECT_EQ(key->Key_state(), KeyState::Default);
}

TEST_F(SettingsKeyTest, ClearSavedKeyDeletesOnlyItsOwnKey) {
  store_->SetInt("Tutorial_hidden", 1);
  store_->SetInt("Other", 3);
  auto* key = world_->CreateObject("Key")->AddComponent<SettingsKey>("Tutorial_hidden");
  key->ClearSavedKey();
  EXPECT_FALSE(store_->Has_key("Tutorial_hidden"));
  EXPECT_TRUE(store_->Has_key("Other"));
  key->ClearSavedKey();  // absent now: nothing happens
  auto* unnamed = world_->CreateObject("Unnamed")->AddComponent<SettingsKey>();
  // Without a key name there is nothing to delete, and other keys must remain.
  unnamed->ClearSavedKey();
  EXPECT_TRUE(store_->Has_key("Other"));
}

TEST_F(SettingsKeyTest, DisablingFlushesOnlyWhenItsKeyIsStored) {
  auto* key = world_->CreateObject("Key")->AddComponent<SettingsKey>("Scenario_item");
  store_->SetInt("Unrelated", 4);
  key->SetEnabled(false);
  // The key's own value isn't stored yet, so disabling it leaves the other value in memory only.
  EXPECT_FALSE(OnDisk().Has_key("Unrelated"));

  key->SetEnabled(true);
  store_->SetInt("Scenario_item", 6);
  // Deactivating the object disables its component as well. The flush covers the whole store, so
  // Unrelated reaches the disk too.
  key->Object().SetActive(false);
  const auto disk = OnDisk();
  EXPECT_EQ(disk.GetInt("Scenario_item", -1), 6);
  EXPECT_EQ(disk.GetInt("Unrelated", -1), 4);
}

TEST_F(SettingsKeyTest, StoreReadsBooleansAsTrueOnlyForOne) {
  store_->SetInt("A", 1);
  store_->SetInt("B", 2);
  store_->SetInt("C", 0);
  EXPECT_TRUE(store_->GetBool("A"));
  // The fallback applies only to a missing key. A stored 2 is present but not 1, so it reads as
  // false.
  EXPECT_FALSE(store_->GetBool("B", true));
  EXPECT_FALSE(store_->GetBool("C", true));
  EXPECT_TRUE(store_->GetBool("Missing", true));
  store_->SetBool("D", true);
  EXPECT_EQ(store_->GetInt("D"), 1);
}

}  // namespace
}  // namespace orvant::velmora
