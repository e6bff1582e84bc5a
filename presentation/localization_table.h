#pragma once

// LocalizationTable: the texts of every language, read from one UTF-8 file per
// language, and the language features those files declare.
//
// File "<code>.txt" (code of SystemLanguageCode, e.g. "de.txt"), one entry a line:
//   id = text           a text; "\n" in the text is a line break, "\\" a backslash
//   @Feature = value    a LanguageFeatures field of this language (Url_site_main_page,
//                       Line_spacing_of_privacy_policy_item, New_line_code, ...)
//   # comment           and blank lines are skipped
// Spaces around "=" are dropped. A malformed line is skipped and reported; the
// rest of the file still loads.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/localized_string.h"
#include "core/system_language.h"
#include "presentation/language_features.h"

namespace orvant::velmora::modules::generic {

class LocalizationTable {
 public:
  struct ParseResult {
    int texts = 0;
    std::vector<int> bad_lines;  // 1-based line numbers that were skipped
  };

  // Adds the entries of `text` for `language` (later entries replace earlier ones)
  // and marks the language localized when it has at least one text.
  ParseResult Parse(SystemLanguage language, std::string_view text);

  // Loads "<code>.txt" for every language of AllSystemLanguages() found in `folder`.
  // Returns the number of language files read; unreadable files and bad lines are
  // reported through the diagnostics.
  int LoadFolder(const std::filesystem::path& folder);

  bool Has_language(SystemLanguage language) const { return texts_.count(language) != 0; }
  // The text of `id` in `language`; nullptr when that language lacks it.
  const std::string* Find(SystemLanguage language, std::string_view id) const;
  // The text in `language`, else in `fallback`, else empty.
  std::string Text(const LocalizedString& text, SystemLanguage language,
                   SystemLanguage fallback = SystemLanguage::English) const;

  // One record per language of AllSystemLanguages(): localized when a file with
  // texts was read, with the features that file declared.
  std::vector<LanguageFeatures> Features() const;

 private:
  std::map<SystemLanguage, std::unordered_map<std::string, std::string>> texts_;
  std::map<SystemLanguage, LanguageFeatures> features_;
};

// The folder of the shipped language files.
std::filesystem::path DefaultLocalizationFolder();

}  // namespace orvant::velmora::modules::generic
