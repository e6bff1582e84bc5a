#pragma once

// The model viewer level: the default template of a skater bundle made into the
// application's skater model (its trail emitters with the recorded trails, its
// anatomy joints and parts) on a plain ice plane (white-blue, a faint
// one-metre grid) that the skates touch and the ice trails are drawn on, a spot
// light with shadows, and a fixed side camera, looking down a little, that
// frames the jump (see jump_framing.h), with the anatomy camera over it. The
// level holds the managers the model talks to: settings with graphics records
// that name the trail and anatomy materials, the assets properties (the trails
// in side colours: left green, right orange) and manager, and models control.
//
// Keys, each through the model's own operations: Space play/pause; Up/Down step
// the speed through kSpeedSteps; Left/Right seek by 1/30 of the clip (keeping
// play or pause, wrapping around the ends); M mirror (the clockwise spin: the
// model's base takes a negative x scale, as the application makes it, and the
// camera and light are mirrored across the plane x = 0 with it, so the picture
// is the mirror image); V cycles the visibility model → anatomy → complex
// (skin, overlay, both); T the trails, switched as the player screen does.
//
// State it adds to --dump-state: "viewer.element", "viewer.normalized_time",
// "viewer.playing", "viewer.speed", "viewer.mirror", "viewer.trails",
// "viewer.trails_shown" (recorded trail sections drawn now), "viewer.visibility"
// ("model", "anatomy" or "complex") and "viewer.anatomy" (the overlay is shown).

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/host/host.h"

namespace velmora::engine::bundle {
class BundleFile;
}

namespace velmora::engine::samples {

inline constexpr std::string_view kModelViewerLevel = "ModelViewer";

// Speed factors Up/Down step through, fastest first.
inline constexpr std::array<float, 4> kSpeedSteps = {1.0f, 0.75f, 0.5f, 0.25f};
// Fraction of the clip one Left/Right press moves the playhead.
inline constexpr float kSeekStep = 1.0f / 30.0f;

// Colours of the level, shared with its pixel tests (linear 0..1).
inline constexpr float kIceColor[3] = {0.80f, 0.87f, 0.95f};
inline constexpr float kSkyColor[3] = {0.16f, 0.20f, 0.27f};

// What V cycles through: the skin, the anatomy overlay alone, both.
enum class ViewerVisibility { Model, Anatomy, Complex };

struct ViewerStart {
  std::optional<float> seek;  // start paused at this normalized time; playing from 0 when empty
  bool mirror = false;
  bool trails = true;
  ViewerVisibility visibility = ViewerVisibility::Model;
};

// Empty when `file` can be shown; otherwise a fixed text: "the bundle has no
// scene", "the bundle has no animation clip", "the bundle has no skater
// configuration" (a bundle the studio did not make into a skater).
std::string CheckViewerBundle(const bundle::BundleFile& file);

// Registers the viewer as a level of the host's world and loads it now. The
// file must have passed CheckViewerBundle; it is unloaded once its template is
// instantiated (the instance keeps what it draws). False with `error` set when
// the level cannot be built.
bool BuildModelViewer(host::Host& host, std::shared_ptr<bundle::BundleFile> file, ViewerStart start,
                      std::string* error);

// BuildModelViewer as a LevelSetup for the hosts' Run.
host::LevelSetup ModelViewerSetup(std::shared_ptr<bundle::BundleFile> file, ViewerStart start);

}  // namespace velmora::engine::samples
