/*
 * Follows a report from the static Show calls or engine::Log to the capture sinks, standard error,
 * the manager's kept text and the console's coloured lines. Sinks of a test's own receive reports
 * at any time, while standard error and the manager take them only after EnablePrinting(true).
 * That switch belongs to the process but a manager belongs to its World, so a test makes its world
 * current, adds the manager, turns printing on, reports, and must leave printing off. The
 * remaining tests cover which manager a World keeps, the imitated device memory and the notch
 * orientation.
 */
#include "ui/debug_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "ui/canvas_debug.h"
#include "ui/debug_console_builder.h"
#include "ui_test_world.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
using engine::Severity;

constexpr float kFrame = 1.0f / 30.0f;

// Printing is process-wide: every test leaves it off.
class DebugManagerTest : public ::testing::Test {
 protected:
  // GoogleTest runs this even when an ASSERT ends a test early, so a failure halfway cannot leave
  // printing on for the next test.
  void TearDown() override { DebugManager::EnablePrinting(false); }

  DebugManager* AddManager(const char* name = "Debug") {
    return world_.CreateObject(name)->AddComponent<DebugManager>();
  }

  engine::World world_;
  // Declared after world_ and therefore destroyed before it, so the scope ends while its world
  // still exists.
  engine::World::Scope scope_{world_};
};

TEST_F(DebugManagerTest, ReportsReachSinksWithTheirLevelAndExactText) {
  // The sink records with printing off and with no manager in the world. The size is asserted
  // before the records are indexed.
  engine::CaptureSink capture;
  DebugManager::ShowWarning("Out of ping time!");
  DebugManager::ShowError("Cannot instantiate model because ModelElement is null!");
  DebugManager::ShowMessage("Total memory: 2048; available: 1024");
  ASSERT_EQ(capture.Records().size(), 3u);
  EXPECT_EQ(capture.Records()[0].severity, Severity::Warning);
  EXPECT_EQ(capture.Records()[0].text, "Out of ping time!");
  EXPECT_EQ(capture.Records()[1].severity, Severity::Error);
  EXPECT_EQ(capture.Records()[1].text, "Cannot instantiate model because ModelElement is null!");
  EXPECT_EQ(capture.Records()[2].severity, Severity::Message);
}

TEST_F(DebugManagerTest, SilentUntilPrintingIsEnabled) {
  DebugManager* manager = AddManager();
  EXPECT_FALSE(DebugManager::Printing_enabled());

  ::testing::internal::CaptureStderr();
  // With printing off the report is not stored for later either: the manager's text stays empty
  // and does not fill in when printing is turned on.
  DebugManager::ShowError("IO exception!");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(manager->GetMessage(), "");
  EXPECT_FALSE(manager->Is_active());
  EXPECT_EQ(manager->Configuration_name(), "NON_DEBUG_MODE");

  DebugManager::EnablePrinting(true);
  DebugManager::EnablePrinting(true);  // a second call adds no second printer
  ::testing::internal::CaptureStderr();
  // The exact comparison below also catches a doubled printer, which would write this line twice.
  DebugManager::ShowError("IO exception!");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error: IO exception!\n");
  EXPECT_EQ(manager->GetMessage(), "IO exception!");
  EXPECT_FALSE(manager->Is_active());  // no console to show
  EXPECT_EQ(manager->Configuration_name(), "DEBUG_MODE");

  DebugManager::EnablePrinting(false);
  ::testing::internal::CaptureStderr();
  DebugManager::ShowWarning("No internet connection!");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The console is a sink of the engine's diagnostics: what any layer logs reaches the
// World's registered manager with its text and level, and no later manager.
TEST_F(DebugManagerTest, EngineDiagnosticsReachOnlyTheRegisteredManager) {
  DebugManager* first = AddManager("First");
  DebugManager* second = AddManager("Second");
  // Append keeps both reports; in the starting mode the second would replace the first in the
  // text.
  first->debug_info_mode = DebugInfoMode::Append;
  DebugManager::EnablePrinting(true);
  ::testing::internal::CaptureStderr();
  engine::Log(Severity::Warning, "Skater bundle \"Man\": no skeleton");
  engine::Log(Severity::Error, "Model copy failed!");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "warning: Skater bundle \"Man\": no skeleton\nerror: Model copy failed!\n");
  ASSERT_EQ(first->Kept_reports().size(), 2u);
  EXPECT_EQ(first->Kept_reports()[0].severity, Severity::Warning);
  EXPECT_EQ(first->Kept_reports()[1].severity, Severity::Error);
  EXPECT_EQ(first->GetMessage(), "Skater bundle \"Man\": no skeleton\nModel copy failed!");
  // The second manager lost the registration to the first, so it receives nothing although it was
  // added to the same world.
  EXPECT_EQ(second->GetMessage(), "");
}

