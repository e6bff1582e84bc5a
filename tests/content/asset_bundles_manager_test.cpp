/*
 * Runs the manager of downloadable element archives against local HTTP servers and a throw-away
 * device folder. The fixture builds a served tree and its catalogue, and puts an old copy of the
 * archives on the device. A test then adds a server address, loads the catalogue or builds a list
 * by hand, starts a download and presses dialog buttons. Work goes on while the world runs frames,
 * so tests wait on a condition through the frame helpers and then check files, dialog texts,
 * callback counters and the manager's last states. The fixture's members are shared by its helpers
 * and tests, and GoogleTest makes a new fixture for each test.
 */
#include "content/asset_bundles_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "content/content_setup.h"
#include "content/downloading_manager.h"
#include "content/files_manager.h"
#include "content/folders_manager.h"
#include "core/settings_control.h"
#include "engine/core/scene_object.h"
#include "engine/platform/crypto.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/content/download_test_support.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_progress.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora {
namespace {

namespace platform = ::velmora::engine::platform;
namespace fs = std::filesystem;
using modules::generic::CanvasDialog;
using testing::RawHttpServer;

// One element whose archive is put on the server. The file name is built from the first three
// fields with no option, and `size` is in bytes.
struct Archive {
  AvatarType avatar;
  FigureSkatingAction action;
  FigureSkatingFeature feature;
  std::size_t size;
};
// Order and sizes matter to the tests. The cancelling test takes index 1 as the one in the middle,
// and the sizes add up to 630 KiB, which the update question shows as 0.6 MB. Another entry would
// also change the expected counts of 3 and the progress steps of a third.
const Archive kArchives[] = {
    {AvatarType::Man, FigureSkatingAction::Axel, FigureSkatingFeature::Jump_1_Turn, 200 * 1024},
    {AvatarType::Man, FigureSkatingAction::Lutz, FigureSkatingFeature::Jump_2_Turns, 210 * 1024},
    {AvatarType::Man, FigureSkatingAction::Flip, FigureSkatingFeature::Jump_3_Turns, 220 * 1024},
};

// The content managers as the application sets them up, with the overlays, a content tree
// of three new archives with their catalogue (sizes and SHA-256) on velmora-server, and the
// old archives of the same elements on the device. A raw server in front of the same tree
// can serve one archive slowly.
class AssetBundlesManagerTest : public ::testing::Test {
 protected:
  // Builds the overlays before the content managers, then fills the server's tree and the device
  // folder. No server address is set here: a test adds its own with UseLocation once its server
  // runs.
  void SetUp() override {
    engine::SceneObject* systems = world.CreateObject("UI Systems");
    systems->AddComponent<::velmora::engine::ui::UiSystem>();
    systems->AddComponent<::velmora::engine::ui::EventSystem>();
    world.CreateObject("Localization")
        ->AddComponent<modules::generic::LocalizationManager>(std::string(VELMORA_SOURCE_DIR) +
                                                              "/assets/localization");
    BuildFadeCanvas(world, false);
    dialog = BuildDialogCanvas(world);
    progress = BuildProgressCanvas(world);
    progress->progress_complete_delay = 0.0f;
    ContentSetupOptions options;
    // Keeps the manager from checking by itself, so that a check starts where a test asks for it,
    // after the addresses are in place.
    options.check_on_start = false;
    const ContentSetup content =
        SetUpContent(world, ApplicationConfiguration{}, folder.Path() + "/device", options);
    downloads = content.downloads;
    downloads->http_client = &client;
    // A fixed answer in place of the machine's real network state. Downloads then run as on a
    // local network until a test overrides it again, as the mobile internet test does.
    downloads->reachability.Override(platform::NetworkReachability::Via_local_area_network);
    manager = content.asset_bundles;
    const AssetBundlesGeneration generation = *manager->Current_asset_bundle_generation();

    // The folder below "tree" comes from the generation and the platform, the same source the
    // manager has. The tests serve "tree" itself and give the server's root as the address, so
    // this path must match what the manager asks for.
    const fs::path remote = fs::path(folder.Path()) / "tree" /
                            generation.GetAssetBundlesRemoteFolder(manager->Platform_folder());
    AssetBundlesInfoCollector catalogue;
    for (std::size_t i = 0; i < std::size(kArchives); ++i) {
      const Archive& a = kArchives[i];
      const std::string name = generation.GetAssetBundleZipFilename(a.avatar, a.action, a.feature,
                                                                    FigureSkatingOption::None);
      std::string bytes = testing::PatternBytes(a.size);
      // First bytes of A, B and C set the contents apart beyond their length. This has to come
      // before the file is written and the checksum taken, or the served bytes would not match
      // `Sha256`.
      bytes[0] = static_cast<char>('A' + i);
      testing::WriteFile(remote / name, bytes);
      fresh.push_back(bytes);
      names.push_back(name);
      AssetBundleFileInfo info;
      info.Filename = name;
      info.Length = static_cast<int64_t>(bytes.size());
      info.Avatar_type = a.avatar;
      info.Action = a.action;
      info.Feature = a.feature;
      info.Spin = FigureSkatingSpin::Counterclockwise;
      info.Sha256 = platform::Sha256Hex(bytes);
      catalogue.Asset_bundle_files_list.push_back(info);
      // The device copy is a short text with its own name in it, so a test can tell an archive
      // left alone ("old ...") from one replaced by the bytes in `fresh`.
      testing::WriteFile(Device(name), "old " + name);
    }
    // An archive the server does not know. The update test checks that it outlives an update.
    testing::WriteFile(Device("Woman LOOP 1 Turn.zip"), "not in the catalogue");
    catalogue.SerializeAssetBundlesToJson(remote / manager->Catalogue_file_name());
    // Runs after the last write into the tree, so that the catalogue gets its permissions too:
    // 0755 for folders, 0644 for files.
    for (auto it = fs::recursive_directory_iterator(folder.Path() + "/tree");
         it != fs::recursive_directory_iterator(); ++it)
      ::chmod(it->path().c_str(), it->is_directory() ? 0755 : 0644);
  }

