#include "engine/render/stroke_tessellator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace velmora::engine::render {
namespace {

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// The coverage the stroke shader would compute at `point`: the edge distances
// interpolated over the triangle holding it (the largest where triangles meet or
// overlap); nullopt where no triangle reaches.
std::optional<float> CoverageAt(const StrokeGeometry& g, Vec2 point) {
  std::optional<float> best;
  for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
    const StrokeVertex& a = g.vertices[g.indices[i]];
    const StrokeVertex& b = g.vertices[g.indices[i + 1]];
    const StrokeVertex& c = g.vertices[g.indices[i + 2]];
    const float area = Cross(b.position - a.position, c.position - a.position);
    if (std::abs(area) < 1e-9f) continue;
    const float u = Cross(c.position - b.position, point - b.position) / area;
    const float v = Cross(a.position - c.position, point - c.position) / area;
    const float w = 1.0f - u - v;
    constexpr float kSlack = -1e-5f;
    if (u < kSlack || v < kSlack || w < kSlack) continue;
    const float coverage = StrokeCoverage(a.edge * u + b.edge * v + c.edge * w);
    best = best ? std::max(*best, coverage) : coverage;
  }
  return best;
}

float Coverage(const StrokeGeometry& g, Vec2 point) { return CoverageAt(g, point).value_or(0.0f); }

StrokeGeometry Tessellate(const StrokePath& path) {
  StrokeGeometry out;
  TessellateStroke(path, out);
  return out;
}

StrokePath Line(std::vector<Vec2> points, float width, bool closed = false) {
  StrokePath path;
  path.points = std::move(points);
  path.width = width;
  path.closed = closed;
  return path;
}

void ExpectSane(const StrokeGeometry& g, Vec2 low, Vec2 high) {
  ASSERT_EQ(g.indices.size() % 3, 0u);
  for (uint32_t index : g.indices) ASSERT_LT(index, g.vertices.size());
  for (const StrokeVertex& v : g.vertices) {
    EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
    EXPECT_TRUE(std::isfinite(v.edge.x) && std::isfinite(v.edge.y) && std::isfinite(v.edge.z) &&
                std::isfinite(v.edge.w));
    EXPECT_GE(v.position.x, low.x);
    EXPECT_GE(v.position.y, low.y);
    EXPECT_LE(v.position.x, high.x);
    EXPECT_LE(v.position.y, high.y);
  }
}

TEST(StrokeTessellator, TwoPointSectionIsOneQuadWithSmoothSidesAndButtCapsAtTheEnds) {
  const StrokeGeometry g = Tessellate(Line({{10, 10}, {50, 10}}, 4.0f));
  EXPECT_EQ(g.vertices.size(), 4u);
  EXPECT_EQ(g.indices.size(), 6u);
  ExpectSane(g, {9.5f, 7.5f}, {50.5f, 12.5f});

  struct Case {
    Vec2 point;
    float coverage;
  };
  // Half width 2: the nominal edges at y = 8 and 12 and x = 10 and 50 are where
  // coverage is one half, over a one-pixel ramp.
  const Case cases[] = {
      {{30, 10}, 1.0f}, {{30, 11.5f}, 1.0f},   {{30, 12}, 0.5f},    {{30, 12.4f}, 0.1f},
      {{30, 8}, 0.5f},  {{10, 10}, 0.5f},      {{10.5f, 10}, 1.0f}, {{9.75f, 10}, 0.25f},
      {{50, 10}, 0.5f}, {{50.25f, 10}, 0.25f}, {{10, 12}, 0.25f},   {{49.5f, 8.5f}, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Coverage(g, c.point), c.coverage, 1e-4f) << c.point.x << ", " << c.point.y;
  }
  // Nothing reaches past the ramp.
  for (Vec2 outside : {Vec2(9.4f, 10), Vec2(50.6f, 10), Vec2(30, 12.6f), Vec2(30, 7.4f)}) {
    EXPECT_FALSE(CoverageAt(g, outside).has_value()) << outside.x << ", " << outside.y;
  }
}

