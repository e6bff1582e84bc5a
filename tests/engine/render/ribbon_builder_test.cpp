/*
 * Tests the step that turns a line item into a triangle strip with width, colours and normals.
 * Each path point yields a pair of vertices, 2i and 2i + 1, on either side of the path, and each
 * segment between points adds six indices. The width runs across the view direction or within a
 * fixed plane, depending on the alignment.
 */
#include "engine/render/ribbon_builder.h"

#include <gtest/gtest.h>

namespace velmora::engine::render {
namespace {

TEST(RibbonBuilder, ViewAlignedRibbonFacesCameraWithWidthAndGradient) {
  const std::vector<Vec3> points = {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}};
  LineItem line;
  line.points = points;
  line.start_width = 0.2f;
  line.end_width = 0.4f;
  line.start_color = Vec4(1, 0, 0, 1);
  line.end_color = Vec4(0, 0, 1, 1);
  RibbonGeometry out;
  BuildRibbon(line, Vec3(0, 0, -5), out);  // camera in front, looking along +Z

  // Three points give three pairs of vertices, and two segments give 2 x 6 indices.
  ASSERT_EQ(out.positions.size(), 6u);
  ASSERT_EQ(out.indices.size(), 12u);
  // Ribbon spans Y (perpendicular to the path and to the view ray).
  EXPECT_NEAR(glm::length(out.positions[0] - out.positions[1]), 0.2f, 1e-5f);
  // The middle point is halfway along, so its width is (0.2 + 0.4) / 2 = 0.3, and its colour below
  // is likewise an even mix of red and blue.
  EXPECT_NEAR(glm::length(out.positions[2] - out.positions[3]), 0.3f, 1e-5f);
  EXPECT_NEAR(glm::length(out.positions[4] - out.positions[5]), 0.4f, 1e-5f);
  EXPECT_NEAR(std::abs(out.positions[0].y - out.positions[1].y), 0.2f, 1e-5f);
  EXPECT_NEAR(out.positions[0].z, 0.0f, 1e-5f);
  EXPECT_EQ(out.colors[0], Vec4(1, 0, 0, 1));
  EXPECT_EQ(out.colors[2], Vec4(0.5f, 0, 0.5f, 1));
  EXPECT_EQ(out.colors[5], Vec4(0, 0, 1, 1));
  // The normal points back at the camera, which sits on the negative Z side.
  EXPECT_NEAR(glm::dot(out.normals[2], Vec3(0, 0, -1)), 1.0f, 1e-4f);
}

TEST(RibbonBuilder, FlatRibbonLiesInItsPlaneAndPerPointValuesWin) {
  const std::vector<Vec3> points = {{0, 0, 0}, {0, 0, 2}};
  const std::vector<float> widths = {0.5f, 1.0f};
  const std::vector<Vec4> colors = {{1, 1, 1, 1}, {0, 1, 0, 0.5f}};
  LineItem line;
  line.points = points;
  line.widths = widths;
  line.colors = colors;
  line.alignment = LineAlignment::Flat;
  line.plane_normal = axis::kUp;
  // The path is lifted to y = 1, and with an up-facing plane both edges must stay there, wherever
  // the camera is.
  line.local_to_world = glm::translate(Mat4(1.0f), Vec3(3, 1, 0));
  RibbonGeometry out;
  BuildRibbon(line, Vec3(0, 10, 0), out);
  ASSERT_EQ(out.positions.size(), 4u);
  for (const Vec3& p : out.positions) EXPECT_NEAR(p.y, 1.0f, 1e-5f);
  // Widths of 0.5 and 1.0 come from the per-point list and not from the line's start and end
  // widths.
  EXPECT_NEAR(std::abs(out.positions[0].x - out.positions[1].x), 0.5f, 1e-5f);
  EXPECT_NEAR(std::abs(out.positions[2].x - out.positions[3].x), 1.0f, 1e-5f);
  EXPECT_NEAR(out.positions[2].z, 2.0f, 1e-5f);
  EXPECT_EQ(out.colors[3], Vec4(0, 1, 0, 0.5f));
}

TEST(RibbonBuilder, DegenerateAndLoopedLines) {
  RibbonGeometry out;
  const std::vector<Vec3> one = {{0, 0, 0}};
  // Coincident points give the path no direction, so there is nothing to lay the width across.
  const std::vector<Vec3> same = {{1, 1, 1}, {1, 1, 1}};
  LineItem line;
  line.points = one;
  BuildRibbon(line, Vec3(0, 0, -5), out);
  line.points = same;
  BuildRibbon(line, Vec3(0, 0, -5), out);
  EXPECT_TRUE(out.indices.empty());

  const std::vector<Vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  line.points = square;
  line.loop = true;
  BuildRibbon(line, Vec3(0.5f, 0.5f, -5), out);
  EXPECT_EQ(out.indices.size(), 4u * 6u);  // four segments including the closing one
  // The first point is repeated to close the loop: (4 + 1) x 2 = 10 vertices, with pair 8 and 9
  // lying on the starting pair.
  EXPECT_EQ(out.positions.size(), 10u);
  // A closed ribbon's ends meet.
  EXPECT_NEAR(glm::length(out.positions[0] - out.positions[8]), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace velmora::engine::render
