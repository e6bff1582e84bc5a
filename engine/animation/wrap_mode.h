#pragma once

// How a playhead that runs past a clip's ends maps onto the clip, and which
// keyed instants (events, markers) a step of the playhead crosses. Shared by the
// Animator and the Sequencer.
//
// The playhead is "unwrapped" time in seconds: it keeps counting across loop
// passes, so playhead / length counts passes. Pass k covers [k·length,
// (k+1)·length).

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace velmora::engine::animation {

enum class WrapMode {
  Once,       // plays to an end and stops there; the playhead is held in [0, length]
  Loop,       // jumps back to the start after the end
  Ping_pong,  // runs to the end, then back to the start, and so on
  Clamp,      // holds the end pose while the playhead keeps counting past it
};

// Clip time in [0, length] shown at `playhead`. Length 0 always gives 0.
inline float WrappedTime(float playhead, float length, WrapMode wrap) {
  if (!(length > 0.0f)) return 0.0f;
  switch (wrap) {
    case WrapMode::Once:
    case WrapMode::Clamp:
      return std::clamp(playhead, 0.0f, length);
    case WrapMode::Loop: {
      const float pass = std::floor(playhead / length);
      return std::clamp(playhead - pass * length, 0.0f, length);
    }
    case WrapMode::Ping_pong: {
      const float pass = std::floor(playhead / length);
      const float local = std::clamp(playhead - pass * length, 0.0f, length);
      const bool backwards = std::fmod(std::abs(pass), 2.0f) == 1.0f;
      return backwards ? length - local : local;
    }
  }
  return 0.0f;
}

// At most this many passes of a repeating clip are scanned for crossings in one
// step; a step spanning more (a huge frame time on a tiny clip) reports only the
// crossings of its last passes.
inline constexpr int kMaxCrossedPasses = 1000;

// Calls visit(i) for every instant i of `count` (clip time time_of(i) in
// [0, length], sorted ascending) that the playhead passes moving from `from` to
// `to`, in the order playback meets them. Moving forward an instant at playhead u
// is crossed when from < u <= to; backward when to <= u < from. With
// `include_from` (the first step after a Play or a seek) the instants at the clip
// time shown at `from` come first. Once and Clamp scan a single pass; Loop and
// Ping_pong every pass the step touches.
template <class TimeOf, class Visit>
void ForEachCrossed(std::size_t count, TimeOf time_of, float length, WrapMode wrap, float from,
                    float to, bool include_from, Visit visit) {
  if (count == 0) return;
  if (include_from) {
    const float shown = WrappedTime(from, length, wrap);
    for (std::size_t i = 0; i < count; ++i) {
      if (time_of(i) == shown) visit(i);
    }
  }
  const bool forward = to >= from;
  auto crossed = [&](float u) { return forward ? (u > from && u <= to) : (u < from && u >= to); };
  const bool repeating = (wrap == WrapMode::Loop || wrap == WrapMode::Ping_pong) && length > 0.0f;
  auto scan_pass = [&](float base, bool mirrored) {
    // Playhead of instant i in this pass: base + t, or base + length - t mirrored.
    // Within a pass, playback forward meets ascending playheads.
    const bool ascending_times = forward != mirrored;
    for (std::size_t n = 0; n < count; ++n) {
      const std::size_t i = ascending_times ? n : count - 1 - n;
      const float t = time_of(i);
      const float u = mirrored ? base + length - t : base + t;
      // Ping-pong passes meet at a turn showing the same clip time on both sides:
      // the instant there belongs to the pass that ends at the turn.
      if (repeating && wrap == WrapMode::Ping_pong && u == base) continue;
      if (crossed(u)) visit(i);
    }
  };
  if (!repeating) {
    scan_pass(0.0f, false);
    return;
  }
  const float lo = std::min(from, to);
  const float hi = std::max(from, to);
  long first = static_cast<long>(std::floor(lo / length)) - 1;
  long last = static_cast<long>(std::floor(hi / length));
  if (last - first + 1 > kMaxCrossedPasses) {
    if (forward) {
      first = last - kMaxCrossedPasses + 1;
    } else {
      last = first + kMaxCrossedPasses - 1;
    }
  }
  for (long step = 0; step <= last - first; ++step) {
    const long pass = forward ? first + step : last - step;
    const bool mirrored = wrap == WrapMode::Ping_pong && (pass % 2 != 0);
    scan_pass(static_cast<float>(pass) * length, mirrored);
  }
}

}  // namespace velmora::engine::animation
