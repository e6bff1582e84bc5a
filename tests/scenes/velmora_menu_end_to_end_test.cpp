// The menu road on the real velmora binary, headless, with a velmora-server on
// loopback and scripted clicks in a 1280 × 720 window, from a fresh data folder:
// Man → Lutz → clockwise → 3 turns, the download question, its progress, the
// player with the mirrored skater playing for two seconds. Then, with the server
// gone, a second start opens the element from the device, and back leads from
// the player to the jump, the first page and the quit question, whose Quit ends
// the run; the avatar and the spin stay stored.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/platform/image_codec.h"
#include "tests/scenes/server_runs.h"

namespace orvant::velmora::scenes {
namespace {

// Where the road's controls are in a 1280 × 720 window (pixels from the top left).
constexpr const char* kMan = "393 660";          // first page: the avatar
constexpr const char* kLutz = "296 458";         // first page: the Lutz card
constexpr const char* kClockwise = "840 254";    // features: the clockwise athlete
constexpr const char* kThreeTurns = "737 474";   // features of the Lutz: 3 turns
constexpr const char* kDialogFirst = "450 474";  // a question's first button
constexpr const char* kPlay = "1228 111";        // the player's play button
constexpr const char* kHeaderBack = "40 31";     // the header's back button
constexpr const char* kDeleteLabel = "955 90";   // the header's delete label, managing
constexpr const char* kOfferOk = "640 500";      // the update offer's one button
constexpr int kMainMenuReady = 260;              // frames until the menu takes clicks
constexpr int kQuestionAsked = kMainMenuReady + 110;
constexpr int kPlayerUp = kQuestionAsked + 230;  // downloaded, strip recorded, shown

class VelmoraMenu : public ServerRuns<VelmoraMenu> {
 public:
  static constexpr const char* kFolderPrefix = "velmora_menu_";
  static constexpr const char* kElements = "Man-Lutz-3";

 protected:
  // A run from the main menu (no element on the command line).
  int Run(int frames, const std::string& script) { return ServerRuns::Run(frames, script, ""); }
  std::string Shot(int frame, const std::string& name) const {
    return At(frame, "screenshot " + (dir_ / (name + ".png")).string());
  }
  // Mean brightness of a box of a kept picture.
  double Brightness(const std::string& name, int x0, int y0, int x1, int y1) const {
    const auto decoded = ::velmora::engine::platform::DecodePngFile(dir_ / (name + ".png"));
    if (!decoded.ok) return -1.0;
    const auto& image = decoded.image;
    double sum = 0.0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p =
            &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.channels];
        sum += (p[0] + p[1] + p[2]) / 3.0;
      }
    }
    return sum / ((x1 - x0) * (y1 - y0));
  }
  int Archives() const {
    int archives = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "data"))
      archives += entry.path().extension() == ".zip" ? 1 : 0;
    return archives;
  }
};

TEST_F(VelmoraMenu, ManLutzThreeTurnsClockwiseIsDownloadedAfterTheQuestionAndPlaysMirrored) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  const int played = kPlayerUp + 10 + 120;  // two seconds of play
  std::string road = At(kMainMenuReady, "click " + std::string(kMan)) +
                     At(kMainMenuReady + 20, "click " + std::string(kLutz)) +
                     At(kMainMenuReady + 40, "click " + std::string(kClockwise)) +
                     At(kMainMenuReady + 60, "click " + std::string(kThreeTurns)) +
                     Shot(kQuestionAsked - 5, "question") +
                     At(kQuestionAsked, "click " + std::string(kDialogFirst)) +
                     Shot(kQuestionAsked + 6, "progress") +
                     At(kPlayerUp + 10, "click " + std::string(kPlay));
  ASSERT_EQ(Run(played, road), 0) << Read("err.txt");
  // The question with its blue Download button, then the progress's percentage.
  EXPECT_GT(Brightness("question", 300, 440, 600, 510), 80.0);
  EXPECT_LT(Brightness("progress", 300, 440, 600, 510), 40.0);
  EXPECT_GT(Brightness("progress", 560, 260, 720, 315), 50.0);
  EXPECT_NE(Read("server.log").find(".zip\" 200"), std::string::npos) << Read("server.log");
  EXPECT_EQ(Archives(), 1);
  EXPECT_EQ(state_["velmora.screen_mode"], "Collapsed_window");
  const nlohmann::json& element = state_["velmora.element"];
  EXPECT_EQ(element["avatar"], "Man");
  EXPECT_EQ(element["action"], "LUTZ");
  EXPECT_EQ(element["feature"], "3 Turns");
  EXPECT_EQ(element["spin"], "Clockwise");
  EXPECT_EQ(element["mirrored"], true);
  const nlohmann::json& player = state_["velmora.player"];
  EXPECT_EQ(player["active"], true);
  EXPECT_EQ(player["playing"], true);
  EXPECT_NEAR(player["time"].get<double>(), 2.0, 0.25);
}

