/*
 * Gives each kind of pending change a bit of its own, so that one 32-bit value can hold a whole
 * set of them, and ties each bit to the text used as its key in the store. The operators join,
 * test and clear bits, and SettingsKeyName goes through the name table to turn a single bit back
 * into its text. SettingsControl adds flags for values still to be written and removes them once
 * they are saved.
 */
#pragma once

// SettingsChanges: the set of settings changed since they were last saved. Each
// member but Nothing is one kind of change, and its name is also the stored key
// that holds the value (VELMORA_Trails, VELMORA_Anatomy and VELMORA_Questionnaire
// name changes only: their values live under other keys; the three VELMORA_Use_…
// have no stored key at all).

#include <array>
#include <cstdint>
#include <string_view>

namespace orvant::velmora {

// The underlying type is fixed, so a mix of bits that no member stands for is still a valid value.
// A new member needs a free bit and its own entry in kSettingsChangeNames, or SettingsKeyName
// returns an empty key for it.
enum class SettingsChanges : uint32_t {
  Nothing = 0,
  VELMORA_App_version = 1u << 0,
  VELMORA_Intro = 1u << 1,
  VELMORA_Language = 1u << 2,
  VELMORA_Graphics = 1u << 3,
  VELMORA_Environment = 1u << 4,
  VELMORA_Avatar = 1u << 5,
  VELMORA_Trails = 1u << 6,
  VELMORA_Anatomy = 1u << 7,
  VELMORA_Accepts_mailing = 1u << 8,
  VELMORA_Accepts_license_agreement = 1u << 9,
  VELMORA_Accepts_privacy_policy = 1u << 10,
  // SaveAllSettings tests this flag alone before it calls SaveQuestionnaireSettings; it does not
  // look at the more detailed questionnaire flags below.
  VELMORA_Questionnaire = 1u << 11,
  VELMORA_Questionnaire_has_changes = 1u << 12,
  VELMORA_Questionnaire_e_mail = 1u << 13,
  VELMORA_Questionnaire_sex_index = 1u << 14,
  VELMORA_Questionnaire_activity_index = 1u << 15,
  VELMORA_Questionnaire_age_index = 1u << 16,
  VELMORA_Questionnaire_button_pressed = 1u << 17,
  // SettingsKeyName still returns a name for these three, so getting a name back does not prove
  // that a stored value exists.
  VELMORA_Use_sound = 1u << 18,
  VELMORA_Use_voice = 1u << 19,
  VELMORA_Use_music = 1u << 20,
  VELMORA_Check_for_latest_app_version = 1u << 21,
  VELMORA_Check_for_latest_bundles_version = 1u << 22,
  VELMORA_Check_for_mobile_internet = 1u << 23,
  // Bits 24 to 26 are unused.
  VELMORA_User_ID = 1u << 27,
  VELMORA_Jumps_prefered_spin = 1u << 28,
  VELMORA_Color_scheme = 1u << 29,
  VELMORA_Color_selector_settings = 1u << 30,
};

// A scoped enum has no bit operators of its own, hence the casts. App_version (1) joined with
// Language (4) gives 5.
constexpr SettingsChanges operator|(SettingsChanges a, SettingsChanges b) {
  return static_cast<SettingsChanges>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
// Leaves the bits both sides share: 5 & 4 is 4, while 5 & 2 is Nothing.
constexpr SettingsChanges operator&(SettingsChanges a, SettingsChanges b) {
  return static_cast<SettingsChanges>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
// Flips all 32 bits, the unused ones included, so the result is a mask for & and not a set of
// changes. Masking 5 with ~4 leaves 1, which clears Language and keeps App_version.
constexpr SettingsChanges operator~(SettingsChanges a) {
  return static_cast<SettingsChanges>(~static_cast<uint32_t>(a));
}
constexpr SettingsChanges& operator|=(SettingsChanges& a, SettingsChanges b) { return a = a | b; }
constexpr SettingsChanges& operator&=(SettingsChanges& a, SettingsChanges b) { return a = a & b; }

// The three switches saved together by SaveGeneralSettings.
inline constexpr SettingsChanges kGeneralSettingsChanges =
    SettingsChanges::VELMORA_Check_for_latest_app_version |
    SettingsChanges::VELMORA_Check_for_latest_bundles_version |
    SettingsChanges::VELMORA_Check_for_mobile_internet;

// Pairs one single-bit change with its key text. The view points at a string literal, so it stays
// valid for the whole run.
struct SettingsChangeName {
  SettingsChanges change;
  std::string_view name;
};

// Every member but Nothing with its name, in value order.
inline constexpr std::array<SettingsChangeName, 28> kSettingsChangeNames{{
    {SettingsChanges::VELMORA_App_version, "VELMORA_App_version"},
    {SettingsChanges::VELMORA_Intro, "VELMORA_Intro"},
    {SettingsChanges::VELMORA_Language, "VELMORA_Language"},
    {SettingsChanges::VELMORA_Graphics, "VELMORA_Graphics"},
    {SettingsChanges::VELMORA_Environment, "VELMORA_Environment"},
    {SettingsChanges::VELMORA_Avatar, "VELMORA_Avatar"},
    {SettingsChanges::VELMORA_Trails, "VELMORA_Trails"},
    {SettingsChanges::VELMORA_Anatomy, "VELMORA_Anatomy"},
    {SettingsChanges::VELMORA_Accepts_mailing, "VELMORA_Accepts_mailing"},
    {SettingsChanges::VELMORA_Accepts_license_agreement, "VELMORA_Accepts_license_agreement"},
    {SettingsChanges::VELMORA_Accepts_privacy_policy, "VELMORA_Accepts_privacy_policy"},
    {SettingsChanges::VELMORA_Questionnaire, "VELMORA_Questionnaire"},
    {SettingsChanges::VELMORA_Questionnaire_has_changes, "VELMORA_Questionnaire_has_changes"},
    {SettingsChanges::VELMORA_Questionnaire_e_mail, "VELMORA_Questionnaire_e_mail"},
    {SettingsChanges::VELMORA_Questionnaire_sex_index, "VELMORA_Questionnaire_sex_index"},
    {SettingsChanges::VELMORA_Questionnaire_activity_index, "VELMORA_Questionnaire_activity_index"},
    {SettingsChanges::VELMORA_Questionnaire_age_index, "VELMORA_Questionnaire_age_index"},
    {SettingsChanges::VELMORA_Questionnaire_button_pressed, "VELMORA_Questionnaire_button_pressed"},
    {SettingsChanges::VELMORA_Use_sound, "VELMORA_Use_sound"},
    {SettingsChanges::VELMORA_Use_voice, "VELMORA_Use_voice"},
    {SettingsChanges::VELMORA_Use_music, "VELMORA_Use_music"},
    {SettingsChanges::VELMORA_Check_for_latest_app_version, "VELMORA_Check_for_latest_app_version"},
    {SettingsChanges::VELMORA_Check_for_latest_bundles_version,
     "VELMORA_Check_for_latest_bundles_version"},
    {SettingsChanges::VELMORA_Check_for_mobile_internet, "VELMORA_Check_for_mobile_internet"},
    {SettingsChanges::VELMORA_User_ID, "VELMORA_User_ID"},
    {SettingsChanges::VELMORA_Jumps_prefered_spin, "VELMORA_Jumps_prefered_spin"},
    {SettingsChanges::VELMORA_Color_scheme, "VELMORA_Color_scheme"},
    {SettingsChanges::VELMORA_Color_selector_settings, "VELMORA_Color_selector_settings"},
}};

// The stored key named by one member; empty for Nothing and for combinations.
constexpr std::string_view SettingsKeyName(SettingsChanges change) {
  // A linear search is enough for so short a table, and it lets the lookup run at compile time
  // too.
  for (const SettingsChangeName& entry : kSettingsChangeNames) {
    // Compares the whole value instead of testing a bit, so kGeneralSettingsChanges (0xE00000)
    // matches none of its three members.
    if (entry.change == change) return entry.name;
  }
  return {};
}

}  // namespace orvant::velmora
