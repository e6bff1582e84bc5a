#pragma once

// VelmoraModulePresets: design presets of the interface as data — named sets of
// colours for the interface styles, with a picture. The module only holds them;
// nothing applies them yet.

#include <string>
#include <vector>

#include "core/settings_key.h"
#include "core/velmora_module.h"
#include "engine/core/weak_ref.h"

namespace orvant::velmora::modules::presets {

namespace engine = ::velmora::engine;

struct VelmoraUserColorStyle {
  std::string UI_style_name;
  // "#RRGGBB" or "#RRGGBBAA".
  std::string Hex_color_value;
};

struct VelmoraUserDesignPreset {
  std::string Preset_name;
  std::string Picture_file_name;
  std::vector<VelmoraUserColorStyle> Color_styles;
};

class VelmoraModulePresets : public generic::VelmoraModule {
 public:
  // The key that would hold the user's chosen preset; declared, neither read nor written.
  const engine::WeakRef<SettingsKey>& Settings_key_user_theme_preset() const {
    return settings_key_user_theme_preset_;
  }
  void Settings_key_user_theme_preset(engine::WeakRef<SettingsKey> key) {
    settings_key_user_theme_preset_ = std::move(key);
  }
  const std::string& Remote_presets_folder() const { return remote_presets_folder_; }
  void Remote_presets_folder(std::string folder) { remote_presets_folder_ = std::move(folder); }
  const std::string& Local_presets_folder() const { return local_presets_folder_; }
  void Local_presets_folder(std::string folder) { local_presets_folder_ = std::move(folder); }
  const std::vector<VelmoraUserDesignPreset>& Accessible_user_design_presets() const {
    return accessible_user_design_presets_;
  }
  void Accessible_user_design_presets(std::vector<VelmoraUserDesignPreset> presets) {
    accessible_user_design_presets_ = std::move(presets);
  }
  const VelmoraUserDesignPreset& Active_user_design_preset() const {
    return active_user_design_preset_;
  }
  void Active_user_design_preset(VelmoraUserDesignPreset preset) {
    active_user_design_preset_ = std::move(preset);
  }

 private:
  engine::WeakRef<SettingsKey> settings_key_user_theme_preset_;
  std::string remote_presets_folder_;
  std::string local_presets_folder_;
  std::vector<VelmoraUserDesignPreset> accessible_user_design_presets_;
  VelmoraUserDesignPreset active_user_design_preset_;
};

}  // namespace orvant::velmora::modules::presets
