/*
 * Draws contact sheets of a skater into a software-rasterised image. A pose becomes joint
 * transforms, then skin matrices, then skinned vertices, which a View projects to pixels and depth
 * before the triangles are drawn. The jump sheet first measures the clip, and the measured
 * take-off and landing times choose the eight panel moments and the marks on the plots. Drawing
 * goes into one image with one depth buffer, so later fills and lines cover earlier ones, and the
 * jump sheet clears a panel's depth before drawing meshes into it.
 */
#include "tools/studio/jump_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/studio/jump_report.h"

namespace velmora::studio {

namespace {

const Vec3 kBackground{0.93f, 0.95f, 0.98f};
const Vec3 kIce{0.55f, 0.70f, 0.85f};
const Vec3 kInk{0.15f, 0.17f, 0.22f};
// Not used as a light by itself: DrawMesh adds it at 0.4 weight to a direction that follows the
// view.
const Vec3 kLight = glm::normalize(Vec3(0.45f, 0.75f, 0.5f));

// Orthographic view: screen from model space for one panel.
struct View {
  enum class Kind { Side, Top, Front, Back } kind = Kind::Side;
  float pixels_per_metre = 120.0f;
  Vec2 centre_px{0.0f};  // panel pixel where `focus` lands
  Vec3 focus{0.0f};
  // Returns pixels in x and y and a depth in metres in z that falls towards the viewer. Screen y
  // grows downward, hence the minus on the upward axis: in a side view at 125 pixels per metre, a
  // point 1 m above `focus` lands 125 pixels above `centre_px`.
  Vec3 Project(Vec3 p) const {
    const Vec3 d = p - focus;
    switch (kind) {
      case Kind::Side:
        return {centre_px.x + d.z * pixels_per_metre, centre_px.y - d.y * pixels_per_metre, -d.x};
      case Kind::Top:
        return {centre_px.x + d.x * pixels_per_metre, centre_px.y - d.z * pixels_per_metre, -d.y};
      case Kind::Front:
        // The front viewer faces the opposite way to the back viewer, so model x runs the other
        // way across the screen.
        return {centre_px.x - d.x * pixels_per_metre, centre_px.y - d.y * pixels_per_metre, -d.z};
      case Kind::Back:
        return {centre_px.x + d.x * pixels_per_metre, centre_px.y - d.y * pixels_per_metre, d.z};
    }
    return {};
  }
  // Unit vector along which the depth from Project falls. The two switches must agree, or a panel
  // would be lit from a side the viewer does not see.
  Vec3 Towards_viewer() const {
    switch (kind) {
      case Kind::Side:
        return {1.0f, 0.0f, 0.0f};
      case Kind::Top:
        return {0.0f, 1.0f, 0.0f};
      case Kind::Front:
        return {0.0f, 0.0f, 1.0f};
      case Kind::Back:
        return {0.0f, 0.0f, -1.0f};
    }
    return {};
  }
};

// Hidden surfaces are resolved by depth, so successive meshes of one figure may be drawn in any
// order, provided the depth left by earlier drawing in that area has been cleared.
void DrawMesh(SoftwareRasterizer& r, const SkinnedMesh& mesh, const std::vector<Mat4>& skin,
              const View& view) {
  std::vector<Vec3> positions, normals;
  SkinMesh(mesh, skin, positions, normals);
  // Light comes from over the viewer's shoulder, whichever way the panel looks.
  const Vec3 light = glm::normalize(view.Towards_viewer() + Vec3(0.0f, 0.6f, 0.0f) + kLight * 0.4f);
  std::vector<Vec3> screen(positions.size()), shade(positions.size());
  for (size_t v = 0; v < positions.size(); ++v) {
    screen[v] = view.Project(positions[v]);
    // A vertex facing away from the light keeps 0.32 of its colour and one facing it gets the full
    // 1.0; the constant 0.04 is then added to each channel.
    const float diffuse = std::max(0.0f, glm::dot(normals[v], light));
    shade[v] = mesh.colours[v] * (0.32f + 0.68f * diffuse) + Vec3(0.04f);
  }
  // Written as t + 2 < size because size() - 2 would wrap around for an empty mesh. An incomplete
  // triple at the end is skipped.
  for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    r.DrawTriangle(screen[a], screen[b], screen[c], shade[a], shade[b], shade[c]);
  }
}

// Body and skates are skinned with the same matrices from one pose, which keeps the boots on the
// feet.
void DrawSkater(SoftwareRasterizer& r, const Avatar& avatar, const Pose& pose, const View& view) {
  const auto world = ComputeWorld(avatar.skeleton, pose);
  const auto skin = SkinMatrices(avatar.skeleton, world);
  DrawMesh(r, avatar.body, skin, view);
  for (const SkinnedMesh& skate : avatar.skates) DrawMesh(r, skate, skin, view);
}

// The far edges are drawn on x1 and y1 themselves, so callers pass the panel's width minus one to
// keep the right line inside their own panel.
void Frame(SoftwareRasterizer& r, int x0, int y0, int x1, int y1) {
  r.DrawLine({float(x0), float(y0)}, {float(x1), float(y0)}, kInk * 0.4f + kBackground * 0.6f);
  r.DrawLine({float(x0), float(y1)}, {float(x1), float(y1)}, kInk * 0.4f + kBackground * 0.6f);
  r.DrawLine({float(x0), float(y0)}, {float(x0), float(y1)}, kInk * 0.4f + kBackground * 0.6f);
  r.DrawLine({float(x1), float(y0)}, {float(x1), float(y1)}, kInk * 0.4f + kBackground * 0.6f);
}

// A plot of series over time in a rectangle; `marks` are vertical lines at times.
void Plot(SoftwareRasterizer& r, int x0, int y0, int x1, int y1, float duration, float lo, float hi,
          const std::vector<std::pair<std::vector<float>, Vec3>>& series, float sample_rate,
          const std::vector<float>& marks, const char* title, float zero_line) {
  r.FillRect(x0, y0, x1, y1, Vec3(1.0f));
  Frame(r, x0, y0, x1, y1);
  // Maps 0..duration to x0..x1 and lo..hi to y1..y0, so larger values are higher up. It divides by
  // both spans: duration must not be 0 and hi must differ from lo. In a plot 200 pixels high from
  // -0.05 to 1.8, the value 0 lies 200 * 0.05 / 1.85, about 5 pixels, above the bottom.
  auto px = [&](float t, float value) {
    return Vec2(x0 + (x1 - x0) * t / duration, y1 - (y1 - y0) * (value - lo) / (hi - lo));
  };
  r.DrawLine(px(0.0f, zero_line), px(duration, zero_line), kIce, 2.0f);
  for (float m : marks) r.DrawLine(px(m, lo), px(m, hi), Vec3(0.75f));
  // One label per whole second, starting at 0.
  for (float t = 0.0f; t <= duration; t += 1.0f) {
    char label[16];
    std::snprintf(label, sizeof label, "%.0f", t);
    const Vec2 p = px(t, lo);
    r.DrawText(static_cast<int>(p.x) + 2, y1 - 10, label, kInk);
  }
  for (const auto& [values, colour] : series) {
    for (size_t i = 1; i < values.size(); ++i) {
      // A NaN drops the segments on both sides of it, which leaves a gap in the curve. The test
      // comes before the clamp, which would not replace a NaN.
      if (std::isnan(values[i - 1]) || std::isnan(values[i])) continue;  // no value there
      // Values outside the range are drawn along the border of the plot rather than beyond it.
      r.DrawLine(px((i - 1) / sample_rate, std::clamp(values[i - 1], lo, hi)),
                 px(i / sample_rate, std::clamp(values[i], lo, hi)), colour, 2.0f);
    }
  }
  // Drawn last so that the curves cannot cover the title.
  r.DrawText(x0 + 6, y0 + 6, title, kInk, 2);
}

// The skate of `side` at one frame seen from behind along its direction of
// travel, close up, with the ice line and the upright for reading its lean.
void DrawBladeCloseUp(SoftwareRasterizer& r, const Avatar& avatar, const JumpClip& clip, int side,
                      int frame, int x0, int y0, int x1, int y1, const char* label, float lean) {
  r.FillRect(x0, y0, x1, y1, Vec3(1.0f));
  // The plots and panels share the depth buffer, so old depth here could hide parts of the skate.
  r.ClearDepth(x0, y0, x1, y1);
  const int n = static_cast<int>(clip.frames.size());
  // The index is clamped so that the neighbours of the first and last frames can be asked for; the
  // difference below then becomes one-sided.
  auto blade_at = [&](int f) {
    const auto world = ComputeWorld(avatar.skeleton, clip.frames[std::clamp(f, 0, n - 1)]);
    return world[avatar.indices.ankle[side]].Transform(avatar.blade.glide_point);
  };
  const auto world = ComputeWorld(avatar.skeleton, clip.frames[frame]);
  const Vec3 centre = blade_at(frame);
  // Spans two frames around this one. Its length does not matter, since only the horizontal
  // direction goes into the heading.
  const Vec3 travel = blade_at(frame + 1) - blade_at(frame - 1);
  // Turn the model about the blade so that it travels along +Z, away from the viewer.
  const float heading = std::atan2(travel.x, travel.z);
  // The pivot lies at height 0, not at the blade, so the skate's height above the ice stays
  // visible against the ice line.
  const Vec3 pivot(centre.x, 0.0f, centre.z);
  // Applied from right to left: pivot to the origin, turn, and back. Travel along +X has a heading
  // of 90 degrees and is turned by -90 to point along +Z. The axis is vertical, so the turn does
  // not change the lean.
  const Mat4 turn =
      glm::translate(Mat4(1.0f), pivot) *
      glm::mat4_cast(engine::AngleAxis(-heading * engine::kRadToDeg, engine::axis::kUp)) *
      glm::translate(Mat4(1.0f), -pivot);
  std::vector<Mat4> skin = SkinMatrices(avatar.skeleton, world);
  // Multiplying from the left turns the vertices after skinning, in model space.
  for (Mat4& m : skin) m = turn * m;
  View back;
  back.kind = View::Kind::Back;
  // At this scale a close-up 200 pixels wide shows about 0.36 m.
  back.pixels_per_metre = 560.0f;
  back.focus = pivot;
  back.centre_px = Vec2(0.5f * (x0 + x1), y1 - 22.0f);
  r.FillRect(x0, static_cast<int>(back.centre_px.y), x1, y1, kIce * 0.5f + Vec3(0.5f));
  r.DrawLine({float(x0), back.centre_px.y}, {float(x1), back.centre_px.y}, kIce, 2.0f);
  r.DrawLine({back.centre_px.x, float(y0 + 18)}, {back.centre_px.x, back.centre_px.y}, Vec3(0.75f));
  DrawMesh(r, avatar.skates[side], skin, back);
  Frame(r, x0, y0, x1, y1);
  char text[96];
  // NaN marks a frame without a measured lean, so the label then shows the time alone.
  if (std::isnan(lean)) {
    std::snprintf(text, sizeof text, "%s %.2fS", label, frame / clip.sample_rate);
  } else {
    std::snprintf(text, sizeof text, "%s %.2fS %+.1f DEG", label, frame / clip.sample_rate, lean);
  }
  r.DrawText(x0 + 6, y0 + 6, text, kInk);
}

}  // namespace

