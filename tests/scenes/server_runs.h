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
  // Exit code of a headless run of `frames` frames with `script` opening `element`
  // (an element key) at `size`; the state dump is read into state_.
  int Run(int frames, const std::string& script, const std::string& element,
          const std::string& size = "1280x720") {
    std::ofstream(dir_ / "script.txt") << script;
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 VELMORA_ASSETS_DIR=" + (dir_ / "assets").string() + " " +
        velmora_.string() + " --headless --size " + size + " --fixed-dt 0.0166667 --data-dir " +
        (dir_ / "data").string() + " --config " + (dir_ / "velmora.conf").string() + " --frames " +
        std::to_string(frames) + " --script " + (dir_ / "script.txt").string() + " --dump-state " +
        (dir_ / "state.json").string() + " --screenshot " + (dir_ / "last.png").string() +
        " --element " + element + " >" + (dir_ / "out.txt").string() + " 2>" +
        (dir_ / "err.txt").string();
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

}  // namespace orvant::velmora::scenes