  // Has to agree with the "device" data folder handed to SetUpContent.
  fs::path Device(const std::string& name) const {
    return fs::path(folder.Path()) / "device/AssetBundles" / name;
  }
  // Locations are appended, and their order counts: the fallback test puts a refused address ahead
  // of the working one.
  void UseLocation(const std::string& url) {
    ProtectedRemoteLocationData location;
    location.URL = ProtectedText::Protect(url);
    manager->remote_content_locations.push_back(std::move(location));
  }
  bool Frames(const std::function<bool()>& done, double seconds = 10.0) {
    return testing::RunFramesUntil(world, done, seconds);
  }
  // True means that the check came to an end in time, not that a server answered: the fallback
  // test gets true with a refused address alone. Tests therefore look at the collected entries as
  // well.
  bool LoadCatalogue() {
    manager->CheckForLatestAssetBundles(false, false);
    return Frames([&] { return !manager->Asset_bundles_are_checking(); });
  }
  // A failed ASSERT in a helper leaves the helper and not the test, so after a press with no
  // dialog open the test records a failure and runs on.
  void Press(int button) {
    ASSERT_TRUE(dialog->Is_active());
    dialog->action_images[static_cast<std::size_t>(button)]
        ->GetComponentInChildren<::velmora::engine::ui::Button>(true)
        ->On_click()
        .Invoke();
  }
  std::string Message() const { return dialog->message_text->Content(); }
  bool WaitForDialog() {
    return Frames([&] { return dialog->Is_active(); });
  }

