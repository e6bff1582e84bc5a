/*
 * Feeds small scripts to the input script parser and checks the events or the error that come
 * back. A script has one event per line, led by a time in seconds or a frame number with an f
 * suffix. One long script covers the accepted syntax, a table of faulty ones fixes the messages,
 * and the last test goes through the loader that takes a path instead of text.
 */
#include "engine/host/script_parser.h"

#include <gtest/gtest.h>

namespace velmora::engine::host {
namespace {

TEST(ScriptParser, GoodFileGivesEveryEvent) {
  const ScriptParseResult r = ParseInputScript(
      "# tour walk-through\n"
      "\n"
      "0.5 mouse_move 10 20\n"
      "10f mouse_down right 1.5 2.5   # trailing comment\n"
      "11F mouse_up middle 3 4\r\n"
      "1 click 100 200\n"
      "1.25 drag 0 0 50 60 0.5\n"
      "2 wheel 0 -1\n"
      "2 key_down shift\n"
      "2 key_up F12\n"
      "3 key escape\n"
      "3 text \"Grüße \\\"du\\\"\\n\"\n"
      "4 touch_down 7 5 6\n"
      "4.1 touch_move 7 8 9\n"
      "4.2 touch_up 7 8 9\n"
      "5 screenshot shots/a.png\n"
      "6 quit\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.events.size(), 15u);
  const auto& e = r.events;
  EXPECT_EQ(e[0].type, ScriptEventType::Mouse_move);
  EXPECT_EQ(e[0].line, 3);
  EXPECT_FALSE(e[0].at_frame);
  EXPECT_DOUBLE_EQ(e[0].seconds, 0.5);
  EXPECT_EQ(e[0].position, Vec2(10, 20));
  // The suffix in "10f" selects frame timing, so the number lands in the frame field instead of in
  // seconds.
  EXPECT_TRUE(e[1].at_frame);
  EXPECT_EQ(e[1].frame, 10);
  EXPECT_EQ(e[1].button, MouseButton::Right);
  EXPECT_EQ(e[1].position, Vec2(1.5f, 2.5f));
  EXPECT_EQ(e[2].button, MouseButton::Middle);
  EXPECT_EQ(e[2].frame, 11);
  EXPECT_EQ(e[4].type, ScriptEventType::Drag);
  EXPECT_EQ(e[4].end_position, Vec2(50, 60));
  EXPECT_FLOAT_EQ(e[4].duration, 0.5f);
  EXPECT_EQ(e[5].wheel, Vec2(0, -1));
  EXPECT_EQ(e[6].key, Key::Left_shift);
  EXPECT_EQ(e[7].key, Key::F12);
  EXPECT_EQ(e[8].key, Key::Escape);
  EXPECT_EQ(e[7].type, ScriptEventType::Key_up);
  EXPECT_EQ(e[8].type, ScriptEventType::Key);
  // The script itself holds backslash escapes, doubled here for C++; the parser has to turn them
  // into real quotes and a real newline.
  EXPECT_EQ(e[9].text, "Grüße \"du\"\n");
  EXPECT_EQ(e[10].touch_id, 7);
  EXPECT_EQ(e[12].type, ScriptEventType::Touch_up);
  EXPECT_EQ(e[13].text, "shots/a.png");
  EXPECT_EQ(e[14].type, ScriptEventType::Quit);
  EXPECT_EQ(e[14].line, 17);
}

TEST(ScriptParser, BadLineIsNamed) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"1 click 1 2\n\n  3 jump 1 2\n", "line 3: unknown event 'jump'"},
      {"x click 1 2", "line 1: bad time 'x'"},
      {"-1 click 1 2", "line 1: bad time '-1'"},
      {"# c\n2.5f click 1 2", "line 2: bad frame time '2.5f'"},
      {"1", "line 1: missing event"},
      {"1 click 1", "line 1: click expects 2 numbers"},
      {"1 click 1 y", "line 1: click: 'y' is not a number"},
      {"1 click 1 2 3", "line 1: unexpected '3' after click"},
      {"1 mouse_down up 1 2", "line 1: mouse_down expects left, right, middle, back or forward"},
      {"1 drag 0 0 1 1 -2", "line 1: drag duration must not be negative"},
      {"1 key hyper", "line 1: unknown key 'hyper'"},
      {"1 key_down", "line 1: key_down expects a key name"},
      {"1 text hello", "line 1: text expects a double-quoted string"},
      {"1 text \"open", "line 1: text is missing its closing quote"},
      {"1 text \"a\\qb\"", "line 1: unknown escape"},
      {"1 touch_down -1 0 0", "line 1: touch_down: bad touch id '-1'"},
      {"1 screenshot", "line 1: screenshot expects a path"},
      {"1 quit now", "line 1: unexpected 'now' after quit"},
  };
  for (const Case& c : cases) {
    const ScriptParseResult r = ParseInputScript(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_TRUE(r.events.empty());
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test; the message may go on after the expected part.
    EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << "got '" << r.error << "' for: " << c.text;
  }
}

TEST(ScriptParser, SideButtonsAndZoomKeys) {
  const ScriptParseResult r = ParseInputScript(
      "0 mouse_down back 1 2\n"
      "0 mouse_up forward 1 2\n"
      "1 key minus\n"
      "1 key plus\n"
      "1 key equals\n"
      "1 key keypad_plus\n"
      "1 key KEYPAD_MINUS\n");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.events.size(), 7u);
  EXPECT_EQ(r.events[0].button, MouseButton::Back);
  EXPECT_EQ(r.events[1].button, MouseButton::Forward);
  EXPECT_EQ(r.events[2].key, Key::Minus);
  EXPECT_EQ(r.events[3].key, Key::Equals);  // "+" is shift and the "=" key
  EXPECT_EQ(r.events[4].key, Key::Equals);
  EXPECT_EQ(r.events[5].key, Key::Keypad_plus);
  EXPECT_EQ(r.events[6].key, Key::Keypad_minus);
}

TEST(ScriptParser, MissingFileNamesThePath) {
  // A file that can't be read is reported through the same result type as a syntax error, with the
  // path in the message so the user knows which one.
  const ScriptParseResult r = LoadInputScript("/nonexistent/script.txt");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("/nonexistent/script.txt"), std::string::npos);
}

}  // namespace
}  // namespace velmora::engine::host
