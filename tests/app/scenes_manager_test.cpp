/*
 * Checks how a level change is carried out and how a failed one is undone. A first level is loaded
 * directly and supplies the managers and the fade and progress canvases; a load request then goes
 * through the scenes manager and plays out over the following frames. On success the application
 * is paused at once and the new level is built after the fade. For an unknown level an error is
 * logged and the application goes back to work in the old level.
 */
#include "app/scenes_manager.h"

#include <gtest/gtest.h>

#include "app/application_manager.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_progress.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// The progress canvas is shown from the start, so the failure test can tell that a failed load
// hides it.
void BuildFrom(engine::World& world) {
  world.CreateObject("Application Manager")->AddComponent<ApplicationManager>();
  world.CreateObject("Scenes Manager")->AddComponent<ScenesManager>();
  BuildFadeCanvas(world, false);
  BuildProgressCanvas(world)->Show(std::nullopt, nullptr, -1);
}

TEST(ScenesManager, LoadsBehindTheFadeWithTheApplicationPaused) {
  engine::World world;
  world.RegisterLevel("From", BuildFrom);
  bool built = false;
  world.RegisterLevel("To", [&built](engine::World&) { built = true; });
  ASSERT_TRUE(world.LoadLevelNow("From"));
  world.Frame(kDt);
  ScenesManager* scenes = ScenesManager::Instance(world);
  ApplicationManager* application = ApplicationManager::Instance(world);
  scenes->LoadScene("To", true);
  // Name and paused state are set inside the call, before any frame runs.
  EXPECT_EQ(scenes->Loading_scene_name(), "To");
  EXPECT_EQ(application->Application_state(), ApplicationState::Paused);
  int frames = 0;
  // The limit of 400 frames, about 6.7 s, makes a load that never ends fail the test instead of
  // hanging it.
  while (!built && frames < 400) {
    world.Frame(kDt);
    ++frames;
  }
  ASSERT_TRUE(built);
  // The default fade lasts 1.5 s; the level switches only after it.
  EXPECT_GE(frames, 90);
  EXPECT_EQ(world.Loaded_level(), "To");
  // The manager is kept; the new level has no fade to bring the state back yet.
  EXPECT_EQ(ApplicationManager::Instance(world), application);
  // The chain holds the level that was left, not the one just entered.
  EXPECT_EQ(application->Chain_of_scenes(), (std::vector<std::string>{"From"}));
}

TEST(ScenesManager, UnknownLevelIsReportedAndTheApplicationWorksOn) {
  engine::CaptureSink sink;
  engine::World world;
  world.RegisterLevel("From", BuildFrom);
  ASSERT_TRUE(world.LoadLevelNow("From"));
  world.Frame(kDt);
  ApplicationManager::Instance(world)->Application_state(ApplicationState::Quitting);
  ScenesManager::Instance(world)->LoadScene("Nowhere", false);
  // A load request must not pull the application out of quitting.
  EXPECT_EQ(ApplicationManager::Instance(world)->Application_state(), ApplicationState::Quitting);
  ApplicationManager::Instance(world)->Application_state(ApplicationState::Working);
  ScenesManager::Instance(world)->LoadScene("Nowhere", false);
  // Five frames are far fewer than the 90 a fade takes above, so the error has to come without
  // waiting for one.
  for (int i = 0; i < 5; ++i) world.Frame(kDt);
  EXPECT_TRUE(sink.Contains(engine::Severity::Error, "Level cannot be loaded: Nowhere"));
  EXPECT_EQ(ApplicationManager::Instance(world)->Application_state(), ApplicationState::Working);
  EXPECT_FALSE(CanvasProgress::Instance(world)->Is_active());
  EXPECT_EQ(world.Loaded_level(), "From");
}

}  // namespace
}  // namespace orvant::velmora
