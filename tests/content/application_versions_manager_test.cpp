/*
 * Tests how versions are compared, what an application does at its first start after an update,
 * and how the offer of a newer version is made. The start compares the stored version with the
 * running one and, if they differ, runs the configured actions whose range holds the running
 * version and stores that version. The migrations are then called one by one against real files
 * and stored keys, and the offer against a replaced web opener and quit. Checks over the network
 * are switched off throughout, so no server is needed.
 */
#include "content/application_versions_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "content/folders_manager.h"
#include "core/settings_changes.h"
#include "core/settings_control.h"
#include "engine/platform/key_value_store.h"
#include "tests/content/application_versions_test_support.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;
using testing::VersionsApp;

const std::string kVersionKey(SettingsKeyName(SettingsChanges::VELMORA_App_version));

TEST(ApplicationVersion, ComparesPartByPartAsWholeNumbers) {
  struct Case {
    const char* a;
    const char* b;
    // Nothing when either text is not a version; otherwise -1, 0 or 1 for a before, equal to or
    // after b.
    std::optional<int> order;
  };
  // Parts that one side lacks count as zero, so 1.2 equals 1.2.0.0. White space around the text is
  // dropped but not inside it. 18446744073709551615 is the largest 64-bit unsigned number: it
  // still compares exactly, where a double would round it together with its neighbour, and one
  // more is refused instead of wrapping to 0.
  const Case cases[] = {
      {"0.1.10", "0.1.9", 1},
      {"0.2.0", "0.1.12", 1},
      {"0.1.0", "0.1.1", -1},
      {"1.5", "1.6", -1},
      {"1.5", "1.5", 0},
      {"1.2", "1.2.0", 0},
      {"1.2.0.0", "1.2", 0},
      {"00.01", "0.1", 0},
      {"1.2.3\n", "1.2.3", 0},
      {" 1.2.3\r\n", "1.2.3", 0},
      {"18446744073709551615.0", "18446744073709551614.9", 1},
      {"abc", "1.0", std::nullopt},
      {"", "1.0", std::nullopt},
      {"1.0", "", std::nullopt},
      {"1..2", "1.2", std::nullopt},
      {"1.", "1", std::nullopt},
      {".1", "0.1", std::nullopt},
      {"1.2 3", "1.2", std::nullopt},
      {"1,2", "1.2", std::nullopt},
      {"-1", "0", std::nullopt},
      {"v1.2", "1.2", std::nullopt},
      {"18446744073709551616", "1", std::nullopt},
      {"1.99999999999999999999999", "1", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareApplicationVersions(c.a, c.b), c.order) << '"' << c.a << "\" vs \"" << c.b;
    if (c.order) {
      EXPECT_EQ(CompareApplicationVersions(c.b, c.a), -*c.order) << c.b << " vs " << c.a;
    }
  }
  EXPECT_EQ(ParseApplicationVersion("0.1.10\n"), (std::vector<unsigned long long>{0, 1, 10}));
}

TEST(ApplicationVersion, ActionRangesIncludeTheirBounds) {
  ApplicationVersionUpdateAction action;
  action.App_lowest_version_to_apply = "0.1.9";
  action.App_highest_version_to_apply = "0.1.10";
  for (const auto& [version, applies] : {std::pair{"0.1.9", true},
                                         {"0.1.10", true},
                                         {"0.1.9.5", true},
                                         {"0.1.8", false},
                                         {"0.1.11", false},
                                         {"0.2", false},
                                         {"0.1", false},
                                         {"garbage", false}}) {
    EXPECT_EQ(action.Applies_to(version), applies) << version;
  }
  // An empty bound does not leave the range open: it holds nothing, not even the lower bound.
  action.App_highest_version_to_apply = "";
  EXPECT_FALSE(action.Applies_to("0.1.9"));
}

// --- first start after an update ---

class ApplicationVersionsFirstStartTest : public ::testing::Test {
 protected:
  // The stored version as the file on the disk holds it after the start.
  std::optional<std::string> StoredVersion() const {
    ::velmora::engine::platform::KeyValueStore reread(app.root_ / "config/settings.kv");
    // A second store opened on the same file sees what was written to the disk, not what the
    // running store still holds in memory. The key is looked for first, so that none stored
    // differs from an empty text.
    if (!reread.Has_key(kVersionKey)) return std::nullopt;
    return reread.GetString(kVersionKey);
  }

