/*
 * Puts the settings file behind a component on an object that outlives level changes, and adds the
 * application's boolean rule and its log messages to the underlying key-value store. Both ways of
 * creating it end in the same step, and how the file loaded is reported once the component has
 * been created.
 */
#include "core/settings_store.h"

#include <utility>

#include "engine/core/diagnostics.h"
#include "engine/core/world.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

SettingsStore::SettingsStore(std::filesystem::path file) : store_(std::move(file)) {}

SettingsStore* SettingsStore::Create(engine::World& world, engine::platform::Folders& folders) {
  // Failure here is only logged: the store is still created, so callers get a component either
  // way.
  if (!folders.Ensure(engine::platform::FolderKind::Config)) {
    engine::Log(engine::Severity::Error, "Settings folder could not be created");
  }
  return Create(world, folders.Config_folder() / kFileName);
}

SettingsStore* SettingsStore::Create(engine::World& world, std::filesystem::path file) {
  engine::SceneObject* object = world.CreateObject("Settings Store");
  world.KeepAcrossLevels(object);
  return object->AddComponent<SettingsStore>(std::move(file));
}

void SettingsStore::OnCreated() {
  switch (store_.Load_state()) {
    case engine::platform::KeyValueLoadState::Corrupt_moved_aside:
      engine::Log(engine::Severity::Warning,
                  "Stored settings were damaged and have been set aside; default settings apply");
      break;
    case engine::platform::KeyValueLoadState::Unreadable:
      engine::Log(engine::Severity::Error,
                  "Stored settings cannot be read; changes will not be saved");
      break;
    case engine::platform::KeyValueLoadState::No_file:
    case engine::platform::KeyValueLoadState::Loaded:
      break;
  }
}

// The default applies only to an absent key. A stored 2 reads as false even when the default is
// true, because a present value is compared with 1.
bool SettingsStore::GetBool(std::string_view key, bool default_value) const {
  if (!store_.Has_key(key)) return default_value;
  return store_.GetInt(key, 0) == 1;
}

bool SettingsStore::Flush() {
  if (store_.Flush()) return true;
  engine::Log(engine::Severity::Error, "Settings could not be written to disk");
  return false;
}

}  // namespace orvant::velmora