TEST(StrokeTessellator, ButtCapsEndAtTheEndPointsOfASlantedSection) {
  const Vec2 start(5, 7), end(35, 47);  // length 50
  const Vec2 d = glm::normalize(end - start);
  const Vec2 n(-d.y, d.x);
  const StrokeGeometry g = Tessellate(Line({start, end}, 6.0f));
  EXPECT_NEAR(Coverage(g, start), 0.5f, 1e-4f);
  EXPECT_NEAR(Coverage(g, end), 0.5f, 1e-4f);
  EXPECT_NEAR(Coverage(g, end - d * 0.5f), 1.0f, 1e-4f);
  EXPECT_NEAR(Coverage(g, start + n * 3.0f), 0.25f, 1e-4f);  // the corner: half of a half
  EXPECT_NEAR(Coverage(g, (start + end) * 0.5f - n * 3.0f), 0.5f, 1e-4f);
  EXPECT_FALSE(CoverageAt(g, end + d * 0.6f).has_value());
  EXPECT_FALSE(CoverageAt(g, start - d * 0.6f).has_value());
}

float DistanceToPath(const std::vector<Vec2>& points, Vec2 q) {
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Vec2 a = points[i], b = points[i + 1];
    const float t = glm::clamp(glm::dot(q - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
    best = std::min(best, glm::distance(q, a + (b - a) * t));
  }
  return best;
}

TEST(StrokeTessellator, JoinsMiterUpToTheLimitAndBevelBeyond) {
  struct Case {
    float turn_degrees;  // how far the path turns at the joint
    float miter_limit;
    bool miter;
    float length = 60.0f;  // of both segments
  };
  const Case cases[] = {
      {0.0f, 4.0f, true},                                 // collinear
      {90.0f, 4.0f, true},                                // right angle: miter 1.41 widths
      {150.0f, 4.0f, true},                               // 30 degrees between the segments: 3.86
      {152.0f, 4.0f, false},                              // 28 degrees: 4.13
      {160.0f, 4.0f, false},                              // 20 degrees: 5.76
      {160.0f, 6.0f, true},       {-120.0f, 4.0f, true},  // turning the other way
      {-165.0f, 4.0f, false},     {180.0f, 4.0f, false},  // straight back
      {90.0f, 4.0f, true, 2.5f},   // the inner corner just fits on the capped segments
      {90.0f, 4.0f, false, 2.4f},  // it would not: bevelled rather than folded
  };
  const float width = 4.0f;
  const float w = width * 0.5f + kStrokeFeather;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn_degrees);
    const Vec2 joint(100, 100);
    const float turn = glm::radians(c.turn_degrees);
    const Vec2 out_direction(std::cos(turn), std::sin(turn));
    StrokePath path =
        Line({joint - Vec2(c.length, 0), joint, joint + out_direction * c.length}, width);
    path.miter_limit = c.miter_limit;
    const StrokeGeometry g = Tessellate(path);
    ExpectSane(g, Vec2(30), Vec2(170));
    const float cos_half = std::cos(turn * 0.5f);
    const float tip = w / std::abs(cos_half);
    if (c.miter) {
      // The outer corner reaches the miter tip; the corner of the nominal edges
      // (half a pixel inside the tip) is half covered.
      const Vec2 a_normal(0, 1), b_normal(-out_direction.y, out_direction.x);
      const Vec2 bisector = glm::normalize(a_normal + b_normal);
      const float outer = c.turn_degrees > 0.0f ? -1.0f : 1.0f;
      float to_tip = 1e9f;
      for (const StrokeVertex& v : g.vertices) {
        to_tip = std::min(to_tip, glm::distance(v.position, joint + bisector * (outer * tip)));
      }
      EXPECT_LT(to_tip, 1e-3f);
      const Vec2 nominal_corner = joint + bisector * (outer * (width * 0.5f) / cos_half);
      EXPECT_NEAR(Coverage(g, nominal_corner), 0.5f, 1e-3f);
      EXPECT_TRUE(CoverageAt(g, joint + bisector * (outer * (tip - 0.05f))).has_value());
    } else {
      // Bevelled: no vertex is farther from the path than the corners of the caps.
      for (const StrokeVertex& v : g.vertices) {
        EXPECT_LE(DistanceToPath(path.points, v.position), std::hypot(w, kStrokeFeather) + 1e-3f);
      }
    }
    EXPECT_NEAR(Coverage(g, joint), 1.0f, 1e-4f);
    // Both segments are whole a little way from the joint.
    EXPECT_NEAR(Coverage(g, joint - Vec2(c.length / 3, 0)), 1.0f, 1e-4f);
    EXPECT_NEAR(Coverage(g, joint + out_direction * (c.length / 3)), 1.0f, 1e-4f);
  }
}

