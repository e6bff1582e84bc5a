#pragma once

// Colour kits: how one side of the body is drawn in the anatomy overlay
// (AnatomyColorKit) and which colour a tracked body part's trail takes
// (BodyPartColorKit). The indices point into the element properties' palettes;
// an index outside its palette means index 0. The stored key of each choice is
// named by the level; an empty name means the choice is not stored.

#include <cstdint>
#include <string>

#include "core/enumerations.h"

namespace orvant::velmora {

struct AnatomyColorKit {
  BodySide Body_side = BodySide::Central_axle;
  int32_t Color_index = 0;  // into the anatomy colours
  float Line_width = 0.02f;   // metres
  float Joint_radius = 0.05f; // metres
  std::string Settings_key;
};

struct BodyPartColorKit {
  BodyPart Body_part = BodyPart::Body;
  int32_t Color_index = 0;  // into the trail colours
  std::string Settings_key;
};

}  // namespace orvant::velmora
