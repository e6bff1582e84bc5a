#pragma once

// HumanPoseDescription: which side of the body each tracked point belongs to. The
// anatomy overlay and the colour kits colour left, right and central lines by it.

#include <array>

#include "core/enumerations.h"

namespace orvant::velmora {

struct BodyToSideConformity {
  BodyPart Body_part = BodyPart::Head;
  BodySide Body_side = BodySide::Central_axle;
};

class HumanPoseDescription {
 public:
  // One pair per body part, in BodyPart order. Body itself lies on the central axle.
  static const std::array<BodyToSideConformity, 22>& Body_to_side_comformity();

  // The side of the first pair naming `body_part`; Central_axle when none does.
  static BodySide GetBodySideFor(BodyPart body_part);
};

}  // namespace orvant::velmora