  testing::TempFolder folder;
  // Takes its root from folder, so it must be declared after it; on the way out it is gone before
  // the folder is removed.
  VersionsApp app{folder.Path()};
};

TEST(ApplicationVersionsFirstStart, ActionsWhoseRangeHoldsTheVersionRunInOrder) {
  // Current 0.1.9: a number would read 0.1.9 as newer than 0.1.10 and every 0.1.x as
  // the same version.
  struct Start {
    std::optional<std::string> stored;
    std::vector<std::string> ran;
  };
  const Start starts[] = {
      {"0.1.0", {"first", "third"}},
      {std::nullopt, {"first", "third"}},  // a fresh installation
      {"0.1.9", {}},
      {"0.1.9.0", {}},  // the same version written longer
      {"garbage", {"first", "third"}},
  };
  for (const Start& start : starts) {
    testing::TempFolder root;
    VersionsApp run(root.Path());
    if (start.stored) run.store->SetString(kVersionKey, *start.stored);
    std::vector<std::string> ran;
    engine::SceneObject* object = run.world.CreateObject("Application Versions Manager");
    // Inactive until its fields and actions are filled in; the start then happens inside
    // SetActive(true), and a component that started earlier would find no version and no actions.
    object->SetActive(false);
    auto* manager = object->AddComponent<ApplicationVersionsManager>();
    manager->application_version = "0.1.9";
    manager->check_on_start = false;
    // With 0.1.9 running, first (0.1.0 to 0.1.10) and third (0.1.9 alone) hold it; second begins
    // at 0.1.10 and fourth ends at 0.1.8, so both stay silent.
    for (const auto& [name, lowest, highest] :
         {std::tuple{"first", "0.1.0", "0.1.10"}, std::tuple{"second", "0.1.10", "0.2.0"},
          std::tuple{"third", "0.1.9", "0.1.9"}, std::tuple{"fourth", "0.0.1", "0.1.8"}}) {
      ApplicationVersionUpdateAction& action = manager->update_app_actions.emplace_back();
      action.App_lowest_version_to_apply = lowest;
      action.App_highest_version_to_apply = highest;
      // The name is copied into the handler because the loop variable is gone by the time it runs;
      // ran is kept by reference and is still alive when the start calls the handlers.
      action.onCurrentAppVersionFirstStart.Add([&ran, n = std::string(name)] { ran.push_back(n); });
    }
    object->SetActive(true);
    const std::string label = start.stored.value_or("(none)");
    // No frame has run: the actions are done when SetActive returns.
    EXPECT_EQ(ran, start.ran) << label;
    EXPECT_EQ(ApplicationVersionsManager::Instance(run.world), manager);
    EXPECT_EQ(manager->Current_app_version(), "0.1.9");
    EXPECT_EQ(manager->Latest_app_version(), "0.1.9");
    if (!start.ran.empty()) {
      // Stored and flushed at once: a crash now does not run them again.
      ::velmora::engine::platform::KeyValueStore reread(root / "config/settings.kv");
      EXPECT_EQ(reread.GetString(kVersionKey), "0.1.9") << label;
      // Once the actions have run, the running version has taken the place of the stored one, so
      // the previous version reads 0.1.9 even where 0.1.0 was stored.
      EXPECT_EQ(manager->Previous_installed_app_version(), "0.1.9") << label;
    } else {
      EXPECT_EQ(manager->Previous_installed_app_version(), start.stored.value_or("")) << label;
    }
  }
}

