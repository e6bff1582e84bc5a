// The element base: selection and its process, handle markers, colliders and
// the hit test's order.

#include "drawing/drawing_element.h"

#include <gtest/gtest.h>

#include "drawing/drawing_element_curve.h"
#include "drawing/drawing_element_ellipse.h"
#include "drawing/drawing_element_line.h"
#include "drawing/drawing_element_rectangle.h"
#include "drawing_test_support.h"

namespace orvant::velmora::modules::drawing {
namespace {

using commands::ChangingProcess;

// Takes an element through the steps of a first pointer press: created with the Created process,
// started by the board, activated at the given plane point, then updated. The board has to start
// pending elements before one is activated. The reference points to the board's element, so it
// must not outlive the fixture.
DrawingElement& Started(DrawingBoard& board, DrawingElementType type, Vec3 at) {
  DrawingElement* element = board.CreateDrawingElement(type, true, ChangingProcess::Created);
  board.StartPendingElements();
  element->ActivateElement(at);
  element->UpdateElement();
  return *element;
}

TEST(DrawingElement, SelectionKeepsAShapeChangeAndDeselectionKeepsADeletion) {
  BoardFixture fixture;
  DrawingElement& line = Started(fixture.board, DrawingElementType::Line, Vec3(0.0f));
  ASSERT_EQ(line.Process(), ChangingProcess::Geometry);  // its end handle is active from the start
  line.Select(line.Active_editing_point());
  // Selecting an element whose shape is being changed must not replace Geometry by Selected; only
  // the deselection afterwards returns it to Default.
  EXPECT_EQ(line.Process(), ChangingProcess::Geometry);
  line.Deselect();
  EXPECT_EQ(line.Process(), ChangingProcess::Default);
  line.Select(-1);
  EXPECT_EQ(line.Process(), ChangingProcess::Selected);
  line.Delete();
  // Deselecting normally resets the process, but after a deletion it must leave Deleted in place,
  // or the element would no longer count as removed.
  line.Deselect();
  EXPECT_EQ(line.Process(), ChangingProcess::Deleted);
  EXPECT_FALSE(line.State().activity);
  EXPECT_TRUE(line.StrokePaths(fixture.board.Camera()).empty());
}

TEST(DrawingElement, MarkersShowTheHandlesOfASelectedElementUnclamped) {
  BoardFixture fixture;
  DrawingBoard& board = fixture.board;
  auto& rectangle = dynamic_cast<DrawingElementRectangle&>(
      Started(board, DrawingElementType::Rectangle, Vec3(-0.1f, 0.1f, 0.0f)));
  EXPECT_TRUE(rectangle.Markers(board.Camera()).empty());  // not selected
  rectangle.Select(-1);
  rectangle.UpdateElement();
  const std::vector<HandleMarker> markers = rectangle.Markers(board.Camera());
  // The movement handle comes first, followed by the handles that edit the shape.
  ASSERT_EQ(markers.size(), 5u);
  EXPECT_EQ(markers[0].shape, MarkerShape::Movement_square);
  EXPECT_EQ(markers[1].shape, MarkerShape::Editing);
  // A rectangle has a size before any drag: its movement handle lies 0.05 to the right of and
  // below the starting point (-0.1, 0.1). Markers are given in screen pixels, hence the
  // conversion.
  EXPECT_NEAR(glm::distance(markers[0].screen_position, Pixel(-0.05f, 0.05f)), 0.0f, 1e-3f);

  auto& ellipse = dynamic_cast<DrawingElementEllipse&>(
      Started(board, DrawingElementType::Ellipse, Vec3(2.0f, 0.0f, 0.0f)));
  ellipse.Select(-1);
  ellipse.UpdateElement();
  const std::vector<HandleMarker> far = ellipse.Markers(board.Camera());
  ASSERT_EQ(far.size(), 2u);
  EXPECT_EQ(far[0].shape, MarkerShape::Movement_circle);
  EXPECT_GT(far[0].screen_position.x, board.Camera().viewport.x);  // off the picture, not clamped
}

TEST(DrawingElement, ErasingCollidersFollowTheLineWidth) {
  BoardFixture fixture;
  // Set before the curve is created, because a new element takes the board's current scale.
  fixture.board.Current_virtual_scale_element(3.0f);
  auto& curve = dynamic_cast<DrawingElementCurveMultiRendered&>(
      Started(fixture.board, DrawingElementType::Curve, Vec3(0.0f)));
  curve.ChangeShape(Vec3(0.1f, 0.0f, 0.0f));
  curve.ChangeShape(Vec3(0.2f, 0.05f, 0.0f));
  curve.UpdateElement();
  int erasing = 0;
  for (const SelectionCollider& collider : curve.Selection_colliders()) {
    // The curve also has colliders for other selection modes, whose width is not checked here.
    if (collider.selection_mode != SelectionMode::Erasing) continue;
    ++erasing;
    // With a scale of 3 the width of 0.015 works out at 0.005 per unit.
    EXPECT_NEAR(collider.width, 0.015f, 1e-6f);
  }
  // The three points (0, 0), (0.1, 0) and (0.2, 0.05) form two segments, with one erasing collider
  // each.
  EXPECT_EQ(erasing, 2);
}

TEST(DrawingElement, HitTestPrefersHandlesThenTheTopmostOutline) {
  BoardFixture fixture;
  DrawingBoard& board = fixture.board;
  auto& below =
      dynamic_cast<DrawingElementLine&>(Started(board, DrawingElementType::Line, Vec3(0.0f)));
  // Makes the first line run along the x axis from 0 to 0.3, so that the points tested below can
  // be placed relative to it.
  below.ChangeShape(Vec3(0.3f, 0.0f, 0.0f));
  below.UpdateElement();
  auto& above = dynamic_cast<DrawingElementLine&>(
      Started(board, DrawingElementType::Line, Vec3(0.1f, -0.1f, 0.0f)));
  above.ChangeShape(Vec3(0.1f, 0.1f, 0.0f));  // crosses the first line at (0.1, 0)
  above.UpdateElement();

  // Where the outlines cross, the later line lies on top.
  EXPECT_EQ(board.GetElementUnderPointer(Vec3(0.1f, 0.0f, 0.0f)).element, &above);
  // At the first line's end its handle is found, with the handle named.
  const ElementHit end = board.GetElementUnderPointer(Vec3(0.29f, 0.01f, 0.0f));
  // The point is about 0.014 from the end at (0.3, 0) and only 0.01 from the outline, yet the
  // handle wins over the nearer outline.
  EXPECT_EQ(end.element, &below);
  EXPECT_EQ(end.editing_point, below.Editing_point_end());
  // Along an outline no handle is named; off every outline nothing is found.
  EXPECT_EQ(board.GetElementUnderPointer(Vec3(0.2f, 0.01f, 0.0f)).editing_point, -1);
  // At least 0.14 away from both lines, the nearest point being the upper end of the second one at
  // (0.1, 0.1).
  EXPECT_EQ(board.GetElementUnderPointer(Vec3(0.2f, 0.2f, 0.0f)).element, nullptr);
}

}  // namespace
}  // namespace orvant::velmora::modules::drawing