// The clip needs at least one frame, because the panels, the track and the first turn value are
// read without a test for an empty clip. A clip without a detected flight still gets a full sheet,
// with substitute times.
SoftwareRasterizer DrawJumpSheet(const Avatar& avatar, const JumpClip& clip) {
  constexpr int kPanels = 8, kPanelWidth = 220, kSideHeight = 330, kTopHeight = 230;
  constexpr int kTitle = 40, kPlotHeight = 210;
  const int width = kPanels * kPanelWidth;
  const int height = kTitle + kSideHeight + kTopHeight + 3 * kPlotHeight + 30;
  SoftwareRasterizer r(width, height, kBackground);
  const JumpReport report = MeasureJump(avatar, clip);

  char title[256];
  std::snprintf(title, sizeof title,
                "%s   FLIGHT %.2f S  HEIGHT %.2f M  TRAVEL %.2f M  AIR %.2f REV  PEAK %.1f REV/S  "
                "PRE %.2f  POST %.2f",
                ElementKey(clip.element).c_str(), report.flight_time, report.height, report.travel,
                report.air_revolutions, report.peak_rate, report.pre_rotation,
                report.post_rotation);
  r.DrawText(10, 12, title, kInk, 2);

  // Without a flight these stand in for the measured times. The panels then show 1.1, 1.7, 1.95,
  // 2.125, 2.25, 2.375, 2.53 and 3.0 s, as far as the clip reaches.
  const float t_to = report.valid ? report.take_off_time : 2.0f;
  const float t_l = report.valid ? report.landing_time : 2.5f;
  const float flight = t_l - t_to;
  const float moments[kPanels] = {
      t_to - 0.9f,          t_to - 0.3f,           t_to - 0.05f, t_to + 0.25f * flight,
      t_to + 0.5f * flight, t_to + 0.75f * flight, t_l + 0.03f,  t_l + 0.5f};
  static const char* kLabels[kPanels] = {"PREPARATION", "TAKE-OFF",   "LEAVING", "FLIGHT 1/4",
                                         "FLIGHT 1/2",  "FLIGHT 3/4", "LANDING", "RUN-OUT"};
  // Ground track of the centre of mass for the top views.
  std::vector<Vec3> track;
  // One entry per frame, so the panels and the height plot below can index it by frame number.
  for (const Pose& pose : clip.frames) {
    track.push_back(CentreOfMass(avatar.skeleton, ComputeWorld(avatar.skeleton, pose)));
  }
  for (int i = 0; i < kPanels; ++i) {
    // Takes the nearest frame and holds it inside the clip, so moments before the start or after
    // the end show the first or last frame.
    const int frame = std::clamp(static_cast<int>(std::round(moments[i] * clip.sample_rate)), 0,
                                 static_cast<int>(clip.frames.size()) - 1);
    const Pose& pose = clip.frames[frame];
    const Vec3 com = track[frame];
    const int x0 = i * kPanelWidth;
    // Side view: travel to the right, the ice line at the bottom.
    const int sy0 = kTitle, sy1 = kTitle + kSideHeight;
    r.ClearDepth(x0, sy0, x0 + kPanelWidth, sy1);
    View side;
    side.kind = View::Kind::Side;
    side.pixels_per_metre = 125.0f;
    // Follows the skater horizontally but keeps height 0 on the ice line, so the jump's rise can
    // be seen. The 305 pixels above that line cover 2.44 m.
    side.focus = Vec3(com.x, 0.0f, com.z);
    side.centre_px = Vec2(x0 + kPanelWidth * 0.5f, sy1 - 25.0f);
    r.FillRect(x0, static_cast<int>(side.centre_px.y), x0 + kPanelWidth, sy1,
               kIce * 0.5f + Vec3(0.5f));
    r.DrawLine({float(x0), side.centre_px.y}, {float(x0 + kPanelWidth), side.centre_px.y}, kIce,
               2.0f);
    DrawSkater(r, avatar, pose, side);
    Frame(r, x0, sy0, x0 + kPanelWidth - 1, sy1);
    char label[64];
    // Prints the time of the frame shown, which can differ from the requested moment through
    // rounding or clamping.
    std::snprintf(label, sizeof label, "%s %.2fS", kLabels[i], frame / clip.sample_rate);
    r.DrawText(x0 + 6, sy0 + 6, label, kInk);
    // Top view: the centre of mass's track over the whole clip.
    const int ty0 = sy1, ty1 = sy1 + kTopHeight;
    r.ClearDepth(x0, ty0, x0 + kPanelWidth, ty1);
    r.FillRect(x0, ty0, x0 + kPanelWidth, ty1, kIce * 0.3f + Vec3(0.7f));
    View top;
    top.kind = View::Kind::Top;
    top.pixels_per_metre = 90.0f;
    top.focus = com;
    top.centre_px = Vec2(x0 + kPanelWidth * 0.5f, ty0 + kTopHeight * 0.5f);
    for (size_t f = 1; f < track.size(); ++f) {
      const Vec3 a = top.Project(Vec3(track[f - 1].x, 0.0f, track[f - 1].z));
      const Vec3 b = top.Project(Vec3(track[f].x, 0.0f, track[f].z));
      // Drops segments lying wholly to one side of the panel. One that crosses the border is still
      // drawn in full.
      if (std::max(a.x, b.x) < x0 || std::min(a.x, b.x) > x0 + kPanelWidth) continue;
      if (std::max(a.y, b.y) < ty0 || std::min(a.y, b.y) > ty1) continue;
      r.DrawLine({a.x, a.y}, {b.x, b.y}, kIce * 0.8f, 1.0f);
    }
    DrawSkater(r, avatar, pose, top);
    // Repaint the neighbours' margins: the rasteriser has no clipping rectangle.
    Frame(r, x0, ty0, x0 + kPanelWidth - 1, ty1);
  }
  // Panels draw into their neighbours when a limb reaches out; redraw separators.
  for (int i = 1; i < kPanels; ++i) {
    const float x = static_cast<float>(i * kPanelWidth);
    r.DrawLine({x, float(kTitle)}, {x, float(kTitle + kSideHeight + kTopHeight)}, Vec3(0.6f), 2.0f);
  }

  // Plots.
  std::vector<float> com_height, blade[2], turns;
  float previous_yaw = 0.0f;
  for (size_t f = 0; f < clip.frames.size(); ++f) {
    const auto world = ComputeWorld(avatar.skeleton, clip.frames[f]);
    com_height.push_back(track[f].y);
    for (int side = 0; side < 2; ++side)
      blade[side].push_back(MeasureBlade(avatar, world, side).lowest);
    const Vec3 forward = world[avatar.indices.hips].rotation * engine::axis::kForward;
    float yaw = std::atan2(forward.x, forward.z);
    // atan2 jumps by a full turn at half a turn, so each yaw is brought within half a turn of the
    // previous one: after 3.0, a raw -3.1 becomes about 3.18. This holds while the pelvis turns
    // less than half a turn per frame.
    if (f > 0) {
      while (yaw - previous_yaw > engine::kPi) yaw -= 2.0f * engine::kPi;
      while (yaw - previous_yaw < -engine::kPi) yaw += 2.0f * engine::kPi;
    }
    previous_yaw = yaw;
    // Yaw grows from +Z towards +X, which is clockwise seen from above, so the minus makes
    // counterclockwise turns count upward.
    turns.push_back(-yaw / (2.0f * engine::kPi));
  }
  const float start_turns = turns.front();
  for (float& t : turns) t -= start_turns;
  const int py0 = kTitle + kSideHeight + kTopHeight + 10;
  const float duration = clip.Duration();
  const std::vector<float> marks = {t_to, t_l};
  Plot(r, 10, py0, width - 10, py0 + kPlotHeight - 10, duration, -0.05f, 1.8f,
       {{com_height, Vec3(0.1f, 0.3f, 0.8f)},
        {blade[0], Vec3(0.85f, 0.2f, 0.15f)},
        {blade[1], Vec3(0.1f, 0.6f, 0.2f)}},
       clip.sample_rate, marks,
       "HEIGHT (M): CENTRE OF MASS (BLUE), LEFT BLADE (RED), RIGHT BLADE (GREEN)", 0.0f);
  // Leaves 0.3 of a revolution above the curve, so a peak of 3.2 gives a top of 3.5. The minimum
  // of 1.0 keeps the top above the lower limit of -0.2 for a clip that turns clockwise.
  const float max_turns = std::max(1.0f, *std::max_element(turns.begin(), turns.end()) + 0.3f);
  Plot(r, 10, py0 + kPlotHeight, width - 10, py0 + 2 * kPlotHeight - 10, duration, -0.2f, max_turns,
       {{turns, Vec3(0.55f, 0.15f, 0.6f)}}, clip.sample_rate, marks,
       "ROTATION OF THE PELVIS (REVOLUTIONS COUNTERCLOCKWISE)", 0.0f);
  // The blades' lean from the skate meshes while they glide, with the take-off
  // blade's last moments on the ice between the first two marks and the edge
  // threshold of the studio's tests as grey lines.
  std::vector<float> lean_marks = marks;
  if (report.take_off_lean.measured) {
    lean_marks.push_back(report.take_off_lean.leaves - kLastOnIce);
    lean_marks.push_back(report.take_off_lean.leaves);
  }
  const size_t n = clip.frames.size();
  // Beside it the take-off blade from behind: on the approach, as its last
  // moments start and on its last frame on the ice.
  constexpr int kCloseUps = 3, kCloseUpWidth = 200;
  const bool close_ups = report.take_off_lean.measured && !avatar.skates[0].positions.empty();
  // The close-ups take 600 pixels from the right of the lowest plot, which then ends at x = 1150
  // instead of 1750.
  const int plot_right = close_ups ? width - 10 - kCloseUps * kCloseUpWidth : width - 10;
  if (close_ups) {
    const TakeOffLean& lean = report.take_off_lean;
    const int side = static_cast<int>(lean.foot);
    // Leaves a real frame on both sides for the direction of travel. A measured lean implies at
    // least three frames, so this is never below 1.
    const int last = static_cast<int>(n) - 2;
    // Rounding differs by purpose: nearest for the middle of the approach, up for the first frame
    // inside the last moments, and down for the last frame not after leaving. At 60 frames per
    // second, leaving at 2.01 s is frame 120.6, so frame 120 is shown.
    const int frames[kCloseUps] = {
        static_cast<int>(
            std::round(0.5f * (lean.approach.from + lean.approach.to) * clip.sample_rate)),
        static_cast<int>(std::ceil(lean.last.from * clip.sample_rate)),
        static_cast<int>(std::floor(lean.leaves * clip.sample_rate))};
    static const char* kCloseUpLabels[kCloseUps] = {"APPROACH", "LAST 0.15 S", "LAST ON ICE"};
    for (int i = 0; i < kCloseUps; ++i) {
      const int frame = std::clamp(frames[i], 1, last);
      const int x0 = plot_right + i * kCloseUpWidth;
      DrawBladeCloseUp(r, avatar, clip, side, frame, x0, py0 + 2 * kPlotHeight,
                       x0 + kCloseUpWidth - 1, py0 + 3 * kPlotHeight - 10, kCloseUpLabels[i],
                       report.lean[side][frame]);
    }
  }
  // The two constant series are the thresholds; they come first so that the blades' curves are
  // drawn over them.
  Plot(
      r, 10, py0 + 2 * kPlotHeight, plot_right, py0 + 3 * kPlotHeight - 10, duration, -40.0f, 40.0f,
      {{std::vector<float>(n, kClearEdge), Vec3(0.7f)},
       {std::vector<float>(n, -kClearEdge), Vec3(0.7f)},
       {report.lean[0], Vec3(0.85f, 0.2f, 0.15f)},
       {report.lean[1], Vec3(0.1f, 0.6f, 0.2f)}},
      clip.sample_rate, lean_marks,
      "BLADE LEAN ON THE ICE (DEGREES, + OUTSIDE EDGE, - INSIDE): LEFT (RED), RIGHT (GREEN)", 0.0f);
  return r;
}

