/*
 * Drives the host loop frame by frame and checks what a run leaves behind. A helper repeats
 * BeginFrame, World::Frame and EndFrame until the loop reports that it is done, collecting the
 * screenshot paths of each frame; tests that need the state dump or the quit notification then
 * call Finish. The remaining tests exercise the script check, the frame pacer and the input
 * accumulator directly, and feed the pacer made-up time points so that its results don't depend on
 * real timing.
 */
#include "engine/host/host_loop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace velmora::engine::host {
namespace {

// Runs the shared loop over a bare world, as a host would, without rendering.
struct LoopRun {
  explicit LoopRun(HostOptions o) : options(std::move(o)), loop(options, world) {}
  // Frames until the loop is done (at most `limit`); the screenshot paths of each frame.
  std::vector<std::vector<std::string>> RunAll(int limit = 1000) {
    std::vector<std::vector<std::string>> shots;
    for (int i = 0; i < limit && !loop.Done(); ++i) {
      // BeginFrame yields the step by which the world must advance before EndFrame names the
      // screenshots due for this frame.
      const float dt = loop.BeginFrame(FramePacer::Clock::now());
      world.Frame(dt);
      shots.push_back(loop.EndFrame());
    }
    return shots;
  }
  HostOptions options;
  World world;
  // Members are built in declaration order and the loop is constructed from options and world, so
  // it must stay below both.
  HostLoop loop;
};

TEST(HostLoop, FrameLimitEndsTheRunAndTheLastFrameIsTheScreenshot) {
  HostOptions options;
  options.frames = 3;
  options.fixed_dt = 0.25f;
  options.screenshot_path = "last.png";
  LoopRun run(options);
  const auto shots = run.RunAll();
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_TRUE(shots[0].empty());
  EXPECT_TRUE(shots[1].empty());
  EXPECT_EQ(shots[2], std::vector<std::string>{"last.png"});
  EXPECT_EQ(run.loop.Frames_run(), 3);
  EXPECT_DOUBLE_EQ(run.world.Time().Unscaled_time(), 0.75);
}

// Asks to quit from inside the world, as a level's component would.
class QuitAfter : public Component {
 public:
  explicit QuitAfter(int frames) : frames_(frames) {}
  void OnUpdate() override {
    // The count drops before it is compared, so a start value of 4 raises the request during the
    // fourth update.
    if (--frames_ == 0) World().Input().quit_requested = true;
  }
  void OnQuit() override { ++quit_calls; }
  int quit_calls = 0;

 private:
  int frames_;
};

TEST(HostLoop, WorldRequestedQuitEndsAfterThatFrameAndNotifiesOnFinish) {
  HostOptions options;
  options.fixed_dt = 0.1f;
  LoopRun run(options);
  auto* quitter = run.world.CreateObject("quitter")->AddComponent<QuitAfter>(4);
  EXPECT_EQ(run.RunAll().size(), 4u);
  std::string error;
  ASSERT_TRUE(run.loop.Finish(&error)) << error;
  EXPECT_EQ(quitter->quit_calls, 1);
}

TEST(HostLoop, StateDumpHasTheBuiltInFields) {
  const auto path = std::filesystem::temp_directory_path() / "velmora_host_loop_state.json";
  HostOptions options;
  options.frames = 2;
  options.fixed_dt = 0.5f;
  options.dump_state_path = path.string();
  LoopRun run(options);
  run.loop.Input().SetWindow(IVec2(320, 200), 2.0f);
  run.loop.Level_name("bare");
  run.RunAll();
  std::string error;
  ASSERT_TRUE(run.loop.Finish(&error)) << error;
  std::ifstream file(path);
  const nlohmann::json state = nlohmann::json::parse(file);
  EXPECT_EQ(state["frame_count"], 2);
  EXPECT_DOUBLE_EQ(state["time"].get<double>(), 1.0);
  EXPECT_EQ(state["window_size"], nlohmann::json::array({320, 200}));
  EXPECT_EQ(state["level"], "bare");
  std::filesystem::remove(path);
}

TEST(HostLoop, ScriptErrorsNameFileAndLine) {
  const auto path = std::filesystem::temp_directory_path() / "velmora_host_loop_bad.txt";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before CheckScript reads it.
  std::ofstream(path) << "0 click 1 2\n0.5 key nope\n";
  HostOptions options;
  options.script_path = path.string();
  std::string error;
  EXPECT_FALSE(CheckScript(options, &error));
  EXPECT_EQ(error, path.string() + ": line 2: unknown key 'nope'");
  std::filesystem::remove(path);
}

TEST(FramePacer, FixedStepClampedWallClockAndWaits) {
  using Clock = FramePacer::Clock;
  const Clock::time_point t0{};
  FramePacer fixed(0.02f);
  EXPECT_FLOAT_EQ(fixed.NextDelta(t0), 0.02f);
  EXPECT_FLOAT_EQ(fixed.NextDelta(t0 + std::chrono::seconds(5)), 0.02f);
  EXPECT_EQ(fixed.WaitFor(t0, t0, 60.0f), Clock::duration::zero());

  FramePacer wall;
  // With no earlier time point to subtract, the first wall-clock delta falls back to 1/60.
  EXPECT_NEAR(wall.NextDelta(t0), 1.0f / 60.0f, 1e-6f);
  EXPECT_NEAR(wall.NextDelta(t0 + std::chrono::milliseconds(10)), 0.010f, 1e-5f);
  EXPECT_FLOAT_EQ(wall.NextDelta(t0 + std::chrono::seconds(3)), FramePacer::kMaxDelta);
  // A target of 50 frames per second allows 20 ms each; 4 ms are used, so 16 ms remain. With 30 ms
  // used, or a target of 0, the wait is zero rather than negative.
  EXPECT_NEAR(
      std::chrono::duration<double>(wall.WaitFor(t0, t0 + std::chrono::milliseconds(4), 50.0f))
          .count(),
      0.016, 1e-6);
  EXPECT_EQ(wall.WaitFor(t0, t0 + std::chrono::milliseconds(30), 50.0f), Clock::duration::zero());
  EXPECT_EQ(wall.WaitFor(t0, t0, 0.0f), Clock::duration::zero());
}

TEST(InputAccumulator, RepeatsCountAsPressesAndFocusLossReleasesEverything) {
  Input input;
  InputAccumulator acc(input);
  acc.BeginFrame();
  acc.KeyEvent(Key::Backspace, true);
  acc.MouseButtonEvent(MouseButton::Left, true);
  acc.TouchDown(1, Vec2(5, 5));
  acc.Composition("ka");
  acc.BeginFrame();
  // The key was not released in between, so the repeat flag is what makes it count as pressed
  // again in this frame.
  acc.KeyEvent(Key::Backspace, true, /*repeat=*/true);
  EXPECT_TRUE(input.Pressed(Key::Backspace));
  EXPECT_EQ(input.composition, "ka");  // lasts until the input method changes it
  acc.BeginFrame();
  acc.CancelAll();
  EXPECT_TRUE(input.Released(Key::Backspace));
  EXPECT_TRUE(input.Released(MouseButton::Left));
  ASSERT_EQ(input.touches.size(), 1u);
  EXPECT_EQ(input.touches[0].phase, TouchPhase::Cancelled);
  // A cancelled touch stays listed for the frame that reports it and is dropped when the next one
  // begins.
  acc.BeginFrame();
  EXPECT_TRUE(input.touches.empty());
  EXPECT_FALSE(input.Held(Key::Backspace));
}

}  // namespace
}  // namespace velmora::engine::host
