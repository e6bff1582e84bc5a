#include "tools/studio/study_pictures.h"

#include <algorithm>
#include <cmath>

#include "engine/core/check.h"

namespace velmora::studio {

namespace {

using engine::Vec3;
namespace platform = ::velmora::engine::platform;

constexpr float kPi = engine::kPi;
constexpr int kSupersampling = 3;  // samples per pixel along each axis

const Vec3 kIce{0.93f, 0.96f, 0.99f};
const Vec3 kIceLine{0.70f, 0.80f, 0.90f};
const Vec3 kTrack{0.55f, 0.66f, 0.80f};  // the line a blade carves
const Vec3 kLeftFoot{0.16f, 0.42f, 0.86f};
const Vec3 kRightFoot{0.95f, 0.50f, 0.12f};
const Vec3 kEdge{0.86f, 0.08f, 0.14f};
const Vec3 kSteel{0.30f, 0.33f, 0.37f};
const Vec3 kIdle{0.80f, 0.82f, 0.85f};
const Vec3 kInk{0.18f, 0.20f, 0.24f};
const Vec3 kBody{0.55f, 0.58f, 0.63f};

Vec3 FootColour(Foot foot) { return foot == Foot::Left ? kLeftFoot : kRightFoot; }
Vec3 Lighter(Vec3 c, float amount) { return c + (Vec3(1.0f) - c) * amount; }
Vec2 Perpendicular(Vec2 d) { return {-d.y, d.x}; }

// Vector shapes in picture pixels (x right, y down), filled at kSupersampling²
// samples a pixel and averaged down on Finish.
class Canvas {
 public:
  explicit Canvas(Vec3 background)
      : size_(kStudyPictureSize * kSupersampling),
        samples_(static_cast<size_t>(size_) * size_, background) {}

  // Fills a polygon (even-odd rule); corners in picture pixels.
  void Fill(const std::vector<Vec2>& corners, Vec3 colour) {
    if (corners.size() < 3) return;
    float top = 1e30f, bottom = -1e30f;
    for (const Vec2& p : corners) {
      top = std::min(top, p.y * kSupersampling);
      bottom = std::max(bottom, p.y * kSupersampling);
    }
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int y1 = std::min(size_ - 1, static_cast<int>(std::ceil(bottom)));
    std::vector<float> crossings;
    for (int y = y0; y <= y1; ++y) {
      const float sy = static_cast<float>(y) + 0.5f;
      crossings.clear();
      for (size_t i = 0; i < corners.size(); ++i) {
        const Vec2 a = corners[i] * static_cast<float>(kSupersampling);
        const Vec2 b = corners[(i + 1) % corners.size()] * static_cast<float>(kSupersampling);
        if ((a.y <= sy) == (b.y <= sy)) continue;
        crossings.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
      }
      std::sort(crossings.begin(), crossings.end());
      for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
        const int x0 = std::max(0, static_cast<int>(std::ceil(crossings[k] - 0.5f)));
        const int x1 = std::min(size_ - 1, static_cast<int>(std::floor(crossings[k + 1] - 0.5f)));
        for (int x = x0; x <= x1; ++x) samples_[static_cast<size_t>(y) * size_ + x] = colour;
      }
    }
  }

  void Disc(Vec2 centre, float radius, Vec3 colour) {
    std::vector<Vec2> corners;
    constexpr int kCorners = 48;
    for (int k = 0; k < kCorners; ++k) {
      const float a = 2.0f * kPi * static_cast<float>(k) / kCorners;
      corners.push_back(centre + radius * Vec2(std::cos(a), std::sin(a)));
    }
    Fill(corners, colour);
  }

