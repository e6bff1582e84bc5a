/*
 * Stores the placement of the objects below this one as texts in the settings store and puts them
 * back from there. Save and Load each rebuild the list of weak handles by walking the hierarchy,
 * then handle one object at a time through the same nine keys. Clear works from the list the last
 * of those two left behind. Keys are built from object names alone, so objects that share a name
 * share one stored placement, the last one saved.
 */
#include "core/soffites_exchange_manager.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/parser.h"
#include "core/settings_store.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace orvant::velmora {

namespace {

// This order is the contract between Save and Load: Save pairs each suffix with the value at the
// same index, and Load takes indices 0-2 as position, 3-5 as angles and 6-8 as scale.
constexpr std::array<std::string_view, 9> kSuffixes = {"Px", "Py", "Pz", "Rx", "Ry",
                                                       "Rz", "Sx", "Sy", "Sz"};

// Adds a child before its own children. Load depends on this: placing a parent moves what hangs
// below it, so a child's world position must be set afterwards.
void CollectDescendants(engine::Transform& transform,
                        std::vector<engine::WeakRef<engine::SceneObject>>& out) {
  for (engine::Transform* child : transform.Children()) {
    out.emplace_back(&child->Object());
    CollectDescendants(*child, out);
  }
}

// Gives nullopt both for a missing key and for text that is no number; "1,5" and "1.5" both read
// as 1.5.
std::optional<float> ReadNumber(const SettingsStore& store, const std::string& key) {
  if (!store.Has_key(key)) return std::nullopt;
  std::string text = store.GetString(key);
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  return Parser::TryParseFloat(text, '.');
}

}  // namespace

void SoffitesExchangeManager::Gather() {
  parent_transform_ = &Object();
  soffite_transforms_.clear();
  soffite_transforms_.emplace_back(&Object());
  CollectDescendants(Transform(), soffite_transforms_);
}

bool SoffitesExchangeManager::Save() {
  SettingsStore* store = SettingsStore::Instance(World());
  if (!store) {
    engine::Log(engine::Severity::Error, "Placements cannot be saved: no settings store");
    return false;
  }
  Gather();
  for (const auto& handle : soffite_transforms_) {
    engine::SceneObject* object = handle.Get();
    // The handle is empty once its object is destroyed; the object itself is in the list but is
    // never stored.
    if (!object || object == parent_transform_.Get()) continue;
    const engine::Transform& transform = object->Transform();
    const engine::Vec3 position = transform.Position();
    const engine::Vec3 angles = transform.Euler_angles();
    const engine::Vec3 scale = transform.Local_scale();
    const std::array<float, 9> values = {position.x, position.y, position.z, angles.x, angles.y,
                                         angles.z,   scale.x,    scale.y,    scale.z};
    for (std::size_t i = 0; i < kSuffixes.size(); ++i) {
      store->SetString(object->Name() + std::string(kSuffixes[i]),
                       Parser::FloatToInvariantString(values[i]));
    }
  }
  return true;
}

bool SoffitesExchangeManager::Load() {
  SettingsStore* store = SettingsStore::Instance(World());
  if (!store) {
    engine::Log(engine::Severity::Error, "Placements cannot be loaded: no settings store");
    return false;
  }
  Gather();
  for (const auto& handle : soffite_transforms_) {
    engine::SceneObject* object = handle.Get();
    if (!object || object == parent_transform_.Get()) continue;
    std::array<float, 9> values{};
    for (std::size_t i = 0; i < kSuffixes.size(); ++i) {
      const std::optional<float> value =
          ReadNumber(*store, object->Name() + std::string(kSuffixes[i]));
      // All nine numbers are read before the transform is touched, so no object ends up half
      // restored.
      if (!value) {
        engine::Log(engine::Severity::Warning,
                    "Stored placement is missing or unreadable; restoring stopped");
        return false;
      }
      values[i] = *value;
    }
    engine::Transform& transform = object->Transform();
    transform.Position({values[0], values[1], values[2]});
    transform.Euler_angles({values[3], values[4], values[5]});
    transform.Local_scale({values[6], values[7], values[8]});
  }
  return true;
}

void SoffitesExchangeManager::Clear() {
  SettingsStore* store = SettingsStore::Instance(World());
  if (!store) return;
  // Without an earlier Save or Load the list is empty and nothing is deleted.
  for (const auto& handle : soffite_transforms_) {
    engine::SceneObject* object = handle.Get();
    if (!object || object == parent_transform_.Get()) continue;
    for (std::string_view suffix : kSuffixes) {
      store->DeleteKey(object->Name() + std::string(suffix));
    }
  }
}

}  // namespace orvant::velmora
