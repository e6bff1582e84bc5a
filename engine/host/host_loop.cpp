/*
 * Carries a run from script to final state dump. Each frame, BeginFrame paces time and plays
 * scripted events into the world's Input, the world then runs, and EndFrame counts the frame and
 * hands back the picture paths. Quit requests gather in quit_, which becomes visible as done_ only
 * in EndFrame, so a frame that asks to quit still completes. Finish comes last.
 */
#include "engine/host/host_loop.h"

#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "engine/platform/image_codec.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"

namespace velmora::engine::host {

void InstallRenderSystem(World& world, render::Renderer& renderer) {
  World::Scope scope(world);
  SceneObject* object = world.CreateObject("Render System");
  object->AddComponent<render::RenderSystem>(renderer);
  world.KeepAcrossLevels(object);
}

// The parsed events are dropped here; LoadScript parses the file again for the player.
bool CheckScript(const HostOptions& options, std::string* error) {
  if (options.script_path.empty()) return true;
  const ScriptParseResult parsed = LoadInputScript(options.script_path);
  if (!parsed.ok && error != nullptr) *error = parsed.error;
  return parsed.ok;
}

HostLoop::HostLoop(const HostOptions& options, World& world)
    : options_(options), world_(world), pacer_(options.fixed_dt), accumulator_(world.Input()) {
  // The getters capture this and read live values when called, so the loop must stay at one
  // address. options_ is a reference too, so the caller's options must outlive the loop.
  own_fields_.push_back(state_.AddStateField(
      "frame_count", [this] { return JsonNumber(static_cast<double>(frames_run_)); }));
  own_fields_.push_back(
      state_.AddStateField("time", [this] { return JsonNumber(world_.Time().Unscaled_time()); }));
  own_fields_.push_back(state_.AddStateField("window_size", [this] {
    const IVec2 size = world_.Input().window_size;
    return "[" + JsonNumber(size.x) + ", " + JsonNumber(size.y) + "]";
  }));
  own_fields_.push_back(state_.AddStateField("level", [this] {
    return JsonString(world_.Loaded_level().empty() ? level_ : world_.Loaded_level());
  }));
  own_fields_.push_back(
      state_.AddStateField("headless", [this] { return JsonBool(options_.headless); }));
}

HostLoop::~HostLoop() = default;

bool HostLoop::LoadScript(std::string* error) {
  if (options_.script_path.empty()) return true;
  ScriptParseResult parsed = LoadInputScript(options_.script_path);
  if (!parsed.ok) {
    if (error != nullptr) *error = parsed.error;
    return false;
  }
  Log(Severity::Message,
      "script " + options_.script_path + ": " + std::to_string(parsed.events.size()) + " events");
  player_ = ScriptedInputPlayer(std::move(parsed.events));
  return true;
}

float HostLoop::BeginFrame(FramePacer::Clock::time_point now) {
  const float dt = pacer_.NextDelta(now);
  accumulator_.BeginFrame();
  // Runs after the accumulator has cleared the one-frame values, which would otherwise wipe the
  // scripted events. clock_ still holds the frame's start: with 0.5 s frames, the second frame
  // plays as number 1 at 0.5.
  ScriptedInputPlayer::FrameActions actions = player_.Play(frames_run_, clock_, accumulator_);
  frame_screenshots_ = std::move(actions.screenshots);
  if (actions.quit) quit_ = true;
  clock_ += dt;
  return dt;
}

std::vector<std::string> HostLoop::EndFrame() {
  ++frames_run_;
  if (world_.Input().quit_requested) quit_ = true;
  // frames_run_ is already incremented, so --frames 3 stops at the end of the third frame.
  if (options_.frames && frames_run_ >= *options_.frames) quit_ = true;
  done_ = quit_;
  std::vector<std::string> paths = std::move(frame_screenshots_);
  frame_screenshots_.clear();
  if (done_ && !options_.screenshot_path.empty()) paths.push_back(options_.screenshot_path);
  return paths;
}

bool HostLoop::WriteScreenshots(render::Renderer& renderer, const std::vector<std::string>& paths,
                                std::string* error) {
  if (paths.empty()) return true;
  // One read-back serves all the paths, and a frame without screenshots skips it above.
  render::Image picture = renderer.ReadPixels(render::RenderTargetId::Window);
  if (picture.Empty()) {
    if (error != nullptr) *error = "the frame could not be read back for a screenshot";
    return false;
  }
  platform::Image image;
  image.width = picture.width;
  image.height = picture.height;
  image.channels = 4;
  image.pixels = std::move(picture.pixels);
  // The window's alpha is whatever blending left; a screenshot is opaque.
  for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  bool ok = true;
  // A failed path does not stop the loop; the remaining paths are still tried.
  for (const std::string& path : paths) {
    const platform::FileWriteResult written = platform::EncodePngFile(image, path);
    if (!written.ok) {
      ok = false;
      if (error != nullptr) *error = "screenshot '" + path + "': " + written.error;
    } else {
      Log(Severity::Message, "screenshot written: " + path);
    }
  }
  return ok;
}

bool HostLoop::Finish(std::string* error) {
  // Quit handlers run before the dump, so the JSON shows the state they leave behind.
  world_.BroadcastQuit();
  if (options_.dump_state_path.empty()) return true;
  return state_.WriteJson(options_.dump_state_path, error);
}

}  // namespace velmora::engine::host
