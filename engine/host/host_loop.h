#pragma once

// The part of the frame loop both hosts share: frame time, scripted input, the
// frame limit, screenshots and the state dump. A host drives it as
//   dt = BeginFrame(now); <its own events into Input()>; world.Frame(dt);
//   for path in EndFrame(): write the picture; <present>; if Done(): Finish();
// and never decides any of that itself, so both hosts stop and record alike.

#include <memory>
#include <string>
#include <vector>

#include "engine/host/frame_pacer.h"
#include "engine/host/host_options.h"
#include "engine/host/input_accumulator.h"
#include "engine/host/scripted_input_player.h"
#include "engine/host/state_registry.h"

namespace velmora::engine {
class World;
namespace render {
class Renderer;
}
}  // namespace velmora::engine

namespace velmora::engine::host {

// Puts the world's RenderSystem (drawing through `renderer`) on an object kept
// across levels; the renderer must outlive the world.
void InstallRenderSystem(World& world, render::Renderer& renderer);

// Parses --script (when given) without running it: false with `error` naming the
// file and line. The hosts' Run exits with kBadArgumentsExitCode on it.
bool CheckScript(const HostOptions& options, std::string* error);

class HostLoop {
 public:
  // `world` outlives the loop.
  HostLoop(const HostOptions& options, World& world);
  ~HostLoop();

  // Reads --script; false with `error` naming the file and line.
  bool LoadScript(std::string* error);

  // Starts a frame beginning at `now`; returns its length in seconds.
  float BeginFrame(FramePacer::Clock::time_point now);
  InputAccumulator& Input() { return accumulator_; }

  // After the world's frame: the paths this frame's picture must be written to
  // (script screenshots, and --screenshot on the last frame).
  std::vector<std::string> EndFrame();

  // The world or the window asked to quit; the current frame is the last.
  void RequestQuit() { quit_ = true; }
  bool Done() const { return done_; }

  // Writes `renderer`'s target 0 as PNG to every path; false (with one line a
  // failure in `error`) when a picture could not be read or written.
  static bool WriteScreenshots(render::Renderer& renderer, const std::vector<std::string>& paths,
                               std::string* error);

  // Tells the world it quits and writes --dump-state; false with `error` when the
  // state file cannot be written.
  bool Finish(std::string* error);

  StateRegistry& State() { return state_; }
  // Level name for the state dump when the world has no registered level loaded.
  void Level_name(std::string name) { level_ = std::move(name); }
  long long Frames_run() const { return frames_run_; }
  FramePacer& Pacer() { return pacer_; }

 private:
  const HostOptions& options_;
  World& world_;
  FramePacer pacer_;
  InputAccumulator accumulator_;
  ScriptedInputPlayer player_;
  StateRegistry state_;
  std::vector<StateField> own_fields_;
  std::vector<std::string> frame_screenshots_;
  std::string level_;
  long long frames_run_ = 0;
  double clock_ = 0.0;  // host seconds at the start of the current frame
  bool quit_ = false;
  bool done_ = false;
};

}  // namespace velmora::engine::host
