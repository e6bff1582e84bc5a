// Quality side of the settings: applying a visualization, availability by memory and
// the frame-rate detection task.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/settings_control.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "settings_fakes.h"
#include "settings_test_fixture.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
using testing::FakeApplication;
using testing::FakeScenery;
using Calls = std::vector<std::string>;
using Q = GraphicsQualityLevel;
using E = EnvironmentLevel;

// Puts a fake application and a fake scenery into the base fixture's world. SetUp does not create
// the settings, so a test can first change memory, thresholds, stored keys or records and then
// call MakeSettings.
class SettingsQualityTest : public testing::SettingsWorldTest {
 protected:
  void SetUp() override {
    // The base setup runs first because the lines below add their objects to its world_.
    SettingsWorldTest::SetUp();
    application_ = world_->CreateObject("Application")->AddComponent<FakeApplication>();
    scenery_object_ = world_->CreateObject("Environment");
    scenery_ = scenery_object_->AddComponent<FakeScenery>(log_);
  }
  SettingsControl* MakeSettings(SettingsConfiguration configuration = testing::ThreeLevels()) {
    // The configuration is taken by value and moved into the component. settings_ only points to
    // that component, which belongs to its scene object.
    settings_ =
        world_->CreateObject("Settings")->AddComponent<SettingsControl>(std::move(configuration));
    return settings_;
  }
  // Finds an exact entry anywhere in the log, whatever its position or number. Tests that care
  // about order compare the whole log instead.
  bool Logged(const std::string& call) const {
    return std::find(log_->begin(), log_->end(), call) != log_->end();
  }

  // Initialised with the fixture object, so it is ready when SetUp hands it to the scenery.
  testing::CallLog log_ = testing::MakeCallLog();
  FakeApplication* application_ = nullptr;
  engine::SceneObject* scenery_object_ = nullptr;
  FakeScenery* scenery_ = nullptr;
  SettingsControl* settings_ = nullptr;
};

TEST_F(SettingsQualityTest, SetVisualizationAppliesEverywhereAndStoresBothLevels) {
  engine::render::NullRenderer renderer;
  auto* render_object = world_->CreateObject("Render System");
  auto* render = render_object->AddComponent<engine::render::RenderSystem>(renderer);
  MakeSettings();
  settings_->Environment_level(E::Stadium);
  // Drops what the environment write logged, so the comparison below sees only the calls set off
  // by the graphics write.
  log_->clear();
  settings_->Graphics_quality(Q::Low);

  // Writing the graphics level applies the environment again as well: 2 is Stadium and 0 is Low.
  // The comparison covers the order and allows no further calls.
  EXPECT_EQ(*log_, (Calls{"PostProcessing", "Environment 2", "Lighting 0"}));
  EXPECT_EQ(settings_->Current_graphics_kit(), settings_->GetGraphicsLevel(Q::Low));
  ASSERT_NE(settings_->Quality_levels().Current(), nullptr);
  EXPECT_EQ(settings_->Quality_levels().Current()->Name, "Low");
  EXPECT_FALSE(render->Settings().shadows.enabled);
  // The map size follows the level even while shadows are switched off.
  EXPECT_EQ(render->Settings().shadows.map_size, 512);
  // Low is stored as 0, so the fallback of -1 keeps a missing key from passing as Low.
  EXPECT_EQ(store_->GetInt("VELMORA_Graphics", -1), 0);
  EXPECT_EQ(store_->GetInt("VELMORA_Environment", -1), 2);
  EXPECT_FALSE(settings_->Have_changes());

  settings_->Graphics_quality(Q::High);
  EXPECT_TRUE(render->Settings().shadows.enabled);
  EXPECT_EQ(render->Settings().shadows.map_size, 2048);
  // A level with no renderer level of its name leaves the renderer's level alone.
  settings_->SetVisualization(Q::Auto, E::Rink);
  EXPECT_EQ(settings_->Quality_levels().Current()->Name, "High");
}

