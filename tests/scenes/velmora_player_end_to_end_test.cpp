// Runs the real velmora binary headless on a skater bundle made by the studio and
// drives the player with scripted mouse and keys: the state dump and the pictures
// show what a user would see.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/platform/image_codec.h"
#include "tests/scenes/player_runs.h"
#include "tests/support/build_tree.h"
#include "tests/support/test_environment.h"

namespace orvant::velmora::scenes {
namespace {

namespace fs = std::filesystem;
namespace engine = ::velmora::engine;

using ::velmora::test::BuildTreeFile;

// Frames at 60 a second: the short introduction of the test's levels file and the
// main level's fade are over by this frame, and the player shows the element.
constexpr int kPlayerReady = 240;
// Where the controls stand in a 1280 × 720 window (the bars' layout).
constexpr const char* kViewCentre = "640 400";
constexpr const char* kSpeedButton = "1228 188";
constexpr const char* kCurtain = "1164 392";
constexpr const char* kSliderMiddle = "45 400";

class VelmoraPlayer : public PlayerRuns<VelmoraPlayer> {
 public:
  static constexpr const char* kFolderPrefix = "velmora_player_";
};

TEST_F(VelmoraPlayer, OpensTheBundlePausedAtItsStartInTheCollapsedWindow) {
  ASSERT_EQ(Run(kPlayerReady, ""), 0) << Errors();
  ASSERT_FALSE(state_.is_discarded()) << Errors();
  EXPECT_EQ(state_["velmora.level"], "Main");
  EXPECT_EQ(state_["velmora.screen_mode"], "Collapsed_window");
  EXPECT_EQ(state_["velmora.element"]["avatar"], "Man");
  EXPECT_EQ(state_["velmora.element"]["action"], "LUTZ");
  EXPECT_EQ(state_["velmora.element"]["feature"], "3 Turns");
  EXPECT_EQ(Player()["active"], true);
  EXPECT_EQ(Player()["playing"], false);
  EXPECT_EQ(Player()["time"], 0);
  EXPECT_GT(Player()["total_time"].get<double>(), 1.0);
  EXPECT_EQ(Player()["speed_step"], "Play");
  EXPECT_EQ(Player()["visibility"], "Model");
  EXPECT_EQ(Camera()["enabled"], true);
  EXPECT_EQ(Camera()["mode"], "Bound");
  EXPECT_EQ(Camera()["outlook"], "Left");
  EXPECT_NEAR(Camera()["distance"].get<double>(), 5.0, 0.01);
  EXPECT_EQ(Camera()["field_of_view"], 35);
}

TEST_F(VelmoraPlayer, SpacePlaysAndPausesAndTheTimeAdvances) {
  ASSERT_EQ(
      Run(kPlayerReady + 80, At(kPlayerReady, "key space") + At(kPlayerReady + 60, "key space")), 0)
      << Errors();
  EXPECT_EQ(Player()["playing"], false);
  // Sixty frames of 1/60 s at ×1.
  EXPECT_NEAR(Player()["time"].get<double>(), 1.0, 0.02);
}

TEST_F(VelmoraPlayer, ArrowKeysStepOnePictureAndHomeAndEndGoToTheEnds) {
  ASSERT_EQ(Run(kPlayerReady + 20,
                At(kPlayerReady, "key right") + At(kPlayerReady + 2, "key right") +
                    At(kPlayerReady + 4, "key right") + At(kPlayerReady + 6, "key left")),
            0)
      << Errors();
  EXPECT_EQ(Player()["playing"], false);
  // The element has its picture strip by now: the arrows step one picture of it
  // (ten a second); without a strip they step 1/30 s.
  EXPECT_NEAR(Player()["time"].get<double>(), 2.0 / 10.0, 2e-3);

  ASSERT_EQ(Run(kPlayerReady + 20, At(kPlayerReady, "key end")), 0) << Errors();
  EXPECT_NEAR(Player()["time"].get<double>(), Player()["total_time"].get<double>(), 1e-3);
  EXPECT_EQ(Player()["playing"], false);
}

TEST_F(VelmoraPlayer, ADragAcrossTheViewOrbitsTheCameraByTheDraggedAngle) {
  ASSERT_EQ(Run(kPlayerReady, ""), 0) << Errors();
  const double yaw_before = Camera()["yaw"].get<double>();
  // 200 pixels to the right: half a degree-unit a pixel, 1.5 degrees a unit, and
  // the fling then coasts for 0.2 s with falling steps of at most 2 units.
  ASSERT_EQ(Run(kPlayerReady + 60, At(kPlayerReady, "drag 640 400 840 400 0.3")), 0) << Errors();
  const double turned = std::fmod(Camera()["yaw"].get<double>() - yaw_before + 720.0, 360.0);
  EXPECT_GE(turned, 150.0);
  EXPECT_LE(turned, 190.0);
  EXPECT_EQ(Camera()["outlook"], "Random");
  EXPECT_NEAR(Camera()["pitch"].get<double>(), 0.0, 0.5);
}

TEST_F(VelmoraPlayer, TheWheelZoomsWithinTheLimits) {
  const std::string over_view = At(kPlayerReady - 10, std::string("mouse_move ") + kViewCentre);
  ASSERT_EQ(Run(kPlayerReady + 10, over_view + At(kPlayerReady, "wheel 0 3")), 0) << Errors();
  EXPECT_NEAR(Camera()["field_of_view"].get<double>(), 29.0, 1e-3);
  ASSERT_EQ(Run(kPlayerReady + 10, over_view + At(kPlayerReady, "wheel 0 -100")), 0) << Errors();
  EXPECT_EQ(Camera()["field_of_view"], 77);
  // The keys zoom as the wheel does: out from the narrowest view by one step.
  ASSERT_EQ(Run(kPlayerReady + 10,
                over_view + At(kPlayerReady - 5, "wheel 0 100") + At(kPlayerReady, "key minus")),
            0)
      << Errors();
  EXPECT_NEAR(Camera()["field_of_view"].get<double>(), 9.0, 1e-3);
}

TEST_F(VelmoraPlayer, TheSliderSeeksAndEndsPaused) {
  ASSERT_EQ(
      Run(kPlayerReady + 30, At(kPlayerReady, "key space") +
                                 At(kPlayerReady + 10, std::string("click ") + kSliderMiddle)),
      0)
      << Errors();
  EXPECT_EQ(Player()["playing"], false);
  const double total = Player()["total_time"].get<double>();
  EXPECT_NEAR(Player()["time"].get<double>(), total / 2.0, total * 0.1);
}

TEST_F(VelmoraPlayer, TheSpeedButtonCyclesTheFourStepsWithTheirLabels) {
  // One press from ×1 goes to ×0.75; four presses visit ×0.5 and ×0.25 and come back.
  const struct {
    int clicks;
    const char* step;
    double speed;
    const char* label;
  } steps[] = {{1, "Play_0_75", 0.75, "x0.75"}, {4, "Play", 1.0, "x1.0"}};
  for (const auto& step : steps) {
    std::string script;
    for (int i = 0; i < step.clicks; ++i)
      script += At(kPlayerReady + 10 * i, std::string("click ") + kSpeedButton);
    ASSERT_EQ(Run(kPlayerReady + 10 * step.clicks + 5, script), 0) << Errors();
    EXPECT_EQ(Player()["speed_step"], step.step) << step.clicks;
    EXPECT_EQ(Player()["speed"], step.speed) << step.clicks;
    EXPECT_EQ(state_["velmora.info"]["text"], step.label) << step.clicks;
  }
  // The number keys choose a step at once: 3 is ×0.5, then 4 is ×0.25.
  ASSERT_EQ(Run(kPlayerReady + 10, At(kPlayerReady - 5, "key 3") + At(kPlayerReady, "key 4")), 0)
      << Errors();
  EXPECT_EQ(Player()["speed_step"], "Play_0_25");
  EXPECT_EQ(Player()["speed"], 0.25);
  EXPECT_EQ(state_["velmora.info"]["text"], "x0.25");
}

// The average of a box of pixels, and how much they vary.
struct PixelStats {
  double mean = 0.0;
  double spread = 0.0;
};
PixelStats Stats(const engine::platform::Image& image, int x0, int y0, int x1, int y1) {
  double sum = 0.0, sum2 = 0.0;
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                             static_cast<std::size_t>(x)) *
                            static_cast<std::size_t>(image.channels);
      const double v = (image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2]) / 3.0;
      sum += v;
      sum2 += v * v;
      ++n;
    }
  }
  PixelStats stats;
  stats.mean = sum / n;
  stats.spread = std::sqrt(std::max(0.0, sum2 / n - stats.mean * stats.mean));
  return stats;
}

