#pragma once

// Turns 2D strokes into triangles: plain data in, plain data out, shared by every
// backend so that what the GPU draws and what a logic test inspects are the same
// triangles.
//
// Ribbons have a constant width, miter joins that fall back to a bevel beyond the
// path's miter limit (or where the inner corner would fold over a short
// segment), and butt caps that end exactly at the end points. Filled paths are
// triangulated by ear clipping (convex and simple concave polygons; the work
// grows with the square of the point count, about 8 ms for 2,000 points, once
// per change).
//
// Edges are smoothed by coverage, not by extra rings of vertices: the geometry
// reaches kStrokeFeather pixels past every nominal edge, and each vertex carries
// its distances to the edges (StrokeVertex::edge). The stroke shader computes
// StrokeCoverage from the interpolated distances, a one-pixel ramp centred on the
// nominal edge, and multiplies the colour's alpha by it. A two-point section is
// four vertices and two triangles.

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace velmora::engine::render {

struct StrokePath {
  std::vector<Vec2> points;  // pixels of the target, origin bottom left
  bool closed = false;       // joins the last point to the first
  float width = 4.0f;        // pixels
  Vec4 color{1.0f};
  // A filled polygon (text backgrounds, markers) instead of a ribbon; `width` unused.
  bool filled = false;
  // Longest miter, in widths (the length from the inner to the outer corner
  // divided by `width`); sharper corners are bevelled. 4 bevels turns of more
  // than about 151 degrees.
  float miter_limit = 4.0f;
};

// Half the width of the smoothing ramp, in pixels: geometry reaches this far
// past the nominal edges.
inline constexpr float kStrokeFeather = 0.5f;
// Edge distance of a vertex that is nowhere near a cap.
inline constexpr float kStrokeFar = 1.0e5f;

struct StrokeVertex {
  Vec2 position;  // pixels of the target, origin bottom left
  // x: signed distance across the ribbon from its centre line; y: half width plus
  // kStrokeFeather; z, w: distance inside the start and end cap lines plus
  // kStrokeFeather. Pixels; see StrokeCoverage.
  Vec4 edge;
  std::array<uint8_t, 4> color;  // straight alpha
};
static_assert(sizeof(StrokeVertex) == 28, "the GLES backend reads this layout");

struct StrokeGeometry {
  std::vector<StrokeVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  void Clear() {
    vertices.clear();
    indices.clear();
  }
};

// 0..1: how much of a pixel at interpolated edge distances `edge` the stroke
// covers (what the stroke shader computes).
inline float StrokeCoverage(Vec4 edge) {
  const float side = glm::clamp(edge.y - std::abs(edge.x), 0.0f, 1.0f);
  return side * glm::clamp(edge.z, 0.0f, 1.0f) * glm::clamp(edge.w, 0.0f, 1.0f);
}

// Appends the triangles of `path` to `out`. Non-finite points and points that
// repeat the one before are skipped; a path with nothing left to draw (fewer than
// two distinct points, a fill with no area, a width of zero or less or not a
// number) appends nothing. Widths under a pixel draw one pixel wide with the
// alpha scaled by the width, so thin lines fade instead of breaking up.
void TessellateStroke(const StrokePath& path, StrokeGeometry& out);

// The same with scratch memory kept between calls, for many paths in a row.
class StrokeTessellator {
 public:
  void Append(const StrokePath& path, StrokeGeometry& out);
  // Appends every path in order. Open ribbons that continue one another (the
  // same width, colour and miter limit, each starting where the one before
  // ends) are drawn as one ribbon with mitered joints: a curve handed over as
  // many two-point sections then shows no seam where the butt caps of
  // neighbouring sections would meet, and translucent curves no darker beads.
  void AppendAll(std::span<const StrokePath> paths, StrokeGeometry& out);

  struct Segment {
    Vec2 direction;
    Vec2 normal;  // left of the direction
    float length;
    // Vertex pairs where the segment starts and ends: left, right.
    uint32_t start_left, start_right, end_left, end_right;
  };

 private:
  std::vector<Vec2> points_;
  std::vector<Segment> segments_;
  StrokePath chain_;
};

}  // namespace velmora::engine::render
