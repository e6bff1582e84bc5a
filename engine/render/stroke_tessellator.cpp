#include "engine/render/stroke_tessellator.h"

#include <algorithm>
#include <cmath>

namespace velmora::engine::render {

namespace {

// Points closer than this to the one before are the same point (pixels).
constexpr float kRepeatDistance = 1.0e-3f;

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
Vec2 Left(Vec2 d) { return {-d.y, d.x}; }

bool Finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

std::array<uint8_t, 4> ToBytes(Vec4 color, float alpha_scale) {
  const auto byte = [](float v) {
    return static_cast<uint8_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  // NaN channels come out as 0 from clamp on every compiler we build with; make it explicit.
  const auto safe = [](float v) { return std::isnan(v) ? 0.0f : v; };
  return {byte(safe(color.r)), byte(safe(color.g)), byte(safe(color.b)),
          byte(safe(color.a) * alpha_scale)};
}

// The finite points of `path`, none repeating the one before; for closed paths
// and fills the last point does not repeat the first either.
void CleanPoints(const StrokePath& path, bool closed, std::vector<Vec2>& points) {
  points.clear();
  for (Vec2 p : path.points) {
    if (!Finite(p)) continue;
    if (!points.empty() && glm::distance(points.back(), p) <= kRepeatDistance) continue;
    points.push_back(p);
  }
  while (closed && points.size() > 1 &&
         glm::distance(points.back(), points.front()) <= kRepeatDistance) {
    points.pop_back();
  }
}

class Writer {
 public:
  Writer(StrokeGeometry& out, std::array<uint8_t, 4> color) : out_(out), color_(color) {}
  uint32_t Add(Vec2 position, Vec4 edge) {
    out_.vertices.push_back({position, edge, color_});
    return static_cast<uint32_t>(out_.vertices.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    out_.indices.insert(out_.indices.end(), {a, b, c});
  }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

 private:
  StrokeGeometry& out_;
  std::array<uint8_t, 4> color_;
};

using Segment = StrokeTessellator::Segment;

void TessellateRibbon(const std::vector<Vec2>& p, bool closed, float half_width, float miter_limit,
                      std::vector<Segment>& segments, Writer& writer) {
  const size_t n = p.size();
  if (n < 2) return;
  // A closed path of two points is the same line twice; drawn open it is not
  // blended over itself.
  if (n < 3) closed = false;
  const size_t segment_count = closed ? n : n - 1;
  segments.assign(segment_count, Segment{});
  for (size_t i = 0; i < segment_count; ++i) {
    const Vec2 delta = p[(i + 1) % n] - p[i];
    Segment& s = segments[i];
    s.length = glm::length(delta);
    s.direction = delta / s.length;
    s.normal = Left(s.direction);
  }
  const float f = kStrokeFeather;
  const float w = half_width + f;
  const size_t last = segment_count - 1;
  // Cap distances are exact (affine) over the first and last segments and far
  // everywhere else, so a path that curls back behind its start is not cut.
  const auto edge = [&](Vec2 v, float across, bool in_first, bool in_last) {
    const float start =
        !closed && in_first ? glm::dot(v - p[0], segments[0].direction) + f : kStrokeFar;
    const float end =
        !closed && in_last ? glm::dot(p[n - 1] - v, segments[last].direction) + f : kStrokeFar;
    return Vec4(across, w, start, end);
  };
  const auto add = [&](Vec2 v, float across, bool in_first, bool in_last) {
    return writer.Add(v, edge(v, across, in_first, in_last));
  };

  if (!closed) {
    Segment& first = segments[0];
    const Vec2 start = p[0] - first.direction * f;
    first.start_left = add(start + first.normal * w, w, true, last == 0);
    first.start_right = add(start - first.normal * w, -w, true, last == 0);
    Segment& end_segment = segments[last];
    const Vec2 end = p[n - 1] + end_segment.direction * f;
    end_segment.end_left = add(end + end_segment.normal * w, w, last == 0, true);
    end_segment.end_right = add(end - end_segment.normal * w, -w, last == 0, true);
  }

  // Joints: at every point of a closed path, at the inner points of an open one.
  const size_t first_joint = closed ? 0 : 1;
  const size_t joint_end = closed ? n : n - 1;
  for (size_t j = first_joint; j < joint_end; ++j) {
    const size_t a_index = j == 0 ? segment_count - 1 : j - 1;
    Segment& a = segments[a_index];
    Segment& b = segments[j];
    const Vec2 point = p[j];
    const bool first = a_index == 0 || j == 0;
    const bool is_last = j == last || a_index == last;
    const Vec2 sum = a.normal + b.normal;
    const float sum_length = glm::length(sum);
    const float cos_half = sum_length * 0.5f;  // cosine of half the turn
    const bool miter = cos_half > 1.0e-4f && 1.0f / cos_half <= miter_limit;
    if (miter) {
      // The inner corner moves back along both segments by w tan(turn / 2). It
      // must stay on them: within a segment that ends in a cap, within half of
      // one shared with another joint. Short segments (pointer jitter) bevel, so
      // a zigzag of tiny steps never throws out miter spikes.
      const float sin_half = std::sqrt(std::max(0.0f, 1.0f - cos_half * cos_half));
      const float inner_shift = w * sin_half / cos_half;
      const float room_a = !closed && a_index == 0 ? a.length : 0.5f * a.length;
      const float room_b = !closed && j == last ? b.length : 0.5f * b.length;
      if (inner_shift <= std::min(room_a, room_b)) {
        const Vec2 offset = sum / sum_length * (w / cos_half);
        const uint32_t left = add(point + offset, w, first, is_last);
        const uint32_t right = add(point - offset, -w, first, is_last);
        a.end_left = b.start_left = left;
        a.end_right = b.start_right = right;
        continue;
      }
    }
    // Bevel: each segment ends square at the point and a triangle fills the
    // outer side.
    a.end_left = add(point + a.normal * w, w, a_index == 0, a_index == last);
    a.end_right = add(point - a.normal * w, -w, a_index == 0, a_index == last);
    b.start_left = add(point + b.normal * w, w, j == 0, j == last);
    b.start_right = add(point - b.normal * w, -w, j == 0, j == last);
    const uint32_t centre = add(point, 0.0f, first, is_last);
    // Turning left (counter-clockwise, y up) puts the outside on the right.
    if (Cross(a.direction, b.direction) > 0.0f) {
      writer.Triangle(centre, a.end_right, b.start_right);
    } else {
      writer.Triangle(centre, a.end_left, b.start_left);
    }
  }

  for (const Segment& s : segments) {
    writer.Quad(s.start_left, s.start_right, s.end_right, s.end_left);
  }
}

bool InTriangle(Vec2 q, Vec2 a, Vec2 b, Vec2 c) {
  // Counter-clockwise triangle; points on an edge count as inside.
  return Cross(b - a, q - a) >= 0.0f && Cross(c - b, q - b) >= 0.0f && Cross(a - c, q - c) >= 0.0f;
}

// Ear clipping of a polygon wound counter-clockwise; triangles index `p`.
// Self-intersecting input ends in a fan of what is left rather than a loop.
void EarClip(const std::vector<Vec2>& p, float epsilon, std::vector<std::array<uint32_t, 3>>& out) {
  std::vector<uint32_t> ring(p.size());
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<uint32_t>(i);
  size_t start = 0;
  while (ring.size() > 3) {
    const size_t m = ring.size();
    bool clipped = false;
    for (size_t step = 0; step < m && !clipped; ++step) {
      const size_t k = (start + step) % m;
      const uint32_t prev = ring[(k + m - 1) % m];
      const uint32_t cur = ring[k];
      const uint32_t next = ring[(k + 1) % m];
      const Vec2 a = p[prev], b = p[cur], c = p[next];
      const float turn = Cross(b - a, c - b);
      if (std::abs(turn) <= epsilon) {
        // Collinear (or a spike of no area): nothing to fill at this vertex.
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
        start = k;
        clipped = true;
        break;
      }
      if (turn < 0.0f) continue;  // reflex
      bool empty = true;
      for (uint32_t other : ring) {
        if (other == prev || other == cur || other == next) continue;
        const Vec2 q = p[other];
        if (q == a || q == b || q == c) continue;
        if (InTriangle(q, a, b, c)) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      out.push_back({prev, cur, next});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
      start = k;
      clipped = true;
    }
    if (!clipped) {
      for (size_t i = 1; i + 1 < ring.size(); ++i) out.push_back({ring[0], ring[i], ring[i + 1]});
      return;
    }
  }
  if (ring.size() == 3) {
    const float turn = Cross(p[ring[1]] - p[ring[0]], p[ring[2]] - p[ring[1]]);
    if (std::abs(turn) > epsilon) out.push_back({ring[0], ring[1], ring[2]});
  }
}

void TessellateFill(std::vector<Vec2>& p, float miter_limit, Writer& writer) {
  if (p.size() < 3) return;
  float area = 0.0f;
  Vec2 low = p[0], high = p[0];
  for (size_t i = 0; i < p.size(); ++i) {
    area += Cross(p[i], p[(i + 1) % p.size()]);
    low = glm::min(low, p[i]);
    high = glm::max(high, p[i]);
  }
  const Vec2 extent = high - low;
  const float epsilon = 1.0e-7f * std::max(1.0f, extent.x * extent.x + extent.y * extent.y);
  if (std::abs(area) <= epsilon) return;
  if (area < 0.0f) std::reverse(p.begin(), p.end());
  const size_t n = p.size();

  // A ring one pixel wide across the outline carries the smoothing: its inner
  // vertices (full coverage) are the fill's vertices, its outer ones fade out.
  const float f = kStrokeFeather;
  std::vector<uint32_t> inner(n);
  std::vector<uint32_t> outer(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec2 to_here = glm::normalize(p[i] - p[(i + n - 1) % n]);
    const Vec2 from_here = glm::normalize(p[(i + 1) % n] - p[i]);
    // Counter-clockwise: the inside is on the left, so outwards is the right.
    const Vec2 sum = -Left(to_here) - Left(from_here);
    const float cos_half = glm::length(sum) * 0.5f;
    Vec2 direction = to_here;  // a spike: out past its tip
    float scale = 1.0f;
    if (cos_half > 1.0e-3f) {
      direction = sum / (2.0f * cos_half);
      scale = std::min(1.0f / cos_half, miter_limit);
    }
    const Vec2 offset = direction * (f * scale);
    inner[i] = writer.Add(p[i] - offset, Vec4(0.0f, 1.0f, kStrokeFar, kStrokeFar));
    outer[i] = writer.Add(p[i] + offset, Vec4(1.0f, 1.0f, kStrokeFar, kStrokeFar));
  }
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    writer.Quad(inner[i], outer[i], outer[j], inner[j]);
  }
  std::vector<std::array<uint32_t, 3>> triangles;
  triangles.reserve(n);
  EarClip(p, epsilon, triangles);
  for (const auto& t : triangles) writer.Triangle(inner[t[0]], inner[t[1]], inner[t[2]]);
}

}  // namespace

void TessellateStroke(const StrokePath& path, StrokeGeometry& out) {
  StrokeTessellator tessellator;
  tessellator.Append(path, out);
}

void StrokeTessellator::Append(const StrokePath& path, StrokeGeometry& out) {
  const float miter_limit = path.miter_limit >= 1.0f ? path.miter_limit : 1.0f;
  if (path.filled) {
    Writer writer(out, ToBytes(path.color, 1.0f));
    CleanPoints(path, true, points_);
    TessellateFill(points_, std::min(miter_limit, 1.0e3f), writer);
    return;
  }
  if (!(path.width > 0.0f) || !std::isfinite(path.width)) return;
  // Under a pixel: one pixel wide, fainter by the width.
  const float width = std::max(path.width, 1.0f);
  Writer writer(out, ToBytes(path.color, std::min(path.width, 1.0f)));
  CleanPoints(path, path.closed, points_);
  TessellateRibbon(points_, path.closed, width * 0.5f, miter_limit, segments_, writer);
}

namespace {

bool Continues(const StrokePath& before, const StrokePath& next) {
  if (before.filled || before.closed || next.filled || next.closed) return false;
  if (before.points.empty() || next.points.empty()) return false;
  if (before.width != next.width || before.color != next.color ||
      before.miter_limit != next.miter_limit) {
    return false;
  }
  // Not a number anywhere makes the distance not a number: no chain.
  return glm::distance(before.points.back(), next.points.front()) <= kRepeatDistance;
}

}  // namespace

void StrokeTessellator::AppendAll(std::span<const StrokePath> paths, StrokeGeometry& out) {
  size_t i = 0;
  while (i < paths.size()) {
    size_t end = i + 1;
    while (end < paths.size() && Continues(paths[end - 1], paths[end])) ++end;
    if (end == i + 1) {
      Append(paths[i], out);
    } else {
      chain_.points.clear();
      for (size_t k = i; k < end; ++k) {
        chain_.points.insert(chain_.points.end(), paths[k].points.begin(), paths[k].points.end());
      }
      chain_.closed = false;
      chain_.filled = false;
      chain_.width = paths[i].width;
      chain_.color = paths[i].color;
      chain_.miter_limit = paths[i].miter_limit;
      Append(chain_, out);  // the repeated joint points are skipped there
    }
    i = end;
  }
}

}  // namespace velmora::engine::render
