#pragma once

// JumpSpinProperty: how the main menu shows one direction of rotation: the
// athlete's picture and the turn of the rotating circle pictures of the element
// features panel. The menu keeps one record for each direction.

#include "core/enumerations.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

struct JumpSpinProperty {
  FigureSkatingSpin Spin = FigureSkatingSpin::None;
  engine::Vec3 Circle_picture_scale{1.0f, 1.0f, 1.0f};
  engine::Vec3 Circle_rotation_axis{0.0f, 0.0f, 1.0f};
  engine::ui::Sprite Image_athlete;

  // The record to show for `spin`: the clockwise one for Clockwise, the
  // counterclockwise one for every other spin.
  static const JumpSpinProperty& For(FigureSkatingSpin spin,
                                     const JumpSpinProperty& counterclockwise,
                                     const JumpSpinProperty& clockwise) {
    return spin == FigureSkatingSpin::Clockwise ? clockwise : counterclockwise;
  }
};

}  // namespace orvant::velmora