TEST(StrokeTessellator, RightAngleMiterSharesItsCornerVertices) {
  const StrokeGeometry g = Tessellate(Line({{0, 0}, {20, 0}, {20, 20}}, 4.0f));
  EXPECT_EQ(g.vertices.size(), 6u);  // two a point: no overlap to blend twice at the corner
  EXPECT_EQ(g.indices.size(), 12u);
  EXPECT_NEAR(Coverage(g, {22, -2}), 0.5f, 1e-4f);  // outer corner of the nominal edges
  EXPECT_NEAR(Coverage(g, {21.5f, -1.5f}), 1.0f, 1e-4f);
  EXPECT_NEAR(Coverage(g, {22.25f, -2.25f}), 0.25f, 1e-4f);
  EXPECT_NEAR(Coverage(g, {18, 2}), 0.5f, 1e-4f);  // inner corner
  EXPECT_FALSE(CoverageAt(g, {22.6f, -2.6f}).has_value());
}

TEST(StrokeTessellator, ClosedLoopJoinsItsEndsWithoutCaps) {
  const std::vector<Vec2> square = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  const StrokeGeometry g = Tessellate(Line(square, 2.0f, true));
  EXPECT_EQ(g.vertices.size(), 8u);
  EXPECT_EQ(g.indices.size(), 24u);
  for (const StrokeVertex& v : g.vertices) {
    EXPECT_EQ(v.edge.z, kStrokeFar);
    EXPECT_EQ(v.edge.w, kStrokeFar);
  }
  // Every corner is mitered, the first one included.
  for (Vec2 corner : {Vec2(-1, -1), Vec2(21, -1), Vec2(21, 21), Vec2(-1, 21)}) {
    EXPECT_NEAR(Coverage(g, corner), 0.5f, 1e-4f) << corner.x << ", " << corner.y;
  }
  EXPECT_NEAR(Coverage(g, {0, 0}), 1.0f, 1e-4f);
  EXPECT_NEAR(Coverage(g, {0, 10}), 1.0f, 1e-4f);
  EXPECT_FALSE(CoverageAt(g, {10, 10}).has_value());

  // A last point repeating the first closes the same loop.
  std::vector<Vec2> repeated = square;
  repeated.push_back(square[0]);
  EXPECT_EQ(Tessellate(Line(repeated, 2.0f, true)).vertices.size(), 8u);
  // Open, the same points end in caps at the first and last point.
  const StrokeGeometry open = Tessellate(Line(square, 2.0f));
  EXPECT_NEAR(Coverage(open, {0, 0}), 0.5f, 1e-4f);
  EXPECT_NEAR(Coverage(open, {0, 20}), 0.5f, 1e-4f);
  EXPECT_NEAR(Coverage(open, {20, 20}), 1.0f, 1e-4f);
  EXPECT_NEAR(Coverage(open, {21, 21}), 0.5f, 1e-4f);  // mitered
}

