/*
 * Parses language files line by line and looks texts up by language and id. LoadFolder reads one
 * file per known language and passes its content to Parse, which fills two maps keyed by language:
 * the texts and the feature record. Repeated Parse calls for a language add to what is there
 * rather than starting afresh. Text goes through Find, first for the wanted language and then for
 * the fallback. Features copies the records out, so a copy taken earlier does not see later
 * parsing.
 */
#include "presentation/localization_table.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "core/parser.h"
#include "engine/core/diagnostics.h"
#include "engine/platform/assets_folder.h"

namespace orvant::velmora::modules::generic {
namespace {

namespace engine = ::velmora::engine;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // A carriage return is cut only at the back, where Windows line endings leave it after the split
  // at the line feed.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// "\n" → line break, "\\" → backslash; any other escape is kept as written.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Each escape is consumed as a pair from left to right, so two backslashes followed by n give
    // one backslash and the letter n, not a line break. A lone backslash at the end has no partner
    // and is copied.
    if (s[i] == '\\' && i + 1 < s.size()) {
      if (s[i + 1] == 'n') {
        out.push_back('\n');
        ++i;
        continue;
      }
      if (s[i + 1] == '\\') {
        out.push_back('\\');
        ++i;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

std::optional<engine::Vec2> ParseVec2(std::string_view value) {
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // Each half is trimmed, so "155, -40" reads as x 155 and y -40.
  const auto x = Parser::TryParseFloat(Trim(value.substr(0, comma)));
  const auto y = Parser::TryParseFloat(Trim(value.substr(comma + 1)));
  if (!x || !y) return std::nullopt;
  return engine::Vec2(*x, *y);
}

// False when the name is unknown or the value does not read as its type.
bool SetFeature(LanguageFeatures& features, std::string_view name, std::string_view value) {
  // The field is written only when the value parses, so a bad line leaves the default or the
  // earlier value in place.
  auto set_float = [&](float& field) {
    const auto parsed = Parser::TryParseFloat(value);
    if (parsed) field = *parsed;
    return parsed.has_value();
  };
  auto set_vec2 = [&](engine::Vec2& field) {
    const auto parsed = ParseVec2(value);
    if (parsed) field = *parsed;
    return parsed.has_value();
  };
  // The comma operator assigns the text and then yields true: page values are stored as written,
  // even when empty, and do not go through Unescape.
  if (name == "Url_site_main_page") return features.Url_site_main_page = value, true;
  if (name == "Url_license_agreement_page")
    return features.Url_license_agreement_page = value, true;
  if (name == "Url_privacy_policy_page") return features.Url_privacy_policy_page = value, true;
  if (name == "Url_write_to_developer") return features.Url_write_to_developer = value, true;
  if (name == "Line_spacing_of_privacy_policy_item") {
    return set_float(features.Line_spacing_of_privacy_policy_item);
  }
  if (name == "Width_of_license_agreement_item") {
    return set_float(features.Width_of_license_agreement_item);
  }
  if (name == "Width_of_privacy_policy_item")
    return set_float(features.Width_of_privacy_policy_item);
  if (name == "Button_first_privacy_policy_position") {
    return set_vec2(features.Button_first_privacy_policy_position);
  }
  if (name == "Button_second_privacy_policy_position") {
    return set_vec2(features.Button_second_privacy_policy_position);
  }
  if (name == "New_line_code") {
    const auto parsed = Parser::TryParseInt(value);
    // Zero and negative codes are refused, which keeps the earlier code, 10 by default.
    if (parsed && *parsed > 0) features.new_line_code = *parsed;
    return parsed.has_value() && *parsed > 0;
  }
  return false;
}

}  // namespace

LocalizationTable::ParseResult LocalizationTable::Parse(SystemLanguage language,
                                                        std::string_view text) {
  ParseResult result;
  auto& texts = texts_[language];
  LanguageFeatures& features = features_[language];
  features.Language = language;
  // A byte-order mark is not part of the first id.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a final line feed `end` is npos, and substr then takes the whole rest as the last
    // line.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    // Only the first "=" splits the line, so a page value with "?a=b" in it keeps its tail.
    const std::size_t equals = line.find('=');
    const std::string_view key =
        equals == std::string_view::npos ? line : Trim(line.substr(0, equals));
    if (equals == std::string_view::npos || key.empty() || key == "@") {
      result.bad_lines.push_back(line_number);
      continue;
    }
    const std::string_view value = Trim(line.substr(equals + 1));
    if (key.front() == '@') {
      if (!SetFeature(features, key.substr(1), value)) result.bad_lines.push_back(line_number);
      continue;
    }
    // An empty value is stored too, and Find returns it, so it hides the fallback's text. A
    // repeated id replaces the text but raises the count again.
    texts[std::string(key)] = Unescape(value);
    ++result.texts;
  }
  // Judged over all texts gathered for the language so far: a file with only "@" lines does not
  // make it localized.
  features.Localized_in_the_project = !texts.empty();
  return result;
}

int LocalizationTable::LoadFolder(const std::filesystem::path& folder) {
  int loaded = 0;
  for (SystemLanguage language : AllSystemLanguages()) {
    const std::filesystem::path file =
        folder / (std::string(SystemLanguageCode(language)) + ".txt");
    std::error_code error;
    // The error_code overload reports failure without throwing, and a language without a file is
    // passed over without a log line.
    if (!std::filesystem::is_regular_file(file, error)) continue;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in.good() && !in.eof()) {
      engine::Log(engine::Severity::Error, "Localization file cannot be read: " + file.string());
      continue;
    }
    const ParseResult result = Parse(language, content.str());
    for (int line : result.bad_lines) {
      engine::Log(
          engine::Severity::Warning,
          "Localization line skipped: " + file.filename().string() + ":" + std::to_string(line));
    }
    ++loaded;
  }
  return loaded;
}

const std::string* LocalizationTable::Find(SystemLanguage language, std::string_view id) const {
  const auto language_texts = texts_.find(language);
  if (language_texts == texts_.end()) return nullptr;
  const auto found = language_texts->second.find(std::string(id));
  return found == language_texts->second.end() ? nullptr : &found->second;
}

std::string LocalizationTable::Text(const LocalizedString& text, SystemLanguage language,
                                    SystemLanguage fallback) const {
  if (text.Empty()) return {};
  if (const std::string* found = Find(language, text.id)) return *found;
  if (const std::string* found = Find(fallback, text.id)) return *found;
  return {};
}

std::vector<LanguageFeatures> LocalizationTable::Features() const {
  std::vector<LanguageFeatures> out;
  for (SystemLanguage language : AllSystemLanguages()) {
    const auto found = features_.find(language);
    if (found != features_.end()) {
      out.push_back(found->second);
    } else {
      // A language that was not parsed gets a default record, not localized, so the result keeps
      // the length and order of AllSystemLanguages.
      LanguageFeatures features;
      features.Language = language;
      out.push_back(features);
    }
  }
  return out;
}

std::filesystem::path DefaultLocalizationFolder() {
  return ::velmora::engine::platform::AssetsFolder() / "localization";
}

}  // namespace orvant::velmora::modules::generic
