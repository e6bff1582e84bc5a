/*
 * Translates between layer numbers and names by scanning one fixed table in either direction.
 */
#include "core/settings_layers.h"

#include <array>
#include <utility>

namespace orvant::velmora {

namespace {

// Names match exactly, including case, so "model" gives -1 while "Model" gives 8; layer 6 has no
// entry and gives an empty view.
constexpr std::array<std::pair<int, std::string_view>, 8> kLayers = {{
    {0, "Default"},
    {5, "UI"},
    {8, "Model"},
    {9, "Trail"},
    {10, "Axle"},
    {11, "Edge"},
    {12, "Camera"},
    {13, "Anatomy"},
}};

}  // namespace

int SettingsLayers::NameToLayer(std::string_view name) {
  for (const auto& [layer, layer_name] : kLayers) {
    if (layer_name == name) return layer;
  }
  return -1;
}

std::string_view SettingsLayers::LayerToName(int layer) {
  for (const auto& [index, layer_name] : kLayers) {
    if (index == layer) return layer_name;
  }
  return {};
}

}  // namespace orvant::velmora
