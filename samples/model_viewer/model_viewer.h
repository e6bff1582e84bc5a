#pragma once

// The model viewer level: the default template of a skater bundle on a plain ice
// plane (white-blue, a faint one-metre grid), a spot light with shadows, and a
// fixed side camera that frames the whole clip (see jump_framing.h).
//
// Keys: Space play/pause; Up/Down step the speed through kSpeedSteps; Left/Right
// seek by 1/30 of the clip (pausing keeps the pose, seeking wraps around the
// ends); M mirror (the clockwise spin: negative x scale on a parent at the
// origin, so the picture is the mirror image); V skin or anatomy (joint spheres
// and body lines in side colours: left blue, right orange); T trails (fading
// ribbons behind both wrists and both ankles, drawn up to the current time).
//
// State it adds to --dump-state: "viewer.element", "viewer.normalized_time",
// "viewer.playing", "viewer.speed", "viewer.mirror", "viewer.trails",
// "viewer.visibility" ("skin" or "anatomy").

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
// Seconds of motion a trail shows behind the current time.
inline constexpr float kTrailSeconds = 1.5f;

// Colours of the level, shared with its pixel tests (linear 0..1).
inline constexpr float kIceColor[3] = {0.80f, 0.87f, 0.95f};
inline constexpr float kSkyColor[3] = {0.16f, 0.20f, 0.27f};

struct ViewerStart {
  std::optional<float> seek;  // start paused at this normalized time; playing from 0 when empty
  bool mirror = false;
  bool trails = true;
};

// Empty when `file` can be shown; otherwise a fixed text: "the bundle has no
// scene", "the bundle has no animation clip".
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
