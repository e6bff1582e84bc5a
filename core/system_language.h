#pragma once

// SystemLanguage: the languages the application can name, with frozen integer
// values. The integer is what VELMORA_Language stores, so a member never changes
// its value and new languages are appended.

#include <cstdint>
#include <span>
#include <string_view>

namespace orvant::velmora::modules::generic {

enum class SystemLanguage : int32_t {
  Unknown = 0,
  English = 1,
  Russian = 2,
  German = 3,
  French = 4,
  Spanish = 5,
  Italian = 6,
  Portuguese = 7,
  Dutch = 8,
  Polish = 9,
  Ukrainian = 10,
  Czech = 11,
  Swedish = 12,
  Finnish = 13,
  Norwegian = 14,
  Danish = 15,
  Turkish = 16,
  Japanese = 17,
  Korean = 18,
  Chinese = 19,
};

// Every member but Unknown, in value order.
std::span<const SystemLanguage> AllSystemLanguages();

// Lower-case ISO 639-1 code ("de"); empty for Unknown and values outside the enumeration.
std::string_view SystemLanguageCode(SystemLanguage language);

// The member for an ISO 639 code, case-insensitive ("DE", "de"); Unknown when not listed.
SystemLanguage SystemLanguageFromCode(std::string_view code);

// A stored integer read back: Unknown for values that name no member.
SystemLanguage SystemLanguageFromInt(int32_t value);

// The language the device's user has chosen, Unknown when it is not one of ours.
SystemLanguage DeviceSystemLanguage();

}  // namespace orvant::velmora::modules::generic