TEST(StrokeTessellator, CollinearPointsMakeAStraightRibbon) {
  const StrokeGeometry g = Tessellate(Line({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 4.0f));
  EXPECT_EQ(g.vertices.size(), 8u);
  for (const StrokeVertex& v : g.vertices) EXPECT_NEAR(std::abs(v.position.y), 2.5f, 1e-5f);
  for (float x : {1.0f, 9.9f, 10.0f, 15.0f, 20.0f, 29.0f}) {
    EXPECT_NEAR(Coverage(g, {x, 0}), 1.0f, 1e-4f);
    EXPECT_NEAR(Coverage(g, {x, 1.9f}), 0.6f, 1e-4f);
  }
}

TEST(StrokeTessellator, ZeroLengthRepeatedAndBrokenPointsDrawSafely) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Nothing to draw.
  for (const StrokePath& path :
       {Line({}, 4.0f), Line({{5, 5}}, 4.0f), Line({{5, 5}, {5, 5}}, 4.0f),
        Line({{5, 5}, {5, 5}, {5, 5}}, 4.0f, true), Line({{5, 5}, {nan, 3}}, 4.0f),
        Line({{0, 0}, {9, 0}}, 0.0f), Line({{0, 0}, {9, 0}}, -2.0f), Line({{0, 0}, {9, 0}}, nan),
        Line({{0, 0}, {9, 0}}, inf)}) {
    EXPECT_TRUE(Tessellate(path).indices.empty());
  }
  // Repeated and broken points are skipped: the same ribbon as without them.
  const StrokeGeometry plain = Tessellate(Line({{0, 0}, {10, 0}, {10, 10}}, 4.0f));
  for (const StrokePath& path :
       {Line({{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 10}}, 4.0f),
        Line({{0, 0}, {1e-5f, 0}, {10, 0}, {10, 10}, {10, 10}}, 4.0f),
        Line({{0, 0}, {nan, 0}, {10, 0}, {inf, 2}, {10, 10}, {3, -inf}}, 4.0f)}) {
    const StrokeGeometry g = Tessellate(path);
    ASSERT_EQ(g.vertices.size(), plain.vertices.size());
    for (size_t i = 0; i < g.vertices.size(); ++i) {
      EXPECT_NEAR(glm::distance(g.vertices[i].position, plain.vertices[i].position), 0.0f, 1e-4f);
    }
  }
  // Straight back, a spike of many tiny steps, a closed path of two points: no
  // NaN, nothing reaching away from the points.
  const StrokePath awkward[] = {
      Line({{0, 0}, {10, 0}, {0, 0}}, 4.0f),
      Line({{0, 0}, {10, 0}, {10.002f, 0.002f}, {10.004f, 0}, {20, 0}}, 4.0f),
      Line({{0, 0}, {10, 0}}, 4.0f, true),
      Line({{0, 0}, {10, 0}, {0, 0.001f}, {10, 0.002f}}, 4.0f),
  };
  for (const StrokePath& path : awkward) {
    const StrokeGeometry g = Tessellate(path);
    EXPECT_FALSE(g.indices.empty());
    ExpectSane(g, Vec2(-2.6f), Vec2(22.6f, 2.6f));
  }
}

TEST(StrokeTessellator, ThinStrokesFadeInsteadOfThinning) {
  StrokePath path = Line({{0, 0}, {10, 0}}, 0.5f);
  path.color = Vec4(1, 0.5f, 0, 0.8f);
  const StrokeGeometry g = Tessellate(path);
  ASSERT_EQ(g.vertices.size(), 4u);
  EXPECT_EQ(g.vertices[0].color, (std::array<uint8_t, 4>{255, 128, 0, 102}));  // 0.8 × 0.5
  EXPECT_NEAR(Coverage(g, {5, 0}), 1.0f, 1e-4f);                               // drawn a pixel wide
  EXPECT_NEAR(Coverage(g, {5, 0.5f}), 0.5f, 1e-4f);
}