TEST_F(SettingsQualityTest, EnvironmentWriteAppliesWithoutSaving) {
  MakeSettings();
  settings_->Environment_level(E::Ice);
  // Unlike a graphics write, this one touches neither post-processing nor lighting, and it leaves
  // the store alone.
  EXPECT_EQ(*log_, (Calls{"Environment 0"}));
  EXPECT_EQ(settings_->Current_environment_kit(), settings_->GetEnvironmentLevel(E::Ice));
  EXPECT_FALSE(store_->Has_key("VELMORA_Environment"));
  // A level without a record leaves no current record.
  settings_->Environment_level(E::Auto);
  EXPECT_EQ(settings_->Current_environment_kit(), nullptr);
}

// Availability by memory: a level the device cannot hold pulls the current level below
// it only when the current level is at or above it; the order of the records does not
// change the outcome.
TEST_F(SettingsQualityTest, AvailabilityByMemoryLowersOnceWhateverTheOrder) {
  struct Case {
    const char* name;
    int32_t memory;
    bool reversed;  // records High, Medium, Low instead of Low, Medium, High
    Q start_quality;
    E start_environment;
    Q quality;
    E environment;
    // The graphics flags serve the environment too: medium_available is also checked for Rink and
    // high_available for Stadium. The two kinds of test record therefore need limits that agree.
    bool low_available, medium_available, high_available;
  };
  // The rows show where the limits of the test records lie: 3000 rules out High only, 1500 also
  // Medium, and 500 even Low. From High at 1500 the level has to pass Medium and end at Low. At
  // 500 it still ends at Low, although that is marked unavailable, because no level lies below it.
  const Case cases[] = {
      {"High out", 3000, false, Q::High, E::Stadium, Q::Medium, E::Rink, true, true, false},
      {"High out reversed", 3000, true, Q::High, E::Stadium, Q::Medium, E::Rink, true, true, false},
      {"two out", 1500, false, Q::High, E::Stadium, Q::Low, E::Ice, true, false, false},
      {"two out reversed", 1500, true, Q::High, E::Stadium, Q::Low, E::Ice, true, false, false},
      {"low stays low", 1500, false, Q::Low, E::Ice, Q::Low, E::Ice, true, false, false},
      {"medium kept", 3000, false, Q::Medium, E::Rink, Q::Medium, E::Rink, true, true, false},
      {"all out floors", 500, false, Q::High, E::Stadium, Q::Low, E::Ice, false, false, false},
      {"enough memory", 8000, false, Q::High, E::Stadium, Q::High, E::Stadium, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A world of its own gives each case fresh records, so availability flags set in one case
    // cannot reach the next.
    engine::World world;
    world.CreateObject("Store")->AddComponent<SettingsStore>(File());
    world.CreateObject("Application")->AddComponent<FakeApplication>()->memory = c.memory;
    SettingsConfiguration configuration = testing::ThreeLevels();
    if (c.reversed) {
      std::reverse(configuration.graphics_levels.begin(), configuration.graphics_levels.end());
      std::reverse(configuration.environment_details.begin(),
                   configuration.environment_details.end());
    }
    auto* settings =
        world.CreateObject("Settings")->AddComponent<SettingsControl>(std::move(configuration));
    // The starting levels go in before the check, since it lowers whatever is current at that
    // moment.
    settings->Graphics_quality(c.start_quality);
    settings->Environment_level(c.start_environment);
    settings->CheckForAvailableSettingsDependingOnDeviceSystemMemory();
    EXPECT_EQ(settings->Graphics_quality(), c.quality);
    EXPECT_EQ(settings->Environment_level(), c.environment);
    // The kit is compared with the record found by level, not by position, so the line also holds
    // for reversed records.
    EXPECT_EQ(settings->Current_graphics_kit(), settings->GetGraphicsLevel(c.quality));
    EXPECT_EQ(settings->GetGraphicsLevel(Q::Low)->Available_on_device, c.low_available);
    EXPECT_EQ(settings->GetGraphicsLevel(Q::Medium)->Available_on_device, c.medium_available);
    EXPECT_EQ(settings->GetGraphicsLevel(Q::High)->Available_on_device, c.high_available);
    EXPECT_EQ(settings->GetEnvironmentLevel(E::Rink)->Available_on_device, c.medium_available);
    EXPECT_EQ(settings->GetEnvironmentLevel(E::Stadium)->Available_on_device, c.high_available);
  }
}

TEST_F(SettingsQualityTest, AvailabilityShowsButtonsAndUnloadsOnceWhenAnythingIsOut) {
  application_->memory = 1500;
  MakeSettings();
  settings_->CheckForAvailableSettingsDependingOnDeviceSystemMemory();
  // Medium, High, Rink and Stadium are all out at 1500, yet the check asks for one unload, not one
  // per record.
  EXPECT_EQ(application_->unload_count, 1);
  for (const char* call :
       {"QualityButton 0 on", "QualityButton 1 off", "QualityButton 2 off",
        "EnvironmentButton 0 on", "EnvironmentButton 1 off", "EnvironmentButton 2 off"}) {
    EXPECT_TRUE(Logged(call)) << call;
  }
  // Nothing is out at 8000, so the second check must leave the count at 1.
  application_->memory = 8000;
  settings_->CheckForAvailableSettingsDependingOnDeviceSystemMemory();
  EXPECT_EQ(application_->unload_count, 1);
}

TEST_F(SettingsQualityTest, AvailabilityIgnoresMemoryWhenChecksAreOff) {
  // Far below what even Low needs, so only the two switches can keep the levels at High and
  // Stadium.
  application_->memory = 100;
  SettingsConfiguration configuration = testing::ThreeLevels();
  configuration.check_graphics_by_available_memory = false;
  configuration.check_environment_by_available_memory = false;
  MakeSettings(std::move(configuration));
  settings_->Graphics_quality(Q::High);
  settings_->Environment_level(E::Stadium);
  settings_->CheckForAvailableSettingsDependingOnDeviceSystemMemory();
  EXPECT_EQ(settings_->Graphics_quality(), Q::High);
  EXPECT_EQ(settings_->Environment_level(), E::Stadium);
  EXPECT_TRUE(settings_->GetGraphicsLevel(Q::High)->Available_on_device);
  EXPECT_EQ(application_->unload_count, 1);  // the records still ask for more than there is
}

// Quality detection on fixed frame times: 3 frames of burden, then 5 measured frames.
TEST_F(SettingsQualityTest, DetectionStepsLevelsByTheMeasuredFrameRate) {
  struct Case {
    const char* name;
    int32_t memory;
    float dt;
    Q quality;
    E environment;
    int32_t rate;  // -1: not measured
  };
  // The outcomes follow one pattern: the highest level the memory allows, lowered one step when
  // the measured rate is under 40. A rate of 20 ends at Medium with 8000, but at Low with 3000,
  // where High is already out. A rate of exactly 40 does not lower.
  const Case cases[] = {
      {"fast, enough memory", 8000, 1.0f / 60.0f, Q::High, E::Stadium, 60},
      {"fast, no memory for High", 3000, 1.0f / 60.0f, Q::Medium, E::Rink, 60},
      {"slow", 8000, 1.0f / 20.0f, Q::Medium, E::Rink, 20},
      {"slow from Medium reaches zero", 3000, 1.0f / 20.0f, Q::Low, E::Ice, 20},
      // Between the good rate (35) and the lowest rate (40): below the lowest lowers.
      {"between the thresholds", 8000, 1.0f / 38.0f, Q::Medium, E::Rink, 38},
      {"exactly the lowest rate", 8000, 1.0f / 40.0f, Q::High, E::Stadium, 40},
      {"no time passes", 8000, 0.0f, Q::High, E::Stadium, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::World world;
    world.CreateObject("Store")->AddComponent<SettingsStore>(File());
    world.CreateObject("Application")->AddComponent<FakeApplication>()->memory = c.memory;
    auto* settings =
        world.CreateObject("Settings")->AddComponent<SettingsControl>(testing::ThreeLevels());
    // This frame runs before the task exists, so it is not one of the five measured ones.
    world.Frame(c.dt);
    // The first flag is change_quality, the second asks for the burden. Without the burden its
    // three frames fall away, and five frames are enough to finish the task.
    const engine::TaskHandle task = settings->CheckForSuitableVisualization(true, false);
    for (int i = 0; i < 5; ++i) world.Frame(c.dt);
    EXPECT_FALSE(task.Is_running());
    EXPECT_EQ(settings->Graphics_quality(), c.quality);
    EXPECT_EQ(settings->Environment_level(), c.environment);
    EXPECT_EQ(settings->Current_graphics_kit(), settings->GetGraphicsLevel(c.quality));
    EXPECT_EQ(settings->Current_environment_kit(), settings->GetEnvironmentLevel(c.environment));
    // With a time step of zero no time adds up to divide by, so the optional stays empty and reads
    // as -1.
    EXPECT_EQ(settings->Last_measured_frame_rate().value_or(-1), c.rate);
    auto* store = SettingsStore::Instance(world);
    // The fallback is -9 because -1 is the value of Auto, and a missing key could otherwise be
    // taken for a stored level.
    EXPECT_EQ(store->GetInt("VELMORA_Graphics", -9), static_cast<int32_t>(c.quality));
    EXPECT_EQ(store->GetInt("VELMORA_Environment", -9), static_cast<int32_t>(c.environment));
  }
}

TEST_F(SettingsQualityTest, DetectionWithoutRecordsForTheUpperLevelsStaysAtTheMiddle) {
  SettingsConfiguration configuration = testing::ThreeLevels();
  configuration.graphics_levels.pop_back();      // no High record
  configuration.environment_details.pop_back();  // no Stadium record
  MakeSettings(std::move(configuration));
  settings_->CheckForSuitableVisualization(true, false);
  // Frames without a time step run at 60 per second, which is fast enough. Only the missing
  // records hold the levels at the middle.
  Frames(5);
  EXPECT_EQ(settings_->Graphics_quality(), Q::Medium);
  EXPECT_EQ(settings_->Environment_level(), E::Rink);
}

TEST_F(SettingsQualityTest, DetectionUsesTheApplicationsThresholds) {
  // These limits put a rate of 20 between them. With a lowest rate of 40 the same frames would
  // have ended at Medium and Rink.
  application_->lowest = 10;
  application_->good = 100;
  MakeSettings();
  settings_->CheckForSuitableVisualization(true, false);
  Frames(5, 1.0f / 20.0f);  // 20: neither below 10 nor at 100
  EXPECT_EQ(settings_->Graphics_quality(), Q::High);
  EXPECT_EQ(settings_->Environment_level(), E::Stadium);
}

TEST_F(SettingsQualityTest, BurdenShowsTheSceneWhileMeasuringAndHidesItAfter) {
  scenery_object_->SetActive(false);
  MakeSettings();
  settings_->CheckForSuitableVisualization(false, true);
  // Checked before any frame has run: the scene and its camera are switched on within the call
  // itself.
  EXPECT_TRUE(scenery_object_->Active_self());
  EXPECT_TRUE(scenery_->camera_enabled);
  // Three frames of burden and four of the five measured ones leave the task one frame short, so
  // the scene must still be shown. The next frame ends it.
  Frames(3 + 4);
  EXPECT_TRUE(scenery_object_->Active_self());
  Frames(1);
  EXPECT_FALSE(scenery_object_->Active_self());
  EXPECT_FALSE(scenery_->camera_enabled);
  EXPECT_EQ(settings_->Last_measured_frame_rate(), 60);
  // Without change_quality nothing is chosen or stored.
  EXPECT_EQ(settings_->Graphics_quality(), Q::Auto);
  EXPECT_FALSE(store_->Has_key("VELMORA_Graphics"));
}

// A skater opened while the detection measured keeps the surroundings it stands in.
TEST_F(SettingsQualityTest, BurdenLeavesTheSceneShownWhenItIsInUse) {
  scenery_object_->SetActive(false);
  MakeSettings();
  settings_->CheckForSuitableVisualization(false, true);
  Frames(2);
  // Set after two frames, while the burden is still running, so the use begins in the middle of
  // the detection.
  scenery_->in_use = true;
  // Together with the two frames above this makes nine, one more than the eight a detection with
  // burden takes. The scene stays, but the detection's camera is switched off all the same.
  Frames(3 + 4);
  EXPECT_TRUE(scenery_object_->Active_self());
  EXPECT_FALSE(scenery_->camera_enabled);
}

}  // namespace
}  // namespace orvant::velmora

