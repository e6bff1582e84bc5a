#pragma once

// What distinguishes the jumps: take-off foot and edge, toe pick, revolutions and
// the flight time of elite jumps, for counterclockwise rotation.

#include <optional>

#include "tools/studio/element.h"

namespace velmora::studio {

enum class Foot { Left = 0, Right = 1 };
enum class EdgeDirection { Forward, Backward };
enum class EdgeSide { Inside, Outside, Flat };

struct JumpKind {
  FigureSkatingAction action = FigureSkatingAction::Axel;
  FigureSkatingFeature feature = FigureSkatingFeature::Jump_1_Turn;
  Foot take_off_foot = Foot::Left;
  EdgeDirection take_off_direction = EdgeDirection::Forward;
  EdgeSide take_off_edge = EdgeSide::Outside;
  std::optional<Foot> toe_pick;        // foot whose pick vaults the take-off, if any
  float revolutions = 1.0f;            // whole jump, take-off edge to landing edge
  float flight_time = 0.45f;           // seconds, both blades off the ice
  float entry_radius = 8.0f;           // metres, radius of the take-off edge's curve
  bool counter_rotated_entry = false;  // the entry curve turns against the rotation
  float Jump_height() const;           // g·t²/8, metres
};

// Every landing: right foot, back outside edge.
inline constexpr Foot kLandingFoot = Foot::Right;
inline constexpr EdgeDirection kLandingDirection = EdgeDirection::Backward;
inline constexpr EdgeSide kLandingEdge = EdgeSide::Outside;
inline constexpr float kGravity = 9.81f;  // m/s²

// The kind of a jump action with 1-4 turns or the waltz jump (Axel only).
JumpKind JumpKindFor(FigureSkatingAction action, FigureSkatingFeature feature);

const char* FootName(Foot foot);                               // "left", "right"
const char* EdgeName(EdgeDirection direction, EdgeSide side);  // "back outside", ...

}  // namespace velmora::studio