TEST_F(VelmoraPlayer, EveryScreenModeIsReachedAndLaidOut) {
  // One run through the modes, a picture once each transition is over: the curtain
  // expands the window (half, as the element has no strip yet), F goes full screen
  // and back to the window it came from, Escape leaves the player for the main menu.
  const struct {
    const char* name;
    int frame;  // of the picture
    bool bars;  // the slider and buttons bars are on screen
    bool menu;  // the main menu covers the view
  } pictures[] = {{"collapsed", kPlayerReady - 5, true, false},
                  {"half_expanded", kPlayerReady + 40, true, false},
                  {"fullscreen", kPlayerReady + 90, false, false},
                  {"windowed_again", kPlayerReady + 140, true, false},
                  {"header", kPlayerReady + 190, false, true}};
  std::string script = At(kPlayerReady, std::string("click ") + kCurtain) +
                       At(kPlayerReady + 50, "key f") + At(kPlayerReady + 100, "key f") +
                       At(kPlayerReady + 150, "key escape");
  for (const auto& picture : pictures) {
    script +=
        At(picture.frame,
           "screenshot " + (dir_.parent_path() / (std::string(picture.name) + ".png")).string());
  }
  ASSERT_EQ(Run(kPlayerReady + 200, script), 0) << Errors();
  EXPECT_EQ(state_["velmora.screen_mode"], "Header");
  EXPECT_EQ(state_["velmora.screen_transition"], false);
  for (const auto& shot : pictures) {
    const engine::platform::ImageResult decoded =
        engine::platform::DecodePngFile(dir_.parent_path() / (std::string(shot.name) + ".png"));
    ASSERT_TRUE(decoded.ok) << shot.name;
    const engine::platform::Image& picture = decoded.image;
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 720);
    if (shot.menu) {
      // The menu's dark page where the view was.
      EXPECT_LT(Stats(picture, 4, 300, 20, 420).mean, 40.0) << shot.name;
      continue;
    }
    // The skater stands in the middle of the view: its box varies far more than
    // the sky or the ice beside it.
    EXPECT_GT(Stats(picture, 540, 220, 740, 580).spread, 25.0) << shot.name;
    // The left bar (the time slider) is dark when shown; the 3D view is light there
    // when it is not.
    const PixelStats left_bar = Stats(picture, 4, 300, 20, 420);
    if (shot.bars) {
      EXPECT_LT(left_bar.mean, 80.0) << shot.name;
    } else {
      EXPECT_GT(left_bar.mean, 120.0) << shot.name;
    }
  }
}

