// Runs the real velmora binary headless through the start road and reads its
// state dump: the introduction, the memory dialog and the keys stored at quit.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/platform/image_codec.h"
#include "tests/support/test_environment.h"

namespace orvant::velmora::scenes {
namespace {

namespace fs = std::filesystem;

// The program sits in the same build tree: <build>/apps/velmora/velmora.
fs::path VelmoraBinary() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().parent_path().parent_path() / "apps" / "velmora" / "velmora";
}

// Frames at 60 per second: the introduction (two logos of 5 s) ends at 600.
constexpr int kAfterIntroduction = 650;
constexpr int kMainReached = 1000;
// Centres of the memory dialog's buttons in a 1280 × 720 window.
constexpr const char* kContinueButton = "450 500";
constexpr const char* kQuitButton = "829 500";

class VelmoraStart : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = VelmoraBinary();
    if (binary_.empty() || !fs::exists(binary_))
      VELMORA_REQUIREMENT_MISSING("velmora is not built");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("velmora_start_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Exit code of a headless run of `frames` frames with `args`; the state dump is read into state_.
  int Run(int frames, const std::string& args = {}) {
    // Leak checking stays in the unit tests: at the exit of the whole program, GCC 12's
    // LeakSanitizer crashes while it scans the dynamic thread-local storage of a library
    // thread that is ending at that moment ("Tracer caught signal 11"), before it can
    // report anything.
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 " + binary_.string() +
        " --headless --fixed-dt 0.0166667 --data-dir " + (dir_ / "data").string() + " --frames " +
        std::to_string(frames) + " --dump-state " + (dir_ / "state.json").string() + " " + args +
        " >" + (dir_ / "out.txt").string() + " 2>" + (dir_ / "err.txt").string();
    const int status = std::system(command.c_str());
    std::ifstream file(dir_ / "state.json");
    std::stringstream text;
    text << file.rdbuf();
    state_ = nlohmann::json::parse(text.str(), nullptr, false);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Script(const std::string& text) {
    std::ofstream(dir_ / "script.txt") << text;
    return "--script " + (dir_ / "script.txt").string();
  }
  std::string Errors() {
    std::ifstream file(dir_ / "err.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void ExpectQuitKeys() {
    const nlohmann::json& settings = state_["velmora.settings"];
    EXPECT_EQ(settings["VELMORA_Intro"], 2);
    EXPECT_EQ(settings["VELMORA_Check_for_latest_app_version"], 1);
    EXPECT_EQ(settings["VELMORA_Check_for_latest_bundles_version"], 1);
    EXPECT_EQ(settings["VELMORA_Check_for_mobile_internet"], 1);
    EXPECT_TRUE(settings["VELMORA_App_version"].is_string());
    EXPECT_FALSE(settings["VELMORA_App_version"].get<std::string>().empty());
  }
  fs::path binary_;
  fs::path dir_;
  nlohmann::json state_;
};

TEST_F(VelmoraStart, FirstLaunchShowsBothLogosAndTheSecondOnlyTheApplicationLogo) {
  ASSERT_EQ(Run(kMainReached), 0) << Errors();
  ASSERT_FALSE(state_.is_discarded()) << Errors();
  EXPECT_EQ(state_["velmora.level"], "Main");
  EXPECT_EQ(state_["velmora.chain_of_scenes"], nlohmann::json::array({"Start", "Main"}));
  EXPECT_EQ(state_["velmora.application_state"], "Quitting");
  EXPECT_EQ(state_["velmora.target_frame_rate"], 60);
  EXPECT_EQ(state_["velmora.intro.company_logo_shown"], 1);
  EXPECT_EQ(state_["velmora.intro.application_logo_shown"], 1);
  EXPECT_EQ(state_["velmora.memory_dialog_shown"], 0);
  ExpectQuitKeys();

  ASSERT_EQ(Run(kMainReached), 0) << Errors();
  EXPECT_EQ(state_["velmora.intro.company_logo_shown"], 0);
  EXPECT_EQ(state_["velmora.intro.application_logo_shown"], 1);
  // Without the company logo the main level comes 5 s earlier.
  EXPECT_EQ(state_["velmora.level"], "Main");
}

// A run cut off during the introduction still quits in order: the next launch
// skips the company logo.
TEST_F(VelmoraStart, QuitDuringTheIntroductionStoresTheQuitKeys) {
  ASSERT_EQ(Run(100), 0) << Errors();
  EXPECT_EQ(state_["velmora.level"], "Start");
  ExpectQuitKeys();
}

TEST_F(VelmoraStart, LowMemoryDialogContinueGoesOnToTheMainLevel) {
  // Unanswered, the dialog holds the start level.
  ASSERT_EQ(Run(kMainReached, "--imitate-available-memory 127"), 0) << Errors();
  EXPECT_EQ(state_["velmora.memory_dialog_shown"], 1);
  EXPECT_EQ(state_["velmora.level"], "Start");
  fs::remove_all(dir_ / "data");
  fs::create_directories(dir_ / "data");
  const std::string script =
      Script(std::to_string(kAfterIntroduction) + "f click " + kContinueButton + "\n");
  ASSERT_EQ(Run(kMainReached + 100, "--imitate-available-memory 127 " + script), 0) << Errors();
  EXPECT_EQ(state_["velmora.memory_dialog_shown"], 1);
  EXPECT_EQ(state_["velmora.level"], "Main");
  EXPECT_EQ(state_["frame_count"], kMainReached + 100);
}

TEST_F(VelmoraStart, LowMemoryDialogQuitEndsTheRun) {
  const std::string script =
      Script(std::to_string(kAfterIntroduction) + "f click " + kQuitButton + "\n");
  ASSERT_EQ(Run(kMainReached, "--imitate-available-memory 127 " + script), 0) << Errors();
  EXPECT_EQ(state_["velmora.memory_dialog_shown"], 1);
  EXPECT_EQ(state_["velmora.level"], "Start");
  EXPECT_LE(state_["frame_count"].get<int>(), kAfterIntroduction + 2);
  ExpectQuitKeys();
}

TEST_F(VelmoraStart, EnoughMemoryAsksNothingAndBadImitationIsRejected) {
  ASSERT_EQ(Run(kMainReached, "--imitate-available-memory 128"), 0) << Errors();
  EXPECT_EQ(state_["velmora.memory_dialog_shown"], 0);
  EXPECT_EQ(state_["velmora.level"], "Main");
  EXPECT_EQ(Run(10, "--imitate-available-memory lots"), 2);
  EXPECT_NE(Errors().find("--imitate-available-memory"), std::string::npos);
}

// Pixels in the centre of the picture a person would call lit, and the corners'
// brightest channel (all four, and the top two).
struct PictureFacts {
  int lit_centre = 0;
  int corner = 0;
  int top_corner = 0;
};

PictureFacts Look(const fs::path& file) {
  const auto decoded = ::velmora::engine::platform::DecodePngFile(file);
  PictureFacts facts;
  if (!decoded) return facts;
  const auto& image = decoded.image;
  auto channel_max = [&image](int x, int y) {
    const std::uint8_t* p =
        &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.channels];
    return std::max({p[0], p[1], p[2]});
  };
  for (int y = image.height / 2 - 200; y < image.height / 2 + 200; ++y) {
    for (int x = image.width / 2 - 200; x < image.width / 2 + 200; ++x)
      facts.lit_centre += channel_max(x, y) > 100;
  }
  facts.top_corner = std::max(channel_max(2, 2), channel_max(image.width - 3, 2));
  facts.corner = std::max({facts.top_corner, static_cast<int>(channel_max(2, image.height - 3)),
                           static_cast<int>(channel_max(image.width - 3, image.height - 3))});
  return facts;
}

// Company logo, application logo, the loading screen and the main level (its
// header band over the main menu), each seen in a headless picture.
TEST_F(VelmoraStart, PicturesOfTheStartRoad) {
  const fs::path pictures = dir_ / "pictures";
  fs::create_directories(pictures);
  const std::string script =
      Script("150f screenshot " + (pictures / "company.png").string() + "\n" + "450f screenshot " +
             (pictures / "application.png").string() + "\n" + "640f screenshot " +
             (pictures / "loading.png").string() + "\n" + "900f screenshot " +
             (pictures / "main.png").string() + "\n");
  ASSERT_EQ(Run(901, script), 0) << Errors();
  const PictureFacts company = Look(pictures / "company.png");
  const PictureFacts application = Look(pictures / "application.png");
  const PictureFacts loading = Look(pictures / "loading.png");
  const PictureFacts main = Look(pictures / "main.png");
  EXPECT_GT(company.lit_centre, 10000);
  EXPECT_GT(application.lit_centre, 30000);
  EXPECT_GT(loading.lit_centre, 20);  // the waiting circles only
  EXPECT_LT(loading.lit_centre, 3000);
  EXPECT_GT(main.lit_centre, 2000);  // the jumps' names on their dark cards
  for (const PictureFacts& facts : {company, application, loading}) EXPECT_LT(facts.corner, 40);
  EXPECT_LT(main.top_corner, 40);
}

}  // namespace
}  // namespace orvant::velmora::scenes