// Uses one scale for the three views, so heights can be compared straight across the panels.
SoftwareRasterizer DrawAvatarSheet(const Avatar& avatar) {
  constexpr int kPanel = 420, kHeight = 520;
  SoftwareRasterizer r(kPanel * 3, kHeight, kBackground);
  const Pose rest = RestPose(avatar.skeleton);
  const View::Kind kinds[3] = {View::Kind::Front, View::Kind::Side, View::Kind::Back};
  for (int i = 0; i < 3; ++i) {
    View view;
    view.kind = kinds[i];
    view.pixels_per_metre = 250.0f;
    // The model's origin sits on the ground line, and the 480 pixels above it cover 1.92 m at this
    // scale.
    view.focus = Vec3(0.0f);
    view.centre_px = Vec2(kPanel * (i + 0.5f), kHeight - 40.0f);
    r.DrawLine({float(kPanel * i), view.centre_px.y}, {float(kPanel * (i + 1)), view.centre_px.y},
               kIce, 2.0f);
    DrawSkater(r, avatar, rest, view);
  }
  char title[128];
  // The temporary strings behind the %s arguments live until the call has finished.
  std::snprintf(title, sizeof title, "%s  %.2f M  %zu + %zu + %zu TRIANGLES",
                std::string(AvatarName(avatar.proportions.type)).c_str(), avatar.proportions.height,
                avatar.body.Triangle_count(), avatar.skates[0].Triangle_count(),
                avatar.skates[1].Triangle_count());
  r.DrawText(10, 10, title, kInk, 2);
  return r;
}

}  // namespace velmora::studio
