// The version check against the content server program, the way the application meets it:
// the version file the content build writes, served from a content tree.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "content/application_versions_manager.h"
#include "content/asset_bundles_manager.h"
#include "content/folders_manager.h"
#include "tests/content/application_versions_test_support.h"
#include "tools/studio/version_file.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;
using testing::VersionsApp;

// A World that checks the version against `locations` at its first frame.
struct Checked {
  explicit Checked(const std::string& root, const std::vector<std::string>& locations,
                   const std::string& running_version)
      : app(root) {
    for (const std::string& url : locations) app.UseLocation(url);
    app.Content();
    ApplicationVersionsOptions options;
    options.application_version = running_version;
    manager = app.Versions(std::move(options));
    // The handler keeps this object's address, so a Checked must stay where it was built for as
    // long as its manager can report.
    manager->on_update_information_changed.Add([this] { ++information_changes; });
  }
  bool Run() {
    return app.Frames([&] { return manager->Latest_application_version_was_checked(); });
  }

  VersionsApp app;
  ApplicationVersionsManager* manager = nullptr;
  int information_changes = 0;
};

class ApplicationVersionsCheckTest : public ::testing::Test {
 protected:
  std::string Tree() const { return folder / "tree"; }
  // The version file as the content build writes it, or garbage; nothing removes it.
  void Publish(const std::optional<std::string>& text) {
    const fs::path file = fs::path(Tree()) / "AppVersion_Linux.txt";
    std::error_code ignored;
    // The file may not be there, which is no error here; the error code form keeps remove from
    // throwing.
    fs::remove(file, ignored);
    if (text) {
      const std::optional<std::string> body = ::velmora::studio::FormatVersionFile(*text);
      // Text that FormatVersionFile does not turn into a version file is written unchanged, so
      // that garbage can reach the check too.
      testing::WriteFile(file, body.value_or(*text));
    }
    // With nothing to publish no file was written, so the folder has to be made here for the
    // server to have a tree.
    fs::create_directories(Tree());
    testing::OpenTree(Tree());
  }
  std::string Closed() const {
    // A port that was free a moment ago: with no server on it the connection fails.
    return "http://127.0.0.1:" + std::to_string(testing::FreeLocalPort());
  }

  testing::TempFolder folder;
};

TEST_F(ApplicationVersionsCheckTest, NewerEqualGarbageMissingAndNoServer) {
  // Makes an empty tree before the server starts on it; the cases then change the file under the
  // running server.
  Publish(std::nullopt);
  VELMORA_START_CONTENT_SERVER(server, Tree());
  struct Case {
    const char* name;
    std::optional<std::string> published;
    std::vector<std::string> locations;
    std::string running;
    bool need;
    std::string latest;
  };
  const std::string served = server.Url("");
  // Without a usable answer the latest version falls back to the running one and no update is
  // needed. In the second case 0.1.10 beats 0.1.9 because 10 is greater than 9 as a number, though
  // not as text. An equal version is reported as it was published, 0.1 and not 0.1.0.
  const Case cases[] = {
      {"newer", "0.2.0", {served}, "0.1.0", true, "0.2.0"},
      {"newer by its third part", "0.1.10", {served}, "0.1.9", true, "0.1.10"},
      {"equal", "0.1.0", {served}, "0.1.0", false, "0.1.0"},
      {"equal written shorter", "0.1", {served}, "0.1.0", false, "0.1"},
      {"older", "0.0.9", {served}, "0.1.0", false, "0.0.9"},
      {"garbage", "<html>not found</html>", {served}, "0.1.0", false, "0.1.0"},
      {"with a line break", "0.2.0\n", {served}, "0.1.0", true, "0.2.0"},
      {"missing", std::nullopt, {served}, "0.1.0", false, "0.1.0"},
      {"no server", "0.2.0", {Closed()}, "0.1.0", false, "0.1.0"},
      {"second location", "0.2.0", {Closed(), served}, "0.1.0", true, "0.2.0"},
  };
  for (const Case& c : cases) {
    Publish(c.published);
    // A fresh root for each case, so no stored version or file of the one before takes part.
    testing::TempFolder root;
    Checked run(root.Path(), c.locations, c.running);
    ASSERT_TRUE(run.Run()) << c.name;
    EXPECT_FALSE(run.manager->Application_version_is_checking()) << c.name;
    EXPECT_EQ(run.manager->Need_to_update_application(), c.need) << c.name;
    EXPECT_EQ(run.manager->Latest_app_version(), c.latest) << c.name;
    // One notice per check, whether it found a version, found garbage or reached no server.
    EXPECT_EQ(run.information_changes, 1) << c.name;
    // The downloaded copy does not stay on the device.
    const fs::path device = run.manager->Version_file_device_path();
    EXPECT_EQ(device, run.app.Data() / "Version/AppVersion_Linux.txt") << c.name;
    EXPECT_FALSE(fs::exists(device)) << c.name;
    // The offer follows a newer version only.
    run.app.RunFrames(3);
    EXPECT_EQ(run.app.dialog->Is_active(), c.need) << c.name;
    EXPECT_EQ(run.manager->Update_offer_was_shown(), c.need) << c.name;
  }
}

