/*
 * Checks how the screen orientation, the canvas layouts and the company logo are decided from
 * device, window and stored settings. The mapping from target and device orientation is tested as
 * a plain function. The manager tests build a world, change an input such as the sensor, a canvas
 * flag or the window size, and then run frames or send a focus event so that the manager reacts.
 * Counters in a fake canvas show which way and how often it was laid out. The intro test runs no
 * frame: it calls the decision directly and then reads the mode and the store.
 */
#include "app/level_manager.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/canvas_start.h"
#include "core/settings_store.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas_scaler.h"
#include "ui/display_screen.h"

namespace orvant::velmora {
namespace {

constexpr float kDt = 1.0f / 60.0f;
using D = DeviceOrientation;
using S = ScreenOrientation;

// An empty expected value means that the pair yields no orientation at all, which differs from
// yielding the target unchanged.
struct OrientationCase {
  S target;
  D device;
  std::optional<S> expected;
};

TEST(LevelManager, ScreenOrientationFollowsTheDeviceUnderTheTarget) {
  // A flat device still decides within a landscape target: face down gives right, face up gives
  // left. Under a portrait target it decides nothing, while an unknown or sideways device gives
  // upside down. The last row casts 0 to the target type and also gets no answer.
  const OrientationCase cases[] = {
      {S::Landscape_left, D::Landscape_right, S::Landscape_right},
      {S::Landscape_left, D::Face_down, S::Landscape_right},
      {S::Landscape_right, D::Face_up, S::Landscape_left},
      {S::Landscape_right, D::Portrait, S::Landscape_left},
      {S::Landscape_left, D::Unknown, S::Landscape_left},
      {S::Portrait, D::Portrait, S::Portrait},
      {S::Portrait_upside_down, D::Face_up, std::nullopt},
      {S::Portrait, D::Face_down, std::nullopt},
      {S::Portrait, D::Landscape_left, S::Portrait_upside_down},
      {S::Portrait, D::Unknown, S::Portrait_upside_down},
      {static_cast<S>(0), D::Portrait, std::nullopt},
  };
  for (const OrientationCase& c : cases) {
    // The two numbers name the failing row, and EXPECT lets the remaining rows run after a
    // failure.
    EXPECT_EQ(ScreenOrientationFor(c.target, c.device), c.expected)
        << static_cast<int>(c.target) << " " << static_cast<int>(c.device);
  }
}

// A canvas that counts the layouts it is given.
class CountingCanvas : public CanvasBase {
 public:
  void ApplyVerticalLayout(bool, bool) override { ++vertical; }
  void ApplyHorizontalLayout(bool, bool) override { ++horizontal; }
  int vertical = 0;
  int horizontal = 0;
};

// The canvases are created before the manager, whose list already holds both of them before any
// frame runs. The raw pointers lead to objects made by this world, so they are of use only while
// the fixture lives.
struct OrientationFixture {
  OrientationFixture() {
    screen = world.CreateObject("Screen")->AddComponent<DisplayScreen>();
    screen->Orientation(S::Landscape_left);
    sensor = world.CreateObject("Sensor")->AddComponent<DeviceOrientationSensor>();
    sensor->orientation = D::Landscape_left;
    canvas = world.CreateObject("Canvas")->AddComponent<CountingCanvas>();
    engine::SceneObject* hidden_object = world.CreateObject("Hidden");
    // Deactivated before the canvas is added, so this canvas is never active in the test and its
    // counters must stay at 0.
    hidden_object->SetActive(false);
    hidden = hidden_object->AddComponent<CountingCanvas>();
    manager = world.CreateObject("Level Manager")->AddComponent<LevelManager>();
  }
  engine::World world;
  DisplayScreen* screen;
  DeviceOrientationSensor* sensor;
  CountingCanvas* canvas;
  CountingCanvas* hidden;
  LevelManager* manager;
};

TEST(LevelManager, PollsOrientationAndLaysOutActiveCanvases) {
  OrientationFixture f;
  EXPECT_EQ(f.manager->screen_adaptable_canvases.size(), 2u);  // every canvas, active or not
  f.world.Frame(kDt);  // the first check at the end of the first frame
  const int initial = f.canvas->horizontal;
  // The number of start-up layouts is left open; later checks compare with this count instead of a
  // fixed one.
  EXPECT_GE(initial, 1);
  f.sensor->orientation = D::Face_down;  // landscape target: the screen turns right
  f.world.Frame(kDt);
  f.world.Frame(kDt);
  EXPECT_EQ(f.screen->Orientation(), S::Landscape_right);
  EXPECT_GT(f.canvas->horizontal, initial);
  // A landscape screen, whichever way it is turned, uses only the horizontal layout.
  EXPECT_EQ(f.canvas->vertical, 0);
  EXPECT_EQ(f.hidden->horizontal + f.hidden->vertical, 0);

  // Target and device change together, since a portrait device under a landscape target would
  // still give a landscape screen.
  f.manager->screen_target_orientation = S::Portrait;
  f.sensor->orientation = D::Portrait;
  f.world.Frame(kDt);
  f.world.Frame(kDt);
  EXPECT_EQ(f.screen->Orientation(), S::Portrait);
  EXPECT_GE(f.canvas->vertical, 1);
}

TEST(LevelManager, RegainingFocusFaceUpTurnsTheScreenLandscapeLeftFirst) {
  OrientationFixture f;
  f.world.Frame(kDt);
  f.screen->Orientation(S::Landscape_right);
  f.sensor->orientation = D::Face_up;
  f.world.BroadcastFocus(true);
  // No frame runs between the broadcast and this check, so the focus handler itself must turn the
  // screen.
  EXPECT_EQ(f.screen->Orientation(), S::Landscape_left);
  // The remembered orientation is the one that fits the turned screen, not the sensor's Face_up.
  EXPECT_EQ(f.manager->previous_device_orientation, D::Landscape_left);
}

TEST(LevelManager, PointerIsOverMenuOnlyForActiveListedCanvases) {
  OrientationFixture f;
  f.world.Frame(kDt);
  EXPECT_FALSE(f.manager->Pointer_is_over_menu());  // empty list
  // The list takes weak references, so listing a canvas here does not keep it alive.
  f.manager->pointer_checking_canvases = {f.canvas->Weak<CanvasBase>(),
                                          f.hidden->Weak<CanvasBase>()};
  f.hidden->Pointer_is_over_menu(true);  // inactive: does not count
  f.world.Frame(kDt);
  EXPECT_FALSE(f.manager->Pointer_is_over_menu());
  f.canvas->Pointer_is_over_menu(true);
  f.world.Frame(kDt);
  EXPECT_TRUE(f.manager->Pointer_is_over_menu());
}

// A resized window (same shape or turned) resets every canvas's cached ratios
// and lays the active canvases out for its new shape.
TEST(LevelManager, WindowResizeResetsRatiosAndReflowsTheLayout) {
  engine::World world;
  world.Input().window_size = {1280, 720};
  auto add_canvas = [&world](const char* name, bool active) {
    engine::SceneObject* object = world.CreateObject(name);
    object->SetActive(active);
    auto* scaler = object->AddComponent<engine::ui::CanvasScaler>();
    // The ratio is the reference size over the window size, per axis: 2400 / 1280 = 1.875 and 1080
    // / 720 = 1.5. At 1600 x 900 it becomes 1.5 and 1.2.
    scaler->reference_resolution = engine::Vec2(2400.0f, 1080.0f);
    auto* canvas = object->AddComponent<CountingCanvas>();
    canvas->canvas_scaler = scaler;  // an inactive canvas takes it only when created
    return canvas;
  };
  CountingCanvas* shown = add_canvas("Shown", true);
  CountingCanvas* hidden = add_canvas("Hidden", false);
  world.CreateObject("Level Manager")->AddComponent<LevelManager>();
  world.Frame(kDt);
  EXPECT_EQ(shown->Reference_resolution_to_screen_ratio(), engine::Vec2(2400.0f / 1280.0f, 1.5f));
  EXPECT_EQ(hidden->Reference_resolution_to_screen_ratio(), engine::Vec2(2400.0f / 1280.0f, 1.5f));
  EXPECT_FLOAT_EQ(shown->Screen_width_to_height_ratio(), 1280.0f / 720.0f);
  world.Frame(kDt);
  // Taken after a second frame, so that start-up layouts are not counted as answers to a resize.
  const int horizontal = shown->horizontal;
  EXPECT_EQ(shown->vertical, 0);

  world.Input().window_size = {1600, 900};  // wider, same shape
  world.Frame(kDt);
  // 1600 / 900 equals 1280 / 720, so the shape alone would show no change; the size itself must
  // trigger the layout.
  EXPECT_EQ(shown->horizontal, horizontal + 1);
  EXPECT_EQ(shown->Reference_resolution_to_screen_ratio(), engine::Vec2(1.5f, 1.2f));
  EXPECT_EQ(hidden->Reference_resolution_to_screen_ratio(), engine::Vec2(1.5f, 1.2f));
  world.Frame(kDt);
  EXPECT_EQ(shown->horizontal, horizontal + 1);  // once per change

  world.Input().window_size = {720, 1280};  // turned to portrait
  world.Frame(kDt);
  EXPECT_EQ(shown->vertical, 1);
  EXPECT_EQ(shown->horizontal, horizontal + 1);
  EXPECT_FLOAT_EQ(shown->Screen_width_to_height_ratio(), 720.0f / 1280.0f);
  EXPECT_EQ(hidden->horizontal + hidden->vertical, 0);  // inactive: laid out when shown
}

struct IntroCase {
  IntroMode mode;
  bool stored;
  bool company_logo;
  IntroMode mode_after;
  bool stored_after;
};

TEST(CanvasStart, IntroModeDecidesTheCompanyLogo) {
  // Auto follows the stored key: without it the logo shows, with it the mode turns to Skip. Show
  // and Skip decide by themselves and leave the key as it was. Clear shows the logo, removes the
  // key and falls back to Auto.
  const IntroCase cases[] = {
      {IntroMode::Auto, false, true, IntroMode::Auto, false},
      {IntroMode::Auto, true, false, IntroMode::Skip, true},
      {IntroMode::Show, true, true, IntroMode::Show, true},
      {IntroMode::Skip, false, false, IntroMode::Skip, false},
      {IntroMode::Clear, true, true, IntroMode::Auto, false},
  };
  for (const IntroCase& c : cases) {
    // A new world and store for each row keep a key set in one row from reaching the next.
    engine::World world;
    SettingsStore* store =
        SettingsStore::Create(world, std::filesystem::path("/nonexistent/settings.kv"));
    // Only the presence of the key is compared afterwards, not its value.
    if (c.stored) store->SetInt("VELMORA_Intro", 2);
    auto* start = world.CreateObject("Canvas Start")->AddComponent<CanvasStart>();
    // The mode has to be set before the decision, which may overwrite it.
    start->intro_mode = c.mode;
    EXPECT_EQ(start->DecideCompanyLogo(), c.company_logo) << static_cast<int>(c.mode);
    EXPECT_EQ(start->intro_mode, c.mode_after) << static_cast<int>(c.mode);
    EXPECT_EQ(store->Has_key("VELMORA_Intro"), c.stored_after) << static_cast<int>(c.mode);
  }
}

}  // namespace
}  // namespace orvant::velmora
