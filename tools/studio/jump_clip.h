#pragma once

// One element's animation: poses sampled at a fixed rate.

#include <vector>

#include "tools/studio/element.h"
#include "tools/studio/skeleton.h"

namespace velmora::studio {

struct JumpClip {
  ElementId element;
  float sample_rate = 60.0f;  // samples per second
  std::vector<Pose> frames;   // frame i is at i / sample_rate seconds

  float Duration() const {
    return frames.empty() ? 0.0f : static_cast<float>(frames.size() - 1) / sample_rate;
  }
};

}  // namespace velmora::studio
