#pragma once

#include "core/enumerations.h"

namespace orvant::velmora {

// Distances of one outlook preset. The animation camera holds one record per
// preset; the skater's bound collider reads the sizes of its starting preset.
struct OutlookFeature {
  OutlookMode Outlook_mode = OutlookMode::Left;
  float Target_collider_radius = 1.0f;   // metres
  float Target_collider_height = 2.0f;   // metres
  float Camera_collider_radius = 0.01f;  // metres
  // Distance of the camera from the vertical axle in bound mode, metres.
  float Camera_bound_distance = 5.0f;
  // Seconds over which the follow damping changes after a mode or preset change.
  float Lerp_change_time = 2.0f;
};

}  // namespace orvant::velmora