  // Declared ahead of `world`, so the folder is destroyed after it: members go in reverse order of
  // declaration.
  testing::TempFolder folder;
  // Parallel to `names` and to kArchives: index i is the same archive in all three.
  std::vector<std::string> fresh;
  std::vector<std::string> names;
  ::velmora::engine::World world;
  ::velmora::engine::World::Scope scope{world};
  platform::HttpClient client;
  CanvasDialog* dialog = nullptr;
  CanvasProgress* progress = nullptr;
  DownloadingManager* downloads = nullptr;
  AssetBundlesManager* manager = nullptr;
};

// Nothing listens on the first address, so the three entries can come only from the second one.
TEST_F(AssetBundlesManagerTest, CatalogueFallsBackAcrossLocationsAndKeepsTheDeviceCopy) {
  VELMORA_START_CONTENT_SERVER(server, folder.Path() + "/tree");
  UseLocation("http://127.0.0.1:" + std::to_string(testing::FreeLocalPort()));  // refused
  UseLocation(server.Url(""));
  ASSERT_TRUE(LoadCatalogue());
  EXPECT_EQ(manager->All_asset_bundles_info_collector().Asset_bundle_files().size(), 3u);
  ASSERT_TRUE(fs::exists(manager->Catalogue_device_path()));
  ASSERT_NE(manager->GetAssetBundleFileInfo(AvatarType::Man, FigureSkatingAction::Lutz,
                                            FigureSkatingFeature::Jump_2_Turns,
                                            FigureSkatingOption::None),
            nullptr);

  // Counts notifications, not archives: the list gains three entries and the listener hears of it
  // once.
  int changes = 0;
  manager->On_asset_bundles_list_changed().Add([&] { ++changes; });
  manager->MakeLatestAssetBundlesListToUpdate();
  EXPECT_EQ(manager->Asset_bundles_to_update().size(), 3u);
  EXPECT_TRUE(manager->Need_to_update_asset_bundles());
  EXPECT_EQ(changes, 1);

  // No server answers: the device copy still tells what is published.
  manager->remote_content_locations.resize(1);
  // The resize above kept the refused address and dropped the server's.
  ASSERT_TRUE(LoadCatalogue());
  EXPECT_EQ(manager->All_asset_bundles_info_collector().Asset_bundle_files().size(), 3u);
  manager->CollectAssetBundlesToUpdate();
  ASSERT_TRUE(Frames([&] { return !manager->Asset_bundles_to_update().empty(); }));
  EXPECT_EQ(manager->Asset_bundles_to_update().size(), 3u);
}

TEST_F(AssetBundlesManagerTest, UpdateDownloadsEveryArchiveWithProgressInThirds) {
  VELMORA_START_CONTENT_SERVER(server, folder.Path() + "/tree");
  UseLocation(server.Url(""));
  ASSERT_TRUE(LoadCatalogue());
  manager->MakeLatestAssetBundlesListToUpdate();
  ASSERT_EQ(manager->Asset_bundles_to_update().size(), 3u);
  // Beside the old archives: what was unpacked and recorded from them, named by the same
  // builder as the archives.
  const ElementPaths paths = manager->Element_paths();
  // Files derived from the old Lutz archive. Once a new archive replaces it they no longer match,
  // so the update has to remove them along with it.
  const fs::path unpacked =
      *paths.BundlePath(AvatarType::Man, FigureSkatingAction::Lutz,
                        FigureSkatingFeature::Jump_2_Turns, FigureSkatingOption::None);
  const fs::path strip =
      *paths.StripPath(AvatarType::Man, FigureSkatingAction::Lutz,
                       FigureSkatingFeature::Jump_2_Turns, FigureSkatingOption::None);
  EXPECT_EQ(strip, fs::path(folder.Path()) / "device/Sliders/Man LUTZ 2 Turns.jpg");
  testing::WriteFile(unpacked, "unpacked");
  testing::WriteFile(strip, "strip");
  // Belongs to an element outside the catalogue, so it shows that the cleaning is limited to the
  // updated elements.
  const fs::path other_strip = fs::path(folder.Path()) / "device/Sliders/Woman LOOP 1 Turn.jpg";
  testing::WriteFile(other_strip, "strip");

  manager->UpdateAssetBundlesToLatestGeneration();
  ASSERT_TRUE(WaitForDialog());
  EXPECT_NE(Message().find("Download it now?"), std::string::npos) << Message();
  // 200 + 210 + 220 KiB is 645,120 bytes, shown as 0.6 MB.
  EXPECT_NE(Message().find(" 0.6 MB."), std::string::npos) << Message();
  Press(0);
  std::vector<float> seen;
  // The condition doubles as the sampler. It stores the progress before testing for the end, so
  // the value at the moment of completion is kept too and 100 can be found below.
  ASSERT_TRUE(Frames([&] {
    seen.push_back(manager->Download_progress());
    return !manager->Asset_bunle_is_downloading();
  }));
  EXPECT_EQ(manager->Last_downloading_state(), FileDownloadingState::Complete);
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
  // Looks for a frame in which the progress stood at a given value. The steps are equal per
  // archive whatever its size: counted in bytes, the 220 KiB archive alone would stand for 34.9 of
  // 100, not 33.3.
  auto saw = [&](float value) {
    return std::any_of(seen.begin(), seen.end(),
                       [value](float v) { return std::abs(v - value) < 0.01f; });
  };
  EXPECT_TRUE(saw(0.0f));
  EXPECT_TRUE(saw(100.0f / 3.0f));
  EXPECT_TRUE(saw(200.0f / 3.0f));
  EXPECT_TRUE(saw(100.0f));
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_TRUE(testing::ReadFile(Device(names[i])) == fresh[i]);
  EXPECT_FALSE(fs::exists(unpacked));
  EXPECT_FALSE(fs::exists(strip));
  EXPECT_TRUE(fs::exists(other_strip));
  EXPECT_EQ(testing::ReadFile(Device("Woman LOOP 1 Turn.zip")), "not in the catalogue");
  EXPECT_TRUE(manager->Asset_bundles_to_update().empty());
  // A second dialog, opened after the download has ended. It stays until its button is pressed.
  ASSERT_TRUE(WaitForDialog());
  EXPECT_EQ(Message(), "All elements are up to date.");
  Press(0);
  EXPECT_FALSE(dialog->Is_active());
}

TEST_F(AssetBundlesManagerTest, CancellingTheSecondOfThreeKeepsTheFirstAndTheOldSecond) {
  // The middle archive (processed second, from the last) trickles.
  const std::string slow_name = PercentEncodePathSegment(names[1]);
  // Answers from `fresh` by file name. The last part of the target is still percent-encoded, so it
  // is compared with encoded names.
  RawHttpServer host([&](const std::string& request, int fd) {
    // Cuts the target out of the request line: in "GET /a/b.zip HTTP/1.1" the next space is at 12,
    // and 12 - 4 = 8 characters from position 4 give "/a/b.zip".
    const std::string target = request.substr(4, request.find(' ', 4) - 4);
    const std::string name = target.substr(target.rfind('/') + 1);
    std::size_t index = 0;
    while (index < names.size() && PercentEncodePathSegment(names[index]) != name) ++index;
    if (index == names.size()) {
      RawHttpServer::SendAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    const std::string& body = fresh[index];
    RawHttpServer::SendAll(
        fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    if (name != slow_name) {
      RawHttpServer::SendAll(fd, body);
      return;
    }
    // 215,040 bytes in pieces of 4096 make 53 sends with a pause after each, which leaves time to
    // cancel midway. The loop ends early once the client hangs up.
    for (std::size_t sent = 0; sent < body.size() && !RawHttpServer::PeerClosed(fd); sent += 4096) {
      RawHttpServer::SendAll(fd, body.substr(sent, 4096));
      host.Pause(20);
    }
  });
  ASSERT_TRUE(host.Running());
  UseLocation(host.Url(""));
  // Built by hand, so this test needs no catalogue. `Sha256` stays unset in these entries.
  std::vector<AssetBundleDownloadingData> list;
  for (std::size_t i = 0; i < std::size(kArchives); ++i) {
    AssetBundleFileInfo info;
    info.Filename = names[i];
    info.Length = static_cast<int64_t>(fresh[i].size());
    info.Avatar_type = kArchives[i].avatar;
    info.Action = kArchives[i].action;
    info.Feature = kArchives[i].feature;
    list.push_back(MakeDownloadingData(info, *manager->Current_asset_bundle_generation()));
  }
  int started = 0, succeeded = 0, failed = 0, cancelled = 0;
  manager->DownloadAssetBundles(
      list, std::nullopt, true, [&] { ++started; }, [&] { ++succeeded; }, [&] { ++failed; },
      [&] { ++cancelled; });
  // A second request meanwhile is ignored.
  manager->DownloadAssetBundles(list, std::nullopt, true, nullptr, nullptr, nullptr,
                                [&] { ++failed; });
  // 34.3 means that the first archive is complete and about 3% of the second one's share has
  // arrived, so the cancel lands inside the second.
  ASSERT_TRUE(Frames([&] { return manager->Download_progress() > 100.0f / 3.0f + 1.0f; }));
  EXPECT_TRUE(progress->Is_active());
  manager->CancelDownloadingAssetBundles();
  ASSERT_TRUE(Frames([&] { return !manager->Asset_bunle_is_downloading(); }));
  // The callbacks report on the whole list: two archives were begun, yet `started` is 1.
  EXPECT_EQ(started, 1);
  EXPECT_EQ(cancelled, 1);
  // The ignored request had `failed` as its cancel callback, so a sum of 0 also shows that it was
  // dropped without a call.
  EXPECT_EQ(succeeded + failed, 0);
  EXPECT_EQ(manager->Last_downloading_state(), FileDownloadingState::Canceled);
  EXPECT_TRUE(testing::ReadFile(Device(names[2])) == fresh[2]);
  EXPECT_EQ(testing::ReadFile(Device(names[1])), "old " + names[1]);
  EXPECT_EQ(testing::ReadFile(Device(names[0])), "old " + names[0]);
  // The partial file of the interrupted archive must not stay behind.
  EXPECT_FALSE(fs::exists(Device(names[1]).string() + ".part"));
  EXPECT_FALSE(progress->Is_active());
}

TEST_F(AssetBundlesManagerTest, DialogsOfTheFlowAndTheirOutcomes) {
  VELMORA_START_CONTENT_SERVER(server, folder.Path() + "/tree");
  UseLocation(server.Url(""));
  ASSERT_TRUE(LoadCatalogue());
  manager->MakeLatestAssetBundlesListToUpdate();
  // A copy that stays unchanged. Each case below takes entries from it and alters one field, so
  // the cases do not affect one another.
  const std::vector<AssetBundleDownloadingData> all = manager->Asset_bundles_to_update();
  ASSERT_EQ(all.size(), 3u);
  int failed = 0;
  const auto run = [&](std::vector<AssetBundleDownloadingData> list) {
    manager->DownloadAssetBundles(
        std::move(list), std::nullopt, false, nullptr, nullptr, [&] { ++failed; }, nullptr);
  };

  // Sizes of 0: the server access dialog, nothing downloaded.
  std::vector<AssetBundleDownloadingData> empty = all;
  for (auto& entry : empty) entry.File_size_in_bytes = 0;
  run(empty);
  ASSERT_TRUE(WaitForDialog());
  EXPECT_EQ(Message(), "The server cannot be reached right now.");
  Press(0);
  ASSERT_TRUE(Frames([&] { return !manager->Asset_bunle_is_downloading(); }));
  EXPECT_EQ(manager->Last_downloading_state(), FileDownloadingState::Canceled);

  // More than the storage holds: its dialog, nothing downloaded.
  std::vector<AssetBundleDownloadingData> huge = {all[0]};
  // 2^60 bytes, about 1.15 * 10^18, is beyond the free space of an ordinary disk, so the case does
  // not depend on the machine.
  huge[0].File_size_in_bytes = int64_t{1} << 60;
  run(huge);
  ASSERT_TRUE(WaitForDialog());
  EXPECT_EQ(Message(), "Not enough free space on the device.");
  Press(0);
  ASSERT_TRUE(Frames([&] { return !manager->Asset_bunle_is_downloading(); }));

  // A damaged archive (its checksum differs): the damaged-download dialog, old archive kept.
  std::vector<AssetBundleDownloadingData> damaged = {all[0]};
  // Has the 64 hex digits of a SHA-256, so it is well formed and fails by its value alone.
  damaged[0].Sha256 = std::string(64, 'f');
  run(damaged);
  ASSERT_TRUE(WaitForDialog());
  // The callback has already run while the dialog is still open. A count of 1 also shows that the
  // two cases above, which ended before any download, did not report a failure.
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(Message(), "The downloaded element is damaged.\nPlease try again.");
  Press(0);
  ASSERT_TRUE(Frames([&] { return !manager->Asset_bunle_is_downloading(); }));
  EXPECT_EQ(manager->Last_request_state(), WebRequestState::Error);
  EXPECT_EQ(testing::ReadFile(Device(all[0].Filename)), "old " + all[0].Filename);

  // A missing file on the server: the server access dialog.
  std::vector<AssetBundleDownloadingData> missing = {all[0]};
  // `Filename` still names an archive that exists, so the expected error rests on the request
  // being built from the element's fields, and the tree holds no archive with four turns.
  missing[0].Feature = FigureSkatingFeature::Jump_4_Turns;
  run(missing);
  ASSERT_TRUE(WaitForDialog());
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(Message(), "The server cannot be reached right now.");
  Press(0);
  ASSERT_TRUE(Frames([&] { return !manager->Asset_bunle_is_downloading(); }));
  EXPECT_EQ(manager->Last_request_state(), WebRequestState::Server_access_error);
}

TEST_F(AssetBundlesManagerTest, MobileInternetQuestionWithItsCheckBox) {
  VELMORA_START_CONTENT_SERVER(server, folder.Path() + "/tree");
  UseLocation(server.Url(""));
  SettingsControl* settings = world.CreateObject("Settings")->AddComponent<SettingsControl>();
  ASSERT_TRUE(settings->Check_for_mobile_internet());
  ASSERT_TRUE(LoadCatalogue());
  manager->MakeLatestAssetBundlesListToUpdate();
  std::vector<AssetBundleDownloadingData> big = manager->Asset_bundles_to_update();
  ASSERT_FALSE(big.empty());
  // Announced as larger than the mobile limit (the download itself is small).
  big.resize(1);
  // 11,000,000 bytes are announced while the real archive has at most 220 KiB. The question goes
  // by the announced size, and the difference does not make the download fail.
  big[0].File_size_in_bytes = int64_t{11} * 1000 * 1000;
  downloads->reachability.Override(platform::NetworkReachability::Via_carrier_network);

  int cancelled = 0;
  manager->DownloadAssetBundles(big, std::nullopt, false, nullptr, nullptr, nullptr,
                                [&] { ++cancelled; });
  ASSERT_TRUE(WaitForDialog());
  EXPECT_EQ(Message(), "No Wi-Fi connection.\nDownload over mobile internet?");
  EXPECT_TRUE(dialog->panel_checkbox->Active_self());
  EXPECT_EQ(dialog->checkbox_text->Content(), "Don't ask again");
  // Ticks the box before cancelling, to show that the tick is saved with an accepted question and
  // not with a refused one.
  dialog->OnClickCheckox();
  Press(1);  // cancel: the box changes nothing
  ASSERT_TRUE(Frames([&] { return !manager->Asset_bunle_is_downloading(); }));
  EXPECT_EQ(cancelled, 1);
  EXPECT_TRUE(settings->Check_for_mobile_internet());

  int succeeded = 0;
  manager->DownloadAssetBundles(
      big, std::nullopt, false, nullptr, [&] { ++succeeded; }, nullptr, nullptr);
  ASSERT_TRUE(WaitForDialog());
  // The tick from the cancelled question must not carry over into the new dialog.
  EXPECT_FALSE(dialog->Checkbox_is_checked());
  dialog->OnClickCheckox();
  Press(0);
  ASSERT_TRUE(Frames([&] { return !manager->Asset_bunle_is_downloading(); }));
  EXPECT_EQ(succeeded, 1);
  EXPECT_FALSE(settings->Check_for_mobile_internet());

  // Not asked again.
  manager->DownloadAssetBundles(
      big, std::nullopt, false, nullptr, [&] { ++succeeded; }, nullptr, nullptr);
  // No button is pressed here. A question would hold the download up until the wait ran out, so
  // finishing at all shows that none was asked.
  ASSERT_TRUE(Frames([&] { return !manager->Asset_bunle_is_downloading(); }));
  EXPECT_EQ(succeeded, 2);
}

}  // namespace
}  // namespace orvant::velmora
