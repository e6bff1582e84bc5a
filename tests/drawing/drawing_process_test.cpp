// The gestures of the drawing screen driven by plain pointer events in pixels.

#include "drawing/drawing_process.h"

#include <gtest/gtest.h>

#include <memory>

#include "drawing/drawing_element_curve.h"
#include "drawing/drawing_element_ellipse.h"
#include "drawing/drawing_element_line.h"
#include "drawing/drawing_element_text.h"
#include "drawing_test_support.h"

namespace orvant::velmora::modules::drawing {
namespace {

using commands::ChangingProcess;

struct ProcessFixture : BoardFixture, ::testing::Test {
  DrawingProcess process{board};

  DrawingElement& Element(std::size_t index) { return *board.Drawing_elements()[index]; }
  std::size_t Commands() const { return board.Command_queue()->Commands().size(); }
  // A curve drawn left to right through `sections` drag steps at height y.
  DrawingElementCurveMultiRendered& DrawCurve(float y, int sections) {
    process.ChooseTool(DrawingElementType::Curve);
    process.PointerDown(Pixel(-0.3f, y));
    for (int i = 1; i <= sections; ++i)
      process.Drag(Pixel(-0.3f + 0.05f * static_cast<float>(i), y));
    process.PointerUp(Pixel(-0.3f + 0.05f * static_cast<float>(sections), y));
    return dynamic_cast<DrawingElementCurveMultiRendered&>(*board.Drawing_elements().back());
  }
};

TEST_F(ProcessFixture, NamesCountListedElementsAndTheRenderOrderRestartsWithEachMode) {
  process.ChooseTool(DrawingElementType::Line);
  Tap(process, Pixel(-0.4f, 0.3f));
  process.ChooseTool(DrawingElementType::Angle_measured);
  Gesture(process, Pixel(0.0f, 0.0f), {Pixel(0.1f, 0.1f)});
  process.ChooseTool(DrawingElementType::Rectangle);
  Tap(process, Pixel(-0.4f, -0.3f));
  process.ChooseTool(DrawingElementType::Arrow);
  Gesture(process, Pixel(0.3f, 0.3f), {Pixel(0.4f, 0.2f)});
  ASSERT_EQ(board.Drawing_elements().size(), 4u);
  EXPECT_EQ(Element(0).Name(), "Element 0 (Line)");
  EXPECT_EQ(Element(1).Name(), "Element 1 (Angle Measured)");
  EXPECT_EQ(Element(2).Name(), "Element 2 (Rectangle)");
  EXPECT_EQ(Element(3).Name(), "Element 3 (Arrow)");  // the angle's arc took no number
  // Later elements draw over earlier ones (the arc drew its own order too).
  EXPECT_EQ(Element(0).Render_order(), 2000);
  EXPECT_LT(Element(1).Render_order(), Element(2).Render_order());
  EXPECT_LT(Element(2).Render_order(), Element(3).Render_order());

  process.ChooseColor(Vec4(0.0f, 0.0f, 1.0f, 1.0f));  // the arrow is still selected
  EXPECT_EQ(board.Command_queue()->Commands().back()->Name(),
            "Command Element 3 (Arrow); Process: Color");

  board.StartDrawingMode();
  DrawingProcess again(board);
  again.ChooseTool(DrawingElementType::Line);
  Tap(again, Pixel(0.0f, 0.0f));
  EXPECT_EQ(Element(0).Name(), "Element 0 (Line)");
  EXPECT_EQ(Element(0).Render_order(), 2000);
}

TEST_F(ProcessFixture, ATapLeavesALineButNoAngleAndNoToolStaysArmed) {
  process.ChooseTool(DrawingElementType::Angle);
  Tap(process, Pixel(0.0f, 0.0f));
  EXPECT_TRUE(board.Drawing_elements().empty());
  EXPECT_EQ(Commands(), 0u);

  process.ChooseTool(DrawingElementType::Line);
  Tap(process, Pixel(0.1f, 0.1f));
  ASSERT_EQ(board.Drawing_elements().size(), 1u);
  const auto& line = dynamic_cast<const DrawingElementLine&>(Element(0));
  EXPECT_NEAR(line.Line_state().Local_end_position.x, 0.1f, 1e-6f);
  EXPECT_EQ(Commands(), 1u);
  EXPECT_EQ(process.Active_drawing_tool(), DrawingElementType::None);

  // The next touch on empty space deselects instead of drawing.
  Gesture(process, Pixel(-0.3f, -0.3f), {Pixel(-0.2f, -0.2f)});
  EXPECT_EQ(board.Drawing_elements().size(), 1u);
  EXPECT_EQ(board.Active_element(), nullptr);
  EXPECT_FALSE(process.Buttons().options_interactable);
}

TEST_F(ProcessFixture, ReleaseOnTheElementKeepsItSelectedAwayDeselects) {
  process.ChooseTool(DrawingElementType::Line);
  Gesture(process, Pixel(0.0f, 0.0f), {Pixel(0.2f, 0.0f)});
  EXPECT_EQ(board.Active_element(), &Element(0));
  EXPECT_TRUE(process.Buttons().options_interactable && process.Buttons().delete_interactable);
  // A tap on the selected line changes nothing and records nothing.
  Tap(process, Pixel(0.1f, 0.0f));
  EXPECT_EQ(Commands(), 1u);
  EXPECT_EQ(board.Active_element(), &Element(0));

  Gesture(process, Pixel(0.2f, 0.0f), {Pixel(0.25f, 0.0f), Pixel(0.4f, 0.3f)});  // finger ends away
  // The release point is the handle's new place, so it ends on the element.
  EXPECT_EQ(board.Active_element(), &Element(0));
  Gesture(process, Pixel(0.4f, 0.3f), {Pixel(0.3f, 0.2f)});
  process.PointerUp(Pixel(-0.4f, -0.4f));
  Tap(process, Pixel(-0.4f, -0.4f));
  EXPECT_EQ(board.Active_element(), nullptr);
  EXPECT_FALSE(process.Buttons().delete_interactable);
}

TEST_F(ProcessFixture, UndoingAnErasedCurveThenDrawingLeavesNoGhost) {
  DrawCurve(0.0f, 6);
  process.ChooseTool(DrawingElementType::Eraser);
  Gesture(process, Pixel(-0.2f, 0.1f), {Pixel(-0.2f, -0.1f)});
  ASSERT_EQ(Commands(), 2u);
  process.Undo();  // the erasure
  process.Undo();  // the curve
  EXPECT_TRUE(board.StrokePaths().empty());
  process.ChooseTool(DrawingElementType::Line);
  Gesture(process, Pixel(0.0f, 0.3f), {Pixel(0.2f, 0.3f)});
  EXPECT_EQ(Commands(), 1u);
  EXPECT_FALSE(process.Buttons().redo_interactable);
  process.Undo();
  EXPECT_TRUE(board.StrokePaths().empty()) << Describe(Visible(board));
  process.Undo();  // nothing left to undo: the erased curve stays gone
  EXPECT_TRUE(board.StrokePaths().empty()) << Describe(Visible(board));
  process.Redo();
  EXPECT_EQ(board.StrokePaths().size(), 1u);
}

TEST_F(ProcessFixture, ATapOfTheEraserErasesAndOneCommandPerTouchedCurve) {
  DrawingElementCurveMultiRendered& upper = DrawCurve(0.0f, 6);
  DrawingElementCurveMultiRendered& lower = DrawCurve(-0.01f, 6);
  ASSERT_EQ(upper.Visible_section_count(), 6u);
  process.ChooseTool(DrawingElementType::Eraser);
  Tap(process, Pixel(-0.125f, 0.0f));
  EXPECT_LT(upper.Visible_section_count(), 6u);
  EXPECT_LT(lower.Visible_section_count(), 6u);
  EXPECT_EQ(Commands(), 4u);                       // two curves, two erasures
  EXPECT_EQ(board.Drawing_elements().size(), 2u);  // the eraser is gone
  process.Undo();
  process.Undo();
  EXPECT_EQ(upper.Visible_section_count(), 6u);
  EXPECT_EQ(lower.Visible_section_count(), 6u);
  process.Redo();
  EXPECT_LT(upper.Visible_section_count(), 6u);
}

TEST_F(ProcessFixture, AFastEraserStrokeMissesNoSectionOnItsWay) {
  DrawingElementCurveMultiRendered& curve = DrawCurve(0.0f, 6);
  process.ChooseTool(DrawingElementType::Eraser);
  // One move from well above to well below the curve.
  Gesture(process, Pixel(-0.175f, 0.3f), {Pixel(-0.175f, -0.3f)});
  // The section it crosses and both neighbours, whose ends lie within the cursor's reach.
  EXPECT_EQ(curve.Visible_section_count(), 3u);
}

TEST_F(ProcessFixture, ExtendingACurveAfterUndoingItsExtensionReplacesTheUndoneSections) {
  DrawingElementCurveMultiRendered& curve = DrawCurve(0.0f, 3);
  const Vec3 end_after_drawing = curve.EditingPointWorld(curve.Editing_point_end());
  // Extend by two sections from the end handle, then undo that.
  const Vec2 end = board.Camera().WorldToScreenPoint(end_after_drawing);
  Tap(process, end);
  Gesture(process, end, {Pixel(-0.1f, 0.05f), Pixel(-0.05f, 0.1f)});
  ASSERT_EQ(curve.Visible_section_count(), 5u);
  process.Undo();
  EXPECT_EQ(curve.Visible_section_count(), 3u);
  // The end handle sits on the last section of the current state.
  EXPECT_EQ(curve.EditingPointWorld(curve.Editing_point_end()), end_after_drawing);

  Tap(process, end);
  ASSERT_EQ(board.Active_element(), &curve);
  Gesture(process, end, {Pixel(-0.1f, -0.1f)});
  ASSERT_EQ(curve.Curve_sections().size(), 4u);
  EXPECT_EQ(curve.Visible_section_count(), 4u);
  EXPECT_EQ(curve.Curve_sections()[3].Start_point, curve.Curve_sections()[2].End_point);
  const Vec3 new_end = board.Camera().ScreenToWorldPoint(Pixel(-0.1f, -0.1f));
  EXPECT_NEAR(curve.EditingPointWorld(curve.Editing_point_end()).x, new_end.x, 1e-5f);
  EXPECT_NEAR(curve.EditingPointWorld(curve.Editing_point_end()).y, new_end.y, 1e-5f);
  process.Undo();
  EXPECT_EQ(curve.Visible_section_count(), 3u);
}

TEST_F(ProcessFixture, TheSelectingTapLeavesAnEllipseAndAReshapeUndoesFully) {
  process.ChooseTool(DrawingElementType::Ellipse);
  Gesture(process, Pixel(0.0f, 0.0f), {Pixel(0.1f, -0.1f), Pixel(0.2f, 0.0f)});
  auto& ellipse = dynamic_cast<DrawingElementEllipse&>(Element(0));
  Tap(process, Pixel(-0.4f, -0.4f));  // deselect
  const VisibleState drawn = Visible(board);
  const Vec3 main = ellipse.Ellipse_state().Local_main_semi_axle_vector;

  Tap(process, Pixel(-0.2f, 0.0f));  // the far side of the outline, away from the handles
  ASSERT_EQ(board.Active_element(), &ellipse);
  EXPECT_EQ(ellipse.Ellipse_state().Local_main_semi_axle_vector, main);

  // Pressing the selected ellipse's outline away from its handles pulls the
  // radius there (its other semi-axis is 0.1 × √2 after the snap on the way).
  Gesture(process, Pixel(0.0f, 0.1414f), {Pixel(0.0f, 0.25f)});
  EXPECT_NE(ellipse.Ellipse_state().Local_main_semi_axle_vector, main);
  process.Undo();
  EXPECT_TRUE(SameVisibleState(Visible(board), drawn));
}

TEST_F(ProcessFixture, EndingATextEditRecordsFromTheTextsOwnArea) {
  board.Localized_initial_text("Text");
  process.ChooseTool(DrawingElementType::Text);
  Gesture(process, Pixel(-0.3f, 0.3f), {Pixel(-0.1f, 0.2f)});
  auto& text = dynamic_cast<DrawingElementText&>(Element(0));
  EXPECT_EQ(text.Text_state().Text_value, "Text");
  const std::size_t drawn = Commands();

  text.OnValueChanged("Hello");
  // Another element becomes active before the field reports the end of the edit.
  process.ChooseTool(DrawingElementType::Line);
  Tap(process, Pixel(0.3f, -0.3f));
  ASSERT_NE(board.Active_element(), &text);
  EXPECT_TRUE(text.OnEndEdit("Hello"));
  EXPECT_EQ(Commands(), drawn + 2);
  EXPECT_EQ(board.Command_queue()->Commands().back()->Name(),
            "Command Element 0 (Text); Process: Content");
  process.Undo();
  EXPECT_EQ(text.Text_state().Text_value, "Text");
  process.Redo();
  EXPECT_EQ(text.Text_state().Text_value, "Hello");

  // An edit that ends on the same text records nothing.
  text.OnValueChanged("Hello!");
  EXPECT_FALSE(text.OnEndEdit("Hello"));
  // Cleared text shows the initial text again.
  text.OnValueChanged("");
  EXPECT_TRUE(text.OnEndEdit(""));
  text.UpdateElement();
  EXPECT_EQ(text.OverlayTexts(board.Camera())[0].text, "Text");
}

TEST(TextArea, FitsTheWidestLineNotAllCharactersAndTheFrameHoldsTheText) {
  BoardFixture fixture;
  fixture.board.Glyph_measure([](char32_t, int) { return Vec2(10.0f, 20.0f); });
  DrawingProcess process(fixture.board);
  process.ChooseTool(DrawingElementType::Text);
  // A frame of 72 × 36 pixels.
  Gesture(process, Pixel(0.0f, 0.0f), {Pixel(0.1f, -0.05f)});
  auto& text = dynamic_cast<DrawingElementText&>(*fixture.board.Drawing_elements()[0]);
  text.OnValueChanged("ab\ncde");
  ASSERT_TRUE(text.OnEndEdit("ab\ncde"));
  // (10 + 3 × 10) × 1.5 wide, (10 + 2 × 20) × 2 high.
  EXPECT_FLOAT_EQ(text.Text_area().fitted_size.x, 60.0f);
  EXPECT_FLOAT_EQ(text.Text_area().fitted_size.y, 100.0f);
  // The frame as dragged where it is larger, grown to the text where it is not; the
  // outline is that frame.
  EXPECT_FLOAT_EQ(text.Text_area().size.x, 72.0f);
  EXPECT_FLOAT_EQ(text.Text_area().size.y, 100.0f);
  const auto paths = fixture.board.StrokePaths();
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_NEAR(paths[0].points[2].x - paths[0].points[0].x, 72.0f, 1e-3f);
  EXPECT_NEAR(paths[0].points[0].y - paths[0].points[2].y, 100.0f, 1e-3f);

  // Typing a longer line grows the frame at once; undoing the edit shrinks it back.
  text.OnValueChanged("ab\ncdefghijkl");
  EXPECT_FLOAT_EQ(text.Text_area().size.x, 1.5f * (10.0f + 100.0f));
  EXPECT_TRUE(text.FrameHolds(Pixel(0.0f, 0.0f) + Vec2(160.0f, -30.0f), fixture.board.Camera()));
  ASSERT_TRUE(text.OnEndEdit("ab\ncdefghijkl"));
  process.Undo();
  EXPECT_FLOAT_EQ(text.Text_area().size.x, 72.0f);
  EXPECT_FALSE(text.FrameHolds(Pixel(0.0f, 0.0f) + Vec2(160.0f, -30.0f), fixture.board.Camera()));
}

TEST(TextArea, TheMoveHandleSitsOutsideTheFrameAboveItOrBelowAtThePicturesTop) {
  struct Case {
    float top;  // the frame's top, plane units (the picture's top edge is at 0.5)
    bool below;
  };
  for (const Case c : {Case{0.0f, false}, Case{0.3f, false}, Case{0.45f, true}}) {
    BoardFixture fixture;
    DrawingProcess process(fixture.board);
    process.ChooseTool(DrawingElementType::Text);
    Tap(process, Pixel(-0.1f, c.top));
    auto& text = dynamic_cast<DrawingElementText&>(*fixture.board.Drawing_elements()[0]);
    const Vec2 handle = fixture.board.Camera().WorldToScreenPoint(
        text.EditingPointWorld(text.Editing_point_center()));
    // Never inside the frame, where a click belongs to the writing field.
    EXPECT_FALSE(text.FrameHolds(handle, fixture.board.Camera())) << c.top;
    const float frame_top = Pixel(0.0f, c.top).y;
    EXPECT_EQ(handle.y < frame_top, c.below) << c.top;
    // Its grab box stays on the picture.
    const float reach = 0.5f * fixture.board.Tuning().editing_collider_width *
                        fixture.board.Camera().Pixels_per_unit();
    EXPECT_LE(handle.y + reach, 720.0f) << c.top;
  }
}

TEST_F(ProcessFixture, DeletingAndChoosingTheSameColourRecordOnlyRealChanges) {
  process.ChooseTool(DrawingElementType::Rectangle);
  Gesture(process, Pixel(0.0f, 0.0f), {Pixel(0.2f, -0.15f)});
  const std::size_t drawn = Commands();
  process.ChooseColor(board.Active_element()->Element_color());
  EXPECT_EQ(Commands(), drawn);
  process.ChooseLineWidth(3.0f);
  EXPECT_EQ(Commands(), drawn + 1);
  EXPECT_FLOAT_EQ(board.Active_element()->Line_width(), 0.015f);
  process.DeleteSelection();
  EXPECT_TRUE(board.StrokePaths().empty());
  EXPECT_EQ(board.Drawing_elements().size(), 1u);  // kept, hidden, for undo
  process.Undo();
  EXPECT_EQ(board.StrokePaths().size(), 1u);
}

TEST(DrawingProcessModes, AnEarlierModesProcessLeavesTheNextModesButtonsWired) {
  BoardFixture fixture;
  auto first = std::make_unique<DrawingProcess>(fixture.board);
  fixture.board.StartDrawingMode();
  DrawingProcess second(fixture.board);
  first.reset();
  second.ChooseTool(DrawingElementType::Line);
  Tap(second, Pixel(0.0f, 0.0f));
  EXPECT_TRUE(second.Buttons().undo_interactable);
  second.Undo();
  EXPECT_FALSE(second.Buttons().undo_interactable);
  EXPECT_TRUE(second.Buttons().redo_interactable);
}

TEST(DrawingProcessHold, APressHeldForTheTimeoutSelectsATapDoesNot) {
  BoardFixture fixture;
  DrawingProcess process(fixture.board, 0.5f);
  process.ChooseTool(DrawingElementType::Line);
  Gesture(process, Pixel(0.0f, 0.0f), {Pixel(0.2f, 0.0f)});
  Tap(process, Pixel(-0.4f, -0.4f));
  ASSERT_EQ(fixture.board.Active_element(), nullptr);

  Tap(process, Pixel(0.1f, 0.0f));
  EXPECT_EQ(fixture.board.Active_element(), nullptr);

  process.PointerDown(Pixel(0.1f, 0.0f));
  process.Advance(0.3f);
  EXPECT_EQ(fixture.board.Active_element(), nullptr);
  process.Advance(0.3f);
  EXPECT_EQ(fixture.board.Active_element(), fixture.board.Drawing_elements()[0].get());
  process.PointerUp(Pixel(0.1f, 0.0f));

  // Drawing with a pause before the drag still draws and records.
  Tap(process, Pixel(-0.4f, -0.4f));
  process.ChooseTool(DrawingElementType::Line);
  process.PointerDown(Pixel(0.0f, 0.3f));
  process.Advance(1.0f);
  process.Drag(Pixel(0.2f, 0.3f));
  process.PointerUp(Pixel(0.2f, 0.3f));
  ASSERT_EQ(fixture.board.Drawing_elements().size(), 2u);
  const auto& line = dynamic_cast<const DrawingElementLine&>(*fixture.board.Drawing_elements()[1]);
  EXPECT_NEAR(line.Line_state().Local_end_position.x, 0.2f, 1e-5f);
  EXPECT_EQ(fixture.board.Command_queue()->Commands().size(), 2u);
}

}  // namespace
}  // namespace orvant::velmora::modules::drawing
