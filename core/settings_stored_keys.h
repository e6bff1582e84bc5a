#pragma once

// SettingsStoredKeys: every stored key named by SettingsChanges, with how its value
// is stored and what a missing key means, and the read and write rules its owners
// share. The owners (settings, models control, questionnaire, styles, colour
// selector) read a key only when it exists; the defaults here are what they keep.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/enumerations.h"
#include "core/settings_changes.h"

namespace orvant::velmora {

class SettingsStore;

enum class StoredValueType { Integer, Boolean, Text };

struct StoredKeyInfo {
  SettingsChanges change = SettingsChanges::Nothing;
  StoredValueType type = StoredValueType::Integer;
  // The value a missing key leaves in place: integers and booleans (0/1) in
  // default_integer, texts in default_text. Keys whose absence means something
  // worked out at run time have computed_default set and describe it in absent_means.
  int32_t default_integer = 0;
  std::string_view default_text;
  bool computed_default = false;
  std::string_view absent_means;

  std::string_view Name() const { return SettingsKeyName(change); }
};

// The three colour numbers, the alpha and the slider value of the colour selector.
struct ColorSelectorSettings {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 1.0f;
  float slider_value = 0.0f;
};

class SettingsStoredKeys {
 public:
  // The 22 stored keys in flag order. VELMORA_Trails, VELMORA_Anatomy,
  // VELMORA_Questionnaire and the three VELMORA_Use_… are flags only and not listed.
  static std::span<const StoredKeyInfo> All();
  static const StoredKeyInfo* Find(SettingsChanges change);

  // The stored value when the key exists and has the listed type, else the default.
  // Programmer contract: `change` is a listed key of that type.
  static int32_t ReadInteger(const SettingsStore& store, SettingsChanges change);
  static bool ReadBoolean(const SettingsStore& store, SettingsChanges change);
  static std::string ReadText(const SettingsStore& store, SettingsChanges change);

  // VELMORA_Avatar holds no Auto: a chosen Auto is stored as Dummy.
  static int32_t StoredAvatarValue(AvatarType avatar);

  // VELMORA_Color_selector_settings: "r,g,b,a,slider" with points as decimal separators.
  static std::string FormatColorSelectorSettings(const ColorSelectorSettings& settings);
  // nullopt unless the text holds exactly five readable numbers.
  static std::optional<ColorSelectorSettings> ParseColorSelectorSettings(std::string_view text);
};

}  // namespace orvant::velmora
