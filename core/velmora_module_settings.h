#pragma once

// VelmoraModuleSettings: the one live settings module. It lists the SettingsKey
// components of the level so that every key they name can be deleted at once.

#include <vector>

#include "core/settings_key.h"
#include "core/velmora_module.h"
#include "engine/core/weak_ref.h"
#include "engine/core/world.h"

namespace orvant::velmora::modules::settings {

namespace engine = ::velmora::engine;

class VelmoraModuleSettings : public generic::VelmoraModule {
 public:
  // The first one added to a World registers itself.
  using InstanceType = VelmoraModuleSettings;
  static VelmoraModuleSettings* Instance(engine::World& world) {
    return world.Instances().Get<VelmoraModuleSettings>();
  }

  const std::vector<engine::WeakRef<SettingsKey>>& Settings_keys() const { return settings_keys_; }
  void Settings_keys(std::vector<engine::WeakRef<SettingsKey>> keys) {
    settings_keys_ = std::move(keys);
  }

  // Deletes every stored key named by a listed key component that still exists.
  void ClearAllSavedSettings();

 private:
  std::vector<engine::WeakRef<SettingsKey>> settings_keys_;
};

}  // namespace orvant::velmora::modules::settings
