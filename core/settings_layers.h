#pragma once

// SettingsLayers: the application's names of the engine's 32 object layers. Cameras
// and ray casts select objects by these layer numbers, so the numbering is fixed.

#include <string_view>

namespace orvant::velmora {

class SettingsLayers {
 public:
  // 0 "Default", 5 "UI", 8 "Model", 9 "Trail", 10 "Axle", 11 "Edge", 12 "Camera",
  // 13 "Anatomy"; -1 for any other name.
  static int NameToLayer(std::string_view name);
  // The name of `layer`; empty for an unnamed or invalid layer.
  static std::string_view LayerToName(int layer);
};

}  // namespace orvant::velmora
