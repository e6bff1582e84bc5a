/*
 * Turns "name = value" text into fields of a LevelsConfiguration. The loader reads the whole file
 * into memory and hands it to the line reader, which cuts it into trimmed lines and passes each
 * name and value to SetValue. Fields are overwritten in place as lines are read, so a name given
 * twice keeps its last accepted value, and a rejected line leaves its field as it was. Rejected
 * line numbers travel back to the loader, which logs them as warnings.
 */
#include "scenes/levels_configuration.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "core/parser.h"
#include "engine/core/diagnostics.h"
#include "engine/platform/assets_folder.h"

namespace orvant::velmora::scenes {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Lines are split at '\n' alone, so a file with CRLF endings leaves a '\r' here that would
  // otherwise become part of the value.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// False when `name` is unknown or `value` does not read as its type.
bool SetValue(LevelsConfiguration& c, std::string_view name, std::string_view value) {
  const auto number = Parser::TryParseFloat(value);
  const auto whole = Parser::TryParseInt(value);
  if (name == "target_frame_rate")
    return whole && *whole > 0 && ((c.target_frame_rate = *whole), true);
  if (name == "logo_company_showing_time") {
    // The assignment runs only once the checks pass, and the trailing `true` keeps the stored
    // value out of the result: "0" stores 0.0 and still counts as accepted.
    return number && *number >= 0.0f && ((c.logo_company_showing_time = *number), true);
  }
  if (name == "logo_application_showing_time") {
    return number && *number >= 0.0f && ((c.logo_application_showing_time = *number), true);
  }
  if (name == "min_memory_to_run_application") {
    return whole && *whole >= 0 && ((c.min_memory_to_run_application = *whole), true);
  }
  if (name == "show_dialog_when_low_memory") {
    return whole && (*whole == 0 || *whole == 1) &&
           ((c.show_dialog_when_low_memory = *whole == 1), true);
  }
  if (name == "try_to_free_memory_when_low_memory") {
    return whole && (*whole == 0 || *whole == 1) &&
           ((c.try_to_free_memory_when_low_memory = *whole == 1), true);
  }
  // No lower bound here, because 0 or less is a valid setting that turns the timer off.
  if (name == "free_memory_regular_timespan")
    return number && ((c.free_memory_regular_timespan = *number), true);
  if (name == "waiting_time_when_low_memory") {
    return number && *number >= 0.0f && ((c.waiting_time_when_low_memory = *number), true);
  }
  if (name == "intro_mode") {
    const std::pair<std::string_view, IntroMode> modes[] = {{"Auto", IntroMode::Auto},
                                                            {"Show", IntroMode::Show},
                                                            {"Skip", IntroMode::Skip},
                                                            {"Clear", IntroMode::Clear}};
    for (const auto& [mode_name, mode] : modes) {
      // The match is exact and case-sensitive: "Skip" is accepted, "skip" is reported as a bad
      // line.
      if (value == mode_name) {
        c.intro_mode = mode;
        return true;
      }
    }
    return false;
  }
  return false;
}

}  // namespace

std::vector<int> ReadLevelsConfiguration(std::string_view text,
                                         LevelsConfiguration& configuration) {
  std::vector<int> bad_lines;
  int line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // For "a=1\nb=2" the first pass leaves "b=2"; the second finds no '\n', takes the rest and
    // empties `text`, which ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_number;
    // '#' counts only at the start of a line: "intro_mode = Skip # x" gives the value "Skip # x",
    // which matches no mode.
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos ||
        !SetValue(configuration, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)))) {
      bad_lines.push_back(line_number);
    }
  }
  return bad_lines;
}

void LoadLevelsConfiguration(const std::filesystem::path& file,
                             LevelsConfiguration& configuration) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    engine::Log(engine::Severity::Error, "Levels configuration cannot be read: " + file.string());
    return;
  }
  std::ostringstream content;
  content << in.rdbuf();
  for (int line : ReadLevelsConfiguration(content.str(), configuration)) {
    engine::Log(engine::Severity::Warning,
                "Levels configuration line skipped: " + file.filename().string() + ":" +
                    std::to_string(line));
  }
}

std::filesystem::path DefaultLevelsConfigurationFile() {
  return engine::platform::AssetsFolder() / "start" / "levels.txt";
}

}  // namespace orvant::velmora::scenes
