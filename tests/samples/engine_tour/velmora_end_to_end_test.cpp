// Runs the real velmora binary headless with scripted input and reads its state dump.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "samples/engine_tour/engine_tour.h"
#include "tests/support/test_environment.h"

namespace velmora::engine::samples {
namespace {

namespace fs = std::filesystem;

#ifdef VELMORA_BINARY
constexpr const char* kVelmora = VELMORA_BINARY;
#else
constexpr const char* kVelmora = "";
#endif

// A throw-away folder for one test's files.
class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(kVelmora).empty()) VELMORA_REQUIREMENT_MISSING("velmora is not built");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("velmora_e2e_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }
  // Exit code of velmora run with `args` (stdout and stderr go to files in the folder).
  int Run(const std::string& args) { return RunUnder("", args); }
  // The same, started through `wrapper` (such as xvfb-run).
  int RunUnder(const std::string& wrapper, const std::string& args) {
    // The tour is velmora's --tour; without it velmora starts the application.
    const std::string command = wrapper + " " + std::string(kVelmora) + " --tour --data-dir " +
                                (dir_ / "data").string() + " " + args + " >" +
                                (dir_ / "out.txt").string() + " 2>" + (dir_ / "err.txt").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Read(const std::string& name) {
    std::ifstream file(dir_ / name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  fs::path dir_;
};

TEST_F(EndToEnd, ScriptedClicksOnTheTourButtonShowInTheStateDump) {
  const Vec2 button = TourButtonCenter(IVec2(1280, 720));
  const std::string at = std::to_string(button.x) + " " + std::to_string(button.y);
  const fs::path script = Write("clicks.txt",
                                "# two clicks on the panel's button, then a miss in the scene\n"
                                "20f click " +
                                    at +
                                    "\n"
                                    "0.6 click " +
                                    at +
                                    "\n"
                                    "50f click 300 300\n"
                                    "60f screenshot " +
                                    (dir_ / "mid.png").string() + "\n");
  const int code = Run("--headless --frames 70 --fixed-dt 0.0166 --script " + script.string() +
                       " --dump-state " + (dir_ / "state.json").string());
  ASSERT_EQ(code, 0) << Read("err.txt");
  const nlohmann::json state = nlohmann::json::parse(Read("state.json"));
  EXPECT_EQ(state["tour.button_clicks"], 2);
  EXPECT_EQ(state["frame_count"], 70);
  EXPECT_EQ(state["level"], std::string(kEngineTourLevel));
  EXPECT_EQ(state["window_size"], nlohmann::json::array({1280, 720}));
  EXPECT_NEAR(state["time"].get<double>(), 70 * 0.0166, 1e-3);
  EXPECT_TRUE(fs::file_size(dir_ / "mid.png") > 1000);
}

TEST_F(EndToEnd, ScriptQuitEndsTheRunEarly) {
  const fs::path script = Write("quit.txt", "5f quit\n");
  ASSERT_EQ(Run("--headless --fixed-dt 0.02 --script " + script.string() + " --dump-state " +
                (dir_ / "state.json").string()),
            0)
      << Read("err.txt");
  EXPECT_EQ(nlohmann::json::parse(Read("state.json"))["frame_count"], 6);
}

TEST_F(EndToEnd, BadInputIsAMessageAndExitCodeTwo) {
  EXPECT_EQ(Run("--frames zero"), 2);
  EXPECT_NE(Read("err.txt").find("--frames"), std::string::npos);
  const fs::path script = Write("bad.txt", "0 click 1 2\n1 hop 3\n");
  EXPECT_EQ(Run("--headless --frames 2 --script " + script.string()), 2);
  EXPECT_NE(Read("err.txt").find("line 2: unknown event 'hop'"), std::string::npos)
      << Read("err.txt");
}

// The window host under a virtual X server: the same script clicks the button
// through the window's own frame loop. Skipped where no X server can be had.
TEST_F(EndToEnd, WindowHostRunsTheScriptUnderXvfb) {
  const bool have_display = std::getenv("DISPLAY") != nullptr;
  const bool have_xvfb = std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
  if (!have_display && !have_xvfb) VELMORA_REQUIREMENT_MISSING("no DISPLAY and no xvfb-run");
  const Vec2 button = TourButtonCenter(IVec2(1280, 720));
  const fs::path script = Write(
      "click.txt", "10f click " + std::to_string(button.x) + " " + std::to_string(button.y) + "\n");
  const std::string args = "--size 1280x720 --frames 25 --script " + script.string() +
                           " --dump-state " + (dir_ / "state.json").string();
  // Under the leak checker, the X11, D-Bus and GL driver libraries the window
  // brings in leave a few allocations at exit that are theirs (the headless runs
  // above keep leak checking); memory errors are still caught.
  const std::string env = "ASAN_OPTIONS=detect_leaks=0 ";
  const int code = have_display ? RunUnder(env, args)
                                : RunUnder(env + "xvfb-run -a -s '-screen 0 1280x800x24'", args);
  ASSERT_EQ(code, 0) << Read("err.txt");
  const nlohmann::json state = nlohmann::json::parse(Read("state.json"));
  EXPECT_FALSE(state["headless"].get<bool>());
  EXPECT_EQ(state["window_size"], nlohmann::json::array({1280, 720}));
  EXPECT_EQ(state["tour.button_clicks"], 1);
}

}  // namespace
}  // namespace velmora::engine::samples
