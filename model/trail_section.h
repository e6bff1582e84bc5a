#pragma once

// TrailSection: one straight ribbon segment of a body part's trail, laid down at
// one animation time. Recorded trails arrive with the model's content as a list
// of these; the avatars' trails are recorded at run time. Points are kept as
// offsets from where the model's base stood when the section was recorded, in
// world axes (not turned with the model), so the trail can be placed again
// wherever the base stands now, and mirrored with it.

#include <cstdint>

#include "core/enumerations.h"
#include "engine/core/math.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

struct TrailSection {
  TrailSectionState Section_state = TrailSectionState::Motion;
  // Metres from the base's world position at recording time, in world axes.
  engine::Vec3 Line_local_start_position{0.0f};
  engine::Vec3 Line_local_end_position{0.0f};
  // Ribbon widths at the two ends, metres.
  float Start_width = 0.0f;
  float End_width = 0.0f;
  // Seconds of the animation at which the section was laid down.
  float Real_animation_time = 0.0f;
  // The section's strip in its emitter's trail renderer; -1 until the emitter
  // draws it. Made at run time, never stored.
  int strip = -1;

  bool Drawn() const { return strip >= 0; }
};

}  // namespace orvant::velmora
