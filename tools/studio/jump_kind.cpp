/*
 * Maps a jump's action and feature to the figures that describe it. The feature sets the base
 * revolutions and flight time, then the switch on the action fills in foot, edge and entry curve
 * and, for the Axel, adjusts those two figures. Height is derived from flight time on demand, so
 * the two cannot disagree. Nothing here keeps state between calls.
 */
#include "tools/studio/jump_kind.h"

#include "engine/core/check.h"

namespace velmora::studio {

// Rise and fall each take half the flight, so the height is g·(t/2)²/2; 0.72 s gives about 0.64 m.
float JumpKind::Jump_height() const { return kGravity * flight_time * flight_time / 8.0f; }

JumpKind JumpKindFor(FigureSkatingAction action, FigureSkatingFeature feature) {
  JumpKind kind;
  kind.action = action;
  kind.feature = feature;
  const bool waltz = feature == FigureSkatingFeature::Waltz_jump;
  // The waltz jump pairs only with Axel; other features need a positive turn count, since it
  // becomes the table index below.
  VELMORA_CHECK(waltz ? action == FigureSkatingAction::Axel : TurnsOf(feature) > 0);
  const int turns = TurnsOf(feature);
  kind.revolutions = waltz ? 0.5f : static_cast<float>(turns);
  // Flight times of elite jumps, seconds.
  static constexpr float kFlight[5] = {0.44f, 0.46f, 0.52f, 0.62f, 0.72f};
  // Entry 0 belongs to the waltz jump, entries 1 to 4 to the turn counts.
  kind.flight_time = kFlight[waltz ? 0 : turns];
  switch (action) {
    case FigureSkatingAction::Axel:
      kind.take_off_foot = Foot::Left;
      kind.take_off_direction = EdgeDirection::Forward;
      kind.take_off_edge = EdgeSide::Outside;
      // Taking off forward and landing backward adds half a turn: three turns become 3.5. The
      // waltz jump's 0.5 already includes it.
      kind.revolutions += waltz ? 0.0f : 0.5f;
      kind.entry_radius = 7.0f;
      if (turns == 4) kind.flight_time = 0.75f;  // four and a half turns need the longest flight
      break;
    case FigureSkatingAction::Salchow:
      kind.take_off_foot = Foot::Left;
      kind.take_off_direction = EdgeDirection::Backward;
      kind.take_off_edge = EdgeSide::Inside;
      kind.entry_radius = 4.0f;
      break;
    case FigureSkatingAction::Loop:
      kind.take_off_foot = Foot::Right;
      kind.take_off_direction = EdgeDirection::Backward;
      kind.take_off_edge = EdgeSide::Outside;
      kind.entry_radius = 6.0f;
      break;
    case FigureSkatingAction::Flip:
      kind.take_off_foot = Foot::Left;
      kind.take_off_direction = EdgeDirection::Backward;
      kind.take_off_edge = EdgeSide::Inside;
      kind.toe_pick = Foot::Right;
      kind.entry_radius = 7.0f;
      break;
    case FigureSkatingAction::Lutz:
      kind.take_off_foot = Foot::Left;
      kind.take_off_direction = EdgeDirection::Backward;
      kind.take_off_edge = EdgeSide::Outside;
      kind.toe_pick = Foot::Right;
      kind.counter_rotated_entry = true;
      kind.entry_radius = 9.0f;
      break;
    case FigureSkatingAction::ToeLoop:
      kind.take_off_foot = Foot::Right;
      kind.take_off_direction = EdgeDirection::Backward;
      kind.take_off_edge = EdgeSide::Outside;
      kind.toe_pick = Foot::Left;
      kind.entry_radius = 7.0f;
      break;
    default:
      VELMORA_CHECK(false && "not a jump");
  }
  return kind;
}

const char* FootName(Foot foot) { return foot == Foot::Left ? "left" : "right"; }

const char* EdgeName(EdgeDirection direction, EdgeSide side) {
  const bool forward = direction == EdgeDirection::Forward;
  switch (side) {
    case EdgeSide::Inside:
      return forward ? "forward inside" : "back inside";
    case EdgeSide::Outside:
      return forward ? "forward outside" : "back outside";
    case EdgeSide::Flat:
      return forward ? "forward flat" : "back flat";
  }
  // Reached only when side holds none of the three enumerators.
  return "";
}

}  // namespace velmora::studio
