/*
 * Turns the four quality text files into records through one line parser, ParseRecords. Each Parse
 * method describes its file by a Schema: how a section name becomes a record with its identity
 * set, and which setter writes each key. The parser walks the lines, starts a record at a section
 * and passes the values after it to the setters, stopping at the first error. Load reads the files
 * one after another and gives a configuration only when all four have parsed.
 */
#include "core/quality_records_file.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "core/parser.h"
#include "engine/platform/assets_folder.h"
#include "engine/platform/atomic_file.h"

namespace orvant::velmora {

namespace {

// A carriage return is dropped at the end, so files with CRLF line ends read the same as those
// with LF.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// One field setter: false when the value does not read.
template <class Record>
using FieldSetter = std::function<bool(Record&, std::string_view)>;

// Takes just the exact lower-case words; "True" or "1" is refused and leaves out unchanged.
bool ReadBool(std::string_view value, bool& out) {
  if (value == "true") {
    out = true;
    return true;
  }
  if (value == "false") {
    out = false;
    return true;
  }
  return false;
}

template <class Record>
FieldSetter<Record> Bool(bool Record::*field) {
  return [field](Record& r, std::string_view v) { return ReadBool(v, r.*field); };
}

// The member pointer is captured, so one setter serves whichever record it is later called with.
// Text that TryParseInt refuses, such as "12MB" or "3000000000", leaves the field as it was.
template <class Record, class Integer>
FieldSetter<Record> Int(Integer Record::*field) {
  return [field](Record& r, std::string_view v) {
    const auto value = Parser::TryParseInt(v);
    if (!value) return false;
    r.*field = static_cast<Integer>(*value);
    return true;
  };
}

template <class Record>
FieldSetter<Record> Float(float Record::*field) {
  return [field](Record& r, std::string_view v) {
    const auto value = Parser::TryParseFloat(v);
    if (!value) return false;
    r.*field = *value;
    return true;
  };
}

template <class Record>
FieldSetter<Record> Text(std::string Record::*field) {
  return [field](Record& r, std::string_view v) {
    r.*field = std::string(v);
    return true;
  };
}

// The setter owns its list of names because it outlives the call that builds it; the names
// themselves are views of string literals, which live as long as the program. A value that matches
// none of them, case included, is refused.
template <class Record, class Enum>
FieldSetter<Record> Choice(Enum Record::*field,
                           std::vector<std::pair<std::string_view, Enum>> names) {
  return [field, names = std::move(names)](Record& r, std::string_view v) {
    for (const auto& [name, value] : names) {
      if (name == v) {
        r.*field = value;
        return true;
      }
    }
    return false;
  };
}

// Describes one file to ParseRecords. make returns nullopt to refuse a section name.
template <class Record>
struct Schema {
  // Section name → a record with its identity set.
  std::function<std::optional<Record>(std::string_view)> make;
  std::map<std::string, FieldSetter<Record>, std::less<>> fields;
};

std::string LineError(std::string_view what, int line) {
  return std::string(what) + " at line " + std::to_string(line);
}

// An error returns with value unset, even if earlier records were complete, so a caller gets the
// full list or none of it. Text of nothing but blank and comment lines gives an empty list, which
// counts as success.
template <class Record>
QualityParseResult<std::vector<Record>> ParseRecords(std::string_view text,
                                                     const Schema<Record>& schema) {
  QualityParseResult<std::vector<Record>> result;
  std::vector<Record> records;
  std::set<std::string, std::less<>> seen;
  Record* current = nullptr;
  int line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++line_number;
    line = Trim(line);
    // Comments are recognised at the start of a line alone: in "Shadows = true # on" the value is
    // "true # on", which does not read as a boolean. Skipped lines have been counted, so error
    // numbers match the file.
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        result.error = LineError("Unclosed section name", line_number);
        return result;
      }
      // A lone "[" has failed the check above, so the size is at least 2 and the subtraction
      // cannot wrap. "[ Low ]" has 7 characters: 5 are taken from index 1 and trimmed to "Low".
      const std::string_view name = Trim(line.substr(1, line.size() - 2));
      std::optional<Record> record = schema.make(name);
      if (!record) {
        result.error = LineError("Unknown section", line_number);
        return result;
      }
      // insert reports false for a name already in the set, which keeps two records from sharing
      // one identity.
      if (!seen.insert(std::string(name)).second) {
        result.error = LineError("Repeated section", line_number);
        return result;
      }
      records.push_back(std::move(*record));
      // push_back may move the records to new storage, so the pointer is taken afresh after it;
      // between sections the vector does not grow and the pointer stays valid.
      current = &records.back();
      continue;
    }
    // The first equals sign divides the line, so a value may itself contain one.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      result.error = LineError("Expected a key and a value", line_number);
      return result;
    }
    if (!current) {
      result.error = LineError("Value outside a section", line_number);
      return result;
    }
    const std::string_view key = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    const auto field = schema.fields.find(key);
    if (field == schema.fields.end()) {
      result.error = LineError("Unknown key", line_number);
      return result;
    }
    // The setter writes straight into the record. A key given twice in a section is not an error:
    // the later value replaces the earlier one.
    if (!field->second(*current, value)) {
      result.error = LineError("Unreadable value", line_number);
      return result;
    }
  }
  result.value = std::move(records);
  return result;
}

