#pragma once

// The engine tour: a lit, skinned mannequin turning on a floor under a spot
// light with shadows, a fading ribbon trailing its right wrist, a UI panel on the
// right with every UI control, and a fade from black at start.
//
// State it adds to --dump-state: "tour.button_clicks" (presses of the panel's
// button), "tour.toggle_on", "tour.slider_value", "tour.dropdown_value",
// "tour.input_text", "tour.fade_alpha".

#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/host/host.h"

namespace velmora::engine::samples {

inline constexpr std::string_view kEngineTourLevel = "EngineTour";

// Layout of the tour in a window of any size, shared with its tests: the panel
// takes the right `kPanelWidthFraction` of the window, full height; the figure
// stands in the middle of the rest.
inline constexpr float kPanelWidthFraction = 0.3f;
// Colour of the panel background (0..1, opaque).
inline constexpr float kPanelColor[4] = {0.09f, 0.10f, 0.12f, 1.0f};
// The panel's button ("Press me"): its top edge below the window's top and its
// height, in UI units (pixels at a canvas scale of 1).
inline constexpr float kButtonTop = 124.0f;
inline constexpr float kButtonHeight = 36.0f;

// Centre of the panel's button in window pixels (top-left origin), for scripts and tests.
inline Vec2 TourButtonCenter(IVec2 window_size) {
  const float panel_left = (1.0f - kPanelWidthFraction) * static_cast<float>(window_size.x);
  return {0.5f * (panel_left + static_cast<float>(window_size.x)),
          kButtonTop + 0.5f * kButtonHeight};
}
// Seconds (unscaled) of the fade from black at start.
inline constexpr float kFadeSeconds = 1.0f;

// Registers the tour as a level of the host's world, loads it now and hooks up
// the render and UI systems. False with `error` set when a resource fails.
bool BuildEngineTour(host::Host& host, std::string* error);

// BuildEngineTour as a LevelSetup for the hosts' Run.
host::LevelSetup EngineTourSetup();

}  // namespace velmora::engine::samples