namespace orvant::velmora {
namespace {

// Adds nothing to the fixture; it only gives the tests of the starting choice a suite name of
// their own.
class SettingsStartingVisualizationTest : public SettingsQualityTest {};

TEST_F(SettingsStartingVisualizationTest, BothStoredAreAppliedWithoutDetection) {
  store_->SetInt("VELMORA_Graphics", 0);
  store_->SetInt("VELMORA_Environment", 2);
  MakeSettings();
  settings_->LoadAllSettings();
  const engine::TaskHandle task = settings_->ApplyStartingVisualization();
  // With both keys present nothing is left to wait for, so the returned handle is already idle.
  EXPECT_FALSE(task.Is_running());
  EXPECT_EQ(settings_->Graphics_quality(), Q::Low);
  EXPECT_EQ(settings_->Environment_level(), E::Stadium);
  EXPECT_EQ(settings_->Current_graphics_kit(), settings_->GetGraphicsLevel(Q::Low));
  // The memory check runs on this path too, which is why the button for High is reported although
  // Low was applied.
  EXPECT_TRUE(Logged("QualityButton 2 on"));
}

TEST_F(SettingsStartingVisualizationTest, OneMissingKeyRunsTheDetection) {
  store_->SetInt("VELMORA_Graphics", 0);  // stored, but the environment is not
  application_->memory = 3000;
  MakeSettings();
  settings_->LoadAllSettings();
  const engine::TaskHandle task = settings_->ApplyStartingVisualization();
  EXPECT_TRUE(task.Is_running());
  // Eight frames cover a whole detection, three of burden and five measured.
  Frames(3 + 5);
  EXPECT_FALSE(task.Is_running());
  // The stored Low does not survive: with one key missing, the detection chooses both levels
  // again, and 3000 allows Medium and Rink.
  EXPECT_EQ(settings_->Graphics_quality(), Q::Medium);
  EXPECT_EQ(settings_->Environment_level(), E::Rink);
  EXPECT_EQ(store_->GetInt("VELMORA_Environment", -1), 1);
}

}  // namespace
}  // namespace orvant::velmora