TEST_F(ApplicationVersionsCheckTest, TheOfferIsShownOncePerStartAfterOtherDialogs) {
  Publish("0.2.0");
  VELMORA_START_CONTENT_SERVER(server, Tree());
  Checked run(folder / "run", {server.Url("")}, "0.1.0");
  VersionsApp& app = run.app;
  // Another question is on the screen when the check ends: the offer waits for it.
  modules::generic::DialogLocalizedKit other;
  other.Message = {"dialog_latest_version.message"};
  other.Button_caption_first = {"button_ok"};
  app.dialog->Show(other, [&app] { app.dialog->Hide(); });
  ASSERT_TRUE(run.Run());
  ASSERT_TRUE(run.manager->Need_to_update_application());
  // The check has ended, but five frames later the first question is still the one on the screen.
  app.RunFrames(5);
  EXPECT_EQ(app.Message(), "You have the latest version.");
  app.Press(0);
  // The offer comes in a later frame once the dialog is free. No store page is known here, which
  // is why the text sends the user to the place of installation.
  ASSERT_TRUE(app.Frames([&] { return app.dialog->Is_active(); }));
  EXPECT_EQ(app.Message(),
            "A new version of Velmora is available.\nThere is no store page to "
            "open on this system:\nplease update Velmora where you installed it.");
  app.Press(0);

  // A second check in the same run finds the same version and asks nothing.
  run.manager->CheckForLatestApplicationVersion();
  ASSERT_TRUE(app.Frames([&] { return !run.manager->Application_version_is_checking(); }));
  app.RunFrames(5);
  EXPECT_FALSE(app.dialog->Is_active());
  // The second check reports as well, although the version it found had not changed.
  EXPECT_EQ(run.information_changes, 2);
  // The menu's update button still shows it on request.
  run.manager->UpdateApplicationToLatestVersion();
  EXPECT_TRUE(app.dialog->Is_active());
}

TEST_F(ApplicationVersionsCheckTest, TheCatalogueIsFetchedAfterTheVersionCheck) {
  // One server that answers the version file late and records the order of requests.
  std::mutex mutex;
  std::vector<std::string> requests;
  // Declared after the mutex and the list its handler refers to, so it is destroyed first and no
  // request can touch them afterwards.
  testing::RawHttpServer raw([&](const std::string& request, int fd) {
    const std::string line = request.substr(0, request.find("\r\n"));
    {
      // Requests can be handled on another thread than the test's, so the list needs the lock. It
      // is released before the sleep below.
      const std::lock_guard<std::mutex> lock(mutex);
      requests.push_back(line);
    }
    if (line.find("AppVersion_Linux.txt") != std::string::npos) {
      // Long enough for the two frames further down to pass while the answer is still out, so both
      // checks can be seen in progress.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      testing::RawHttpServer::SendAll(
          fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n0.2.0");
    } else {
      // The catalogue gets a 404, which is enough to end its check.
      testing::RawHttpServer::SendAll(
          fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    }
  });
  ASSERT_TRUE(raw.Running());
  VersionsApp app(folder / "run");
  app.UseLocation(raw.Url(""));
  ContentSetupOptions content;
  // The catalogue starts with the level, as in the application.
  content.check_on_start = true;
  app.content = SetUpContent(app.world, app.configuration, app.Data(), content);
  app.content.downloads->http_client = &app.client;
  ApplicationVersionsOptions options;
  options.application_version = "0.1.0";
  ApplicationVersionsManager* manager = app.Versions(std::move(options));
  AssetBundlesManager* bundles = app.content.asset_bundles;

  app.RunFrames(2);
  EXPECT_TRUE(manager->Application_version_is_checking());
  // The catalogue check already counts as running while it waits its turn.
  EXPECT_TRUE(bundles->Asset_bundles_are_checking());
  ASSERT_TRUE(app.Frames([&] { return manager->Latest_application_version_was_checked(); }));
  ASSERT_TRUE(app.Frames([&] { return !bundles->Asset_bundles_are_checking(); }));
  EXPECT_TRUE(manager->Need_to_update_application());
  const std::lock_guard<std::mutex> lock(mutex);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].find("/AppVersion_Linux.txt"), std::string::npos) << requests[0];
  EXPECT_NE(requests[1].find("/AssetBundlesList_Linux.json"), std::string::npos) << requests[1];
}

}  // namespace
}  // namespace orvant::velmora