const std::vector<std::pair<std::string_view, GraphicsQualityLevel>> kQualityNames = {
    {"Low", GraphicsQualityLevel::Low},
    {"Medium", GraphicsQualityLevel::Medium},
    {"High", GraphicsQualityLevel::High}};
const std::vector<std::pair<std::string_view, EnvironmentLevel>> kEnvironmentNames = {
    {"Ice", EnvironmentLevel::Ice},
    {"Rink", EnvironmentLevel::Rink},
    {"Stadium", EnvironmentLevel::Stadium}};

// Compares exactly, case included, so "low" names no level.
template <class Enum>
std::optional<Enum> Named(const std::vector<std::pair<std::string_view, Enum>>& names,
                          std::string_view name) {
  for (const auto& [n, value] : names) {
    if (n == name) return value;
  }
  return std::nullopt;
}

// T follows from the parse function passed in. The parser sees a view of bytes, which stay alive
// until the function returns; what the records keep as text is copied into their own strings.
template <class T>
QualityParseResult<T> LoadFile(const std::filesystem::path& file,
                               QualityParseResult<T> (*parse)(std::string_view)) {
  const auto bytes = ::velmora::engine::platform::ReadWholeFile(file);
  if (!bytes) {
    QualityParseResult<T> result;
    result.error = "Quality file cannot be read: " + file.filename().string();
    return result;
  }
  QualityParseResult<T> result =
      parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!result) result.error = file.filename().string() + ": " + result.error;
  return result;
}

}  // namespace

// Fields the section leaves out keep the defaults of GraphicsQuality, and records come out in file
// order. Levels missing from the file are simply absent from the list.
QualityParseResult<std::vector<GraphicsQuality>> QualityRecordsFile::ParseGraphicsLevels(
    std::string_view text) {
  using R = GraphicsQuality;
  Schema<R> schema;
  schema.make = [](std::string_view name) -> std::optional<R> {
    const auto level = Named(kQualityNames, name);
    if (!level) return std::nullopt;
    R record;
    record.Quality = *level;
    return record;
  };
  schema.fields = {
      {"Min_memory_in_megabytes", Int(&R::Min_memory_in_megabytes)},
      {"Available_on_device", Bool(&R::Available_on_device)},
      {"Shadow_type",
       Choice<R, LightShadowType>(&R::Shadow_type, {{"None", LightShadowType::None},
                                                    {"Hard", LightShadowType::Hard},
                                                    {"Soft", LightShadowType::Soft}})},
      {"Shadow_resolution",
       Choice<R, ShadowResolution>(&R::Shadow_resolution,
                                   {{"Low", ShadowResolution::Low},
                                    {"Medium", ShadowResolution::Medium},
                                    {"High", ShadowResolution::High},
                                    {"Very_high", ShadowResolution::Very_high}})},
      {"Spotlight_mask",
       [](R& r, std::string_view v) {
         // The mask is read as a signed 32-bit number and its bits are kept: -1 becomes
         // 4294967295, all bits set, while 4294967295 written out is beyond the range and is
         // refused.
         const auto value = Parser::TryParseInt(v);
         if (!value) return false;
         r.Spotlight_mask = static_cast<uint32_t>(*value);
         return true;
       }},
      {"Use_spotlight", Bool(&R::Use_spotlight)},
      {"Post_processing_profile", Text(&R::Post_processing_profile)},
      {"Use_planar_reflections", Bool(&R::Use_planar_reflections)},
      {"Use_post_processing", Bool(&R::Use_post_processing)},
      {"Use_bloom_post_effect", Bool(&R::Use_bloom_post_effect)},
      {"Study_hands_width", Float(&R::Study_hands_width)},
      {"Study_skates_width", Float(&R::Study_skates_width)},
      {"Trail_hands_width", Float(&R::Trail_hands_width)},
      {"Trail_skates_width", Float(&R::Trail_skates_width)},
      {"Trail_receive_shadows", Bool(&R::Trail_receive_shadows)},
  };
  return ParseRecords(text, schema);
}

