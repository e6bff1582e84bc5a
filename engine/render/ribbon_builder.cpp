/*
 * Turns one polyline into a triangle strip's worth of indexed quads, appended to whatever the
 * output already holds. Points go to world space first and near-duplicates drop out, which keeps
 * the later normalisations away from zero-length segments. Distances along the cleaned path then
 * drive the gradient, the width and u. Each kept point finally gets a tangent, a facing normal and
 * a side vector, and emits a left and a right vertex.
 */
#include "engine/render/ribbon_builder.h"

#include <algorithm>
#include <cmath>

namespace velmora::engine::render {

void RibbonGeometry::Clear() {
  positions.clear();
  colors.clear();
  uvs.clear();
  normals.clear();
  indices.clear();
}

namespace {

Vec4 LerpColor(Vec4 a, Vec4 b, float t) { return a + (b - a) * t; }

// Any unit vector perpendicular to `v`.
Vec3 Perpendicular(Vec3 v) {
  const Vec3 other = std::abs(v.y) < 0.9f ? axis::kUp : axis::kRight;
  return glm::normalize(glm::cross(other, v));
}

}  // namespace

void BuildRibbon(const LineItem& line, Vec3 camera_position, RibbonGeometry& out) {
  // World-space points with their source index (colours and widths follow the source).
  struct Point {
    Vec3 position;
    size_t source;
  };
  std::vector<Point> points;
  points.reserve(line.points.size() + 1);
  for (size_t i = 0; i < line.points.size(); ++i) {
    const Vec3 p = Vec3(line.local_to_world * Vec4(line.points[i], 1.0f));
    // Compared with the last point kept, not the last one read. The kept point remembers its
    // source index, so per-point widths and colours still line up after a skip.
    if (!points.empty() && glm::length(p - points.back().position) < 1e-6f) continue;
    points.push_back({p, i});
  }
  // The closing point is a copy of the first, source index 0 included, so it takes the first entry
  // of widths and colors. A path that already ends where it starts gets no second copy.
  if (line.loop && points.size() > 2 &&
      glm::length(points.front().position - points.back().position) >= 1e-6f) {
    points.push_back(points.front());
  }
  if (points.size() < 2) return;

  // Width and colour are laid out by distance along the path.
  std::vector<float> distance(points.size(), 0.0f);
  for (size_t i = 1; i < points.size(); ++i) {
    distance[i] = distance[i - 1] + glm::length(points[i].position - points[i - 1].position);
  }
  // The floor keeps the division by total below away from zero.
  const float total = std::max(distance.back(), 1e-6f);
  // Counts the closing point: a triangle has 4 entries here.
  const bool closed = line.loop && points.size() > 3;

  const Vec3 plane_normal =
      glm::length(line.plane_normal) > 1e-6f ? glm::normalize(line.plane_normal) : axis::kForward;
  const uint32_t base = static_cast<uint32_t>(out.positions.size());
  Vec3 previous_side{0.0f};
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec3 p = points[i].position;
    Vec3 tangent;
    if (i == 0) {
      // On a closed path the first and last entries are the same place. Both use the direction
      // from the last-but-one point to the second, so their edges meet at the seam.
      tangent =
          closed ? points[1].position - points[points.size() - 2].position : points[1].position - p;
    } else if (i + 1 == points.size()) {
      tangent = closed ? points[1].position - points[i - 1].position : p - points[i - 1].position;
    } else {
      // Unit directions are summed so that a long segment does not outweigh a short one: (3,0,0)
      // then (0,1,0) gives (1,1,0), halfway round the corner. Opposite directions cancel to zero,
      // which could not be normalised.
      tangent =
          glm::normalize(points[i + 1].position - p) + glm::normalize(p - points[i - 1].position);
      if (glm::length(tangent) < 1e-6f) tangent = points[i + 1].position - p;  // a hairpin
    }
    tangent = glm::normalize(tangent);

    Vec3 normal = line.alignment == LineAlignment::View ? camera_position - p : plane_normal;
    if (glm::length(normal) < 1e-6f) normal = -axis::kForward;
    normal = glm::normalize(normal);
    // Left-handed: cross(normal, tangent) is the ribbon's left side seen from `normal`.
    Vec3 side = glm::cross(normal, tangent);
    // The path runs along the normal here, for example straight at the camera. Keeping the
    // previous side avoids a sudden twist.
    if (glm::length(side) < 1e-6f) {
      side = glm::length(previous_side) > 0.0f ? previous_side : Perpendicular(tangent);
    }
    side = glm::normalize(side);
    previous_side = side;

    const float t = distance[i] / total;
    const size_t source = points[i].source;
    // With segments of length 1 and 3, the middle point has t = 0.25, so widths 0.1 to 0.5 give
    // 0.2 there. A widths list that is too short repeats its last entry.
    const float width = !line.widths.empty()
                            ? line.widths[std::min(source, line.widths.size() - 1)]
                            : line.start_width + (line.end_width - line.start_width) * t;
    const Vec4 color = !line.colors.empty() ? line.colors[std::min(source, line.colors.size() - 1)]
                                            : LerpColor(line.start_color, line.end_color, t);
    const Vec3 half = side * (width * 0.5f);
    out.positions.push_back(p + half);
    out.positions.push_back(p - half);
    out.colors.push_back(color);
    out.colors.push_back(color);
    out.uvs.emplace_back(t, 0.0f);
    out.uvs.emplace_back(t, 1.0f);
    out.normals.push_back(normal);
    out.normals.push_back(normal);
  }
  for (uint32_t i = 0; i + 1 < points.size(); ++i) {
    const uint32_t a = base + 2 * i;
    // Even offsets are left vertices, odd ones right. With base 0 the first quad is (0, 2, 1) and
    // (1, 2, 3).
    out.indices.insert(out.indices.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
  }
}

}  // namespace velmora::engine::render
