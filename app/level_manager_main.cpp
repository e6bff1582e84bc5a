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

void LevelManagerMain::OnStart() {
  LevelManager::OnStart();
  // Before the first frame: mark what the memory allows, apply the stored quality and
  // surroundings, or measure the frame rate when neither is stored yet.
  if (SettingsControl* settings = SettingsControl::Instance(World())) {
    settings->ApplyStartingVisualization();
  }
}

}  // namespace orvant::velmora
