#pragma once

// SettingsStore: the one stored key–value settings file of the application, reached
// by every component that keeps a persistent choice. It lives on an object kept
// across levels, so the start level and the main level share it. The file is
// "settings.kv" in the configuration folder, replaced atomically on Flush.
//
// Booleans are stored as the integers 0 and 1 and read back as true exactly when
// the stored value is 1.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/instance_component.h"
#include "engine/platform/folders.h"
#include "engine/platform/key_value_store.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class SettingsStore : public engine::InstanceComponent<SettingsStore> {
 public:
  static constexpr std::string_view kFileName = "settings.kv";

  explicit SettingsStore(std::filesystem::path file);

  // An object "Settings Store" kept across levels with a store on
  // `folders`' configuration folder (created when missing). A folder that cannot be
  // created is reported; the store then works in memory and its flushes fail.
  static SettingsStore* Create(engine::World& world, engine::platform::Folders& folders);
  static SettingsStore* Create(engine::World& world, std::filesystem::path file);

  engine::platform::KeyValueStore& Store() { return store_; }
  const engine::platform::KeyValueStore& Store() const { return store_; }

  bool Has_key(std::string_view key) const { return store_.Has_key(key); }
  int32_t GetInt(std::string_view key, int32_t default_value = 0) const {
    return store_.GetInt(key, default_value);
  }
  std::string GetString(std::string_view key, std::string_view default_value = {}) const {
    return store_.GetString(key, default_value);
  }
  // True exactly when the stored integer is 1; `default_value` when the key is absent.
  bool GetBool(std::string_view key, bool default_value = false) const;
  void SetInt(std::string_view key, int32_t value) { store_.SetInt(key, value); }
  void SetString(std::string_view key, std::string_view value) { store_.SetString(key, value); }
  void SetBool(std::string_view key, bool value) { store_.SetInt(key, value ? 1 : 0); }
  void DeleteKey(std::string_view key) { store_.DeleteKey(key); }
  void DeleteAll() { store_.DeleteAll(); }
  // Writes the file when something changed; a failure is reported with a fixed text and
  // the values stay pending for the next flush.
  bool Flush();

  void OnCreated() override;

 private:
  engine::platform::KeyValueStore store_;
};

}  // namespace orvant::velmora