TEST_F(ApplicationVersionsFirstStartTest, TwoConfiguredUpdatesMigrateAnOlderInstallation) {
  const fs::path data = app.Data();
  testing::WriteFile(data / "Sliders/Woman AXEL 2 Turns.jpg", "strip");
  testing::WriteFile(data / "AssetBundles/Woman AXEL 2 Turns.zip", "archive");
  testing::WriteFile(data / "Obsolete/old.bin", "old");
  app.store->SetString(kVersionKey, "0.0.9");
  app.store->SetString("VELMORA_Old_key", "stale");
  app.store->SetString("VELMORA_Kept_key", "kept");
  // The content is set up before Versions, whose start deletes files in the folders the content
  // uses.
  app.Content();

  ApplicationVersionsOptions options;
  // The ranges are held against this version, not against the stored 0.0.9. It is the upper bound
  // of the first range, 0.0.10 to 0.1.0, and lies below the second, 0.1.1 to 0.2.0.
  options.application_version = "0.1.0";
  options.check_on_start = false;
  // The update to 0.1.0 drops the strips and an old folder and key; the one to 0.2.0
  // (not this one) would drop the archives.
  options.update_actions = {
      {"0.0.10",
       "0.1.0",
       {{ApplicationVersionMigration::Delete_all_slider_texture_files, ""},
        {ApplicationVersionMigration::Delete_obsolete_folder, "Obsolete"},
        {ApplicationVersionMigration::Delete_wrong_saved_key, "VELMORA_Old_key"},
        {ApplicationVersionMigration::Show_dialog_about_changes, "dialog_latest_version.message"}}},
      {"0.1.1", "0.2.0", {{ApplicationVersionMigration::Delete_all_asset_bundle_files, ""}}},
  };
  ApplicationVersionsManager* manager = app.Versions(std::move(options));
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->Previous_installed_app_version(), "0.1.0");
  EXPECT_EQ(StoredVersion(), "0.1.0");
  EXPECT_FALSE(fs::exists(data / "Sliders/Woman AXEL 2 Turns.jpg"));
  EXPECT_TRUE(fs::is_directory(data / "Sliders"));
  EXPECT_FALSE(fs::exists(data / "Obsolete"));
  EXPECT_FALSE(app.store->Has_key("VELMORA_Old_key"));
  EXPECT_EQ(app.store->GetString("VELMORA_Kept_key"), "kept");
  // The archive is still there because the second update did not apply.
  EXPECT_EQ(testing::ReadFile(data / "AssetBundles/Woman AXEL 2 Turns.zip"), "archive");
  // The notes of the update, once the level runs.
  ASSERT_TRUE(app.Frames([&] { return app.dialog->Is_active(); }));
  EXPECT_EQ(app.Message(), "You have the latest version.");

  // The running update's folders are the ones the content uses.
  ASSERT_NE(app.versions.running_update, nullptr);
  EXPECT_EQ(app.versions.running_update->application_version, "0.1.0");
  EXPECT_EQ(manager->Asset_bundles_generation(), 0);
  EXPECT_EQ(app.content.folders->GetSliderTexturesFolderOnDevice(), (data / "Sliders").string());
}

// --- migrations ---

class ApplicationVersionsMigrationTest : public ::testing::Test {
 protected:
  // Built here and not in the constructor, because a fatal assertion needs a function that returns
  // void.
  void SetUp() override {
    AssetBundlesGeneration old_generation = DefaultAssetBundlesGeneration();
    old_generation.generation = "0.90";
    old_generation.asset_bundles_folder = "AssetBundles_090";
    ContentSetupOptions content;
    // Two generations, the older first, give the deletion of archives two folders to clear.
    content.generations = {old_generation, DefaultAssetBundlesGeneration()};
    app.Content(std::move(content));
    ApplicationVersionsOptions options;
    options.application_version = "0.1.0";
    options.check_on_start = false;
    manager = app.Versions(std::move(options));
    ASSERT_NE(manager, nullptr);
  }
  fs::path Data(const std::string& relative) const { return app.Data() / relative; }

  testing::TempFolder folder;
  VersionsApp app{folder.Path()};
  ApplicationVersionsManager* manager = nullptr;
};

