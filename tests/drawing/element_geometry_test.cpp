// The shapes the elements make from touches: angles across ±180°, the snapping
// windows of rectangle and ellipse, minimum and collapsed shapes, the arrowhead.

#include <gtest/gtest.h>

#include <cmath>

#include "drawing/drawing_element_angle.h"
#include "drawing/drawing_element_ellipse.h"
#include "drawing/drawing_element_line.h"
#include "drawing/drawing_element_rectangle.h"
#include "drawing_test_support.h"

namespace orvant::velmora::modules::drawing {
namespace {

using commands::ChangingProcess;

Vec3 Ray(float degrees, float length) {
  const float r = degrees * ::velmora::engine::kDegToRad;
  return {length * std::cos(r), length * std::sin(r), 0.0f};
}

// A started element activated at `at` (a world point of the plane).
template <class T>
T& Make(DrawingBoard& board, DrawingElementType type, Vec3 at = Vec3(0.0f)) {
  DrawingElement* element = board.CreateDrawingElement(type, true, ChangingProcess::Created);
  board.StartPendingElements();
  element->ActivateElement(at);
  element->UpdateElement();
  return dynamic_cast<T&>(*element);
}

// The angle with rays at the given directions, by dragging both ends.
DrawingElementAngleMeasured& Angle(DrawingBoard& board, float first, float second) {
  auto& angle = Make<DrawingElementAngleMeasured>(board, DrawingElementType::Angle_measured);
  angle.Active_editing_point(angle.Editing_point_end_first());
  angle.ChangeShape(Ray(first, 0.2f));
  angle.Active_editing_point(angle.Editing_point_end_second());
  angle.ChangeShape(Ray(second, 0.2f));
  angle.UpdateElement();
  return angle;
}

struct AngleCase {
  float first;
  float second;
  float sweep;  // of the arc, signed
  int value;    // the label
};

class AngleAcross180 : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleAcross180, ArcTakesTheSmallerWayAndTheLabelItsCeiling) {
  const AngleCase& c = GetParam();
  BoardFixture fixture;
  const DrawingElementAngleMeasured& angle = Angle(fixture.board, c.first, c.second);
  const DrawingElementArc& arc = *angle.Angle_arc();
  EXPECT_NEAR(arc.Sweep(), c.sweep, 1e-3f);
  EXPECT_EQ(arc.ArcPoints().size(),
            static_cast<std::size_t>(std::abs(c.sweep) + 1e-3f) + 1);  // one point per degree
  EXPECT_EQ(angle.Angle_value(), c.value);
  EXPECT_EQ(angle.OverlayTexts(fixture.board.Camera())[0].text, std::to_string(c.value));
  // The arc runs from the first ray's direction to the second's.
  const std::vector<Vec3> points = arc.ArcPoints();
  EXPECT_NEAR(glm::distance(points.front(), Ray(c.first, 0.1f)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::distance(points.back(), Ray(c.second, 0.1f)), 0.0f, 1e-4f);
  // The label sits beyond the middle of the arc.
  const Vec3 bisector = angle.Bisector();
  const Vec3 middle = glm::normalize(points[points.size() / 2]);
  if (points.size() > 2) {
    EXPECT_GT(glm::dot(bisector, middle), 0.99f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Angles, AngleAcross180,
    ::testing::Values(AngleCase{170.0f, -170.0f, 20.0f, 20}, AngleCase{-170.0f, 170.0f, -20.0f, 20},
                      AngleCase{179.0f, -179.0f, 2.0f, 2}, AngleCase{10.0f, 80.0f, 70.0f, 70},
                      AngleCase{80.0f, 10.0f, -70.0f, 70}, AngleCase{0.0f, 44.2f, 44.2f, 45},
                      AngleCase{0.0f, -44.2f, -44.2f, 45}, AngleCase{-90.0f, 90.0f, 180.0f, 180},
                      AngleCase{30.0f, 30.0f, 0.0f, 0}));

TEST(AngleGeometry, OppositeOrUnshapedRaysStillPlaceTheLabel) {
  BoardFixture fixture;
  // Opposite rays: the bisector has no direction; the label goes to the arc's middle.
  const DrawingElementAngleMeasured& opposite = Angle(fixture.board, 0.0f, 180.0f);
  const Vec3 b = opposite.Bisector();
  EXPECT_NEAR(std::abs(b.y), 1.0f, 1e-4f);
  // A fresh angle's first ray has no length.
  auto& fresh =
      Make<DrawingElementAngleMeasured>(fixture.board, DrawingElementType::Angle_measured);
  const std::vector<OverlayText> label = fresh.OverlayTexts(fixture.board.Camera());
  ASSERT_EQ(label.size(), 1u);
  EXPECT_TRUE(std::isfinite(label[0].anchored_position.x) &&
              std::isfinite(label[0].anchored_position.y));
  EXPECT_EQ(label[0].text, "0");
  // The label is as wide as its glyphs measure, with room to spare: it never wraps.
  const int font_size = label[0].font_size;
  EXPECT_GT(label[0].size.x, fixture.board.Glyph_measure()(U'0', font_size).x);
  const std::vector<OverlayText> wide = opposite.OverlayTexts(fixture.board.Camera());
  EXPECT_EQ(wide[0].text, "180");
  EXPECT_GT(wide[0].size.x, 3.0f * fixture.board.Glyph_measure()(U'0', font_size).x);
}

struct SnapCase {
  float degrees_below;  // of the dragged corner or handle
  bool snaps;
};

class SymmetricSnapping : public ::testing::TestWithParam<SnapCase> {};

TEST_P(SymmetricSnapping, RectangleSquaresInsideTheWindowOnly) {
  BoardFixture fixture;
  auto& rect = Make<DrawingElementRectangle>(fixture.board, DrawingElementType::Rectangle);
  const Vec3 corner = Ray(-GetParam().degrees_below, 0.3f);
  rect.ChangeShape(corner);
  const RectangleState& s = rect.Rectangle_state();
  EXPECT_EQ(rect.Square_mark_shown(), GetParam().snaps);
  if (GetParam().snaps) {
    const float side = 0.5f * (std::abs(corner.x) + std::abs(corner.y));
    EXPECT_NEAR(s.Width, side, 1e-5f);
    EXPECT_NEAR(s.Height, side, 1e-5f);
  } else {
    EXPECT_NEAR(s.Width, corner.x, 1e-5f);
    EXPECT_NEAR(s.Height, -corner.y, 1e-5f);
  }
  EXPECT_EQ(s.position, Vec3(0.0f, 0.0f, 0.1f));  // the left-top corner stays
}

TEST_P(SymmetricSnapping, EllipseBecomesACircleInsideTheWindowOnly) {
  BoardFixture fixture;
  auto& ellipse = Make<DrawingElementEllipse>(fixture.board, DrawingElementType::Ellipse);
  const float before = glm::length(ellipse.Ellipse_state().Local_additional_semi_axle_vector);
  ellipse.ChangeShape(Ray(-GetParam().degrees_below, 0.2f));
  const EllipseState& s = ellipse.Ellipse_state();
  EXPECT_EQ(ellipse.Circle_mark_shown(), GetParam().snaps);
  EXPECT_NEAR(glm::length(s.Local_additional_semi_axle_vector), GetParam().snaps ? 0.2f : before,
              1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Windows, SymmetricSnapping,
                         ::testing::Values(SnapCase{44.0f, true}, SnapCase{39.0f, false},
                                           SnapCase{40.5f, true}, SnapCase{49.5f, true},
                                           SnapCase{51.0f, false}, SnapCase{60.0f, false}));

TEST(RectangleGeometry, NeverSmallerThanTheMinimumNorFlipped) {
  BoardFixture fixture;
  auto& rect = Make<DrawingElementRectangle>(fixture.board, DrawingElementType::Rectangle);
  rect.ChangeShape(Vec3(-0.3f, 0.2f, 0.0f));  // right-bottom to the upper left of the origin
  EXPECT_FLOAT_EQ(rect.Rectangle_state().Width, 0.1f);
  EXPECT_FLOAT_EQ(rect.Rectangle_state().Height, 0.1f);
  EXPECT_EQ(rect.Position(), Vec3(0.0f, 0.0f, 0.1f));

  // The left-top corner pulled in keeps the right-bottom corner where it was.
  rect.ChangeShape(Vec3(0.4f, -0.3f, 0.0f));
  rect.Active_editing_point(rect.Editing_point_corner(DrawingElementRectangle::Left_top));
  rect.ChangeShape(Vec3(0.1f, -0.1f, 0.0f));
  rect.UpdateElement();
  const Vec3 right_bottom =
      rect.EditingPointWorld(rect.Editing_point_corner(DrawingElementRectangle::Right_bottom));
  EXPECT_NEAR(right_bottom.x, 0.4f, 1e-5f);
  EXPECT_NEAR(right_bottom.y, -0.3f, 1e-5f);
}

TEST(EllipseGeometry, StretchesFromItsCircleAndCollapsesOntoItsCentre) {
  BoardFixture fixture;
  auto& ellipse = Make<DrawingElementEllipse>(fixture.board, DrawingElementType::Ellipse);
  const EllipseState& s = ellipse.Ellipse_state();
  EXPECT_NEAR(glm::length(s.Local_main_semi_axle_vector), 0.01f, 1e-6f);
  EXPECT_NEAR(glm::length(s.Local_additional_semi_axle_vector), 0.01f, 1e-6f);

  ellipse.ChangeShape(Vec3(0.2f, 0.0f, 0.0f));  // horizontally right: thin
  ellipse.UpdateElement();
  std::vector<Vec3> points = ellipse.EllipsePoints();
  EXPECT_EQ(points.size(), 361u);
  EXPECT_NEAR(points[0].x, 0.2f, 1e-5f);
  EXPECT_NEAR(points[90].y, 0.01f, 1e-5f);

  ellipse.ChangeShape(Ray(-45.0f, 0.15f));      // onto the diagonal: a circle
  ellipse.ChangeShape(Vec3(0.3f, 0.0f, 0.0f));  // then stretched: keeps that circle's radius
  EXPECT_NEAR(glm::length(s.Local_additional_semi_axle_vector), 0.15f, 1e-5f);

  ellipse.ChangeShape(Vec3(0.004f, 0.003f, 0.0f));  // closer than the minimum: pushed out
  EXPECT_NEAR(glm::length(s.Local_main_semi_axle_vector), 0.01f, 1e-6f);
  EXPECT_NEAR(s.Local_main_semi_axle_vector.x, 0.008f, 1e-6f);

  ellipse.ChangeShape(Vec3(0.0f));  // exactly onto the centre: a segment along the other axis
  ellipse.UpdateElement();
  points = ellipse.EllipsePoints();
  for (const Vec3& p : points) EXPECT_NEAR(p.x, 0.0f, 1e-6f);
  EXPECT_NEAR(points[90].y, 0.15f, 1e-5f);
}

TEST(ArrowGeometry, BarbsFollowTheWidthAndAShaftOfNoLengthStillHasAHead) {
  BoardFixture fixture;
  fixture.board.Current_virtual_scale_element(2.0f);
  auto& arrow = Make<DrawingElementArrow>(fixture.board, DrawingElementType::Arrow);
  arrow.ChangeShape(Vec3(0.0f, 0.3f, 0.0f));
  std::array<Vec3, 3> head = arrow.ArrowheadPoints();
  EXPECT_NEAR(glm::distance(head[0], head[1]), 0.06f, 1e-6f);
  EXPECT_NEAR(glm::distance(head[2], head[1]), 0.06f, 1e-6f);
  const float opening =
      std::acos(glm::dot(glm::normalize(head[0] - head[1]), glm::normalize(head[2] - head[1])));
  EXPECT_NEAR(opening * ::velmora::engine::kRadToDeg, 60.0f, 1e-3f);
  EXPECT_LT(head[0].y, head[1].y);  // the barbs point back down the shaft

  arrow.ChangeShape(Vec3(0.0f, 0.0f, 0.0f));  // the end onto the start
  head = arrow.ArrowheadPoints();
  for (const Vec3& p : head) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_NEAR(glm::distance(head[0], head[1]), 0.06f, 1e-6f);
}

TEST(LineGeometry, DraggedByItsStartKeepsLengthAndDirection) {
  BoardFixture fixture;
  auto& line = Make<DrawingElementLine>(fixture.board, DrawingElementType::Line);
  EXPECT_EQ(line.Line_state().Local_end_position, Vec3(0.1f, 0.0f, 0.0f));  // a tap's segment
  line.ChangeShape(Vec3(0.2f, 0.1f, 0.0f));
  line.Active_editing_point(line.Editing_point_start());
  line.ChangeShape(Vec3(-0.3f, -0.2f, 0.0f));
  EXPECT_EQ(line.Position(), Vec3(-0.3f, -0.2f, 0.1f));
  EXPECT_EQ(line.Line_state().Local_end_position, Vec3(0.2f, 0.1f, 0.0f));
}

}  // namespace
}  // namespace orvant::velmora::modules::drawing
