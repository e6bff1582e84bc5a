// Runs the real velmora binary headless against a velmora-server on loopback and
// opens an element's study sequence from the player: the sequence downloads after
// its question, plays, pauses and holds, follows the time slider, and back returns
// to the skater as the player left it.

#include <gtest/gtest.h>

#include <string>

#include "tests/scenes/server_runs.h"

namespace orvant::velmora::scenes {
namespace {

// Frames at 60 a second, in a 1280 × 720 window.
constexpr int kQuestionShown = 240;  // the element's download question
constexpr int kPlayerReady = 300;    // the element is open and the player takes input
constexpr const char* kDownloadButton = "450 474";
constexpr const char* kStudyButton = "1228 597";

class VelmoraStudy : public ServerRuns<VelmoraStudy> {
 public:
  static constexpr const char* kFolderPrefix = "velmora_study_";
  static constexpr const char* kElements = "Man-Lutz-3,Dummy-Lutz-1-Study";
  const nlohmann::json& Study() const { return state_["velmora.study"]; }
};

TEST_F(VelmoraStudy, PlaysPausesFollowsTheSliderAndGoesBackToTheSkater) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  // The element and then its study sequence, each after its question; the
  // sequence plays, and Space pauses it two seconds in.
  const std::string first = At(kQuestionShown, "click " + std::string(kDownloadButton)) +
                            At(kQuestionShown + 180, "click " + std::string(kStudyButton)) +
                            At(kQuestionShown + 240, "click " + std::string(kDownloadButton)) +
                            At(kQuestionShown + 600, "key space");
  ASSERT_EQ(Run(kQuestionShown + 780, first, "Man-Lutz-3"), 0) << Read("err.txt");
  EXPECT_NE(Read("server.log").find("Study.zip\" 200"), std::string::npos) << Read("server.log");
  ASSERT_TRUE(Study().is_object()) << state_.dump();
  EXPECT_EQ(Study()["active"], true);
  EXPECT_EQ(Study()["state"], "Paused");
  EXPECT_EQ(Study()["button_shown"], false);
  EXPECT_NEAR(Study()["total_time"].get<double>(), 31.35, 0.05);
  // It played for a while before the pause.
  EXPECT_GT(Study()["time"].get<double>(), 1.0);
  EXPECT_EQ(state_["velmora.screen_mode"], "Collapsed_window");
  EXPECT_EQ(state_["velmora.player"]["visibility"], "Model");

  // From the device now: the slider drags the sequence far on and it stays paused
  // there, the same time one second or four seconds after the drag.
  const std::string scrub = At(kPlayerReady, "click " + std::string(kStudyButton)) +
                            At(kPlayerReady + 120, "drag 45 600 45 250 0.3");
  ASSERT_EQ(Run(kPlayerReady + 200, scrub, "Man-Lutz-3"), 0) << Read("err.txt");
  EXPECT_EQ(Study()["active"], true);
  EXPECT_EQ(Study()["state"], "Paused");
  const double scrubbed_to = Study()["time"].get<double>();
  EXPECT_GT(scrubbed_to, 15.0);
  ASSERT_EQ(Run(kPlayerReady + 380, scrub, "Man-Lutz-3"), 0) << Read("err.txt");
  EXPECT_EQ(Study()["state"], "Paused");
  EXPECT_NEAR(Study()["time"].get<double>(), scrubbed_to, 1e-3);

  // Back leaves study: the skater's player as before, the study button offered again.
  const std::string back =
      At(kPlayerReady, "click " + std::string(kStudyButton)) + At(kPlayerReady + 120, "key escape");
  ASSERT_EQ(Run(kPlayerReady + 220, back, "Man-Lutz-3"), 0) << Read("err.txt");
  EXPECT_EQ(Study()["active"], false);
  EXPECT_EQ(Study()["button_shown"], true);
  EXPECT_EQ(state_["velmora.player"]["active"], true);
  EXPECT_EQ(state_["velmora.player"]["visibility"], "Model");
  EXPECT_EQ(state_["velmora.element"]["avatar"], "Man");
  EXPECT_EQ(state_["velmora.screen_mode"], "Collapsed_window");
}

}  // namespace
}  // namespace orvant::velmora::scenes