TEST_F(ApplicationVersionsMigrationTest, DeletesFilesOfEachKindAndNothingElse) {
  const std::vector<std::string> files = {"Sliders/Man LUTZ 3 Turns.jpg",
                                          "Sliders/keep/inner.jpg",
                                          "AssetBundles/Man LUTZ 3 Turns.zip",
                                          "AssetBundles/AssetBundlesList_Linux.json",
                                          "AssetBundles_090/Man.zip",
                                          "Old/a.txt",
                                          "Old/b.txt",
                                          "Themes/theme.txt"};
  for (const std::string& file : files) testing::WriteFile(Data(file), "x");

  manager->DeleteAllSliderTextureFiles();
  EXPECT_FALSE(fs::exists(Data("Sliders/Man LUTZ 3 Turns.jpg")));
  EXPECT_TRUE(fs::exists(Data("Sliders/keep/inner.jpg")));  // only files directly inside
  EXPECT_TRUE(fs::exists(Data("AssetBundles/Man LUTZ 3 Turns.zip")));

  manager->DeleteAllAssetBundleFiles();  // every generation's folder
  EXPECT_FALSE(fs::exists(Data("AssetBundles/Man LUTZ 3 Turns.zip")));
  EXPECT_FALSE(fs::exists(Data("AssetBundles/AssetBundlesList_Linux.json")));
  EXPECT_FALSE(fs::exists(Data("AssetBundles_090/Man.zip")));
  EXPECT_TRUE(fs::is_directory(Data("AssetBundles")));

  manager->DeleteObsoleteFolder("Old");
  EXPECT_FALSE(fs::exists(Data("Old")));
  manager->DeleteObsoleteFolder("Missing");  // nothing to do
  EXPECT_TRUE(fs::exists(Data("Themes/theme.txt")));
}

TEST_F(ApplicationVersionsMigrationTest, AnObsoleteFolderOutsideTheDataFolderIsRefused) {
  // One file outside the data folder and one inside it: the first would be lost if a name climbed
  // out, the second if an empty name or a dot were taken for the data folder itself.
  testing::WriteFile(fs::path(folder.Path()) / "outside.txt", "mine");
  testing::WriteFile(Data("inside.txt"), "mine");
  for (const char* folder_name : {"", "..", ".", "../", "a/../..", "/", "Old/../.."}) {
    manager->DeleteObsoleteFolder(folder_name);
    EXPECT_TRUE(fs::exists(fs::path(folder.Path()) / "outside.txt")) << folder_name;
    EXPECT_TRUE(fs::exists(Data("inside.txt"))) << folder_name;
  }
  // Joining a path with an absolute one gives the absolute one alone, so such a name would leave
  // the data folder altogether.
  manager->DeleteObsoleteFolder(folder.Path());  // absolute
  EXPECT_TRUE(fs::exists(fs::path(folder.Path()) / "outside.txt"));
}

TEST_F(ApplicationVersionsMigrationTest, StoredKeys) {
  const std::string graphics(SettingsKeyName(SettingsChanges::VELMORA_Graphics));
  // 0 and 2 change places, 1 is its own opposite and -1 is left as it is.
  for (const auto& [stored, after] : {std::pair{0, 2}, {2, 0}, {1, 1}, {-1, -1}}) {
    app.store->SetInt(graphics, stored);
    manager->InvertQualitySettings();
    EXPECT_EQ(app.store->GetInt(graphics), after) << stored;
  }
  app.store->DeleteKey(graphics);
  manager->InvertQualitySettings();
  EXPECT_FALSE(app.store->Has_key(graphics));

  app.store->SetString("VELMORA_Color_scheme", "scheme");
  app.store->SetString("VELMORA_Color_selector_settings", "1,0,0,1,0.5");
  app.store->SetInt("VELMORA_Language", 10);
  manager->ResetColorSchemeToDefault();
  EXPECT_FALSE(app.store->Has_key("VELMORA_Color_scheme"));
  EXPECT_FALSE(app.store->Has_key("VELMORA_Color_selector_settings"));
  EXPECT_TRUE(app.store->Has_key("VELMORA_Language"));
  manager->ResetColorSchemeToDefault();  // nothing left: fine

  manager->DeleteWrongSavedKey("VELMORA_Language");
  manager->DeleteWrongSavedKey("");
  EXPECT_FALSE(app.store->Has_key("VELMORA_Language"));
}

TEST_F(ApplicationVersionsMigrationTest, QualityIsInvertedOnlyWhileItIsAuto) {
  const std::string graphics(SettingsKeyName(SettingsChanges::VELMORA_Graphics));
  // The other inversion test has no settings control at all, and there the stored value is
  // inverted.
  auto* settings = app.world.CreateObject("Settings Control")->AddComponent<SettingsControl>();
  app.store->SetInt(graphics, 0);
  settings->LoadGraphicSettings();  // no longer Auto: the stored Low is in use
  // Makes sure the case is the one meant; were the level still Auto, the 0 below would become 2.
  ASSERT_NE(settings->Graphics_quality(), GraphicsQualityLevel::Auto);
  manager->InvertQualitySettings();
  EXPECT_EQ(app.store->GetInt(graphics), 0);
}

