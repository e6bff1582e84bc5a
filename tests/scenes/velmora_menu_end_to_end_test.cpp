// The menu road on the real velmora binary, headless, with a velmora-server on
// loopback and scripted clicks in a 1280 × 720 window, from a fresh data folder:
// Man → Lutz → clockwise → 3 turns, the download question, its progress, the
// player with the mirrored skater playing for two seconds. Then, with the server
// gone, a second start opens the element from the device, and back leads from
// the player to the jump, the first page and the quit question, whose Quit ends
// the run; the avatar and the spin stay stored.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/platform/image_codec.h"
#include "tests/support/build_tree.h"
#include "tests/support/free_local_port.h"
#include "tests/support/test_environment.h"

namespace orvant::velmora::scenes {
namespace {

namespace fs = std::filesystem;
using ::velmora::test::BuildTreeFile;

// Where the road's controls are in a 1280 × 720 window (pixels from the top left).
constexpr const char* kMan = "498 660";          // first page: the avatar
constexpr const char* kLutz = "296 458";         // first page: the Lutz card
constexpr const char* kClockwise = "840 208";    // features: the clockwise athlete
constexpr const char* kThreeTurns = "737 450";   // features of the Lutz: 3 turns
constexpr const char* kDialogFirst = "450 474";  // a question's first button
constexpr const char* kPlay = "1228 111";        // the player's play button
constexpr const char* kHeaderBack = "40 31";     // the header's back button
constexpr int kMainMenuReady = 260;              // frames until the menu takes clicks
constexpr int kQuestionAsked = kMainMenuReady + 110;
constexpr int kPlayerUp = kQuestionAsked + 230;  // downloaded, strip recorded, shown

class VelmoraMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora_ = BuildTreeFile("apps/velmora/velmora");
    const fs::path studio = BuildTreeFile("tools/studio/velmora-studio");
    server_binary_ = BuildTreeFile("tools/server/velmora-server");
    if (!fs::exists(velmora_) || !fs::exists(studio) || !fs::exists(server_binary_))
      VELMORA_REQUIREMENT_MISSING("velmora, velmora-studio and velmora-server are not built");
    dir_ = fs::temp_directory_path() / ("velmora_menu_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "archive-password") << "a password for the test";
    ::chmod((dir_ / "archive-password").c_str(), 0600);
    const std::string build = studio.string() + " build --out " + (dir_ / "server").string() +
                              " --password-file " + (dir_ / "archive-password").string() +
                              " --app-content " + (dir_ / "app-content").string() +
                              " --elements Man-Lutz-3 >/dev/null 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0);
    std::ifstream assets_file(BuildTreeFile("velmora-assets-dir.txt"));
    std::string assets;
    std::getline(assets_file, assets);
    fs::copy(assets, dir_ / "assets", fs::copy_options::recursive);
    std::ofstream(dir_ / "assets" / "start" / "levels.txt", std::ios::app)
        << "logo_company_showing_time = 0.2\nlogo_application_showing_time = 0.2\n";
  }
  void TearDown() override {
    StopServer();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void StartServer() {
    const int port = ::velmora::test::FreeLocalPort();
    ASSERT_GT(port, 0);
    server_pid_ = ::fork();
    ASSERT_GE(server_pid_, 0);
    if (server_pid_ == 0) {
      const std::string log = (dir_ / "server.log").string();
      // It says where it listens on its output and logs its requests on its errors.
      if (std::freopen(log.c_str(), "w", stdout) == nullptr) ::_exit(127);
      std::setvbuf(stdout, nullptr, _IONBF, 0);
      if (::dup2(::fileno(stdout), ::fileno(stderr)) < 0) ::_exit(127);
      ::execl(server_binary_.c_str(), server_binary_.c_str(), "--root", (dir_ / "server").c_str(),
              "--bind", "127.0.0.1", "--port", std::to_string(port).c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 200 && Read("server.log").find("listening") == std::string::npos; ++i)
      ::usleep(20000);
    ASSERT_NE(Read("server.log").find("listening"), std::string::npos) << Read("server.log");
    WriteConfiguration("http://127.0.0.1:" + std::to_string(port));
  }
  void StopServer() {
    if (server_pid_ > 0) {
      ::kill(server_pid_, SIGTERM);
      ::waitpid(server_pid_, nullptr, 0);
      server_pid_ = 0;
    }
  }
  void WriteConfiguration(const std::string& url) {
    std::ofstream(dir_ / "velmora.conf")
        << "content_server_url=" << url << "\n"
        << "archive_password_file=" << (dir_ / "archive-password").string() << "\n"
        << "app_content_dir=" << (dir_ / "app-content").string() << "\n";
    ::chmod((dir_ / "velmora.conf").c_str(), 0600);
  }
  int Run(int frames, const std::string& script) {
    std::ofstream(dir_ / "script.txt") << script;
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 VELMORA_ASSETS_DIR=" + (dir_ / "assets").string() + " " +
        velmora_.string() + " --headless --size 1280x720 --fixed-dt 0.0166667 --data-dir " +
        (dir_ / "data").string() + " --config " + (dir_ / "velmora.conf").string() + " --frames " +
        std::to_string(frames) + " --script " + (dir_ / "script.txt").string() + " --dump-state " +
        (dir_ / "state.json").string() + " >" + (dir_ / "out.txt").string() + " 2>" +
        (dir_ / "err.txt").string();
    fs::remove(dir_ / "state.json");
    const int status = std::system(command.c_str());
    std::ifstream file(dir_ / "state.json");
    std::stringstream text;
    text << file.rdbuf();
    state_ = nlohmann::json::parse(text.str(), nullptr, false);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Read(const std::string& name) const {
    std::ifstream file(dir_ / name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static std::string At(int frame, const std::string& event) {
    return std::to_string(frame) + "f " + event + "\n";
  }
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

  fs::path velmora_;
  fs::path server_binary_;
  fs::path dir_;
  int server_pid_ = 0;
  nlohmann::json state_;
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

}  // namespace
}  // namespace orvant::velmora::scenes
