/*
 * Starts from the struct's default measures and overrides them by avatar type, so a field that a
 * case leaves out keeps its default, as the calf radius of Man does at 0.030.
 */
#include "tools/studio/avatar_proportions.h"

namespace velmora::studio {

AvatarProportions ProportionsFor(AvatarType type) {
  AvatarProportions p;
  p.type = type;
  switch (type) {
    case AvatarType::Man:
      p.height = 1.78f;
      p.mass = 70.0f;
      // Widths and radii are fractions of height: 0.232 * 1.78 gives 0.41 m between the shoulder
      // joints.
      p.shoulder_width = 0.232f;
      p.hip_joint_width = 0.096f;
      p.chest_half_width = 0.100f;
      p.chest_half_depth = 0.064f;
      p.waist_half_width = 0.078f;
      p.pelvis_half_width = 0.090f;
      p.thigh_radius = 0.046f;
      p.upper_arm_radius = 0.024f;
      p.forearm_radius = 0.018f;
      p.top_colour = {0.08f, 0.12f, 0.36f};
      p.bottom_colour = {0.04f, 0.04f, 0.06f};
      p.boot_colour = {0.04f, 0.04f, 0.04f};
      p.hair_colour = {0.16f, 0.10f, 0.06f};
      break;
    case AvatarType::Woman:
      p.height = 1.65f;
      p.mass = 52.0f;
      p.shoulder_width = 0.212f;
      p.hip_joint_width = 0.104f;
      p.chest_half_width = 0.088f;
      p.chest_half_depth = 0.058f;
      p.waist_half_width = 0.066f;
      p.pelvis_half_width = 0.098f;
      p.thigh_radius = 0.048f;
      p.calf_radius = 0.029f;
      p.upper_arm_radius = 0.020f;
      p.forearm_radius = 0.015f;
      // Any value above 0 also changes the flanks and the neck in BuildBodySurface.
      p.bust = 0.034f;
      p.has_hair_bun = true;
      p.has_dress = true;
      p.skin_colour = {0.90f, 0.74f, 0.63f};
      p.top_colour = {0.55f, 0.10f, 0.38f};
      p.bottom_colour = {0.86f, 0.70f, 0.60f};  // skin-toned tights
      p.boot_colour = {0.94f, 0.94f, 0.92f};
      p.hair_colour = {0.30f, 0.17f, 0.08f};
      break;
    default:
      // Replaces the type stored above, so a type without its own case is reported as Dummy.
      p.type = AvatarType::Dummy;
      p.height = 1.72f;
      p.mass = 62.0f;
      p.has_face = false;
      p.skin_colour = {0.80f, 0.82f, 0.86f};
      // Copied after skin_colour is set. Clothing regions are still assigned to the dummy but
      // share one colour.
      p.top_colour = p.skin_colour;
      p.bottom_colour = p.skin_colour;
      p.hair_colour = p.skin_colour;
      p.boot_colour = {0.30f, 0.32f, 0.36f};
      break;
  }
  return p;
}

}  // namespace velmora::studio
