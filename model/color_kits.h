#pragma once

// Colour kits: how one side of the body is drawn in the anatomy overlay
// (AnatomyColorKit) and which colour a tracked body part's trail takes
// (BodyPartColorKit). The indices point into the element properties' palettes;
// an index outside its palette means index 0. The stored key of each choice is
// named by the level; an empty name means the choice is not stored.

#include <cstdint>
#include <string>
#include <vector>

#include "core/enumerations.h"

namespace orvant::velmora {

struct AnatomyColorKit {
  BodySide Body_side = BodySide::Central_axle;
  int32_t Color_index = 0;     // into the anatomy colours
  float Line_width = 0.02f;    // metres
  float Joint_radius = 0.05f;  // metres
  std::string Settings_key;
};

struct BodyPartColorKit {
  BodyPart Body_part = BodyPart::Body;
  int32_t Color_index = 0;  // into the trail colours
  std::string Settings_key;
};

// The three side kits a palette owner starts with: the central axis with anatomy
// colour 0, the left side with 1, the right side with 2, each with the default
// line width and joint radius.
inline std::vector<AnatomyColorKit> DefaultAnatomyColorKits() {
  std::vector<AnatomyColorKit> kits(3);
  kits[0].Body_side = BodySide::Central_axle;
  kits[0].Color_index = 0;
  kits[1].Body_side = BodySide::Left_side;
  kits[1].Color_index = 1;
  kits[2].Body_side = BodySide::Right_side;
  kits[2].Color_index = 2;
  return kits;
}

}  // namespace orvant::velmora
