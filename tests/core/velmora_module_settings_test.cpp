/*
 * Checks that the first settings module in a world becomes its instance and that clearing removes
 * only the keys named by its listed key components. Values are stored under a listed key, a key
 * whose component was destroyed and an unlisted key, and only the first may disappear.
 */
#include "core/velmora_module_settings.h"

#include <gtest/gtest.h>

#include "settings_test_fixture.h"

namespace orvant::velmora {
namespace {

using modules::settings::VelmoraModuleSettings;
using VelmoraModuleSettingsTest = testing::SettingsWorldTest;

TEST_F(VelmoraModuleSettingsTest, FirstOneIsTheInstanceAndClearsItsListedKeys) {
  auto* object = world_->CreateObject("Settings module");
  auto* module = object->AddComponent<VelmoraModuleSettings>();
  object->AddComponent<VelmoraModuleSettings>();
  EXPECT_EQ(VelmoraModuleSettings::Instance(*world_), module);

  auto* tutorial = world_->CreateObject("Tutorial key")->AddComponent<SettingsKey>("Hide_tutorial");
  auto* scenario = world_->CreateObject("Scenario key")->AddComponent<SettingsKey>("Scenario_item");
  auto* gone = world_->CreateObject("Gone key")->AddComponent<SettingsKey>("Gone");
  module->Settings_keys({tutorial, scenario, gone});
  world_->Destroy(&gone->Object());
  // Runs a frame so that the destruction has taken effect before the list is used, while the
  // module still lists the component.
  Frames(1);
  store_->SetInt("Hide_tutorial", 1);
  store_->SetInt("Gone", 2);
  store_->SetInt("Not_listed", 3);

  module->ClearAllSavedSettings();
  EXPECT_FALSE(store_->Has_key("Hide_tutorial"));
  EXPECT_TRUE(store_->Has_key("Gone"));  // its component no longer exists
  EXPECT_TRUE(store_->Has_key("Not_listed"));
}

}  // namespace
}  // namespace orvant::velmora
