/*
 * Deletes stored settings by having each listed key component clear its own key, skipping
 * components already gone.
 */
#include "core/velmora_module_settings.h"

namespace orvant::velmora::modules::settings {

void VelmoraModuleSettings::ClearAllSavedSettings() {
  for (const engine::WeakRef<SettingsKey>& key : settings_keys_) {
    if (SettingsKey* component = key.Get()) component->ClearSavedKey();
  }
}

}  // namespace orvant::velmora::modules::settings