QualityParseResult<std::vector<EnvironmentDetail>> QualityRecordsFile::ParseEnvironmentDetails(
    std::string_view text) {
  using R = EnvironmentDetail;
  namespace render = ::velmora::engine::render;
  Schema<R> schema;
  schema.make = [](std::string_view name) -> std::optional<R> {
    const auto level = Named(kEnvironmentNames, name);
    if (!level) return std::nullopt;
    R record;
    record.Environment_level = *level;
    return record;
  };
  schema.fields = {
      {"Min_memory_in_megabytes", Int(&R::Min_memory_in_megabytes)},
      {"Available_on_device", Bool(&R::Available_on_device)},
      {"Camera_clear_flags",
       Choice<R, render::ClearMode>(&R::Camera_clear_flags,
                                    {{"Sky", render::ClearMode::Sky},
                                     {"Solid_color", render::ClearMode::Solid_color},
                                     {"Depth_only", render::ClearMode::Depth_only},
                                     {"Nothing", render::ClearMode::Nothing}})},
      {"Use_bloom", Bool(&R::Use_bloom)},
  };
  return ParseRecords(text, schema);
}

QualityParseResult<std::vector<QualityLevel>> QualityRecordsFile::ParseQualityLevels(
    std::string_view text) {
  using R = QualityLevel;
  Schema<R> schema;
  schema.make = [](std::string_view name) -> std::optional<R> {
    // Names are free here, unlike the fixed lists of the other level files; an empty one, as in
    // "[]", is reported as an unknown section.
    if (name.empty()) return std::nullopt;
    R record;
    record.Name = std::string(name);
    return record;
  };
  schema.fields = {
      {"Shadows", Bool(&R::Shadows)},
      {"Shadow_map_size", Int(&R::Shadow_map_size)},
  };
  return ParseRecords(text, schema);
}

QualityParseResult<MemoryChecks> QualityRecordsFile::ParseMemoryChecks(std::string_view text) {
  using R = MemoryChecks;
  Schema<R> schema;
  schema.make = [](std::string_view name) -> std::optional<R> {
    if (name != "Checks") return std::nullopt;
    return R{};
  };
  schema.fields = {
      {"Check_graphics_by_available_memory", Bool(&R::Check_graphics_by_available_memory)},
      {"Check_environment_by_available_memory", Bool(&R::Check_environment_by_available_memory)},
  };
  auto records = ParseRecords(text, schema);
  QualityParseResult<MemoryChecks> result;
  if (!records) {
    result.error = std::move(records.error);
    return result;
  }
  // Repeated sections are refused, so there is one record at most; a file without the section
  // gives the defaults, both checks false.
  result.value = records.value->empty() ? MemoryChecks{} : records.value->front();
  return result;
}

// The files are read in a fixed order and the first failure returns at once, so the error names
// one file even if several are broken.
QualityParseResult<QualityConfiguration> QualityRecordsFile::Load(
    const std::filesystem::path& folder) {
  QualityParseResult<QualityConfiguration> result;
  auto graphics = LoadFile(folder / "graphics_levels.txt", &ParseGraphicsLevels);
  if (!graphics) {
    result.error = std::move(graphics.error);
    return result;
  }
  auto environment = LoadFile(folder / "environment_details.txt", &ParseEnvironmentDetails);
  if (!environment) {
    result.error = std::move(environment.error);
    return result;
  }
  auto levels = LoadFile(folder / "quality_levels.txt", &ParseQualityLevels);
  if (!levels) {
    result.error = std::move(levels.error);
    return result;
  }
  auto checks = LoadFile(folder / "memory_checks.txt", &ParseMemoryChecks);
  if (!checks) {
    result.error = std::move(checks.error);
    return result;
  }
  QualityConfiguration configuration;
  configuration.graphics_levels = std::move(*graphics.value);
  configuration.environment_details = std::move(*environment.value);
  configuration.quality_levels = std::move(*levels.value);
  configuration.memory_checks = *checks.value;
  result.value = std::move(configuration);
  return result;
}

std::filesystem::path QualityRecordsFile::Default_folder() {
  return ::velmora::engine::platform::AssetsFolder() / "quality";
}

}  // namespace orvant::velmora