// Offline, with the element's archive on the device from an earlier download: the
// road opens it without a question, and back leads from the player to the jump,
// the first page and the quit question, whose Quit ends the run with the choices
// stored on disk.
TEST_F(VelmoraMenu, OfflineTheElementOnTheDeviceOpensAndBackEndsWithTheQuitQuestion) {
  WriteConfiguration("http://127.0.0.1:9");
  fs::create_directories(dir_ / "data" / "data" / "AssetBundles");
  fs::copy_file(dir_ / "server" / "AssetBundles" / "Linux" / "1.00" / "Man LUTZ 3 Turns.zip",
                dir_ / "data" / "data" / "AssetBundles" / "Man LUTZ 3 Turns.zip");
  const int opened = kMainMenuReady + 200;
  const std::string road =
      At(kMainMenuReady, "click " + std::string(kMan)) +
      At(kMainMenuReady + 20, "click " + std::string(kLutz)) +
      At(kMainMenuReady + 40, "click " + std::string(kClockwise)) +
      At(kMainMenuReady + 60, "click " + std::string(kThreeTurns)) +
      At(opened, "click " + std::string(kPlay)) + Shot(opened + 100, "playing") +
      At(opened + 120, "click " + std::string(kHeaderBack)) + Shot(opened + 150, "features") +
      At(opened + 160, "click " + std::string(kHeaderBack)) +
      At(opened + 180, "click " + std::string(kHeaderBack)) + Shot(opened + 200, "quit_question") +
      At(opened + 210, "click " + std::string(kDialogFirst));
  const int limit = opened + 400;
  ASSERT_EQ(Run(limit, road), 0) << Read("err.txt");
  // The run ended with the question's Quit (after its fade), not with the frames.
  EXPECT_LT(state_["frame_count"].get<int>(), limit);
  EXPECT_GT(state_["frame_count"].get<int>(), opened + 210);
  EXPECT_EQ(Archives(), 1);
  EXPECT_EQ(state_["velmora.application_state"], "Quitting");
  EXPECT_EQ(state_["velmora.screen_mode"], "Header");
  EXPECT_EQ(state_["velmora.player"]["active"], false);
  EXPECT_EQ(state_["velmora.element"]["action"], "LUTZ");
  EXPECT_EQ(state_["velmora.element"]["feature"], "");
  // The light ice and sky of the player's view; back from the player, the jump's
  // features over it (the dark menu); the question with its blue Quit button.
  EXPECT_GT(Brightness("playing", 100, 300, 200, 400), 120.0);
  EXPECT_LT(Brightness("features", 100, 300, 200, 400), 40.0);
  EXPECT_GT(Brightness("quit_question", 300, 440, 600, 510), 80.0);
  const nlohmann::json& settings = state_["velmora.settings"];
  EXPECT_EQ(settings["VELMORA_Avatar"], 1);
  EXPECT_EQ(settings["VELMORA_Jumps_prefered_spin"], 2);
  // As written on disk.
  const std::string stored = Read("data/config/settings.kv");
  EXPECT_NE(stored.find("i VELMORA_Avatar 1\n"), std::string::npos) << stored;
  EXPECT_NE(stored.find("i VELMORA_Jumps_prefered_spin 2\n"), std::string::npos) << stored;
}

// The library on the device: a right click on the element's button enters the
// management mode, a click ticks it, the header's delete label asks, and Delete
// removes the archive; the button then shows the element as not on the device.
TEST_F(VelmoraMenu, TheLibraryDeletesAnElementOnTheDeviceAndShowsItAbsent) {
  WriteConfiguration("http://127.0.0.1:9");
  fs::create_directories(dir_ / "data" / "data" / "AssetBundles");
  fs::copy_file(dir_ / "server" / "AssetBundles" / "Linux" / "1.00" / "Man LUTZ 3 Turns.zip",
                dir_ / "data" / "data" / "AssetBundles" / "Man LUTZ 3 Turns.zip");
  const std::string road = At(kMainMenuReady, "click " + std::string(kMan)) +
                           At(kMainMenuReady + 20, "click " + std::string(kLutz)) +
                           Shot(kMainMenuReady + 35, "present") +
                           At(kMainMenuReady + 40, "mouse_down right " + std::string(kThreeTurns)) +
                           At(kMainMenuReady + 42, "mouse_up right " + std::string(kThreeTurns)) +
                           At(kMainMenuReady + 80, "click " + std::string(kThreeTurns)) +
                           At(kMainMenuReady + 110, "click " + std::string(kDeleteLabel)) +
                           Shot(kMainMenuReady + 135, "delete_question") +
                           At(kMainMenuReady + 140, "click " + std::string(kDialogFirst)) +
                           Shot(kMainMenuReady + 180, "absent");
  ASSERT_EQ(Run(kMainMenuReady + 190, road), 0) << Read("err.txt");
  EXPECT_EQ(Archives(), 0);
  EXPECT_TRUE(state_["velmora.dialog"].is_null()) << state_["velmora.dialog"];
  // The question with its blue Delete button; the 3 turns' circle bright while its
  // element is on the device, faded once it is gone.
  EXPECT_GT(Brightness("delete_question", 300, 440, 600, 510), 80.0);
  const double present = Brightness("present", 712, 449, 762, 499);
  const double absent = Brightness("absent", 712, 449, 762, 499);
  EXPECT_GT(present, 2.0 * absent) << present << " " << absent;
}

// A newer version on the server: the start offers it once (this system has no
// store page, which the message says); once answered it does not come back.
TEST_F(VelmoraMenu, ANewerVersionOnTheServerIsOfferedOncePerStart) {
  std::ofstream(dir_ / "server" / "AppVersion_Linux.txt") << "0.2.0\n";
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_EQ(Run(600, ""), 0) << Read("err.txt");
  ASSERT_TRUE(state_["velmora.dialog"].is_object()) << state_.dump();
  const std::string message = state_["velmora.dialog"]["message"];
  EXPECT_NE(message.find("A new version of Velmora is available."), std::string::npos) << message;
  EXPECT_NE(message.find("no store page"), std::string::npos) << message;
  // Answered, it stays away for the rest of the run.
  ASSERT_EQ(Run(1200, At(600, "click " + std::string(kOfferOk))), 0) << Read("err.txt");
  EXPECT_TRUE(state_["velmora.dialog"].is_null()) << state_["velmora.dialog"];
}

}  // namespace
}  // namespace orvant::velmora::scenes