TEST_F(VelmoraPlayer, APortraitScreenShowsTheSkaterAboveTheBars) {
  ASSERT_EQ(Run(kPlayerReady, "", "Man-Lutz-3.glb", "720x1280"), 0) << Errors();
  EXPECT_EQ(state_["velmora.screen_mode"], "Collapsed_window");
  const engine::platform::ImageResult decoded = engine::platform::DecodePngFile(dir_ / "last.png");
  ASSERT_TRUE(decoded.ok);
  const engine::platform::Image& picture = decoded.image;
  fs::copy_file(dir_ / "last.png", dir_.parent_path() / "portrait.png",
                fs::copy_options::overwrite_existing);
  ASSERT_EQ(picture.width, 720);
  ASSERT_EQ(picture.height, 1280);
  // The bars along the bottom are dark; the skater is in the view above them.
  EXPECT_LT(Stats(picture, 20, 1230, 700, 1270).mean, 80.0);
  EXPECT_GT(Stats(picture, 260, 300, 460, 900).spread, 25.0);
}

TEST_F(VelmoraPlayer, AFileThatIsNotASkaterBundleEndsAHeadlessRunWithItsMessage) {
  EXPECT_EQ(Run(10, "", "not-a-bundle.glb"), 1);
  EXPECT_NE(Errors().find("is not a skater bundle"), std::string::npos) << Errors();
  EXPECT_EQ(Errors().find("Sanitizer"), std::string::npos) << Errors();
}

TEST_F(VelmoraPlayer, ARestartKeepsTheStoredQualityAndOpensTheElementAgain) {
  ASSERT_EQ(Run(kPlayerReady, ""), 0) << Errors();
  const nlohmann::json first = state_["velmora.settings"];
  ASSERT_TRUE(first.contains("VELMORA_Graphics"));
  ASSERT_TRUE(first.contains("VELMORA_Environment"));
  ASSERT_EQ(Run(kPlayerReady, ""), 0) << Errors();
  EXPECT_EQ(state_["velmora.settings"]["VELMORA_Graphics"], first["VELMORA_Graphics"]);
  EXPECT_EQ(state_["velmora.settings"]["VELMORA_Environment"], first["VELMORA_Environment"]);
  EXPECT_EQ(state_["velmora.element"]["avatar"], "Man");
  EXPECT_EQ(Player()["active"], true);
}

}  // namespace
}  // namespace orvant::velmora::scenes
