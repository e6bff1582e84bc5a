#pragma once

// TrailTimeInterval: a span of the animation, configured on a model, in which a
// body part draws its trail in a given way. The model only carries the list; the
// sliced-mesh trail reads the end of the left ankle's span.

#include <cstdint>

#include "core/enumerations.h"
#include "engine/core/math.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

struct TrailTimeInterval {
  BodyPart Body_part = BodyPart::Body;
  TrailQuality Trail_quality = TrailQuality::Blade_section;
  EmissionPoint Emission_point = EmissionPoint::Toe;
  engine::Vec2 Time_interval{0.0f};  // seconds of the animation, from x to y
};

}  // namespace orvant::velmora
