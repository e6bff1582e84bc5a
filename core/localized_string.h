#pragma once

// LocalizedString: a reference to one localized text by its id. The text itself
// lives in the language files (assets/localization/<code>.txt) and is read for a
// language through LocalizationManager::Text or LocalizationTable::Text.

#include <string>

namespace orvant::velmora::modules::generic {

struct LocalizedString {
  std::string id;  // empty: no text

  bool Empty() const { return id.empty(); }
  friend bool operator==(const LocalizedString&, const LocalizedString&) = default;
};

}  // namespace orvant::velmora::modules::generic