TEST_F(ApplicationVersionsMigrationTest, ChangesAreShownWhenTheScreenIsFree) {
  manager->ShowDialogAboutChanges("dialog_download_damaged.message");
  // Asked for while the first is not yet shown; both are kept and come in the order they were
  // asked for.
  manager->ShowDialogAboutChanges("dialog_latest_version.message");
  // One at a time: the second waits for the first to be answered.
  ASSERT_TRUE(app.Frames([&] { return app.dialog->Is_active(); }));
  EXPECT_EQ(app.Message(), "The downloaded element is damaged.\nPlease try again.");
  EXPECT_EQ(app.Shown_buttons(), 1);
  app.RunFrames(3);
  EXPECT_EQ(app.Message(), "The downloaded element is damaged.\nPlease try again.");
  app.Press(0);
  // Hidden at once, with the second not yet up: it needs another frame.
  EXPECT_FALSE(app.dialog->Is_active());
  ASSERT_TRUE(app.Frames([&] { return app.dialog->Is_active(); }));
  EXPECT_EQ(app.Message(), "You have the latest version.");
}

TEST_F(ApplicationVersionsMigrationTest, StripOfAnArchiveComesFromTheOnePathBuilder) {
  const std::string archives = Data("AssetBundles").string();
  // The folder and the extension change, the name between them does not: AssetBundles/Woman AXEL 2
  // Turns.zip gives Sliders/Woman AXEL 2 Turns.jpg.
  EXPECT_EQ(manager->MakeSliderPathFromAssetBundlePath(archives + "/Woman AXEL 2 Turns.zip"),
            Data("Sliders/Woman AXEL 2 Turns.jpg").string());
  EXPECT_EQ(manager->MakeSliderPathFromAssetBundlePath(archives + "/Man LUTZ 3 Turns Study.zip"),
            Data("Sliders/Man LUTZ 3 Turns Study.jpg").string());
  // Refused with an empty text: a name in the wrong case, one without its extension, the
  // catalogue, an archive that lies outside the archives folder, and an empty path.
  for (const std::string& other :
       {archives + "/woman axel 2 turns.zip", archives + "/Woman AXEL 2 Turns",
        archives + "/AssetBundlesList_Linux.json", Data("Sliders/Woman AXEL 2 Turns.zip").string(),
        std::string()}) {
    EXPECT_EQ(manager->MakeSliderPathFromAssetBundlePath(other), "") << other;
  }
}

// --- the update offer ---

class ApplicationVersionsOfferTest : public ::testing::Test {
 protected:
  ApplicationVersionsManager* Start(const std::string& store_link) {
    // Set before the content, which hands it on to the folders object.
    app.configuration.store_link = store_link;
    app.Content();
    ApplicationVersionsOptions options;
    options.application_version = "0.1.0";
    options.check_on_start = false;
    options.quit_application = [this] { ++quits; };
    ApplicationVersionsManager* manager = app.Versions(std::move(options));
    manager->open_url = [this](std::string_view url) {
      // The view is copied into a string of its own, since the text behind it need not last beyond
      // the call.
      opened.emplace_back(url);
      // Read at the moment of the call, so a test can make opening fail after Start.
      return open_succeeds;
    };
    return manager;
  }

  testing::TempFolder folder;
  VersionsApp app{folder.Path()};
  std::vector<std::string> opened;
  bool open_succeeds = true;
  int quits = 0;
};

TEST_F(ApplicationVersionsOfferTest, TheFirstButtonOpensTheStorePageAndQuits) {
  ApplicationVersionsManager* manager = Start("https://velmora.example/download");
  EXPECT_EQ(app.content.folders->GetStoreReference(), "https://velmora.example/download");
  manager->UpdateApplicationToLatestVersion();
  ASSERT_TRUE(app.dialog->Is_active());
  EXPECT_EQ(app.Message(), "A new version of Velmora is available.\nUpdate now?");
  EXPECT_EQ(app.Shown_buttons(), 2);
  app.Press(1);  // later
  EXPECT_FALSE(app.dialog->Is_active());
  EXPECT_TRUE(opened.empty());

  manager->UpdateApplicationToLatestVersion();
  app.Press(0);
  EXPECT_FALSE(app.dialog->Is_active());
  EXPECT_EQ(opened, std::vector<std::string>{"https://velmora.example/download"});
  EXPECT_EQ(quits, 1);
}

