// Runs the real velmora binary headless against a velmora-server on loopback:
// an element named on the command line is downloaded after the question, opens in
// the player, and opens again from the device when the server is gone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/scenes/server_runs.h"

namespace orvant::velmora::scenes {
namespace {

constexpr int kQuestionShown = 240;
// The dialog's first button (Download) in a 1280 × 720 window.
constexpr const char* kDownloadButton = "450 474";

class VelmoraElement : public ServerRuns<VelmoraElement> {
 public:
  static constexpr const char* kFolderPrefix = "velmora_element_";
  static constexpr const char* kElements = "Woman-Flip-2";
};

TEST_F(VelmoraElement, IsDownloadedAfterTheQuestionAndOpensOfflineTheSecondTime) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  // Unanswered, the question holds the download: nothing is fetched, the menu stays.
  ASSERT_EQ(Run(kQuestionShown + 60, "", "Woman-Flip-2"), 0) << Read("err.txt");
  EXPECT_EQ(state_["velmora.screen_mode"], "Header");
  EXPECT_EQ(state_["velmora.player"]["active"], false);
  EXPECT_EQ(Read("server.log").find(".zip"), std::string::npos) << Read("server.log");

  const std::string answer = std::to_string(kQuestionShown) + "f click " + kDownloadButton + "\n";
  ASSERT_EQ(Run(kQuestionShown + 300, answer, "Woman-Flip-2"), 0) << Read("err.txt");
  EXPECT_EQ(state_["velmora.screen_mode"], "Collapsed_window");
  EXPECT_EQ(state_["velmora.player"]["active"], true);
  EXPECT_EQ(state_["velmora.element"]["avatar"], "Woman");
  EXPECT_EQ(state_["velmora.element"]["action"], "FLIP");
  EXPECT_NE(Read("server.log").find(".zip\" 200"), std::string::npos) << Read("server.log");
  // The archive is on the device under its name and nothing half-written is left.
  int archives = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "data")) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    if (entry.path().extension() == ".zip") ++archives;
  }
  EXPECT_EQ(archives, 1);

  // Without the server the element opens from the device, with no question.
  StopServer();
  ASSERT_EQ(Run(kQuestionShown + 60, "", "Woman-Flip-2"), 0) << Read("err.txt");
  EXPECT_EQ(state_["velmora.screen_mode"], "Collapsed_window");
  EXPECT_EQ(state_["velmora.player"]["active"], true);
  EXPECT_EQ(state_["velmora.element"]["action"], "FLIP");
}

TEST_F(VelmoraElement, AnUnknownNameIsAClearMessageAndExitCodeTwo) {
  WriteConfiguration("http://127.0.0.1:9");
  EXPECT_EQ(Run(10, "", "Man-Lutz-9"), 2);
  EXPECT_NE(Read("err.txt").find("Man-Lutz-9"), std::string::npos) << Read("err.txt");
  EXPECT_TRUE(state_.is_discarded());  // nothing ran
}

}  // namespace
}  // namespace orvant::velmora::scenes
