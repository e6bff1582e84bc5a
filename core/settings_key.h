#pragma once

// SettingsKey: names one stored key whose name is configured in the level (the
// tutorial's hide flag, the study scenario's item, colour indices, …). The owner
// of the value reads and writes it; this component tracks what happened to it and
// can delete it. When the component is disabled while its key is stored, the
// settings file is flushed so the value is not lost with the level.

#include <cstdint>
#include <string>

#include "engine/core/component.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

enum class KeyState : uint16_t {
  Default = 0,
  Changed = 1,
  Loaded = 2,
  Saved = 4,
};

constexpr KeyState operator|(KeyState a, KeyState b) {
  return static_cast<KeyState>(static_cast<uint16_t>(a) | static_cast<uint16_t>(b));
}
constexpr KeyState operator&(KeyState a, KeyState b) {
  return static_cast<KeyState>(static_cast<uint16_t>(a) & static_cast<uint16_t>(b));
}
constexpr bool HasAny(KeyState state, KeyState flags) {
  return (state & flags) != KeyState::Default;
}

class SettingsStore;

class SettingsKey : public engine::Component {
 public:
  explicit SettingsKey(std::string key_name = {}) : key_name_(std::move(key_name)) {}

  const std::string& Key_name() const { return key_name_; }
  KeyState Key_state() const { return key_state_; }

  void MarkAsDefault() { key_state_ = KeyState::Default; }
  void MarkAsChanged() { key_state_ = key_state_ | KeyState::Changed; }
  void MarkAsLoaded() { key_state_ = key_state_ | KeyState::Loaded; }
  void MarkAsSaved() { key_state_ = key_state_ | KeyState::Saved; }

  // Deletes the stored key when it exists (no store or no name: nothing to delete).
  void ClearSavedKey();

  void OnDisabled() override;

 private:
  SettingsStore* Store() const;

  std::string key_name_;
  KeyState key_state_ = KeyState::Default;
};

}  // namespace orvant::velmora
