#include "scenes/logo_artwork.h"

#include <algorithm>
#include <cmath>

#include "engine/core/check.h"

namespace orvant::velmora::scenes {
namespace {

constexpr float kPi = 3.14159265358979f;

struct Color {
  float r, g, b, a;
};

// Coverage of a shape whose signed distance (negative inside) is `d` pixels.
float Coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Straight-alpha "over" of `c` with coverage `k` onto pixel `p`.
void Blend(float* p, Color c, float k) {
  const float a = c.a * k;
  if (a <= 0.0f) return;
  const float out_a = a + p[3] * (1.0f - a);
  for (int i = 0; i < 3; ++i) {
    const float src = i == 0 ? c.r : (i == 1 ? c.g : c.b);
    p[i] = out_a > 0.0f ? (src * a + p[i] * p[3] * (1.0f - a)) / out_a : 0.0f;
  }
  p[3] = out_a;
}

float Mix(float a, float b, float t) { return a + (b - a) * t; }
Color Mix(Color a, Color b, float t) {
  return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  const float vx = bx - ax, vy = by - ay;
  const float wx = px - ax, wy = py - ay;
  const float len2 = vx * vx + vy * vy;
  const float t = len2 > 0.0f ? std::clamp((wx * vx + wy * vy) / len2, 0.0f, 1.0f) : 0.0f;
  const float dx = wx - t * vx, dy = wy - t * vy;
  return std::sqrt(dx * dx + dy * dy);
}

// Signed distance to a rounded square centred at (cx, cy), half size h, corner radius r.
float RoundedSquare(float x, float y, float cx, float cy, float h, float r) {
  const float qx = std::fabs(x - cx) - (h - r);
  const float qy = std::fabs(y - cy) - (h - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

LogoPicture Finish(int size, const std::vector<float>& canvas) {
  LogoPicture picture;
  picture.width = size;
  picture.height = size;
  picture.pixels.resize(static_cast<std::size_t>(size) * size * 4);
  for (std::size_t i = 0; i < canvas.size(); ++i) {
    // Rounds half away from zero as lround does (the value is never negative),
    // without its call for each of the million channels.
    const float value = std::clamp(canvas[i], 0.0f, 1.0f) * 255.0f;
    picture.pixels[i] = static_cast<std::uint8_t>(static_cast<double>(value) + 0.5);
  }
  return picture;
}

}  // namespace

LogoPicture DrawCompanyMark(int size) {
  VELMORA_CHECK(size >= 16);
  std::vector<float> canvas(static_cast<std::size_t>(size) * size * 4, 0.0f);
  const float s = static_cast<float>(size);
  const float c = 0.5f * s;
  const float ring_outer = 0.40f * s, ring_inner = 0.31f * s;
  // The moon sits on the ring at 45° above the right; the ring opens around it.
  const float moon_angle = -kPi / 4.0f;  // image y grows downwards
  const float ring_mid = 0.5f * (ring_outer + ring_inner);
  const float moon_x = c + ring_mid * std::cos(moon_angle);
  const float moon_y = c + ring_mid * std::sin(moon_angle);
  const float moon_r = 0.085f * s;
  const float gap_r = moon_r + 0.045f * s;
  const Color deep{0.16f, 0.46f, 0.78f, 1.0f};
  const Color light{0.45f, 0.82f, 1.0f, 1.0f};
  const Color moon{0.93f, 0.95f, 0.98f, 1.0f};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float* p = &canvas[(static_cast<std::size_t>(y) * size + x) * 4];
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float dx = px - c, dy = py - c;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float to_moon = std::hypot(px - moon_x, py - moon_y);
      // Outside the ring and the moon, or inside the inner orbit's hole, nothing
      // covers the pixel (a coverage of 0 leaves it as it is).
      const bool off_moon = to_moon - moon_r >= 0.5f;
      if (off_moon && (r - ring_outer >= 0.5f || 0.20f * s - 0.018f * s - r >= 0.5f)) continue;
      const float ring = std::max(r - ring_outer, ring_inner - r);
      const float cut = gap_r - to_moon;  // positive inside the gap
      const float ring_k = Coverage(std::max(ring, cut));
      // Light at the top-right, deep at the bottom-left.
      const float t = std::clamp(0.5f + 0.5f * (dx - dy) / (1.414f * ring_outer), 0.0f, 1.0f);
      Blend(p, Mix(deep, light, t), ring_k);
      // An inner arc, a thin second orbit facing the moon.
      const float inner_r = 0.20f * s;
      const float inner_ring = std::fabs(r - inner_r) - 0.018f * s;
      if (inner_ring < 0.5f) {
        const float angle = std::atan2(dy, dx);
        const float arc_span = std::fabs(std::remainder(angle - (moon_angle + kPi), 2.0f * kPi));
        const float arc_cut = (arc_span - 0.75f * kPi) * r;
        Blend(p, Color{light.r, light.g, light.b, 0.55f}, Coverage(std::max(inner_ring, arc_cut)));
      }
      Blend(p, moon, Coverage(to_moon - moon_r));
    }
  }
  return Finish(size, canvas);
}

LogoPicture DrawApplicationMark(int size) {
  VELMORA_CHECK(size >= 16);
  std::vector<float> canvas(static_cast<std::size_t>(size) * size * 4, 0.0f);
  const float s = static_cast<float>(size);
  const float c = 0.5f * s;
  const Color tile_top{0.14f, 0.36f, 0.66f, 1.0f};
  const Color tile_bottom{0.05f, 0.12f, 0.26f, 1.0f};
  const Color trace{0.95f, 0.97f, 1.0f, 1.0f};
  const Color ice{0.45f, 0.82f, 1.0f, 1.0f};

  // The skater's trace: a spiral tightening over one and a half turns into the
  // rotation point, drawn as a stroke that thins towards its end.
  std::vector<float> points;
  constexpr int kSteps = 220;
  for (int i = 0; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps;
    const float angle = kPi * 0.85f + t * 3.0f * kPi;
    const float radius = s * (0.30f - 0.22f * t);
    points.push_back(c + radius * std::cos(angle) + 0.02f * s);
    points.push_back(c - 0.02f * s + radius * std::sin(angle) * 0.82f);
  }
  // The blade line the trace starts from, across the lower part of the tile.
  const float blade_y = c + 0.27f * s;

  // A pixel farther than `reach` from every segment gets none of the trace, so
  // each pixel measures only the segments whose box, grown by `reach`, holds it
  // (in the same order, so the nearest segment and its width are the same).
  const float reach = 0.032f * s + 1.5f;
  struct Box {
    float min_x, max_x, min_y, max_y;
  };
  std::vector<Box> boxes(kSteps);
  for (int i = 0; i < kSteps; ++i) {
    const float ax = points[2 * i], ay = points[2 * i + 1];
    const float bx = points[2 * i + 2], by = points[2 * i + 3];
    boxes[i] = {std::min(ax, bx) - reach, std::max(ax, bx) + reach, std::min(ay, by) - reach,
                std::max(ay, by) + reach};
  }
  std::vector<int> row_segments;
  row_segments.reserve(kSteps);

  for (int y = 0; y < size; ++y) {
    const float row_y = static_cast<float>(y) + 0.5f;
    row_segments.clear();
    for (int i = 0; i < kSteps; ++i) {
      if (row_y >= boxes[i].min_y && row_y <= boxes[i].max_y) row_segments.push_back(i);
    }
    for (int x = 0; x < size; ++x) {
      float* p = &canvas[(static_cast<std::size_t>(y) * size + x) * 4];
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float tile = RoundedSquare(px, py, c, c, 0.46f * s, 0.11f * s);
      Blend(p, Mix(tile_top, tile_bottom, static_cast<float>(y) / s), Coverage(tile));
      if (tile > 1.0f) continue;
      float best = 1e9f;
      float best_t = 0.0f;
      for (const int i : row_segments) {
        if (px < boxes[i].min_x || px > boxes[i].max_x) continue;
        const float d = SegmentDistance(px, py, points[2 * i], points[2 * i + 1], points[2 * i + 2],
                                        points[2 * i + 3]);
        if (d < best) {
          best = d;
          best_t = static_cast<float>(i) / kSteps;
        }
      }
      const float width = s * Mix(0.032f, 0.010f, best_t);
      Blend(p, trace, Coverage(best - width));
      // The ice line, fading out to both sides.
      const float edge = std::fabs(px - c) / (0.36f * s);
      if (edge < 1.0f) {
        const float line = std::fabs(py - blade_y) - 0.010f * s;
        Blend(p, Color{ice.r, ice.g, ice.b, 1.0f - edge * edge}, Coverage(line));
      }
      // The rotation point.
      const float dot =
          std::hypot(px - points[2 * kSteps], py - points[2 * kSteps + 1]) - 0.028f * s;
      Blend(p, ice, Coverage(dot));
    }
  }
  return Finish(size, canvas);
}

}  // namespace orvant::velmora::scenes