TEST_F(DebugManagerTest, ConsoleTextOverwritesOrAppendsUpToTheLimit) {
  DebugManager* manager = AddManager();
  DebugManager::EnablePrinting(true);
  ::testing::internal::CaptureStderr();
  DebugManager::ShowMessage("one");
  DebugManager::ShowMessage("two");
  EXPECT_EQ(manager->GetMessage(), "two");

  // Changing the mode keeps the text already there, so "two" becomes the oldest of the appended
  // reports.
  manager->debug_info_mode = DebugInfoMode::Append;
  manager->limit_counter = 3;
  manager->show_warnings = false;
  // A filtered warning takes no place under the limit: "two", "three" and "four" fill the three
  // places, and "five" then pushes out "two".
  DebugManager::ShowWarning("hidden");
  DebugManager::ShowError("three");
  DebugManager::ShowMessage("four");
  EXPECT_EQ(manager->GetMessage(), "two\nthree\nfour");
  DebugManager::ShowMessage("five");
  EXPECT_EQ(manager->GetMessage(), "three\nfour\nfive");
  ::testing::internal::GetCapturedStderr();
}

TEST_F(DebugManagerTest, FirstManagerStaysAcrossLevelsLaterOnesRemoveThemselves) {
  world_.RegisterLevel("Next", [](engine::World& w) { w.CreateObject("Next level object"); });
  DebugManager* first = AddManager("First");
  DebugManager* second = AddManager("Second");
  EXPECT_EQ(DebugManager::Instance(world_), first);
  // The later manager is switched off as soon as it is added, but its object goes only with the
  // next frame. After that frame the pointer must not be used, so the object is looked up by name.
  EXPECT_FALSE(second->Object().Active_self());
  world_.Frame(kFrame);
  EXPECT_EQ(world_.FindObject("Second", true), nullptr);

  ASSERT_TRUE(world_.LoadLevelNow("Next"));
  EXPECT_NE(world_.FindObject("First"), nullptr);
  EXPECT_EQ(DebugManager::Instance(world_), first);
}

TEST_F(DebugManagerTest, MemoryImitationReplacesTheDevicesMemory) {
  DebugManager* manager = AddManager();
  const auto device = engine::platform::SystemInfo::Memory();
  // The getter falls back to the device's total while imitation is off, and to 0 where the
  // platform gives no reading.
  EXPECT_EQ(manager->System_memory_imitation_in_megabytes(),
            device ? static_cast<int32_t>(device->total_megabytes) : 0);

  manager->system_memory_imitation_mode = true;
  manager->system_memory_imitation_in_megabytes = 96;
  EXPECT_EQ(manager->System_memory_imitation_in_megabytes(), 96);
  // The imitated kilobytes count 1000 to the megabyte: 96 × 1024 = 98304 would come out as 98 in
  // the division below.
  const auto imitated = DebugManager::DeviceMemory(world_);
  ASSERT_TRUE(imitated.has_value());
  EXPECT_EQ(imitated->total_megabytes, 96);
  EXPECT_EQ(imitated->available_megabytes, 96);
  // What the memory check computes: (free + cached kilobytes) × 0.001.
  EXPECT_EQ((imitated->free_kilobytes + imitated->cached_kilobytes) / 1000, 96);

  // A world without a manager has nothing to imitate with and reports the device. Only the
  // presence of a reading is compared, since free memory can change between two calls.
  engine::World bare;
  const auto unimitated = DebugManager::DeviceMemory(bare);
  EXPECT_EQ(unimitated.has_value(), device.has_value());
}

TEST_F(DebugManagerTest, EnvironmentTurnsImitationOnOnlyForWholeMegabytes) {
  struct Case {
    std::optional<std::string> value;
    bool imitating;
    int32_t megabytes;
  };
  // 2048 is the field's own starting value, which a rejected setting must leave alone. Zero,
  // negative numbers, a unit suffix and a leading space are refused, and so is 99999999999, which
  // does not fit in int32_t.
  const Case cases[] = {
      {std::nullopt, false, 2048}, {"512", true, 512},           {"1", true, 1},
      {"0", false, 2048},          {"-64", false, 2048},         {"64MB", false, 2048},
      {"", false, 2048},           {"99999999999", false, 2048}, {" 64", false, 2048},
  };
  for (const Case& c : cases) {
    // A new world for each case, so no manager carries over the megabytes an earlier case applied.
    engine::World world;
    auto* manager = world.CreateObject("Debug")->AddComponent<DebugManager>();
    engine::CaptureSink capture;
    // The lookup is passed in, so the test does not touch the real process environment.
    const bool applied = manager->ApplyEnvironment([&](const char* name) {
      return std::string(name) == DebugManager::kMemoryImitationVariable ? c.value : std::nullopt;
    });
    const std::string label = c.value.value_or("<unset>");
    EXPECT_EQ(applied, c.imitating) << label;
    EXPECT_EQ(manager->System_memory_imitation_mode(), c.imitating) << label;
    EXPECT_EQ(manager->system_memory_imitation_in_megabytes, c.megabytes) << label;
    // A value that is set but unusable is reported, never silently dropped.
    EXPECT_EQ(capture.Contains(Severity::Warning, "Memory imitation ignored"),
              c.value.has_value() && !c.imitating)
        << label;
  }
}