TEST(StrokeTessellator, SectionsThatContinueOneAnotherAreOneRibbon) {
  const std::vector<Vec2> curve = {{0, 0}, {10, 0}, {20, 4}, {20, 4}, {30, 4}, {40, 0}};
  std::vector<StrokePath> sections;
  for (size_t i = 0; i + 1 < curve.size(); ++i)
    sections.push_back(Line({curve[i], curve[i + 1]}, 6.0f));
  StrokeTessellator tessellator;
  StrokeGeometry chained;
  tessellator.AppendAll(sections, chained);
  const StrokeGeometry polyline = Tessellate(Line(curve, 6.0f));
  ASSERT_EQ(chained.vertices.size(), polyline.vertices.size());
  for (size_t i = 0; i < chained.vertices.size(); ++i) {
    EXPECT_EQ(chained.vertices[i].position, polyline.vertices[i].position);
  }
  // No seam where two sections meet: fully covered, as inside a section.
  for (Vec2 joint : {Vec2(10, 0), Vec2(20, 4), Vec2(30, 4)}) {
    EXPECT_NEAR(Coverage(chained, joint), 1.0f, 1e-4f);
  }

  // A change of style or a gap starts a new ribbon with caps of its own.
  struct Case {
    const char* what;
    StrokePath second;
  };
  StrokePath other_colour = Line({{10, 0}, {20, 0}}, 6.0f);
  other_colour.color = Vec4(1, 0, 0, 1);
  StrokePath filled = Line({{10, 0}, {20, 0}, {15, 10}}, 6.0f);
  filled.filled = true;
  const Case cases[] = {
      {"colour", other_colour},
      {"width", Line({{10, 0}, {20, 0}}, 5.0f)},
      {"gap", Line({{10.01f, 0}, {20, 0}}, 6.0f)},
      {"closed", Line({{10, 0}, {20, 0}, {15, 10}}, 6.0f, true)},
      {"filled", filled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<StrokePath> two = {Line({{0, 0}, {10, 0}}, 6.0f), c.second};
    StrokeGeometry separate;
    tessellator.AppendAll(two, separate);
    StrokeGeometry expected = Tessellate(two[0]);
    TessellateStroke(two[1], expected);
    EXPECT_EQ(separate.vertices.size(), expected.vertices.size());
    EXPECT_EQ(separate.indices, expected.indices);
  }
}

// Even-odd point-in-polygon.
bool Inside(const std::vector<Vec2>& polygon, Vec2 q) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Vec2 a = polygon[i], b = polygon[j];
    if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

float DistanceToOutline(const std::vector<Vec2>& polygon, Vec2 q) {
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
    const float t = glm::clamp(glm::dot(q - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
    best = std::min(best, glm::distance(q, a + (b - a) * t));
  }
  return best;
}

TEST(StrokeTessellator, FilledPolygonsCoverTheirInsideWithSmoothEdges) {
  const std::vector<std::vector<Vec2>> polygons = {
      {{0, 0}, {30, 0}, {30, 20}, {0, 20}},                  // rectangle
      {{0, 0}, {30, 0}, {30, 8}, {8, 8}, {8, 30}, {0, 30}},  // L
      {{15, 0},
       {19, 11},
       {30, 11},
       {21, 18},
       {25, 30},
       {15, 22},
       {5, 30},
       {9, 18},
       {0, 11},
       {11, 11}},                                                       // star
      {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 30}, {15, 5}, {0, 30}},  // collinear, deep notch
  };
  for (size_t which = 0; which < polygons.size(); ++which) {
    for (bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "polygon " << which << (reversed ? " clockwise" : ""));
      std::vector<Vec2> polygon = polygons[which];
      if (reversed) std::reverse(polygon.begin(), polygon.end());
      StrokePath path;
      path.points = polygon;
      path.filled = true;
      const StrokeGeometry g = Tessellate(path);
      ExpectSane(g, Vec2(-2), Vec2(32));
      int checked = 0;
      for (float y = -2.25f; y < 32; y += 0.5f) {
        for (float x = -2.25f; x < 32; x += 0.5f) {
          const Vec2 q(x, y);
          if (DistanceToOutline(polygon, q) < 2.0f) continue;  // mitered ramps at sharp tips
          ++checked;
          EXPECT_NEAR(Coverage(g, q), Inside(polygon, q) ? 1.0f : 0.0f, 1e-4f) << x << ", " << y;
        }
      }
      EXPECT_GT(checked, 1000);
    }
  }
  // An edge half covered on its line, with a one-pixel ramp.
  StrokePath square;
  square.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  square.filled = true;
  const StrokeGeometry g = Tessellate(square);
  EXPECT_NEAR(Coverage(g, {10, 5}), 0.5f, 1e-4f);
  EXPECT_NEAR(Coverage(g, {10.25f, 5}), 0.25f, 1e-4f);
  EXPECT_NEAR(Coverage(g, {9.5f, 5}), 1.0f, 1e-4f);
  EXPECT_FALSE(CoverageAt(g, {10.6f, 5}).has_value());
}

TEST(StrokeTessellator, DegenerateFillsDrawNothingOrStaySane) {
  for (const std::vector<Vec2>& points : std::vector<std::vector<Vec2>>{
           {}, {{1, 1}, {5, 5}}, {{0, 0}, {10, 0}, {20, 0}}, {{3, 3}, {3, 3}, {3, 3}, {3, 3}}}) {
    StrokePath path;
    path.points = points;
    path.filled = true;
    EXPECT_TRUE(Tessellate(path).indices.empty());
  }
  // A bow tie crosses itself: it is not a simple polygon, but it must not hang,
  // crash or spike.
  StrokePath bow;
  bow.points = {{0, 0}, {20, 20}, {20, 0}, {0, 10}};
  bow.filled = true;
  const StrokeGeometry g = Tessellate(bow);
  EXPECT_FALSE(g.indices.empty());
  ExpectSane(g, Vec2(-3), Vec2(23));
}

}  // namespace
}  // namespace velmora::engine::render