namespace orvant::velmora {
namespace {

TEST_F(SettingsQualityTest, StoredLevelWithoutRecordStaysWithFirstRecordAsKit) {
  MakeSettings();
  // Gives the renderer a named level first, so the last check can tell that it was kept.
  settings_->Graphics_quality(Q::Medium);
  // Neither 7 nor 9 is a named level or has a record, as with a store holding values this program
  // does not know.
  store_->SetInt("VELMORA_Graphics", 7);
  store_->SetInt("VELMORA_Environment", 9);
  // LoadAllSettings is not called here, yet 7 and 9 take effect, so this call reads the stored
  // keys itself.
  settings_->ApplyStartingVisualization();
  EXPECT_EQ(static_cast<int>(settings_->Graphics_quality()), 7);
  EXPECT_EQ(static_cast<int>(settings_->Environment_level()), 9);
  // The two kits fall back differently: graphics takes the first record in the list, whichever
  // level that is, while the environment is left with none. Code that uses the environment kit has
  // to expect null.
  EXPECT_EQ(settings_->Current_graphics_kit(), &settings_->Graphics_levels().front());
  EXPECT_EQ(settings_->Current_environment_kit(), nullptr);
  // The renderer keeps the last level that had a name.
  EXPECT_EQ(settings_->Quality_levels().Current()->Name, "Medium");
}

}  // namespace
}  // namespace orvant::velmora
