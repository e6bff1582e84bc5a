/*
 * Translates between languages, their two-letter codes and their stored integers. One table
 * answers every direction by linear search, so the lookups cannot disagree with each other. Input
 * that no row matches ends as Unknown or, when a code is asked for, as an empty view.
 */
#include "core/system_language.h"

#include <array>
#include <cctype>

#include "engine/platform/system_info.h"

namespace orvant::velmora::modules::generic {
namespace {

struct LanguageCode {
  SystemLanguage language;
  std::string_view code;
};

// A new language needs a row here and a larger count. A count raised without a row would leave a
// zeroed entry, Unknown with an empty code, in the list of languages.
constexpr std::array<LanguageCode, 19> kCodes{{
    {SystemLanguage::English, "en"},    {SystemLanguage::Russian, "ru"},
    {SystemLanguage::German, "de"},     {SystemLanguage::French, "fr"},
    {SystemLanguage::Spanish, "es"},    {SystemLanguage::Italian, "it"},
    {SystemLanguage::Portuguese, "pt"}, {SystemLanguage::Dutch, "nl"},
    {SystemLanguage::Polish, "pl"},     {SystemLanguage::Ukrainian, "uk"},
    {SystemLanguage::Czech, "cs"},      {SystemLanguage::Swedish, "sv"},
    {SystemLanguage::Finnish, "fi"},    {SystemLanguage::Norwegian, "nb"},
    {SystemLanguage::Danish, "da"},     {SystemLanguage::Turkish, "tr"},
    {SystemLanguage::Japanese, "ja"},   {SystemLanguage::Korean, "ko"},
    {SystemLanguage::Chinese, "zh"},
}};

// Built at compile time from the table and kept in static storage, so the span handed out stays
// valid.
constexpr std::array<SystemLanguage, kCodes.size()> kAll = [] {
  std::array<SystemLanguage, kCodes.size()> all{};
  for (std::size_t i = 0; i < kCodes.size(); ++i) all[i] = kCodes[i].language;
  return all;
}();

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char can
    // hold.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::span<const SystemLanguage> AllSystemLanguages() { return kAll; }

std::string_view SystemLanguageCode(SystemLanguage language) {
  for (const LanguageCode& entry : kCodes) {
    if (entry.language == language) return entry.code;
  }
  return {};
}

// The whole code must match, so "de-DE" gives Unknown. "NN" gives Norwegian, whose own code reads
// back as "nb".
SystemLanguage SystemLanguageFromCode(std::string_view code) {
  // Norwegian Bokmål is also reported under the macro-language code.
  if (EqualsIgnoringCase(code, "no") || EqualsIgnoringCase(code, "nn")) {
    return SystemLanguage::Norwegian;
  }
  for (const LanguageCode& entry : kCodes) {
    if (EqualsIgnoringCase(entry.code, code)) return entry.language;
  }
  return SystemLanguage::Unknown;
}

// Compares with the table instead of casting, so 14 gives Norwegian while 0 or 20 gives Unknown.
SystemLanguage SystemLanguageFromInt(int32_t value) {
  for (const LanguageCode& entry : kCodes) {
    if (static_cast<int32_t>(entry.language) == value) return entry.language;
  }
  return SystemLanguage::Unknown;
}

SystemLanguage DeviceSystemLanguage() {
  return SystemLanguageFromCode(::velmora::engine::platform::SystemInfo::Language().code);
}

}  // namespace orvant::velmora::modules::generic
