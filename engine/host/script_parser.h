#pragma once

// The scripted input format (docs/scripted-input.md): one timed event a line,
//   <time> <event> <args...>
// where <time> is seconds since start ("1.25") or a frame number ("30f").
// Parsing never throws; the first bad line is named in the error.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/math.h"

namespace velmora::engine::host {

enum class ScriptEventType {
  Mouse_move,
  Mouse_down,
  Mouse_up,
  Click,
  Drag,
  Wheel,
  Key_down,
  Key_up,
  Key,
  Text,
  Touch_down,
  Touch_move,
  Touch_up,
  Screenshot,
  Quit,
};

struct ScriptEvent {
  int line = 0;           // 1-based line in the script file
  bool at_frame = false;  // true: `frame` holds the time; false: `seconds` does
  double seconds = 0.0;   // host clock, seconds since the first frame started
  long long frame = 0;    // 0 is the first frame
  ScriptEventType type = ScriptEventType::Quit;
  MouseButton button = MouseButton::Left;
  Vec2 position{};        // pixels, top-left origin; the start point of a drag
  Vec2 end_position{};    // drag end point
  Vec2 wheel{};           // wheel steps, x then y
  float duration = 0.0f;  // drag seconds
  long long touch_id = 0;
  Key key = Key::Unknown;
  std::string text;  // typed UTF-8 text, or the screenshot path
};

struct ScriptParseResult {
  bool ok = false;
  std::vector<ScriptEvent> events;  // in file order
  std::string error;                // "line N: ..." when !ok
};

ScriptParseResult ParseInputScript(std::string_view text);

// Reads and parses a file; an unreadable file is an error result naming the path.
ScriptParseResult LoadInputScript(const std::string& path);

}  // namespace velmora::engine::host