TEST_F(ApplicationVersionsOfferTest, AStorePageThatDoesNotOpenIsSaidAndTheRunGoesOn) {
  ApplicationVersionsManager* manager = Start("https://velmora.example/download");
  open_succeeds = false;
  manager->UpdateApplicationToLatestVersion();
  app.Press(0);
  // The refusal comes as a second dialog once the first has closed, so frames have to run before
  // it can be read.
  ASSERT_TRUE(app.Frames([&] { return app.dialog->Is_active(); }));
  EXPECT_EQ(app.Message(),
            "The store page could not be opened.\nPlease update Velmora from its store.");
  EXPECT_EQ(app.Shown_buttons(), 1);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(quits, 0);
}

TEST_F(ApplicationVersionsOfferTest, WithoutAStoreLinkNothingOpensAndTheDialogSaysSo) {
  ApplicationVersionsManager* manager = Start("");
  manager->UpdateApplicationToLatestVersion();
  ASSERT_TRUE(app.dialog->Is_active());
  EXPECT_NE(app.Message().find("There is no store page to open on this system"), std::string::npos)
      << app.Message();
  EXPECT_EQ(app.Shown_buttons(), 1);
  app.Press(0);
  EXPECT_FALSE(app.dialog->Is_active());
  // Gives a late opening or quit the time to show itself before their absence is checked.
  app.RunFrames(3);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(quits, 0);
}

TEST_F(ApplicationVersionsOfferTest, ThePlatformsStoreIsNamed) {
  ApplicationVersionsManager* manager = Start("");
  // Changed after the start, so the platform and its link are looked up when the offer is made.
  app.content.folders->running_platform = RuntimePlatform::Android;
  // All entries get the link, so the one that counts for the platform has it whichever it is.
  for (TargetPlatformFeature& feature : app.content.folders->platform_features)
    feature.Store_reference = "https://store.example/velmora";
  manager->UpdateApplicationToLatestVersion();
  EXPECT_EQ(app.Message(),
            "A new version of Velmora is available.\nUpdate now? Google Play Market");
  app.Press(0);
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/velmora"});
}

// --- the store link of the configuration ---

TEST(ApplicationVersionsConfiguration, StoreLinkIsAWebAddressGivenOnce) {
  testing::TempFolder folder;
  folder.Write("archive-password", "secret\n", 0600);
  fs::create_directories(folder / "app");
  // Complete and accepted by itself, as the first case shows, so a refusal below comes from the
  // added lines.
  const std::string base = "content_server_url=http://127.0.0.1:1\narchive_password_file=" +
                           (folder / "archive-password") + "\napp_content_dir=" + (folder / "app") +
                           "\n";
  struct Case {
    std::string lines;
    std::string link;
    bool accepted;
  };
  const Case cases[] = {
      {"", "", true},
      {"store_link=https://velmora.example/get\n", "https://velmora.example/get", true},
      {"store_link=\n", "", true},
      {"store_link=ftp://velmora.example/get\n", "", false},
      {"store_link=mailto:someone@example.org\n", "", false},
      {"store_link=https://velmora.example/a b\n", "", false},
      {"store_link=https://\n", "", false},
      {"store_link=https://a.example\nstore_link=https://b.example\n", "", false},
  };
  for (const Case& c : cases) {
    // Parses the text directly, so no configuration file and no check of its mode take part; the
    // password file and the folder it names do exist on the disk.
    const ApplicationConfigurationResult read =
        ParseApplicationConfiguration(base + c.lines, "velmora.conf");
    EXPECT_EQ(read.configuration.has_value(), c.accepted) << c.lines << read.error;
    if (read.configuration) {
      EXPECT_EQ(read.configuration->store_link, c.link) << c.lines;
    } else {
      // The error must name the key, whether the address is at fault or the line is given twice.
      EXPECT_NE(read.error.find("store_link"), std::string::npos) << read.error;
    }
  }
}

}  // namespace
}  // namespace orvant::velmora
