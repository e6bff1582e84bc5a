// The start road in a World of its own (no renderer): Start's introduction, the
// memory check and the switch to Main, and what the Instance registry holds after.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/application_manager.h"
#include "app/canvas_start.h"
#include "app/level_manager_main.h"
#include "app/level_manager_start.h"
#include "app/memory_control.h"
#include "app/scenes_manager.h"
#include "core/settings_control.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "presentation/localization_manager.h"
#include "scenes/velmora_levels.h"
#include "ui/canvas_dialog.h"

namespace orvant::velmora::scenes {
namespace {

namespace fs = std::filesystem;
// One step is a sixtieth of a second, so the frame counts below read as simulated time: 600 frames
// are 10 s, 300 are 5 s and 120 are 2 s.
constexpr float kDt = 1.0f / 60.0f;

class StartRoad : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's folder; clearing
  // it first drops what an earlier process with the same id may have left.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velmora_road_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    configuration_.data_dir = dir_;
    configuration_.logo_company_showing_time = 0.4f;
    configuration_.logo_application_showing_time = 0.4f;
  }
  // Each test's World is a local of the test body, so it is gone before its data folder is removed
  // here.
  void TearDown() override { fs::remove_all(dir_); }
  // Frames until Main is loaded (at most `limit`); -1 when it never is.
  int RunUntilMain(engine::World& world, int limit = 600) {
    for (int i = 1; i <= limit; ++i) {
      world.Frame(kDt);
      if (world.Loaded_level() == kMainLevel) return i;
    }
    // -1 can't be mistaken for a frame count, which starts at 1; the memory test expects exactly
    // this value.
    return -1;
  }
  fs::path dir_;
  // GoogleTest builds a new fixture for each test, so a value changed in one test doesn't reach
  // the next. Changes are made before RegisterVelmoraLevels is given the configuration.
  LevelsConfiguration configuration_;
};

TEST_F(StartRoad, ReachesMainAndTheRegistryHoldsOnlyLiveManagers) {
  engine::World world;
  RegisterVelmoraLevels(world, configuration_);
  ASSERT_TRUE(world.LoadLevelNow(kStartLevel));
  // Taken before the switch so the pointer can be compared afterwards: equality shows that the
  // same manager lived on, not that a new one took its place.
  ApplicationManager* application = ApplicationManager::Instance(world);
  ASSERT_NE(application, nullptr);
  EXPECT_EQ(world.Time().Target_frame_rate(), 60);
  ASSERT_GT(RunUntilMain(world), 0);
  world.Frame(kDt);

  // The level's managers went with Start; the kept one stays.
  EXPECT_EQ(ApplicationManager::Instance(world), application);
  EXPECT_EQ(LevelManagerStart::Instance(world), nullptr);
  EXPECT_EQ(CanvasStart::Instance(world), nullptr);
  EXPECT_EQ(MemoryControl::Instance(world), nullptr);
  ASSERT_NE(LevelManagerMain::Instance(world), nullptr);
  ASSERT_NE(SettingsControl::Instance(world), nullptr);
  ScenesManager* scenes = ScenesManager::Instance(world);
  ASSERT_NE(scenes, nullptr);
  // An object may still be registered while it waits to be destroyed, so a non-null instance alone
  // would not prove it stays.
  EXPECT_FALSE(scenes->Object().Is_destroy_pending());
  ASSERT_NE(modules::generic::LocalizationManager::Instance(world), nullptr);
  const StartRecord* record = FindStartRecord(world);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->company_logo_shown, 1);
  EXPECT_EQ(record->application_logo_shown, 1);
  // The main level's fade-in ends in the working state.
  for (int i = 0; i < 120; ++i) world.Frame(kDt);
  EXPECT_EQ(application->Application_state(), ApplicationState::Working);
}

// Memory below the minimum holds Start until the dialog is answered.
TEST_F(StartRoad, TheMemoryDialogHoldsTheLoad) {
  configuration_.imitated_available_memory = 100;
  engine::World world;
  RegisterVelmoraLevels(world, configuration_);
  ASSERT_TRUE(world.LoadLevelNow(kStartLevel));
  // The two logos need 0.8 s together, so 5 s without Main shows the load being held, not merely
  // slow.
  EXPECT_EQ(RunUntilMain(world, 300), -1);
  auto* dialog = modules::generic::CanvasDialog::Instance(world);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->Is_active());
  EXPECT_TRUE(MemoryControl::Instance(world)->Trying_to_free_memory());
  // The back key answers as the cancelling button: quit.
  world.Input().SetKey(engine::Key::Escape, true);
  world.Frame(kDt);
  EXPECT_TRUE(world.Input().quit_requested);
  EXPECT_EQ(world.Loaded_level(), kStartLevel);
}

TEST(LevelsConfiguration, ShippedFileReadsWholeAndBadLinesKeepDefaults) {
  LevelsConfiguration shipped;
  // A value other than the expected 60, so the check below proves that the load set it.
  shipped.target_frame_rate = 1;
  engine::CaptureSink sink;
  LoadLevelsConfiguration(DefaultLevelsConfigurationFile(), shipped);
  EXPECT_TRUE(sink.Records().empty());
  EXPECT_EQ(shipped.target_frame_rate, 60);
  EXPECT_EQ(shipped.min_memory_to_run_application, 128);
  EXPECT_EQ(shipped.intro_mode, IntroMode::Auto);

  LevelsConfiguration c;
  const std::vector<int> bad = ReadLevelsConfiguration(
      "# comment\n"
      "intro_mode = Clear\n"
      "target_frame_rate = -5\n"
      "logo_company_showing_time = 1,5\n"
      "show_dialog_when_low_memory = 0\n"
      "unknown = 1\n"
      "no equals\n"
      "waiting_time_when_low_memory = 0.5\n",
      c);
  EXPECT_EQ(bad, (std::vector<int>{3, 4, 6, 7}));
  EXPECT_EQ(c.intro_mode, IntroMode::Clear);
  EXPECT_EQ(c.target_frame_rate, 60);
  // The default stays whole: "1,5" is not cut down to 1.
  EXPECT_FLOAT_EQ(c.logo_company_showing_time, 5.0f);
  EXPECT_FALSE(c.show_dialog_when_low_memory);
  EXPECT_FLOAT_EQ(c.waiting_time_when_low_memory, 0.5f);
}

}  // namespace
}  // namespace orvant::velmora::scenes
