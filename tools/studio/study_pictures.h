#pragma once

// The explanatory pictures of the study panels, drawn as plain vector shapes
// (antialiased by supersampling) into square RGB images. They carry no words, so
// one picture serves every language; the left foot is always blue, the right
// foot orange, the edge in use red.

#include <vector>

#include "engine/core/math.h"
#include "engine/platform/image_codec.h"
#include "tools/studio/jump_kind.h"

namespace velmora::studio {

using engine::Vec2;

inline constexpr int kStudyPictureSize = 512;  // pixels, width and height

// Both skates from above, toes up: the one on the ice in its foot's colour with the
// edge it runs on marked along the blade, the curve that edge carves on the ice,
// and the arrow of the direction of travel (forward: towards the toe).
engine::platform::Image DrawEdgePicture(Foot foot, EdgeDirection direction, EdgeSide side);

// The skate of the picking foot from the side, tilted onto its toe pick, which
// bites into the ice line.
engine::platform::Image DrawToePickPicture(Foot pick_foot);

// The skater from above, head and shoulders, inside a spiral arrow of
// `revolutions` turns counterclockwise.
engine::platform::Image DrawRotationPicture(float revolutions);

// A jump's track on the ice from above, in the model's ground plane (x right,
// y forward): the take-off blade's glide, the flight, the landing blade's glide.
// The picture turns it so that the take-off travels up.
struct IceTrack {
  std::vector<Vec2> take_off_glide;
  std::vector<Vec2> flight;
  std::vector<Vec2> landing_glide;
  Foot take_off_foot = Foot::Left;
};
engine::platform::Image DrawTrackPicture(const IceTrack& track);

}  // namespace velmora::studio
