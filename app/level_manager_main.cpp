#include "app/level_manager_main.h"

#include "core/settings_control.h"
#include "engine/core/world.h"

namespace orvant::velmora {

void LevelManagerMain::OnCreated() {
  LevelManager::OnCreated();
  if (SettingsControl* settings = SettingsControl::Instance(World())) {
    settings->LoadAllSettings();
    screen_target_orientation = SettingsControl::Screen_orientation(World());
  }
}

}  // namespace orvant::velmora
