/*
 * Drives an input field through simulated clicks, keys, typed text and composition, and checks its
 * content, caret, selection and what its text component shows. The fixture wires the field to a
 * text, a placeholder, recording listeners and a clipboard held in a string. Input is read when a
 * frame runs, so the helpers set it and then step the scene. A click has to focus the field before
 * typing reaches it; Enter in a single-line field, Escape or a click elsewhere ends the edit.
 */
#include "engine/ui/input_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_scene.h"

namespace velmora::engine::ui {
namespace {

using testing::UiScene;

// The listeners and clipboard hooks capture this, so a fixture must stay at the address where it
// was built; the tests each make one as a local.
struct FieldFixture {
  // Declared before the scene: tearing the World down ends the edit, which
  // still reports to these.
  std::vector<std::string> changes;
  std::vector<std::string> ends;
  std::string clipboard;
  UiScene scene;
  InputField* field = nullptr;
  Text* text = nullptr;
  Text* placeholder = nullptr;

  FieldFixture() {
    Image* box = scene.ImageElement("field", nullptr, Vec2(0.0f), Vec2(400.0f, 40.0f));
    field = box->Object().AddComponent<InputField>();
    text = scene.Element("text", &box->Object(), Vec2(0.0f), Vec2(0.0f))->AddComponent<Text>();
    text->Rect_transform().StretchToParent();
    text->Font_size(20.0f);
    // Without this the text, which lies over the box, would take the pointer hits instead of the
    // box's image.
    text->Raycast_target(false);
    placeholder = scene.Element("hint", &box->Object(), Vec2(0.0f), Vec2(400.0f, 40.0f))
                      ->AddComponent<Text>();
    placeholder->Content("Name");
    placeholder->Raycast_target(false);
    field->text_component = text;
    field->placeholder = placeholder;
    field->On_value_changed().AddListener([this](const std::string& s) { changes.push_back(s); });
    field->On_end_edit().AddListener([this](const std::string& s) { ends.push_back(s); });
    field->get_clipboard = [this] { return clipboard; };
    field->set_clipboard = [this](const std::string& s) { clipboard = s; };
    scene.Frame();
  }
  void Type(std::string text_typed) {
    scene.world.Input().text = std::move(text_typed);
    scene.Frame();
  }
  // Holds the key and its modifiers for one frame and lets go afterwards without stepping, so the
  // release is seen by the next frame. The parameter type needs engine:: because this method's
  // name hides the enum; before :: lookup ignores functions, so Key::Left_shift still finds it.
  void Key(engine::Key key, bool shift = false, bool ctrl = false) {
    engine::Input& input = scene.world.Input();
    if (shift) input.SetKey(Key::Left_shift, true);
    if (ctrl) input.SetKey(Key::Left_ctrl, true);
    input.SetKey(key, true);
    scene.Frame();
    input.SetKey(key, false);
    input.SetKey(Key::Left_shift, false);
    input.SetKey(Key::Left_ctrl, false);
  }
};

TEST(InputField, ClickFocusesTypingEditsAndShiftArrowsSelect) {
  FieldFixture f;
  EXPECT_FALSE(f.field->Is_focused());
  f.Type("ignored");  // not focused yet
  EXPECT_EQ(f.field->Content(), "");
  f.scene.Click({400.0f, 300.0f});
  EXPECT_TRUE(f.field->Is_focused());
  f.Type("Lutz");
  EXPECT_EQ(f.field->Content(), "Lutz");
  EXPECT_EQ(f.text->Content(), "Lutz");
  EXPECT_FALSE(f.placeholder->Enabled());
  f.Key(Key::Left, true);
  f.Key(Key::Left, true);
  // Shift keeps the anchor at the end of the word while the caret steps back from 4 to 2, which
  // selects "tz"; the decorations hold the same range in ascending order.
  EXPECT_EQ(f.field->Selection_anchor(), 4u);
  EXPECT_EQ(f.field->Caret_position(), 2u);
  EXPECT_EQ(f.text->decorations.selection_begin, 2u);
  EXPECT_EQ(f.text->decorations.selection_end, 4u);
  f.Key(Key::C, false, true);
  EXPECT_EQ(f.clipboard, "tz");
  f.Type("mp");  // replaces the selection
  EXPECT_EQ(f.field->Content(), "Lump");
  // Home and Delete take the L from "Lump", End and Backspace the p, leaving "um" for the paste to
  // extend.
  f.Key(Key::Home);
  f.Key(Key::Delete);
  f.Key(Key::End);
  f.Key(Key::Backspace);
  EXPECT_EQ(f.field->Content(), "um");
  f.clipboard = "-jump";
  f.Key(Key::V, false, true);
  EXPECT_EQ(f.field->Content(), "um-jump");
  EXPECT_EQ(f.changes.back(), "um-jump");
  EXPECT_TRUE(f.ends.empty());
  f.Key(Key::Enter);
  EXPECT_FALSE(f.field->Is_focused());
  EXPECT_EQ(f.ends, (std::vector<std::string>{"um-jump"}));
  EXPECT_EQ(f.scene.events->Selected(), nullptr);
}

TEST(InputField, PointerPlacesTheCaretAndDragSelects) {
  FieldFixture f;
  // Set without notifying, so changes stays empty and the check below can show that clicks and
  // drags report no edit.
  f.field->SetTextWithoutNotify("double axel");
  f.scene.Click({400.0f, 300.0f});
  // Press on the start of the text, drag to its end: everything selected.
  const float left = 200.0f;
  const float right = 200.0f + f.text->PreferredWidth() + 20.0f;
  f.scene.MouseDrag({left + 1.0f, 300.0f}, {right, 300.0f}, 4);
  EXPECT_EQ(f.field->Selection_anchor(), 0u);
  EXPECT_EQ(f.field->Caret_position(), 11u);
  // A press between the words places the caret there.
  const float gap = 200.0f + f.text->CaretLocalPosition(6).x - f.text->Rect_transform().Rect().x;
  // gap is the window x just after "double": the caret's local x is measured from the rect's left
  // edge, which lies at 200.
  f.scene.Click({gap + 0.5f, 300.0f});
  EXPECT_EQ(f.field->Caret_position(), 6u);
  EXPECT_EQ(f.field->Selection_anchor(), 6u);
  EXPECT_TRUE(f.changes.empty());
  // Clicking elsewhere ends the edit.
  f.scene.Click({10.0f, 10.0f});
  EXPECT_FALSE(f.field->Is_focused());
  EXPECT_EQ(f.ends.size(), 1u);
}

TEST(InputField, CompositionShowsUnderlinedAndLimitAndPasswordApply) {
  FieldFixture f;
  f.field->Character_limit(4);
  f.scene.Click({400.0f, 300.0f});
  f.scene.world.Input().composition = "にほ";
  f.scene.Frame();
  EXPECT_EQ(f.field->Content(), "");
  EXPECT_EQ(f.text->Content(), "にほ");
  EXPECT_EQ(f.text->decorations.underline_begin, 0u);
  // Two characters of three UTF-8 bytes each: the underline range counts bytes.
  EXPECT_EQ(f.text->decorations.underline_end, 6u);
  EXPECT_FALSE(f.placeholder->Enabled());
  f.scene.world.Input().composition.clear();
  f.Type("日本語です");  // committed, cut to the limit
  // The limit counts characters, not bytes: four are kept although they take 12 bytes.
  EXPECT_EQ(f.field->Content(), "日本語で");
  EXPECT_EQ(f.text->decorations.underline_end, 0u);

  f.field->Content_type(ContentType::Password);
  f.scene.Frame();
  EXPECT_EQ(f.text->Content(), "****");
  f.Key(Key::Left);
  // One character back from 4 is 3, where the byte offset in the content would be 9.
  EXPECT_EQ(f.text->decorations.caret, 3u);  // in masked characters
  f.Key(Key::A, false, true);
  f.Key(Key::X, false, true);  // no cutting a password
  EXPECT_EQ(f.field->Content(), "日本語で");
}

TEST(InputField, SingleLineSlidesToKeepTheCaretInsideTheField) {
  FieldFixture f;  // the field spans window x 200..600
  f.scene.Click({400.0f, 300.0f});
  f.Type("quadruple toe loop, triple axel, double loop, triple lutz");
  ASSERT_EQ(f.text->Layout().lines.size(), 1u);  // no wrapping in a single-line field
  EXPECT_GT(f.field->Scroll_offset(), 0.0f);
  auto caret_window_x = [&] {
    const Vec2 local = f.text->CaretLocalPosition(f.text->decorations.caret);
    return f.text->Transform().TransformPoint(Vec3(local, 0.0f)).x;
  };
  EXPECT_GE(caret_window_x(), 200.0f);
  EXPECT_LE(caret_window_x(), 600.5f);
  f.Key(Key::Home);
  EXPECT_EQ(f.field->Scroll_offset(), 0.0f);
  EXPECT_NEAR(caret_window_x(), 200.0f, 0.5f);
  // What slides out of the field is clipped to it.
  const render::UiDrawList& list = f.scene.ui->Draw_list();
  ASSERT_FALSE(list.commands.empty());
  EXPECT_TRUE(list.commands.back().has_clip);
  // x, y, width, height: the 400 × 40 field centred in the 800 × 600 window.
  EXPECT_EQ(list.commands.back().clip_rect, Vec4(200.0f, 280.0f, 400.0f, 40.0f));
}

TEST(InputField, MultiLineEnterBreaksAndArrowsMoveBetweenLines) {
  FieldFixture f;
  f.field->Line_type(LineType::Multi_line);
  f.text->Rect_transform().Size_delta(Vec2(0.0f, 100.0f));
  f.scene.Click({400.0f, 300.0f});
  f.Type("loop");
  f.Key(Key::Enter);
  f.Type("loop");  // the same word: the caret above is at the same x
  EXPECT_EQ(f.field->Content(), "loop\nloop");
  EXPECT_TRUE(f.field->Is_focused());
  f.Key(Key::Up);
  // Up from the end of the second "loop" lands at the end of the first, just before the newline at
  // 4; Shift+Down from 0 then crosses it to 5.
  EXPECT_EQ(f.field->Caret_position(), 4u);
  f.Key(Key::Home);
  EXPECT_EQ(f.field->Caret_position(), 0u);
  f.Key(Key::Down, true);
  EXPECT_EQ(f.field->Caret_position(), 5u);
  EXPECT_EQ(f.field->Selection_anchor(), 0u);
  // Long lines wrap inside the field instead of sliding.
  f.Key(Key::End);
  f.Type(" and then a very long run of further words that cannot fit");
  EXPECT_GT(f.text->Layout().lines.size(), 2u);
  EXPECT_EQ(f.field->Scroll_offset(), 0.0f);
  f.Key(Key::Escape);
  EXPECT_FALSE(f.field->Is_focused());
}

}  // namespace
}  // namespace velmora::engine::ui
