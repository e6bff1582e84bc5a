/*
 * Measures a jump from a clip of poses and writes the results as a text table or as JSON.
 * MeasureJump first reduces the frames to series of blade height, centre of mass, pelvis yaw and
 * direction of travel, then finds the flight in them. The fractional frames where the flight
 * starts and ends feed nearly everything after that: height, travel, rotation, edges, toe pick and
 * blade lean. A clip without a flight bounded by ice contact on both sides returns early with
 * little filled in, and the formatters still print it.
 */
#include "tools/studio/jump_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/check.h"

namespace velmora::studio {

namespace {

constexpr float kTwoPi = 2.0f * engine::kPi;

// Zero along +Z and growing towards +X, in radians from -pi to pi. The height component is
// ignored.
float YawOf(Vec3 forward) { return std::atan2(forward.x, forward.z); }

// Adds or removes whole turns until the angle is within half a turn of the previous one. In
// degrees, 170 followed by -170 becomes 190, so a series can count several revolutions. The real
// change between frames must stay below half a turn.
float Unwrap(float previous, float angle) {
  while (angle - previous > engine::kPi) angle -= kTwoPi;
  while (angle - previous < -engine::kPi) angle += kTwoPi;
  return angle;
}

// Value of a per-frame series at a fractional frame.
float At(const std::vector<float>& series, float frame) {
  // Frames outside the series take its end values. The series must have at least two values, since
  // size() - 2 is used below.
  const float x = std::clamp(frame, 0.0f, static_cast<float>(series.size() - 1));
  // Held one short of the end so that i + 1 exists. For five values and frame 4, i is 3 and the
  // weight 1, which gives the last value exactly.
  const size_t i = std::min(static_cast<size_t>(x), series.size() - 2);
  return series[i] + (series[i + 1] - series[i]) * (x - static_cast<float>(i));
}

// Both ends of the window count. At 60 frames per second, 1.01 to 1.06 s is 60.6 to 63.6 and
// covers frames 61, 62 and 63. `frames` counts every frame in the window, `gliding` just those
// with a lean; if there are none, min, max and mean keep their initial values.
LeanWindow LeanOver(const std::vector<BladeLeanSample>& samples, float rate, float from, float to) {
  LeanWindow window;
  window.from = from;
  window.to = to;
  const int n = static_cast<int>(samples.size());
  float sum = 0.0f;
  for (int f = std::max(0, static_cast<int>(std::ceil(from * rate)));
       f < n && static_cast<float>(f) <= to * rate; ++f) {
    ++window.frames;
    if (!samples[f].lean) continue;
    const float lean = samples[f].lean->lean;
    // The first lean replaces the initial value instead of being compared with it, so `gliding`
    // must be raised after these two lines.
    window.min = window.gliding == 0 ? lean : std::min(window.min, lean);
    window.max = window.gliding == 0 ? lean : std::max(window.max, lean);
    sum += lean;
    ++window.gliding;
  }
  if (window.gliding > 0) window.mean = sum / static_cast<float>(window.gliding);
  return window;
}

// The take-off blade's lean up to its last contact before the flight, which
// starts at frame `f_to` (fractional).
void MeasureTakeOffLean(const std::vector<BladeLeanSample> (&leans)[2], float f_to, float rate,
                        JumpReport& report) {
  // The take-off foot must be known; MeasureJump tests it before calling.
  const int side = static_cast<int>(*report.take_off.foot);
  const std::vector<BladeLeanSample>& samples = leans[side];
  // Capped at the second-last sample because the one after it is read below. The search then steps
  // back to this blade's own last contact, which can be earlier than the flight if the other foot
  // left later.
  int last = std::min(static_cast<int>(f_to), static_cast<int>(samples.size()) - 2);
  while (last >= 0 && !samples[last].on_ice) --last;
  // This blade never touched the ice up to the take-off, so the lean stays unmeasured.
  if (last < 0) return;
  TakeOffLean& lean = report.take_off_lean;
  lean.measured = true;
  lean.foot = *report.take_off.foot;
  // Where the lowest vertex rises through the contact height.
  const float a = samples[last].plane.lowest - kIceContactHeight;
  const float b = samples[last + 1].plane.lowest - kIceContactHeight;
  // Linear between the two samples: 1 mm below the contact height and then 3 mm above it gives a
  // quarter of a frame after `last`. If the blade does not rise between them, the contact frame
  // itself is used, which also avoids dividing by zero.
  const float leave = static_cast<float>(last) + (b > a ? -a / (b - a) : 0.0f);
  lean.leaves = leave / rate;
  lean.last = LeanOver(samples, rate, lean.leaves - kLastOnIce, lean.leaves);
  lean.approach =
      LeanOver(samples, rate, lean.leaves - kLastOnIce - kApproach, lean.leaves - kLastOnIce);
  // The approach ends where the last moments start; a frame on that instant belongs to those.
  for (int f = static_cast<int>(std::ceil((lean.leaves - kLastOnIce) * rate));
       f < static_cast<int>(samples.size()) && static_cast<float>(f) <= leave; ++f) {
    // NaN keeps the place of a frame without a lean, so the list still has one entry per frame.
    lean.last_frames.push_back(samples[f].lean ? samples[f].lean->lean : std::nanf(""));
  }
}

}  // namespace

// Finds the lowest of the runner points and the toe pick after moving them with the ankle joint.
// It does not decide about ice contact; callers compare `lowest` with kIceContactHeight.
BladeState MeasureBlade(const Avatar& avatar, const std::vector<JointWorld>& world, int side) {
  const JointWorld& ankle = world[avatar.indices.ankle[side]];
  BladeState state;
  state.lowest = 1e9f;
  for (const Vec3& p : avatar.blade.runner)
    state.lowest = std::min(state.lowest, ankle.Transform(p).y);
  const float pick = ankle.Transform(avatar.blade.pick_point).y;
  // On a tie the runner wins. `on_pick` says that the pick is the lowest point, even when the
  // skate is in the air.
  if (pick < state.lowest) {
    state.lowest = pick;
    state.on_pick = true;
  }
  state.middle = ankle.Transform(avatar.blade.glide_point);
  state.forward = ankle.rotation * engine::axis::kForward;
  state.right = ankle.rotation * engine::axis::kRight;
  return state;
}

// The order matters: the flight must be found before the figures that are read at its ends, and
// the take-off foot before its lean. Once a flight is found, both skates must have meshes.
JumpReport MeasureJump(const Avatar& avatar, const JumpClip& clip) {
  JumpReport report;
  report.element = clip.element;
  report.duration = clip.Duration();
  const size_t n = clip.frames.size();
  // A flight needs at least one frame in the air and one on the ice at either side.
  if (n < 3) return report;
  const float rate = clip.sample_rate;

  std::vector<float> lowest[2], com_y(n), yaw(n), heading(n);
  std::vector<Vec3> com(n);
  std::vector<BladeState> blades[2];
  for (int side = 0; side < 2; ++side) {
    lowest[side].resize(n);
    blades[side].resize(n);
  }
  for (size_t f = 0; f < n; ++f) {
    const auto world = ComputeWorld(avatar.skeleton, clip.frames[f]);
    com[f] = CentreOfMass(avatar.skeleton, world);
    com_y[f] = com[f].y;
    for (int side = 0; side < 2; ++side) {
      blades[side][f] = MeasureBlade(avatar, world, side);
      lowest[side][f] = blades[side][f].lowest;
    }
    Vec3 forward = world[avatar.indices.hips].rotation * engine::axis::kForward;
    yaw[f] = YawOf(forward);
    if (f > 0) yaw[f] = Unwrap(yaw[f - 1], yaw[f]);
  }
  for (size_t f = 0; f < n; ++f) {
    // Direction of travel from the frames before and after; at the ends of the clip the frame
    // itself replaces the missing neighbour.
    const size_t a = f == 0 ? 0 : f - 1, b = std::min(n - 1, f + 1);
    const Vec3 v = com[b] - com[a];
    heading[f] = YawOf(v);
    if (f > 0) heading[f] = Unwrap(heading[f - 1], heading[f]);
  }

  // Flight: the longest run of frames with both blades above the contact height;
  // its ends are interpolated to where the last blade crosses that height.
  std::vector<float> low(n);
  // The lower blade decides: if it is above the contact height, so is the other.
  for (size_t f = 0; f < n; ++f) low[f] = std::min(lowest[0][f], lowest[1][f]);
  size_t best_start = 0, best_length = 0;
  for (size_t f = 0; f < n;) {
    if (low[f] <= kIceContactHeight) {
      ++f;
      continue;
    }
    size_t g = f;
    while (g < n && low[g] > kIceContactHeight) ++g;
    // Strictly longer, so the earliest of equally long runs is kept.
    if (g - f > best_length) {
      best_start = f;
      best_length = g - f;
    }
    f = g;
  }
  // A run that touches the start or end of the clip is rejected as well, because the interpolation
  // below needs an ice frame on each side.
  if (best_length == 0 || best_start == 0 || best_start + best_length >= n) return report;
  // `below` is at or under the contact height and `above` is over it, so b - a is always positive.
  // With -2 mm at frame 100 and +6 mm at 101 the result is 100.25. For the landing `below` is the
  // later frame, and the same formula steps backwards: 150 and 149 give 149.75.
  auto crossing = [&](size_t below, size_t above) {
    const float a = low[below] - kIceContactHeight, b = low[above] - kIceContactHeight;
    return static_cast<float>(below) +
           (static_cast<float>(above) - static_cast<float>(below)) * (-a / (b - a));
  };
  const float f_to = crossing(best_start - 1, best_start);
  const size_t last = best_start + best_length - 1;
  const float f_l = crossing(last + 1, last);
  report.valid = true;
  report.take_off_time = f_to / rate;
  report.landing_time = f_l / rate;
  report.flight_time = report.landing_time - report.take_off_time;

  float peak = -1e9f;
  for (size_t f = best_start; f <= last; ++f) peak = std::max(peak, com_y[f]);
  // Rise above the mean of the take-off and touchdown heights. For a ballistic
  // flight of time t that is g·t²/8 plus d²/(2g·t²), d being the difference of
  // the two heights (under 3 mm for d = 0.15 m), so it compares with g·t²/8 even
  // when a toe jump leaves the ice from a vaulted, higher centre of mass than it
  // lands with.
  report.height = peak - 0.5f * (At(com_y, f_to) + At(com_y, f_l));
  auto com_at = [&](float frame) {
    const size_t i = std::min(static_cast<size_t>(frame), n - 2);
    return com[i] + (com[i + 1] - com[i]) * (frame - static_cast<float>(i));
  };
  const Vec3 travel = com_at(f_l) - com_at(f_to);
  // Horizontal distance only; the difference in height is left out.
  report.travel = std::sqrt(travel.x * travel.x + travel.z * travel.z);

  // Rotation: the pelvis's heading; on the ice, relative to the direction of travel.
  const float air = At(yaw, f_l) - At(yaw, f_to);
  // Yaw grows clockwise seen from above, so a falling yaw is a counterclockwise jump. A change of
  // -18.85 radians is reported as 3.0 revolutions.
  report.counterclockwise = air < 0.0f;
  report.air_revolutions = std::abs(air) / kTwoPi;
  std::vector<float> relative(n);
  // Taking off the direction of travel keeps the curve of the path from counting as rotation. The
  // two were unwrapped separately and may be whole turns apart, which cancels because only
  // differences are used.
  for (size_t f = 0; f < n; ++f) relative[f] = yaw[f] - heading[f];
  // The references lie 0.5 s after the start and 0.3 s before the end of the clip; in a very short
  // clip At holds them at its ends.
  const float entry = At(relative, 0.5f * rate);
  const float exit = At(relative, static_cast<float>(n - 1) - 0.3f * rate);
  report.pre_rotation = std::abs(At(relative, f_to) - entry) / kTwoPi;
  report.post_rotation = std::abs(exit - At(relative, f_l)) / kTwoPi;
  for (size_t f = best_start; f <= last; ++f) {
    // Change over two frames, turned into revolutions per second: 0.6 radians at 60 frames per
    // second is 0.6 * 0.5 * 60 / 6.283, about 2.86. The frames on both sides exist because the
    // flight is bounded by ice frames.
    const float w = std::abs(yaw[f + 1] - yaw[f - 1]) * 0.5f * rate / kTwoPi;
    report.peak_rate = std::max(report.peak_rate, w);
  }

  // Feet and edges: which blade glides, which way it travels, which way it
  // leans, from the skates' meshes.
  VELMORA_CHECK(!avatar.skates[0].positions.empty() && !avatar.skates[1].positions.empty());
  std::vector<BladeLeanSample> leans[2];
  for (int side = 0; side < 2; ++side) {
    const BladeLeanGauge gauge(avatar.skates[side], static_cast<Foot>(side));
    leans[side] = gauge.Measure(avatar.skeleton, clip);
    report.lean[side].resize(n);
    for (size_t f = 0; f < n; ++f) {
      const auto& lean = leans[side][f].lean;
      report.lean[side][f] = lean ? lean->lean : std::nanf("");
    }
  }
  // Reads foot, direction and edge over a time window given in seconds. The blade with more usable
  // frames is chosen, then its direction by majority and its edge from the mean lean. Without a
  // usable frame the reading has no foot.
  auto read_edge = [&](float from, float to, bool exclude_pick) {
    EdgeReading reading;
    const size_t f0 = static_cast<size_t>(std::clamp(from * rate, 1.0f, n - 2.0f));
    const size_t f1 = static_cast<size_t>(std::clamp(to * rate, 1.0f, n - 2.0f));
    int count[2] = {0, 0};
    float along[2] = {0, 0}, tilt[2] = {0, 0};
    for (size_t f = f0; f <= f1; ++f) {
      for (int side = 0; side < 2; ++side) {
        const auto& lean = leans[side][f].lean;
        if (!lean || (exclude_pick && blades[side][f].on_pick)) continue;
        ++count[side];
        // Each frame votes: 10 forward and 4 backward sum to 6, which reads as forward. A sum of 0
        // also counts as forward.
        along[side] += lean->direction == EdgeDirection::Forward ? 1.0f : -1.0f;
        tilt[side] += lean->lean;
      }
    }
    const int side = count[1] > count[0] ? 1 : 0;
    if (count[side] == 0) return reading;
    reading.foot = static_cast<Foot>(side);
    reading.direction = along[side] >= 0.0f ? EdgeDirection::Forward : EdgeDirection::Backward;
    const BladeLean mean{reading.direction, tilt[side] / count[side]};
    reading.side = mean.Side(kFlatBelow);
    return reading;
  };
  // The window ends 0.2 s before the take-off and skips frames on the pick, so a vaulting toe is
  // not taken for the gliding foot.
  report.take_off = read_edge(report.take_off_time - 0.45f, report.take_off_time - 0.2f, true);
  // A toe pick vaults: it holds the ice for a while, unlike a blade rolling off its front.
  int pick_frames[2] = {0, 0};
  for (size_t f = static_cast<size_t>(std::max(0.0f, f_to - 0.3f * rate)); f < best_start; ++f) {
    for (int side = 0; side < 2; ++side) {
      if (blades[side][f].on_pick && blades[side][f].lowest <= kIceContactHeight)
        ++pick_frames[side];
    }
  }
  const int picker = pick_frames[1] > pick_frames[0] ? 1 : 0;
  // At least 50 ms on the ice: at 60 frames per second three frames pass (3000 >= 3000) and two do
  // not.
  if (pick_frames[picker] * 1000 >= static_cast<int>(50.0f * rate))
    report.toe_pick = static_cast<Foot>(picker);
  report.landing = read_edge(report.landing_time + 0.15f, report.landing_time + 0.5f, false);
  if (report.take_off.foot) MeasureTakeOffLean(leans, f_to, rate, report);
  // The landing foot is the first blade down.
  const size_t touch = last + 1;
  if (lowest[0][touch] <= kIceContactHeight || lowest[1][touch] <= kIceContactHeight) {
    // If both are down, the lower blade counts as first, and a tie goes to side 1. When the glide
    // after the landing was read on the other foot, the foot is cleared and the landing is printed
    // as none.
    const int first = lowest[1][touch] <= lowest[0][touch] ? 1 : 0;
    if (report.landing.foot != static_cast<Foot>(first)) report.landing.foot.reset();
  }
  return report;
}

namespace {

std::string EdgeText(const EdgeReading& edge) {
  if (!edge.foot) return "none";
  return std::string(FootName(*edge.foot)) + " " + EdgeName(edge.direction, edge.side);
}

// Gives the smallest and largest lean of both windows. A star marks a window with frames not
// gliding, for example 7 of 9; otherwise a space keeps the columns aligned.
std::string LeanText(const TakeOffLean& lean) {
  if (!lean.measured) return "-";
  char text[96];
  const LeanWindow& last = lean.last;
  const LeanWindow& approach = lean.approach;
  std::snprintf(text, sizeof text, "%+5.1f..%+5.1f%s %+5.1f..%+5.1f%s", last.min, last.max,
                last.gliding < last.frames ? "*" : " ", approach.min, approach.max,
                approach.gliding < approach.frames ? "*" : " ");
  return text;
}

}  // namespace

std::string FormatReportText(const std::vector<JumpReport>& reports) {
  std::string out;
  char line[640];
  std::snprintf(line, sizeof line,
                "%-20s %6s %6s %6s %6s %5s %5s %5s %6s  %-24s %-6s %-24s %-14s %-14s\n", "element",
                "flight", "height", "travel", "air", "pre", "post", "peak", "length", "take-off",
                "pick", "landing", "lean last", "lean approach");
  out += line;
  for (const JumpReport& r : reports) {
    // The widths must match the header's. The single lean field of 29 covers its two columns, 14 +
    // 1 + 14. Clips without a flight keep their row and get a note at the end.
    std::snprintf(
        line, sizeof line,
        "%-20s %6.3f %6.3f %6.2f %6.2f %5.2f %5.2f %5.2f %6.2f  %-24s %-6s %-24s %-29s%s\n",
        ElementKey(r.element).c_str(), r.flight_time, r.height, r.travel, r.air_revolutions,
        r.pre_rotation, r.post_rotation, r.peak_rate, r.duration, EdgeText(r.take_off).c_str(),
        r.toe_pick ? FootName(*r.toe_pick) : "-", EdgeText(r.landing).c_str(),
        LeanText(r.take_off_lean).c_str(), r.valid ? "" : "  (no flight found)");
    out += line;
  }
  out += "flight, length: s; height, travel: m; air, pre, post: revolutions; peak: rev/s\n";
  std::snprintf(line, sizeof line,
                "lean: the take-off blade's lean from its skinned mesh, degrees, + outside edge,"
                " - inside; last: its last %.2f s on the ice; approach: the %.2f s before;"
                " * some frames not gliding\n",
                kLastOnIce, kApproach);
  out += line;
  return out;
}

namespace {

// JSON has no NaN, so a frame without a lean is written as null.
std::string NumberJson(float value) {
  if (std::isnan(value)) return "null";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

std::string WindowJson(const LeanWindow& w) {
  char text[256];
  std::snprintf(text, sizeof text,
                "{\"from\": %.4f, \"to\": %.4f, \"frames\": %d, \"gliding\": %d, "
                "\"min\": %.2f, \"max\": %.2f, \"mean\": %.2f}",
                w.from, w.to, w.frames, w.gliding, w.min, w.max, w.mean);
  return text;
}

// Returns a complete JSON value, either null or an object, which the caller puts straight after
// its key.
std::string TakeOffLeanJson(const TakeOffLean& lean) {
  if (!lean.measured) return "null";
  std::string frames = "[";
  for (size_t i = 0; i < lean.last_frames.size(); ++i) {
    if (i > 0) frames += ", ";
    frames += NumberJson(lean.last_frames[i]);
  }
  frames += "]";
  char leaves[32];
  std::snprintf(leaves, sizeof leaves, "%.4f", lean.leaves);
  return std::string("{\"foot\": \"") + FootName(lean.foot) + "\", \"leaves\": " + leaves +
         ", \"last\": " + WindowJson(lean.last) + ", \"last_frames\": " + frames +
         ", \"approach\": " + WindowJson(lean.approach) + "}";
}

}  // namespace

// No reports give an empty but valid array.
std::string FormatReportJson(const std::vector<JumpReport>& reports) {
  std::string out = "[\n";
  char buffer[1024];
  auto edge_json = [](const EdgeReading& e) {
    if (!e.foot) return std::string("null");
    return std::string("{\"foot\": \"") + FootName(*e.foot) + "\", \"edge\": \"" +
           EdgeName(e.direction, e.side) + "\"}";
  };
  for (size_t i = 0; i < reports.size(); ++i) {
    const JumpReport& r = reports[i];
    // The text stops after the last key and leaves the object open. The lean's frame list has no
    // fixed length, so it is appended to the string instead of going through the buffer.
    std::snprintf(buffer, sizeof buffer,
                  "  {\"element\": \"%s\", \"avatar\": %d, \"action\": %d, \"feature\": %d, "
                  "\"valid\": %s, \"duration\": %.4f, \"take_off_time\": %.4f, "
                  "\"landing_time\": %.4f, \"flight_time\": %.4f, \"height\": %.4f, "
                  "\"travel\": %.4f, \"air_revolutions\": %.4f, \"pre_rotation\": %.4f, "
                  "\"post_rotation\": %.4f, \"peak_rate\": %.4f, \"counterclockwise\": %s, "
                  "\"take_off\": %s, \"toe_pick\": %s, \"landing\": %s, \"take_off_lean\": ",
                  ElementKey(r.element).c_str(), static_cast<int>(r.element.avatar),
                  static_cast<int>(r.element.action), static_cast<int>(r.element.feature),
                  r.valid ? "true" : "false", r.duration, r.take_off_time, r.landing_time,
                  r.flight_time, r.height, r.travel, r.air_revolutions, r.pre_rotation,
                  r.post_rotation, r.peak_rate, r.counterclockwise ? "true" : "false",
                  edge_json(r.take_off).c_str(),
                  r.toe_pick ? (std::string("\"") + FootName(*r.toe_pick) + "\"").c_str() : "null",
                  edge_json(r.landing).c_str());
    out += buffer;
    out += TakeOffLeanJson(r.take_off_lean);
    // Closes the object left open above; the last one gets no comma, which JSON would not allow.
    out += i + 1 < reports.size() ? "},\n" : "}\n";
  }
  out += "]\n";
  return out;
}

}  // namespace velmora::studio