TEST_F(DebugManagerTest, NotchOrientationChangesAtMostOncePerFrame) {
  DebugManager* manager = AddManager();
  EXPECT_EQ(manager->Debug_notch_screen_orientation(), ScreenOrientation::Landscape_left);
  world_.Frame(kFrame);
  EXPECT_TRUE(manager->Debug_notch_screen_orientation(ScreenOrientation::Landscape_right));
  // The refused call returns false and leaves Landscape_right in place; the request is not kept
  // for the next frame, which has to ask again.
  EXPECT_FALSE(manager->Debug_notch_screen_orientation(ScreenOrientation::Portrait));
  EXPECT_EQ(manager->Debug_notch_screen_orientation(), ScreenOrientation::Landscape_right);
  world_.Frame(kFrame);
  EXPECT_TRUE(manager->Debug_notch_screen_orientation(ScreenOrientation::Portrait));
  EXPECT_EQ(manager->Debug_notch_screen_orientation(), ScreenOrientation::Portrait);
}

// The value is captured by copy because the returned lookup outlives this function's parameter.
engine::platform::EnvironmentLookup Environment(std::optional<std::string> imitation) {
  return [imitation](const char* name) -> std::optional<std::string> {
    return std::string(name) == DebugManager::kMemoryImitationVariable ? imitation : std::nullopt;
  };
}

TEST(DebugConsole, HiddenUntilPrintingThenShowsColouredReportsAndFrameRate) {
  testing::UiTestWorld ui;
  engine::World::Scope scope(ui.world);
  DebugManager* manager = BuildDebugManager(ui.world, Environment(std::nullopt));
  ASSERT_NE(manager, nullptr);
  modules::generic::CanvasDebug* console = manager->canvas_debug.Get();
  ASSERT_NE(console, nullptr);
  ui.Frame();
  EXPECT_FALSE(manager->Is_active());
  ASSERT_EQ(console->message_lines.size(), 10u);
  EXPECT_FALSE(console->message_lines[0]->Object().Active_self());
  // Reported while printing is off, so it must not turn up in the console text checked after
  // printing starts.
  DebugManager::ShowError("Low memory event detected!");
  EXPECT_EQ(console->Message_text(), "");

  DebugManager::EnablePrinting(true);
  ::testing::internal::CaptureStderr();
  // The manager is checked after a frame has passed since the switch, here and when printing goes
  // off at the end.
  ui.Frame();
  EXPECT_TRUE(manager->Is_active());
  manager->debug_info_mode = DebugInfoMode::Append;
  DebugManager::ShowWarning("No internet connection!");
  DebugManager::ShowError("IO exception!");
  EXPECT_EQ(console->Message_text(), "No internet connection!\nIO exception!");
  EXPECT_EQ(manager->GetMessage(), console->Message_text());
  // Each report in the colour of its level, unused lines hidden.
  EXPECT_EQ(console->message_lines[0]->Content(), "No internet connection!");
  EXPECT_EQ(console->message_lines[0]->Color(), console->warning_color);
  EXPECT_EQ(console->message_lines[1]->Color(), console->error_color);
  EXPECT_TRUE(console->message_lines[1]->Object().Active_in_hierarchy());
  EXPECT_FALSE(console->message_lines[2]->Object().Active_self());
  // Two reports are already shown, so these make 14 for ten lines: the first four drop out and
  // "report 2" becomes the top line.
  for (int i = 0; i < 12; ++i) DebugManager::ShowMessage("report " + std::to_string(i));
  EXPECT_EQ(console->message_lines[0]->Content(), "report 2");
  EXPECT_EQ(console->message_lines[9]->Content(), "report 11");
  EXPECT_EQ(console->message_lines[9]->Color(), console->message_color);
  // 0.1-second frames: a reading every half second, ten frames per second.
  ui.Frames(6);
  EXPECT_FLOAT_EQ(console->current_frame_rate, 10.0f);
  EXPECT_EQ(console->fps_field->Content(), "10.0 FPS");
  ::testing::internal::GetCapturedStderr();

  // This test has no fixture to reset the process-wide switch, so it turns printing off itself.
  DebugManager::EnablePrinting(false);
  ui.Frame();
  EXPECT_FALSE(manager->Is_active());
}

TEST(DebugConsole, ASecondBuildKeepsTheFirstManagerAndItsSwitches) {
  testing::UiTestWorld ui;
  engine::World::Scope scope(ui.world);
  DebugManager* first = BuildDebugManager(ui.world, Environment("256"));
  EXPECT_TRUE(first->System_memory_imitation_mode());
  // The second build returns the existing manager and ignores its own lookup: 256 stays and 4096
  // is never applied.
  DebugManager* again = BuildDebugManager(ui.world, Environment("4096"));
  EXPECT_EQ(again, first);
  ui.Frame();
  EXPECT_EQ(first->system_memory_imitation_in_megabytes, 256);
  // One manager and one console remain, counted after a frame so that a pending removal has been
  // carried out.
  EXPECT_EQ(ui.world.FindObjectsOfType<DebugManager>(true).size(), 1u);
  EXPECT_EQ(ui.world.FindObjectsOfType<modules::generic::CanvasDebug>(true).size(), 1u);
}

}  // namespace
}  // namespace orvant::velmora
