#pragma once

// What the whole-program tests against a content server share: the studio's
// content of a few elements published into a server tree with the application's own
// bundles, a velmora-server on loopback on a port the system picks, a private
// configuration naming it, and headless runs of velmora opening an element with
// scripted input, whose state dump is read back.
// A suite derives as `class VelmoraStudy : public ServerRuns<VelmoraStudy>` and names
// its temporary folder (`kFolderPrefix`) and the element keys the studio builds
// (`kElements`, comma-separated).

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
#include "tests/support/free_local_port.h"
#include "tests/support/test_environment.h"

namespace orvant::velmora::scenes {

namespace fs = std::filesystem;
using ::velmora::test::BuildTreeFile;

template <class Suite>
class ServerRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    velmora_ = BuildTreeFile("apps/velmora/velmora");
    const fs::path studio = BuildTreeFile("tools/studio/velmora-studio");
    server_binary_ = BuildTreeFile("tools/server/velmora-server");
    if (!fs::exists(velmora_) || !fs::exists(studio) || !fs::exists(server_binary_))
      VELMORA_REQUIREMENT_MISSING("velmora, velmora-studio and velmora-server are not built");
    dir_ = fs::temp_directory_path() /
           (std::string(Suite::kFolderPrefix) + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "archive-password") << "a password for the test";
    ::chmod((dir_ / "archive-password").c_str(), 0600);
    const std::string build = studio.string() + " build --out " + (dir_ / "server").string() +
                              " --password-file " + (dir_ / "archive-password").string() +
                              " --app-content " + (dir_ / "app-content").string() + " --elements " +
                              std::string(Suite::kElements) + " >/dev/null 2>&1";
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

  // Starts the server on a free loopback port and writes the configuration naming it.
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
  // Exit code of a headless run of `frames` frames with `script`, opening `element`
  // (an element key; none: the main menu) at `size`; the state dump is read into state_.
  int Run(int frames, const std::string& script, const std::string& element,
          const std::string& size = "1280x720") {
    std::ofstream(dir_ / "script.txt") << script;
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 VELMORA_ASSETS_DIR=" + (dir_ / "assets").string() + " " +
        velmora_.string() + " --headless --size " + size + " --fixed-dt 0.0166667 --data-dir " +
        (dir_ / "data").string() + " --config " + (dir_ / "velmora.conf").string() + " --frames " +
        std::to_string(frames) + " --script " + (dir_ / "script.txt").string() + " --dump-state " +
        (dir_ / "state.json").string() + " --screenshot " + (dir_ / "last.png").string() +
        (element.empty() ? std::string() : " --element " + element) + " >" +
        (dir_ / "out.txt").string() + " 2>" + (dir_ / "err.txt").string();
    fs::remove(dir_ / "state.json");
    const int status = std::system(command.c_str());
    std::ifstream file(dir_ / "state.json");
    std::stringstream text;
    text << file.rdbuf();
    state_ = nlohmann::json::parse(text.str(), nullptr, false);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // A line of the scripted input: `event` at frame `frame`.
  static std::string At(int frame, const std::string& event) {
    return std::to_string(frame) + "f " + event + "\n";
  }
  std::string Read(const std::string& name) const {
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

}  // namespace orvant::velmora::scenes
