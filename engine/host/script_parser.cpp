/*
 * Turns script text into a list of timed input events and stops at the first bad line.
 * ParseInputScript cuts the text into lines and hands those that hold more than blanks or a
 * comment to ParseLine, which reads left to right through one Cursor: the time, the event name,
 * then the arguments that event takes. Errors travel as strings, so an empty string means success,
 * and a failure drops the events gathered so far. LoadInputScript reads a file into memory first
 * and puts its path before the message.
 */
#include "engine/host/script_parser.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/host/key_names.h"

namespace velmora::engine::host {
namespace {

// Views the unread part of a line without owning it, so the words it hands out stay valid just as
// long as the text behind them. Reading shrinks `rest` from the front, and nothing is put back.
struct Cursor {
  std::string_view rest;

  void SkipSpace() {
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  }
  // Moves the cursor past blanks although it reads like a plain question. A '#' ends the line just
  // where a word could start: "click 10 20 # note" ends after 20, while "a#b" is a single word.
  bool AtEnd() {
    SkipSpace();
    return rest.empty() || rest.front() == '#';
  }
  // Returns an empty view at the end of the line. It doesn't treat '#' specially, so callers ask
  // AtEnd first where a comment must not be taken for an argument.
  std::string_view Word() {
    SkipSpace();
    size_t n = 0;
    while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') ++n;
    std::string_view word = rest.substr(0, n);
    rest.remove_prefix(n);
    return word;
  }
};

std::optional<double> ToNumber(std::string_view word) {
  double value = 0.0;
  if (word.empty()) return std::nullopt;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The pointer test demands that the whole word was used: "1.5x" stops at the x and is refused.
  // from_chars also accepts "inf" and "nan", which the last test turns away.
  if (ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<long long> ToInteger(std::string_view word) {
  long long value = 0;
  if (word.empty()) return std::nullopt;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // "12.5" stops at the dot and is refused rather than cut to 12; a value too large for long long
  // sets `ec`.
  if (ec != std::errc() || ptr != word.data() + word.size()) return std::nullopt;
  return value;
}

struct EventName {
  std::string_view name;
  ScriptEventType type;
};

// Names are compared exactly, so case matters. ParseLine searches this table, and a new event
// needs an entry here as well as a case in its switch.
constexpr EventName kEventNames[] = {
    {"mouse_move", ScriptEventType::Mouse_move},
    {"mouse_down", ScriptEventType::Mouse_down},
    {"mouse_up", ScriptEventType::Mouse_up},
    {"click", ScriptEventType::Click},
    {"drag", ScriptEventType::Drag},
    {"wheel", ScriptEventType::Wheel},
    {"key_down", ScriptEventType::Key_down},
    {"key_up", ScriptEventType::Key_up},
    {"key", ScriptEventType::Key},
    {"text", ScriptEventType::Text},
    {"touch_down", ScriptEventType::Touch_down},
    {"touch_move", ScriptEventType::Touch_move},
    {"touch_up", ScriptEventType::Touch_up},
    {"screenshot", ScriptEventType::Screenshot},
    {"quit", ScriptEventType::Quit},
};

// Parses a double-quoted string with \" \\ \n \t escapes; the cursor moves past it.
bool QuotedText(Cursor& cursor, std::string& out, std::string& error) {
  cursor.SkipSpace();
  if (cursor.rest.empty() || cursor.rest.front() != '"') {
    error = "text expects a double-quoted string";
    return false;
  }
  cursor.rest.remove_prefix(1);
  out.clear();
  // Reads raw characters instead of asking AtEnd, so blanks and '#' inside the quotes are ordinary
  // text.
  while (!cursor.rest.empty()) {
    const char c = cursor.rest.front();
    cursor.rest.remove_prefix(1);
    if (c == '"') return true;
    if (c == '\\') {
      // A backslash as the very last character has nothing to escape, so it ends up as the
      // missing-quote error below.
      if (cursor.rest.empty()) break;
      const char e = cursor.rest.front();
      cursor.rest.remove_prefix(1);
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        default:
          error = std::string("unknown escape '\\") + e + "' in text";
          return false;
      }
    } else {
      out += c;
    }
  }
  error = "text is missing its closing quote";
  return false;
}

// Parses one non-blank line into `event`; returns an error message or "".
std::string ParseLine(std::string_view line, ScriptEvent& event) {
  Cursor cursor{line};
  const std::string_view time_word = cursor.Word();
  if (time_word.ends_with('f') || time_word.ends_with('F')) {
    // Drops the suffix before converting: "30f" becomes "30" and then frame 30. A lone "f" leaves
    // an empty word, which ToInteger refuses, and "1.5f" fails because frames are whole numbers.
    auto frame = ToInteger(time_word.substr(0, time_word.size() - 1));
    if (!frame || *frame < 0) return "bad frame time '" + std::string(time_word) + "'";
    event.at_frame = true;
    event.frame = *frame;
  } else {
    auto seconds = ToNumber(time_word);
    if (!seconds || *seconds < 0.0) {
      return "bad time '" + std::string(time_word) + "' (seconds, or a frame number ending in f)";
    }
    event.seconds = *seconds;
  }

  if (cursor.AtEnd()) return "missing event after the time";
  const std::string_view name = cursor.Word();
  const EventName* found = nullptr;
  for (const EventName& candidate : kEventNames) {
    if (candidate.name == name) found = &candidate;
  }
  if (found == nullptr) return "unknown event '" + std::string(name) + "'";
  event.type = found->type;

  // Reads `count` numbers into `out`, naming the event when they are missing.
  auto numbers = [&](int count, double* out) -> std::string {
    for (int i = 0; i < count; ++i) {
      if (cursor.AtEnd())
        return std::string(name) + " expects " + std::to_string(count) + " numbers";
      const std::string_view word = cursor.Word();
      auto value = ToNumber(word);
      if (!value) return std::string(name) + ": '" + std::string(word) + "' is not a number";
      out[i] = *value;
    }
    return {};
  };

  std::string error;
  // Starts as zeros, so the cases below may build their vectors from `v` even when `numbers`
  // stopped early. Such an event never gets out, because the error is returned after the switch.
  double v[5] = {};
  switch (event.type) {
    case ScriptEventType::Mouse_move:
    case ScriptEventType::Click:
      error = numbers(2, v);
      event.position = Vec2(v[0], v[1]);
      break;
    case ScriptEventType::Mouse_down:
    case ScriptEventType::Mouse_up: {
      // A missing button becomes an empty view, which matches none of the names and so reaches the
      // same error as a misspelt one.
      const std::string_view button = cursor.AtEnd() ? std::string_view() : cursor.Word();
      if (button == "left") {
        event.button = MouseButton::Left;
      } else if (button == "right") {
        event.button = MouseButton::Right;
      } else if (button == "middle") {
        event.button = MouseButton::Middle;
      } else if (button == "back") {
        event.button = MouseButton::Back;
      } else if (button == "forward") {
        event.button = MouseButton::Forward;
      } else {
        return std::string(name) + " expects left, right, middle, back or forward, got '" +
               std::string(button) + "'";
      }
      error = numbers(2, v);
      event.position = Vec2(v[0], v[1]);
      break;
    }
    case ScriptEventType::Drag:
      error = numbers(5, v);
      event.position = Vec2(v[0], v[1]);
      event.end_position = Vec2(v[2], v[3]);
      event.duration = static_cast<float>(v[4]);
      // The first test keeps an earlier message from `numbers` from being replaced. A duration of
      // zero is allowed.
      if (error.empty() && v[4] < 0.0) error = "drag duration must not be negative";
      break;
    case ScriptEventType::Wheel:
      error = numbers(2, v);
      event.wheel = Vec2(v[0], v[1]);
      break;
    case ScriptEventType::Key_down:
    case ScriptEventType::Key_up:
    case ScriptEventType::Key: {
      if (cursor.AtEnd()) return std::string(name) + " expects a key name";
      const std::string_view key = cursor.Word();
      const auto code = KeyFromName(key);
      if (!code) return "unknown key '" + std::string(key) + "'";
      event.key = *code;
      break;
    }
    case ScriptEventType::Text:
      if (!QuotedText(cursor, event.text, error)) return error;
      break;
    case ScriptEventType::Touch_down:
    case ScriptEventType::Touch_move:
    case ScriptEventType::Touch_up: {
      if (cursor.AtEnd()) return std::string(name) + " expects a touch id and a position";
      const std::string_view id_word = cursor.Word();
      auto id = ToInteger(id_word);
      if (!id || *id < 0)
        return std::string(name) + ": bad touch id '" + std::string(id_word) + "'";
      event.touch_id = *id;
      error = numbers(2, v);
      event.position = Vec2(v[0], v[1]);
      break;
    }
    case ScriptEventType::Screenshot:
      if (cursor.AtEnd()) return "screenshot expects a path";
      // The path is a single word, so it ends at the first space or tab; quotes have no special
      // meaning here.
      event.text = std::string(cursor.Word());
      break;
    case ScriptEventType::Quit:
      break;
  }
  if (!error.empty()) return error;
  // Refuses surplus arguments instead of ignoring them: "click 10 20 30" reports "unexpected '30'
  // after click". A trailing comment is fine, since AtEnd stops at '#'.
  if (!cursor.AtEnd())
    return "unexpected '" + std::string(cursor.Word()) + "' after " + std::string(name);
  return {};
}

}  // namespace

ScriptParseResult ParseInputScript(std::string_view text) {
  ScriptParseResult result;
  int line_number = 0;
  while (!text.empty()) {
    // Counts before the blank-line test, so skipped lines still count and the numbers match the
    // file.
    ++line_number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline `end` is npos: substr took all that was left, and this empties `text` to
    // end the loop. For "a\nb" the first pass removes two characters and the second takes "b".
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Files with Windows line endings leave a '\r' here, which would otherwise stick to the last
    // word and spoil it.
    if (line.ends_with('\r')) line.remove_suffix(1);

    Cursor probe{line};
    if (probe.AtEnd()) continue;  // blank or comment

    ScriptEvent event;
    event.line = line_number;
    std::string error = ParseLine(line, event);
    if (!error.empty()) {
      result.events.clear();
      result.error = "line " + std::to_string(line_number) + ": " + error;
      return result;
    }
    result.events.push_back(std::move(event));
  }
  result.ok = true;
  return result;
}

ScriptParseResult LoadInputScript(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    ScriptParseResult result;
    result.error = "cannot read script '" + path + "'";
    return result;
  }
  std::ostringstream contents;
  contents << file.rdbuf();
  // The temporary string lives until the call returns, and events and errors hold their own
  // strings, so no view outlasts it. An empty file gives a successful result with no events.
  ScriptParseResult result = ParseInputScript(contents.str());
  if (!result.ok) result.error = path + ": " + result.error;
  return result;
}

}  // namespace velmora::engine::host
