#pragma once

// What the whole-program tests of the player share: the studio's bundle of an
// element (Man-Lutz-3), the avatar's reference model, a private configuration and a
// levels file with short logos, made once for a test suite, and a headless run of
// velmora on them with scripted input whose state dump is read back.
// A suite derives as `class VelmoraPlayer : public PlayerRuns<VelmoraPlayer>` and
// names its temporary folder with `static constexpr const char* kFolderPrefix`.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "tests/support/build_tree.h"
#include "tests/support/test_environment.h"

namespace orvant::velmora::scenes {

namespace fs = std::filesystem;
using ::velmora::test::BuildTreeFile;

// What the runs share: the studio's bundle of the element, the avatar's reference
// model, a private configuration and a levels file with short logos.
template <class Suite>
class PlayerRuns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    velmora_ = BuildTreeFile("apps/velmora/velmora");
    const fs::path studio = BuildTreeFile("tools/studio/velmora-studio");
    if (!fs::exists(velmora_) || !fs::exists(studio)) return;
    shared_ = fs::temp_directory_path() /
              (std::string(Suite::kFolderPrefix) + std::to_string(::getpid()));
    fs::remove_all(shared_);
    fs::create_directories(shared_ / "app-content");
    const std::string make =
        studio.string() + " bundle Man-Lutz-3 --out " + (shared_ / "Man-Lutz-3.glb").string() +
        " >/dev/null && " + studio.string() + " bundle Man-Standard --out " +
        (shared_ / "app-content" / "Man-Standard.glb").string() + " >/dev/null";
    if (std::system(make.c_str()) != 0) return;
    std::ofstream(shared_ / "not-a-bundle.glb") << "plain text, not a bundle";
    std::ofstream(shared_ / "archive-password") << "a password for the test";
    ::chmod((shared_ / "archive-password").c_str(), 0600);
    std::ofstream(shared_ / "velmora.conf")
        << "content_server_url=http://127.0.0.1:9\n"
        << "archive_password_file=" << (shared_ / "archive-password").string() << "\n"
        << "app_content_dir=" << (shared_ / "app-content").string() << "\n";
    ::chmod((shared_ / "velmora.conf").c_str(), 0600);
    // The shipped read-only files with logos of 0.2 s, so the main level comes soon.
    const fs::path assets = BuildTreeFile("velmora-assets-dir.txt");
    std::ifstream assets_file(assets);
    std::string source;
    std::getline(assets_file, source);
    fs::copy(source, shared_ / "assets", fs::copy_options::recursive);
    std::ofstream(shared_ / "assets" / "start" / "levels.txt", std::ios::app)
        << "logo_company_showing_time = 0.2\nlogo_application_showing_time = 0.2\n";
    ready_ = true;
  }
  static void TearDownTestSuite() {
    if (!shared_.empty()) fs::remove_all(shared_);
  }

  void SetUp() override {
    if (!ready_) VELMORA_REQUIREMENT_MISSING("velmora and velmora-studio are not built");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = shared_ / info->name();
    fs::create_directories(dir_ / "data");
  }

  // Exit code of a headless run of `frames` frames with `script` (lines of the
  // scripted input) on `bundle`; the state dump is read into state_.
  int Run(int frames, const std::string& script, const std::string& bundle = "Man-Lutz-3.glb",
          const std::string& size = "1280x720") {
    std::ofstream(dir_ / "script.txt") << script;
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 VELMORA_ASSETS_DIR=" + (shared_ / "assets").string() + " " +
        velmora_.string() + " --headless --size " + size + " --fixed-dt 0.0166667 --data-dir " +
        (dir_ / "data").string() + " --config " + (shared_ / "velmora.conf").string() +
        " --frames " + std::to_string(frames) + " --script " + (dir_ / "script.txt").string() +
        " --dump-state " + (dir_ / "state.json").string() + " --screenshot " +
        (dir_ / "last.png").string() + " " + (shared_ / bundle).string() + " >" +
        (dir_ / "out.txt").string() + " 2>" + (dir_ / "err.txt").string();
    fs::remove(dir_ / "state.json");
    const int status = std::system(command.c_str());
    std::ifstream file(dir_ / "state.json");
    std::stringstream text;
    text << file.rdbuf();
    state_ = nlohmann::json::parse(text.str(), nullptr, false);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Errors() const {
    std::ifstream file(dir_ / "err.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static std::string At(int frame, const std::string& event) {
    return std::to_string(frame) + "f " + event + "\n";
  }
  const nlohmann::json& Player() const { return state_["velmora.player"]; }
  const nlohmann::json& Camera() const { return state_["velmora.camera"]; }

  static inline fs::path velmora_;
  static inline fs::path shared_;
  static inline bool ready_ = false;
  fs::path dir_;
  nlohmann::json state_;
};

}  // namespace orvant::velmora::scenes
