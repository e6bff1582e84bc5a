/*
 * Keeps one table that ties each stored setting's change flag to its value type and its meaning
 * when absent, and reads settings through it. The typed readers look the flag up, check that its
 * type matches the request, and pass the record's name and default to the store. The conversions
 * at the end decide how an avatar choice and a colour selector state are represented as stored
 * values.
 */
#include "core/settings_stored_keys.h"

#include <vector>

#include "core/parser.h"
#include "core/settings_store.h"
#include "engine/core/check.h"

namespace orvant::velmora {

namespace {

using C = SettingsChanges;
using T = StoredValueType;

constexpr StoredKeyInfo Integer(C change, int32_t value) {
  return {change, T::Integer, value, {}, false, {}};
}
// The default shares the integer field as 1 or 0; ReadBoolean turns it back by comparing with 1.
constexpr StoredKeyInfo Boolean(C change, bool value) {
  return {change, T::Boolean, value ? 1 : 0, {}, false, {}};
}
constexpr StoredKeyInfo Text(C change) { return {change, T::Text, 0, {}, false, {}}; }
// For keys whose absence has no constant default. The integer stays 0 and the readers do not look
// at the computed flag, so ReadInteger on an absent VELMORA_Intro returns 0; a caller that must
// tell absent from 0 has to test for the key itself.
constexpr StoredKeyInfo Computed(C change, T type, std::string_view absent_means) {
  return {change, type, 0, {}, true, absent_means};
}

// The size must follow the entries: one too many fails to compile, while one too few leaves an
// empty record at the end.
constexpr std::array<StoredKeyInfo, 22> kKeys = {{
    Text(C::VELMORA_App_version),
    Computed(C::VELMORA_Intro, T::Integer, "the introduction has not been shown"),
    Computed(C::VELMORA_Language, T::Integer, "the device's system language"),
    Integer(C::VELMORA_Graphics, static_cast<int32_t>(GraphicsQualityLevel::Medium)),
    Integer(C::VELMORA_Environment, static_cast<int32_t>(EnvironmentLevel::Rink)),
    Integer(C::VELMORA_Avatar, static_cast<int32_t>(AvatarType::Dummy)),
    Boolean(C::VELMORA_Accepts_mailing, false),
    Boolean(C::VELMORA_Accepts_license_agreement, false),
    Boolean(C::VELMORA_Accepts_privacy_policy, false),
    Boolean(C::VELMORA_Questionnaire_has_changes, false),
    Text(C::VELMORA_Questionnaire_e_mail),
    Integer(C::VELMORA_Questionnaire_sex_index, 0),
    Integer(C::VELMORA_Questionnaire_activity_index, 0),
    Integer(C::VELMORA_Questionnaire_age_index, 0),
    Boolean(C::VELMORA_Questionnaire_button_pressed, false),
    Boolean(C::VELMORA_Check_for_latest_app_version, true),
    Boolean(C::VELMORA_Check_for_latest_bundles_version, true),
    Boolean(C::VELMORA_Check_for_mobile_internet, true),
    Computed(C::VELMORA_User_ID, T::Text, "a new identifier is generated and stored"),
    Integer(C::VELMORA_Jumps_prefered_spin,
            static_cast<int32_t>(FigureSkatingSpin::Counterclockwise)),
    Computed(C::VELMORA_Color_scheme, T::Text, "the built-in colour scheme"),
    Computed(C::VELMORA_Color_selector_settings, T::Text, "the selector keeps its defaults"),
}};

// The null test must come before the type test. The fallback record is static because a reference
// to it is returned and must outlive the call.
const StoredKeyInfo& Expect(SettingsChanges change, StoredValueType type) {
  const StoredKeyInfo* info = SettingsStoredKeys::Find(change);
  static const StoredKeyInfo kUnknown{};
  VELMORA_CHECK_OR_RETURN(info != nullptr && info->type == type, kUnknown);
  return *info;
}

}  // namespace

std::span<const StoredKeyInfo> SettingsStoredKeys::All() { return kKeys; }

// Compares the whole flag value, so a combination of several changes matches no record and gives
// nullptr.
const StoredKeyInfo* SettingsStoredKeys::Find(SettingsChanges change) {
  for (const StoredKeyInfo& info : kKeys) {
    if (info.change == change) return &info;
  }
  return nullptr;
}

int32_t SettingsStoredKeys::ReadInteger(const SettingsStore& store, SettingsChanges change) {
  const StoredKeyInfo& info = Expect(change, StoredValueType::Integer);
  return store.GetInt(info.Name(), info.default_integer);
}

bool SettingsStoredKeys::ReadBoolean(const SettingsStore& store, SettingsChanges change) {
  const StoredKeyInfo& info = Expect(change, StoredValueType::Boolean);
  return store.GetBool(info.Name(), info.default_integer == 1);
}

std::string SettingsStoredKeys::ReadText(const SettingsStore& store, SettingsChanges change) {
  const StoredKeyInfo& info = Expect(change, StoredValueType::Text);
  return store.GetString(info.Name(), info.default_text);
}

// Auto is stored as Dummy, which is also the default of VELMORA_Avatar, so Auto itself is not
// written as a value.
int32_t SettingsStoredKeys::StoredAvatarValue(AvatarType avatar) {
  return static_cast<int32_t>(avatar == AvatarType::Auto ? AvatarType::Dummy : avatar);
}

std::string SettingsStoredKeys::FormatColorSelectorSettings(const ColorSelectorSettings& s) {
  std::string text;
  for (float value : {s.red, s.green, s.blue, s.alpha, s.slider_value}) {
    if (!text.empty()) text += ',';
    // The number text must not depend on the locale: a decimal comma would be taken for a
    // separator when the text is parsed again.
    text += Parser::FloatToInvariantString(value);
  }
  return text;
}

// Accepts exactly five numbers in the order the formatter writes them: red, green, blue, alpha,
// slider value. "1,0,0,1,0.5" gives alpha 1 and slider 0.5, whereas "1,0,0" parses as three
// numbers and is rejected by the count. Values are not limited to a range here.
std::optional<ColorSelectorSettings> SettingsStoredKeys::ParseColorSelectorSettings(
    std::string_view text) {
  std::vector<float> values;
  while (true) {
    const std::size_t comma = text.find(',');
    // With no comma left, the position is npos and substr takes the whole remainder, so the last
    // number is parsed before the loop ends.
    const auto value = Parser::TryParseFloat(text.substr(0, comma));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (values.size() != 5) return std::nullopt;
  return ColorSelectorSettings{values[0], values[1], values[2], values[3], values[4]};
}

}  // namespace orvant::velmora
