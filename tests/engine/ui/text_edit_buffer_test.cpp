#include "engine/ui/text_edit_buffer.h"

#include <gtest/gtest.h>

namespace velmora::engine::ui {
namespace {

TEST(TextEditBuffer, TypingDeletingAndSelectingOverMultiByteLetters) {
  TextEditBuffer buffer;
  buffer.SetText("Лутц");  // two bytes a letter
  EXPECT_EQ(buffer.Caret(), 8u);
  EXPECT_TRUE(buffer.Backspace());
  EXPECT_EQ(buffer.Text(), "Лут");
  buffer.MoveLeft(false);
  buffer.MoveLeft(true);  // select "у"
  EXPECT_EQ(buffer.Selected_text(), "у");
  EXPECT_TRUE(buffer.Insert("ooo"));
  EXPECT_EQ(buffer.Text(), "Лoooт");
  EXPECT_FALSE(buffer.Has_selection());
  // Without shift a selection collapses to its edge before the caret moves.
  buffer.SelectAll();
  buffer.MoveLeft(false);
  EXPECT_EQ(buffer.Caret(), 0u);
  EXPECT_FALSE(buffer.Delete() && buffer.Text() == "Лoooт");
  EXPECT_EQ(buffer.Text(), "oooт");
  EXPECT_FALSE(buffer.Backspace());  // at the start
  buffer.MoveTo(3, false);
  buffer.MoveTo(100, true);
  EXPECT_EQ(buffer.CutSelection(), "т");
  EXPECT_EQ(buffer.Text(), "ooo");
  // MoveTo snaps into a code point boundary.
  buffer.SetText("ж");
  buffer.MoveTo(1, false);
  EXPECT_EQ(buffer.Caret(), 0u);
}

TEST(TextEditBuffer, LimitAndLineFeedsFilterInsertedText) {
  TextEditBuffer single;
  single.character_limit = 5;
  single.SetText("ab");
  EXPECT_TRUE(single.Insert("c\nдеёж"));  // line feed dropped, cut at five code points
  EXPECT_EQ(single.Text(), "abcде");
  EXPECT_FALSE(single.Insert("x"));
  single.MoveLeft(true);  // replacing a selection frees its room
  EXPECT_TRUE(single.Insert("xy"));
  EXPECT_EQ(single.Text(), "abcдx");

  TextEditBuffer multi;
  multi.multi_line = true;
  multi.Insert("one\r\ntwo");
  EXPECT_EQ(multi.Text(), "one\ntwo");
}

}  // namespace
}  // namespace velmora::engine::ui
