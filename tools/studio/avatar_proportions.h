#pragma once

// Body measures of the default avatars. Segment lengths are fractions of the
// standing height from anthropometric tables of adults (joint-centre heights
// and limb lengths), masses from segment mass fractions; girths are radii of
// the body's shapes, also as fractions of height.

#include "engine/core/math.h"
#include "tools/studio/element.h"

namespace velmora::studio {

using engine::Vec3;

struct AvatarProportions {
  AvatarType type = AvatarType::Dummy;
  float height = 1.75f;     // metres, barefoot standing height
  float mass = 62.0f;       // kilograms, body without skates
  float skate_mass = 1.1f;  // kilograms per skate

  // Joint-centre heights above the sole, fractions of height.
  float ankle_height = 0.039f;
  float knee_height = 0.285f;
  float hip_height = 0.530f;
  float shoulder_height = 0.818f;
  float chin_height = 0.870f;
  float eye_height = 0.936f;

  // Widths and lengths, fractions of height.
  float hip_joint_width = 0.100f;  // between the hip joint centres
  float shoulder_width = 0.225f;   // between the shoulder joint centres
  float upper_arm = 0.186f;
  float forearm = 0.146f;
  float hand = 0.108f;
  float foot = 0.152f;

  // Girths (radii), fractions of height.
  float chest_half_width = 0.095f;
  float chest_half_depth = 0.062f;
  float waist_half_width = 0.075f;
  float pelvis_half_width = 0.094f;
  float thigh_radius = 0.047f;
  float calf_radius = 0.030f;
  float upper_arm_radius = 0.022f;
  float forearm_radius = 0.017f;
  float bust = 0.0f;  // radius of the bust shapes, 0 for none

  // Look.
  bool has_face = true;  // nose and ears; the mannequin has none
  bool has_hair_bun = false;
  bool has_dress = false;  // dress colour over the torso and upper thighs
  Vec3 skin_colour{0.87f, 0.70f, 0.58f};
  Vec3 hair_colour{0.18f, 0.12f, 0.08f};
  Vec3 top_colour{0.1f, 0.15f, 0.4f};
  Vec3 bottom_colour{0.05f, 0.05f, 0.07f};
  Vec3 boot_colour{0.05f, 0.05f, 0.05f};
  Vec3 blade_colour{0.78f, 0.80f, 0.84f};
};

// Proportions of Dummy, Man and Woman; other avatar types get the dummy's.
AvatarProportions ProportionsFor(AvatarType type);

}  // namespace velmora::studio
