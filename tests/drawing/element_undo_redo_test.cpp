// Every element kind through create, reshape, recolour, delete; then every
// step undone and redone, comparing what the picture shows after each step.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drawing/drawing_element_angle.h"
#include "drawing/drawing_element_curve.h"
#include "drawing/drawing_element_ellipse.h"
#include "drawing/drawing_element_line.h"
#include "drawing/drawing_element_rectangle.h"
#include "drawing/drawing_element_text.h"
#include "drawing_test_support.h"

namespace orvant::velmora::modules::drawing {
namespace {

// Runs one script over a table of element kinds and keeps a snapshot of the board after each step:
// 0 empty, 1 drawn, 2 reshaped, 3 recoloured, 4 deleted. The same snapshots are then the expected
// states while the commands are undone down to 0 and redone up to 4. A table row supplies what
// differs between kinds: the tool, the handle to grab and the way to pull it. A separate test
// covers font size, where undo has to return to the last chosen size.
struct KindCase {
  std::string name;
  DrawingElementType type;
  // The handle the reshape step grabs, and where to it is pulled (pixels per half step).
  std::function<int(const DrawingElement&)> grabbed_handle;
  Vec2 pull{20.0f, -30.0f};
};

// These helpers cast without a check, so a table row must pair its type with a helper for that
// class or a base of it. Arrow shares LineEnd and Angle_measured shares AngleFirst in this way.
int LineEnd(const DrawingElement& e) {
  return static_cast<const DrawingElementLine&>(e).Editing_point_end();
}
int AngleFirst(const DrawingElement& e) {
  return static_cast<const DrawingElementAngle&>(e).Editing_point_end_first();
}
int RightBottom(const DrawingElement& e) {
  return static_cast<const DrawingElementRectangle&>(e).Editing_point_corner(
      DrawingElementRectangle::Right_bottom);
}
int LeftTop(const DrawingElement& e) {
  return static_cast<const DrawingElementRectangle&>(e).Editing_point_corner(
      DrawingElementRectangle::Left_top);
}
int Radius(const DrawingElement& e) {
  return static_cast<const DrawingElementEllipse&>(e).Editing_point_radius();
}
int CurveEnd(const DrawingElement& e) {
  return static_cast<const DrawingElementCurveMultiRendered&>(e).Editing_point_end();
}

class ElementUndoRedo : public ::testing::TestWithParam<KindCase> {};

TEST_P(ElementUndoRedo, EveryStepUndoesAndRedoesToWhatWasSeen) {
  const KindCase& kind = GetParam();
  BoardFixture fixture;
  DrawingBoard& board = fixture.board;
  DrawingProcess process(board);
  const auto handle_pixel = [&](const DrawingElement& e) {
    return board.Camera().WorldToScreenPoint(e.EditingPointWorld(kind.grabbed_handle(e)));
  };
  // Deselecting first keeps the snapshot independent of what the last gesture left selected.
  const auto settle = [&] {
    board.DeselectAllDrawingElements();
    return Visible(board);
  };

  std::vector<VisibleState> seen{Visible(board)};
  process.ChooseTool(kind.type);
  Gesture(process, Pixel(-0.2f, 0.1f),
          {Pixel(-0.15f, 0.05f), Pixel(-0.1f, 0.0f), Pixel(0.0f, -0.05f)});
  ASSERT_EQ(board.Drawing_elements().size(), 1u);
  DrawingElement& element = *board.Drawing_elements()[0];
  seen.push_back(settle());
  ASSERT_FALSE(seen.back().paths.empty() && seen.back().texts.empty());

  // Reshape: select by a tap on the handle, then drag the handle.
  const Vec2 handle = handle_pixel(element);
  Tap(process, handle);
  ASSERT_EQ(board.Active_element(), &element);
  // The drag ends at twice the pull: with the default (20, -30) the pointer travels (40, -60)
  // pixels in two moves, yet the whole drag must become a single command.
  Gesture(process, handle, {handle + kind.pull, handle + 2.0f * kind.pull});
  seen.push_back(settle());
  // If the step changed nothing, an undo that does nothing would still match the snapshot, so
  // neighbouring snapshots must differ.
  EXPECT_FALSE(SameVisibleState(seen[2], seen[1])) << "the reshape changed nothing";

  // The selection was cleared and the drag moved the handle, so its pixel is worked out again
  // before the tap.
  Tap(process, handle_pixel(element));
  ASSERT_EQ(board.Active_element(), &element);
  process.ChooseColor(Vec4(1.0f, 0.0f, 0.0f, 1.0f));
  seen.push_back(settle());
  EXPECT_FALSE(SameVisibleState(seen[3], seen[2])) << "the recolour changed nothing";

  Tap(process, handle_pixel(element));
  ASSERT_EQ(board.Active_element(), &element);
  process.DeleteSelection();
  seen.push_back(Visible(board));
  EXPECT_TRUE(seen.back().paths.empty() && seen.back().texts.empty());
  // One command each for create, reshape, recolour and delete; the selecting taps and the
  // deselections record none. The loops below rely on this, since one Undo or Redo must move by
  // exactly one snapshot.
  ASSERT_EQ(board.Command_queue()->Commands().size(), 4u);

  for (int step = 3; step >= 0; --step) {
    process.Undo();
    EXPECT_TRUE(SameVisibleState(Visible(board), seen[static_cast<std::size_t>(step)]))
        << "after undoing to step " << step;
  }
  EXPECT_FALSE(process.Buttons().undo_interactable);
  for (int step = 1; step <= 4; ++step) {
    process.Redo();
    EXPECT_TRUE(SameVisibleState(Visible(board), seen[static_cast<std::size_t>(step)]))
        << "after redoing step " << step;
  }
  EXPECT_FALSE(process.Buttons().redo_interactable);

  // Restored by undo, the element can be picked again.
  process.Undo();
  // The reference taken before the deletion is still used here: undo must bring back the same
  // object, not a copy of it.
  const Vec2 again = handle_pixel(element);
  EXPECT_EQ(board.GetElementUnderPointer(board.Camera().ScreenToWorldPoint(again)).element,
            &element);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ElementUndoRedo,
    ::testing::Values(KindCase{"Line", DrawingElementType::Line, LineEnd},
                      KindCase{"Arrow", DrawingElementType::Arrow, LineEnd},
                      KindCase{"Angle", DrawingElementType::Angle, AngleFirst},
                      KindCase{"AngleMeasured", DrawingElementType::Angle_measured, AngleFirst},
                      KindCase{"Rectangle", DrawingElementType::Rectangle, RightBottom},
                      KindCase{"Ellipse", DrawingElementType::Ellipse, Radius},
                      KindCase{"Curve", DrawingElementType::Curve, CurveEnd},
                      // Outwards: a text's frame never gets smaller than its text.
                      KindCase{"Text", DrawingElementType::Text, LeftTop, {-20.0f, 30.0f}}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

TEST(ElementUndoRedo, FontSizeUndoReturnsToThePreviousSizeNotTheDefault) {
  BoardFixture fixture;
  DrawingProcess process(fixture.board);
  process.ChooseFontSize(1.5f);
  process.ChooseTool(DrawingElementType::Text);
  Gesture(process, Pixel(0.0f, 0.0f), {Pixel(0.1f, -0.1f), Pixel(0.2f, -0.1f)});
  auto* text = dynamic_cast<DrawingElementText*>(fixture.board.Drawing_elements()[0].get());
  ASSERT_NE(text, nullptr);
  // 66 is the base size of 44 times 1.5; the later factor of 2 gives 88.
  EXPECT_EQ(text->Font_size(), 66);
  ASSERT_EQ(fixture.board.Active_element(), text);
  const std::size_t recorded = fixture.board.Command_queue()->Commands().size();
  process.ChooseLineWidth(3.0f);  // a text's frame keeps its width: nothing to undo
  EXPECT_EQ(fixture.board.Command_queue()->Commands().size(), recorded);
  EXPECT_FLOAT_EQ(text->State().virtual_scale, 1.0f);
  process.ChooseFontSize(2.0f);
  EXPECT_EQ(text->Font_size(), 88);
  // One call is enough to go from 88 back to 66, because the line width chosen in between added no
  // command.
  process.Undo();
  EXPECT_EQ(text->Font_size(), 66);
}

}  // namespace
}  // namespace orvant::velmora::modules::drawing
