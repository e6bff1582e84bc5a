// Runs the real velmora binary headless against a velmora-server on loopback:
// an element named on the command line is downloaded after the question, opens in
// the player, and opens again from the device when the server is gone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/build_tree.h"
#include "tests/support/test_environment.h"

namespace orvant::velmora::scenes {
namespace {

namespace fs = std::filesystem;

using ::velmora::test::BuildTreeFile;

constexpr int kQuestionShown = 240;
// The dialog's first button (Download) in a 1280 × 720 window.
constexpr const char* kDownloadButton = "450 474";

class VelmoraElement : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora_ = BuildTreeFile("apps/velmora/velmora");
    const fs::path studio = BuildTreeFile("tools/studio/velmora-studio");
    server_binary_ = BuildTreeFile("tools/server/velmora-server");
    if (!fs::exists(velmora_) || !fs::exists(studio) || !fs::exists(server_binary_))
      VELMORA_REQUIREMENT_MISSING("velmora, velmora-studio and velmora-server are not built");
    dir_ = fs::temp_directory_path() / ("velmora_element_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "archive-password") << "a password for the test";
    ::chmod((dir_ / "archive-password").c_str(), 0600);
    const std::string build = studio.string() + " build --out " + (dir_ / "server").string() +
                              " --password-file " + (dir_ / "archive-password").string() +
                              " --app-content " + (dir_ / "app-content").string() +
                              " --elements Woman-Flip-2 >/dev/null 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0);
    const std::string assets_dir = [] {
      std::ifstream file(BuildTreeFile("velmora-assets-dir.txt"));
      std::string line;
      std::getline(file, line);
      return line;
    }();
    fs::copy(assets_dir, dir_ / "assets", fs::copy_options::recursive);
    std::ofstream(dir_ / "assets" / "start" / "levels.txt", std::ios::app)
        << "logo_company_showing_time = 0.2\nlogo_application_showing_time = 0.2\n";
  }
  void TearDown() override {
    StopServer();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Starts the server on a port the system picks and writes the configuration.
  void StartServer() {
    const std::string command = server_binary_.string() + " --root " + (dir_ / "server").string() +
                                " --bind 127.0.0.1 --port 0 2>" + (dir_ / "server.log").string() +
                                " & echo $!";
    // The shell prints the server's pid; the server prints where it listens.
    FILE* shell = ::popen(command.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, shell), nullptr);
    server_pid_ = std::atoi(line);
    ::pclose(shell);
    std::string url;
    for (int i = 0; i < 100 && url.empty(); ++i) {
      ::usleep(20000);
      url = ListeningAddress();
    }
    ASSERT_FALSE(url.empty()) << "the server did not say where it listens";
    WriteConfiguration(url);
  }
  std::string ListeningAddress() {
    // The port the system gave the server: the listening socket the process holds.
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    std::getline(tcp, line);
    const fs::path fds = "/proc/" + std::to_string(server_pid_) + "/fd";
    std::error_code error;
    std::vector<std::string> inodes;
    for (const auto& entry : fs::directory_iterator(fds, error)) {
      const std::string target = fs::read_symlink(entry.path(), error).string();
      if (target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
    }
    while (std::getline(tcp, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmit, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmit >> uid >>
          timeout >> inode;
      if (state != "0A") continue;  // listening
      for (const std::string& held : inodes) {
        if (held != inode) continue;
        const int port = std::stoi(local.substr(local.find(':') + 1), nullptr, 16);
        return "http://127.0.0.1:" + std::to_string(port);
      }
    }
    return {};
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
  int Run(int frames, const std::string& script, const std::string& element) {
    std::ofstream(dir_ / "script.txt") << script;
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 VELMORA_ASSETS_DIR=" + (dir_ / "assets").string() + " " +
        velmora_.string() + " --headless --fixed-dt 0.0166667 --data-dir " +
        (dir_ / "data").string() + " --config " + (dir_ / "velmora.conf").string() + " --frames " +
        std::to_string(frames) + " --script " + (dir_ / "script.txt").string() + " --dump-state " +
        (dir_ / "state.json").string() + " --element " + element + " >" +
        (dir_ / "out.txt").string() + " 2>" + (dir_ / "err.txt").string();
    fs::remove(dir_ / "state.json");
    const int status = std::system(command.c_str());
    std::ifstream file(dir_ / "state.json");
    std::stringstream text;
    text << file.rdbuf();
    state_ = nlohmann::json::parse(text.str(), nullptr, false);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Read(const char* name) const {
    std::ifstream file(dir_ / name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  fs::path velmora_;
  fs::path server_binary_;
  fs::path dir_;
  int server_pid_ = 0;
  nlohmann::json state_;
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