  // A line of `width` pixels with round joins and ends.
  void Stroke(const std::vector<Vec2>& points, float width, Vec3 colour) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const Vec2 d = points[i + 1] - points[i];
      const float length = glm::length(d);
      if (length < 1e-4f) continue;
      const Vec2 n = Perpendicular(d / length) * (0.5f * width);
      Fill({points[i] + n, points[i + 1] + n, points[i + 1] - n, points[i] - n}, colour);
    }
    for (const Vec2& p : points) Disc(p, 0.5f * width, colour);
  }

  // Dashes of `dash` pixels with gaps as long along the line.
  void Dashed(const std::vector<Vec2>& points, float width, float dash, Vec3 colour) {
    float along = 0.0f;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const Vec2 d = points[i + 1] - points[i];
      const float length = glm::length(d);
      for (float s = 0.0f; s < length;) {
        const float phase = std::fmod(along + s, 2.0f * dash);
        const float step = std::min(length - s, (phase < dash ? dash : 2.0f * dash) - phase);
        if (phase < dash && step > 0.0f) {
          Stroke({points[i] + d * (s / length), points[i] + d * ((s + step) / length)}, width,
                 colour);
        }
        s += std::max(step, 1e-3f);
      }
      along += length;
    }
  }

  // A line ending in an arrow head of `head` pixels at its last point.
  void Arrow(std::vector<Vec2> points, float width, float head, Vec3 colour) {
    VELMORA_CHECK_OR_RETURN(points.size() >= 2, );
    const Vec2 tip = points.back();
    // The shaft stops inside the head, which points along the line's last `head` pixels.
    Vec2 back = points[points.size() - 2];
    for (size_t i = points.size() - 1; i-- > 0;) {
      back = points[i];
      if (glm::length(tip - back) >= head) break;
    }
    const Vec2 d = glm::normalize(tip - back);
    while (points.size() > 1 && glm::length(points.back() - tip) < 0.6f * head) points.pop_back();
    points.push_back(tip - d * (0.6f * head));
    Stroke(points, width, colour);
    const Vec2 n = Perpendicular(d) * (0.55f * head);
    Fill({tip, tip - d * head + n, tip - d * head - n}, colour);
  }

  platform::Image Finish() const {
    platform::Image image;
    image.width = kStudyPictureSize;
    image.height = kStudyPictureSize;
    image.channels = 3;
    image.pixels.resize(static_cast<size_t>(kStudyPictureSize) * kStudyPictureSize * 3);
    for (int y = 0; y < kStudyPictureSize; ++y) {
      for (int x = 0; x < kStudyPictureSize; ++x) {
        Vec3 sum(0.0f);
        for (int sy = 0; sy < kSupersampling; ++sy) {
          for (int sx = 0; sx < kSupersampling; ++sx) {
            sum += samples_[static_cast<size_t>(y * kSupersampling + sy) * size_ +
                            x * kSupersampling + sx];
          }
        }
        sum /= static_cast<float>(kSupersampling * kSupersampling);
        for (int k = 0; k < 3; ++k) {
          image.pixels[(static_cast<size_t>(y) * kStudyPictureSize + x) * 3 + k] =
              static_cast<uint8_t>(std::clamp(sum[k], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
      }
    }
    return image;
  }

 private:
  int size_;
  std::vector<Vec3> samples_;
};

// The outline of a boot's sole from above, toe up, `length` pixels long: a left
// foot's, its big toe's side towards +x, or mirrored for a right foot.
std::vector<Vec2> SoleOutline(Vec2 centre, float length, bool mirror) {
  // Half widths along the sole from heel (0) to toe (1), rounded at both ends; the
  // big toe's side bulges a little at the ball of the foot.
  constexpr int kSteps = 32;
  const float big_toe = mirror ? -1.0f : 1.0f;
  std::vector<Vec2> inner, outer;
  for (int k = 0; k <= kSteps; ++k) {
    const float u = static_cast<float>(k) / kSteps;
    const float round = std::sqrt(std::max(0.0f, 1.0f - std::pow(2.0f * u - 1.0f, 8.0f)));
    const float width = (0.12f + 0.06f * std::sin(kPi * std::pow(u, 1.4f))) * round * length;
    const float bulge = 0.02f * length * std::pow(std::sin(kPi * u), 4.0f) * round;
    const float y = centre.y + length * (0.5f - u);
    inner.push_back({centre.x + big_toe * (width + bulge), y});
    outer.push_back({centre.x - big_toe * width, y});
  }
  std::vector<Vec2> outline(inner.begin(), inner.end());
  outline.insert(outline.end(), outer.rbegin(), outer.rend());
  return outline;
}

std::vector<Vec2> Arc(Vec2 centre, float radius, float from, float to, int steps) {
  std::vector<Vec2> points;
  for (int k = 0; k <= steps; ++k) {
    const float a = from + (to - from) * static_cast<float>(k) / static_cast<float>(steps);
    points.push_back(centre + radius * Vec2(std::cos(a), -std::sin(a)));
  }
  return points;
}

}  // namespace

platform::Image DrawEdgePicture(Foot foot, EdgeDirection direction, EdgeSide side) {
  Canvas canvas(kIce);
  const float s = kStudyPictureSize;
  const float length = 0.62f * s;
  const float spread = 0.2f * s;  // from the picture's middle to each foot's middle
  const Vec2 left_centre{0.5f * s - spread, 0.52f * s};
  const Vec2 right_centre{0.5f * s + spread, 0.52f * s};
  const bool on_left = foot == Foot::Left;
  const Vec2 centre = on_left ? left_centre : right_centre;
  // Towards the other foot is the inside edge.
  const float inside = on_left ? 1.0f : -1.0f;
  const float edge_side =
      side == EdgeSide::Inside ? inside : (side == EdgeSide::Outside ? -inside : 0.0f);

  // The curve the edge carves: a circle through the blade's middle, tangent to it,
  // its centre on the edge's side.
  if (edge_side != 0.0f) {
    const float radius = 1.05f * s;
    const Vec2 circle = centre + Vec2(edge_side * radius, 0.0f);
    const float at = edge_side > 0.0f ? kPi : 0.0f;  // angle of the blade's middle
    const float reach = 0.45f;                       // radians either way
    canvas.Stroke(Arc(circle, radius, at - reach, at + reach, 48), 0.018f * s, kTrack);
  } else {
    canvas.Stroke({{centre.x, 0.04f * s}, {centre.x, 0.96f * s}}, 0.018f * s, kTrack);
  }

  // The foot off the ice, then the one on it.
  const Vec2 idle_centre = on_left ? right_centre : left_centre;
  canvas.Fill(SoleOutline(idle_centre, length, on_left), kIdle);
  const std::vector<Vec2> sole = SoleOutline(centre, length, !on_left);
  canvas.Fill(sole, Lighter(FootColour(foot), 0.55f));
  std::vector<Vec2> rim = sole;
  rim.push_back(sole.front());
  canvas.Stroke(rim, 0.012f * s, FootColour(foot));

  // The blade under the boot, a little longer than the sole, and its edge.
  const float blade_half = 0.53f * length;
  const Vec2 heel{centre.x, centre.y + blade_half};
  const Vec2 toe{centre.x, centre.y - blade_half};
  canvas.Stroke({heel, toe}, 0.03f * s, kSteel);
  if (edge_side != 0.0f) {
    const Vec2 offset{edge_side * 0.022f * s, 0.0f};
    canvas.Stroke({heel + offset, toe + offset}, 0.022f * s, kEdge);
  }

  // The direction of travel beside the blade, on the side away from the other foot.
  const float arrow_x = centre.x - inside * 0.2f * s;
  const float forward = direction == EdgeDirection::Forward ? 1.0f : -1.0f;
  canvas.Arrow({{arrow_x, centre.y + forward * 0.2f * s}, {arrow_x, centre.y - forward * 0.2f * s}},
               0.03f * s, 0.09f * s, kInk);
  return canvas.Finish();
}

platform::Image DrawToePickPicture(Foot pick_foot) {
  Canvas canvas(kIce);
  const float s = kStudyPictureSize;
  const float ice_y = 0.74f * s;
  canvas.Fill({{0.0f, ice_y}, {s, ice_y}, {s, s}, {0.0f, s}}, Lighter(kIceLine, 0.45f));
  canvas.Stroke({{0.0f, ice_y}, {s, ice_y}}, 0.01f * s, kIceLine);

  // The skate in its own frame: x towards the toe, y up, the rocker's lowest point
  // on y = 0, in units of a hundredth of the picture; the front tooth of the pick
  // at (-3.5, 1.5). It is drawn turned toe-down about that tooth, which sits in the ice.
  const float tilt = 32.0f * kPi / 180.0f;
  const float u = 0.01f * s;
  const Vec2 tooth{-3.5f, 1.5f};
  const Vec2 pick_tip{0.64f * s, ice_y + 0.01f * s};
  // Where the pick bites, under the skate: a mark in the ice and chips flying.
  canvas.Disc(pick_tip + Vec2(0.0f, 0.02f * s), 0.022f * s, kEdge);
  for (int k = 0; k < 5; ++k) {
    const float a = kPi * (0.15f + 0.175f * static_cast<float>(k));
    const Vec2 d{std::cos(a), -std::sin(a)};
    canvas.Stroke({pick_tip + d * (0.05f * s), pick_tip + d * (0.085f * s)}, 0.012f * s, kEdge);
  }
  const auto placed = [&](std::vector<Vec2> points) {
    const float c = std::cos(tilt), sn = std::sin(tilt);
    for (Vec2& p : points) {
      const Vec2 d = (p - tooth) * u;
      p = {pick_tip.x + d.x * c + d.y * sn, pick_tip.y - (-d.x * sn + d.y * c)};
    }
    return points;
  };
  const std::vector<Vec2> boot = {
      {-45.0f, 9.5f},  {-5.0f, 9.5f},   {-3.0f, 12.0f},  {-5.0f, 16.0f},  {-12.0f, 19.0f},
      {-20.0f, 23.0f}, {-24.0f, 32.0f}, {-25.0f, 44.0f}, {-38.0f, 46.0f}, {-41.0f, 40.0f},
      {-43.0f, 28.0f}, {-47.0f, 18.0f}, {-46.5f, 12.0f}};
  canvas.Fill(placed(boot), Lighter(FootColour(pick_foot), 0.35f));
  std::vector<Vec2> rim = placed(boot);
  rim.push_back(rim.front());
  canvas.Stroke(rim, 0.01f * s, FootColour(pick_foot));
  // The blade: the rocker under the boot, the pick's teeth up its front.
  const std::vector<Vec2> blade = {{-44.0f, 3.0f}, {-40.0f, 1.0f}, {-30.0f, 0.0f}, {-20.0f, 0.0f},
                                   {-10.0f, 0.8f}, {-5.0f, 1.8f},  {-3.5f, 1.5f},  {-3.0f, 3.2f},
                                   {-1.8f, 3.6f},  {-1.7f, 5.0f},  {-0.5f, 5.6f},  {-1.2f, 7.0f},
                                   {-4.0f, 9.5f},  {-44.5f, 9.5f}, {-45.0f, 6.0f}};
  canvas.Fill(placed(blade), kSteel);

  // An arrow pressing the pick in.
  const Vec2 arrow_from = pick_tip + Vec2(0.16f * s, -0.36f * s);
  canvas.Arrow({arrow_from, pick_tip + Vec2(0.05f * s, -0.1f * s)}, 0.028f * s, 0.08f * s, kInk);
  return canvas.Finish();
}

platform::Image DrawRotationPicture(float revolutions) {
  VELMORA_CHECK(revolutions > 0.0f);
  Canvas canvas(kIce);
  const float s = kStudyPictureSize;
  const Vec2 centre{0.5f * s, 0.5f * s};
  // The skater from above: shoulders, arms pulled in, head; facing up the picture.
  std::vector<Vec2> shoulders;
  for (int k = 0; k < 48; ++k) {
    const float a = 2.0f * kPi * static_cast<float>(k) / 48.0f;
    shoulders.push_back(centre + Vec2(0.15f * s * std::cos(a), 0.06f * s * std::sin(a)));
  }
  canvas.Fill(shoulders, kBody);
  canvas.Disc(centre + Vec2(0.0f, -0.005f * s), 0.052f * s, Lighter(kBody, 0.35f));
  canvas.Disc(centre + Vec2(0.0f, -0.062f * s), 0.016f * s, Lighter(kBody, 0.35f));  // nose

  // A spiral from the back of the skater, counterclockwise seen from above
  // (angles grow anticlockwise on the picture), widening a little each turn.
  const float turns = revolutions;
  const float start = -0.5f * kPi;
  const float sweep = 2.0f * kPi * turns - 0.35f;  // leaves room for the head
  std::vector<Vec2> spiral;
  constexpr int kSteps = 160;
  for (int k = 0; k <= kSteps; ++k) {
    const float f = static_cast<float>(k) / kSteps;
    const float a = start + sweep * f;
    const float radius = s * (0.27f + 0.15f * f * turns / std::max(turns, 1.0f));
    spiral.push_back(centre + radius * Vec2(std::cos(a), -std::sin(a)));
  }
  canvas.Arrow(spiral, 0.035f * s, 0.1f * s, kEdge);
  return canvas.Finish();
}

platform::Image DrawTrackPicture(const IceTrack& track) {
  Canvas canvas(kIce);
  const float s = kStudyPictureSize;
  // Turn the ground plane so that the take-off travels up the picture.
  Vec2 heading{0.0f, 1.0f};
  if (track.take_off_glide.size() >= 2) {
    const Vec2 d =
        track.take_off_glide.back() - track.take_off_glide[track.take_off_glide.size() * 4 / 5];
    if (glm::length(d) > 1e-4f) heading = glm::normalize(d);
  }
  const Vec2 right{heading.y, -heading.x};
  const auto turn = [&](Vec2 p) { return Vec2(glm::dot(p, right), glm::dot(p, heading)); };
  float lo_x = 1e30f, hi_x = -1e30f, lo_y = 1e30f, hi_y = -1e30f;
  for (const auto* part : {&track.take_off_glide, &track.flight, &track.landing_glide}) {
    for (const Vec2& p : *part) {
      const Vec2 q = turn(p);
      lo_x = std::min(lo_x, q.x);
      hi_x = std::max(hi_x, q.x);
      lo_y = std::min(lo_y, q.y);
      hi_y = std::max(hi_y, q.y);
    }
  }
  if (lo_x > hi_x) return canvas.Finish();
  const float margin = 0.12f * s;
  const float scale = std::min((s - 2.0f * margin) / std::max(hi_x - lo_x, 0.5f),
                               (s - 2.0f * margin) / std::max(hi_y - lo_y, 0.5f));
  const Vec2 middle{0.5f * (lo_x + hi_x), 0.5f * (lo_y + hi_y)};
  const auto to_picture = [&](const std::vector<Vec2>& points) {
    std::vector<Vec2> out;
    for (const Vec2& p : points) {
      const Vec2 q = (turn(p) - middle) * scale;
      out.push_back({0.5f * s + q.x, 0.5f * s - q.y});
    }
    return out;
  };
  const std::vector<Vec2> glide = to_picture(track.take_off_glide);
  const std::vector<Vec2> flight = to_picture(track.flight);
  const std::vector<Vec2> landing = to_picture(track.landing_glide);
  if (glide.size() >= 2) canvas.Stroke(glide, 0.03f * s, FootColour(track.take_off_foot));
  if (flight.size() >= 2) canvas.Dashed(flight, 0.024f * s, 0.03f * s, kInk);
  if (landing.size() >= 2) canvas.Arrow(landing, 0.03f * s, 0.08f * s, FootColour(kLandingFoot));
  if (!glide.empty()) {
    canvas.Disc(glide.back(), 0.035f * s, kEdge);
    canvas.Disc(glide.back(), 0.018f * s, kIce);
  }
  return canvas.Finish();
}

}  // namespace velmora::studio
