#pragma once

// Measurement of a built jump animation by forward kinematics, independent of the
// parameters that made it: when the blades leave and meet the ice, the centre of
// mass's flight, the rotation in the air and on the ice, and the feet and edges.
// Edges are read from the skates' skinned meshes (tools/studio/blade_lean_gauge.h).

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tools/studio/avatar.h"
#include "tools/studio/blade_lean_gauge.h"
#include "tools/studio/jump_clip.h"
#include "tools/studio/jump_kind.h"

namespace velmora::studio {

// The take-off blade's last moments on the ice, seconds, over which its edge is
// judged: as long as the toe pick of a toe jump holds the ice before the jump.
inline constexpr float kLastOnIce = 0.15f;
// The approach: the glide on the take-off blade before those last moments, seconds.
inline constexpr float kApproach = 0.85f;
// A blade leaning less than this either way reads as flat, degrees.
inline constexpr float kFlatBelow = 2.0f;
// A blade leaning at least this far is clearly on its edge, degrees: two and a
// half times the flat band, and the lean at which the rocker (2.2 m) carves a
// track of about 25 m radius (2.2 m / sin 5°), the straightest a skater still
// holds as an edge; a leaner blade runs on a line a judge reads as flat.
inline constexpr float kClearEdge = 5.0f;

struct BladeState {
  float lowest = 0.0f;   // height of the lowest runner or pick point, metres
  bool on_pick = false;  // the lowest point is the toe pick
  Vec3 middle{0.0f};     // glide point of the runner in model space
  Vec3 forward{0.0f};    // heel-to-toe direction
  Vec3 right{0.0f};      // the foot's right
};

BladeState MeasureBlade(const Avatar& avatar, const std::vector<JointWorld>& world, int side);

struct EdgeReading {
  std::optional<Foot> foot;
  EdgeDirection direction = EdgeDirection::Forward;
  EdgeSide side = EdgeSide::Flat;
};

// The lean of one blade over a stretch of time, degrees (positive outside edge).
struct LeanWindow {
  float from = 0.0f, to = 0.0f;               // seconds
  int frames = 0;                             // frames in the stretch
  int gliding = 0;                            // of which the blade glides on the ice (has a lean)
  float min = 0.0f, max = 0.0f, mean = 0.0f;  // over the gliding frames
};

struct TakeOffLean {
  bool measured = false;
  Foot foot = Foot::Left;          // the take-off edge's foot
  float leaves = 0.0f;             // the blade's last contact with the ice, seconds
  LeanWindow last;                 // the last kLastOnIce seconds up to `leaves`
  LeanWindow approach;             // the kApproach seconds before those
  std::vector<float> last_frames;  // lean of each frame of `last`; NaN where not gliding
};

struct JumpReport {
  ElementId element;
  bool valid = false;          // a single flight phase was found
  float duration = 0.0f;       // seconds
  float take_off_time = 0.0f;  // last blade leaves the ice, seconds
  float landing_time = 0.0f;   // first blade meets the ice, seconds
  float flight_time = 0.0f;    // seconds
  float height = 0.0f;         // rise of the centre of mass to its peak above the mean of
                               // its take-off and touchdown heights, metres
  float travel = 0.0f;         // horizontal distance of the centre of mass in flight, metres
  float air_revolutions = 0.0f;
  float pre_rotation = 0.0f;   // revolutions turned on the ice before take-off
  float post_rotation = 0.0f;  // revolutions turned on the ice after landing
  float peak_rate = 0.0f;      // revolutions per second in the air
  bool counterclockwise = false;
  EdgeReading take_off;
  std::optional<Foot> toe_pick;
  EdgeReading landing;
  TakeOffLean take_off_lean;
  std::array<std::vector<float>, 2> lean;  // per frame and foot, degrees; NaN off the ice
};

// The avatar needs its skate meshes (AvatarMeshes::Skates or ::Build).
JumpReport MeasureJump(const Avatar& avatar, const JumpClip& clip);

// A table with one line per element.
std::string FormatReportText(const std::vector<JumpReport>& reports);
// A JSON array with one object per element.
std::string FormatReportJson(const std::vector<JumpReport>& reports);

}  // namespace velmora::studio
