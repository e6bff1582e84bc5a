// Choosing an element whose archive is not on the device, end to end: the
// content server program serves a studio archive and its catalogue on
// loopback; the content side is set up as the application sets it up; the
// instantiation asks the real bundles manager through its fetcher link, the
// user accepts the single-element question, the archive is downloaded (size and
// SHA-256 checked), unpacked with the configured password and made a skater.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "content/asset_bundle_prefab_loader.h"
#include "content/asset_bundles_archive_fetcher.h"
#include "content/asset_bundles_manager.h"
#include "content/assets_instantiate_control.h"
#include "content/assets_manager.h"
#include "content/assets_properties.h"
#include "content/bundle_catalogue.h"
#include "content/content_setup.h"
#include "content/downloading_manager.h"
#include "core/model_figure_skater_details.h"
#include "core/settings_control.h"
#include "engine/platform/crypto.h"
#include "engine/platform/http_client.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "model/model_figure_skater.h"
#include "model/models_control.h"
#include "presentation/localization_manager.h"
#include "services/plain_text.h"
#include "tests/content/content_archive_fixture.h"
#include "tests/content/download_test_support.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_progress.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;
namespace platform = ::velmora::engine::platform;

// Everything up to CheckAssetBundleAndInstantiate is preparation. After that call the world's
// frames alone move the work on, and the checks at the end read what is left on the device and in
// the models.
TEST(ElementDownloadEndToEnd, MissingArchiveComesFromTheServerAndOpens) {
  testing::TempFolder folder;
  ::velmora::engine::render::NullRenderer renderer;
  ::velmora::engine::World world;
  ::velmora::engine::World::Scope scope{world};
  platform::HttpClient client;

  engine::SceneObject* systems = world.CreateObject("UI Systems");
  systems->AddComponent<::velmora::engine::ui::UiSystem>();
  systems->AddComponent<::velmora::engine::ui::EventSystem>();
  world.CreateObject("Localization")
      ->AddComponent<modules::generic::LocalizationManager>(std::string(VELMORA_SOURCE_DIR) +
                                                            "/assets/localization");
  // The dialog is kept in a variable because the test reads its text and presses its button later.
  BuildFadeCanvas(world, false);
  modules::generic::CanvasDialog* dialog = BuildDialogCanvas(world);
  // Zero takes the wait after a completed progress out of the frames run below.
  BuildProgressCanvas(world)->progress_complete_delay = 0.0f;
  BuildLockScreenCanvas(world);

  world.CreateObject("Render System")
      ->AddComponent<::velmora::engine::render::RenderSystem>(renderer);
  world.CreateObject("Settings")->AddComponent<SettingsControl>();
  world.CreateObject("Assets Properties")->AddComponent<AssetsProperties>();
  auto* assets = world.CreateObject("Assets Manager")->AddComponent<AssetsManager>();
  auto* models = world.CreateObject("Models Control")->AddComponent<ModelsControl>();

  ApplicationConfiguration configuration;
  // The password constant comes from the archive fixture, so the configured password is the one
  // that opens the archive made below.
  configuration.asset_bundle_password = ProtectedText::Protect(testing::kArchivePassword);
  ContentSetupOptions options;
  // The server's location is added only further down, so a check made during the setup would run
  // before there is a server to answer it.
  options.check_on_start = false;
  const fs::path device = fs::path(folder.Path()) / "device";
  const ContentSetup content = SetUpContent(world, configuration, device, options);
  content.downloads->http_client = &client;
  // Forces the reachability answer, so the result does not depend on how the machine running the
  // test is connected.
  content.downloads->reachability.Override(platform::NetworkReachability::Via_local_area_network);
  AssetBundlesManager* bundles = content.asset_bundles;
  AssetBundlePrefabLoader* loader = content.loader;
  // The default setup has to name a current generation; the server's tree takes its folder from
  // it.
  const AssetBundlesGeneration generation = *bundles->Current_asset_bundle_generation();
  auto* control = world.CreateObject("Instantiate")->AddComponent<AssetsInstantiateControl>();

  // The server's tree: the element's archive and the catalogue that lists it.
  ModelElement* element =
      assets->GetModelElement(AvatarType::Woman, FigureSkatingAction::Loop,
                              FigureSkatingFeature::Jump_2_Turns, FigureSkatingOption::None);
  ASSERT_NE(element, nullptr);
  // Kept in memory because its size and hash go into the catalogue and its bytes are compared with
  // the downloaded file at the end.
  const std::vector<uint8_t> archive =
      testing::SealedArchive("Woman LOOP 2 Turns", testing::StudioBundleBytes("Woman-Loop-2"));
  // The folder is built from the manager's own generation and platform folder, so the tree follows
  // the manager's layout instead of a path written out here.
  const fs::path remote = fs::path(folder.Path()) / "tree" /
                          generation.GetAssetBundlesRemoteFolder(bundles->Platform_folder());
  // The file name must be the one the content side derives from the element: Woman, Loop and
  // Jump_2_Turns give "Woman LOOP 2 Turns" plus ".zip".
  testing::WriteBytes(remote / "Woman LOOP 2 Turns.zip", archive);
  AssetBundlesInfoCollector catalogue;
  AssetBundleFileInfo info;
  info.Filename = "Woman LOOP 2 Turns.zip";
  // Length and Sha256 are taken from the real bytes, since the download is checked against both.
  info.Length = static_cast<int64_t>(archive.size());
  info.Avatar_type = AvatarType::Woman;
  info.Action = FigureSkatingAction::Loop;
  info.Feature = FigureSkatingFeature::Jump_2_Turns;
  // The catalogue lists the counterclockwise element while the user below chooses clockwise, so
  // one archive has to serve both spins.
  info.Spin = FigureSkatingSpin::Counterclockwise;
  info.Sha256 = platform::Sha256Hex(archive);
  catalogue.Asset_bundle_files_list.push_back(info);
  catalogue.SerializeAssetBundlesToJson(remote / bundles->Catalogue_file_name());
  // Opens the tree for reading whatever the umask was: directories also need the execute bit to be
  // entered. The iterator visits what lies under "tree" but not "tree" itself, and it must run
  // after the last file is written.
  for (auto it = fs::recursive_directory_iterator(folder.Path() + "/tree");
       it != fs::recursive_directory_iterator(); ++it)
    ::chmod(it->path().c_str(), it->is_directory() ? 0755 : 0644);
  VELMORA_START_CONTENT_SERVER(server, folder.Path() + "/tree");
  ProtectedRemoteLocationData location;
  // The server's address is known only once it runs, so the location is added here, before the
  // element is asked for.
  location.URL = ProtectedText::Protect(server.Url(""));
  bundles->remote_content_locations.push_back(std::move(location));

  ModelFigureSkaterDetails* details = models->Current_model_details();
  ASSERT_NE(details, nullptr);
  // Clockwise is chosen so that the last check can see the mirroring.
  details->Spin(FigureSkatingSpin::Clockwise);
  int opened = 0;
  int errors = 0;
  // True means the work has begun, not that it is done; the two counters tell later how it ended.
  ASSERT_TRUE(control->CheckAssetBundleAndInstantiate(
      element, nullptr, nullptr, true, false, nullptr, nullptr, [&] { ++opened; }, nullptr,
      [&] { ++errors; }));
  std::vector<std::string> questions;
  // The condition also plays the user: whenever it finds the dialog open, it notes the question
  // and presses the first button. A dialog that stayed open would be noted again, so a single
  // entry also shows that the press closed it.
  ASSERT_TRUE(testing::RunFramesUntil(
      world,
      [&] {
        if (dialog->Is_active()) {
          questions.push_back(dialog->message_text->Content());
          dialog->action_images[0]
              ->GetComponentInChildren<::velmora::engine::ui::Button>(true)
              ->On_click()
              .Invoke();
        }
        return !control->Is_instantiating();
      },
      20.0));
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(opened, 1);
  // An ASSERT, because the next line reads the first entry.
  ASSERT_EQ(questions.size(), 1u);  // the single-element question, nothing else
  EXPECT_NE(questions[0].find("MB"), std::string::npos) << questions[0];
  // The archive must still be on the device after unpacking, byte for byte the one served.
  EXPECT_EQ(testing::ReadBytes(loader->ArchivePath(*element)), archive);
  // The loader and the downloads name the archive alike.
  EXPECT_EQ(loader->ArchivePath(*element), *bundles->Element_paths().ArchivePath(*element));
  // The cast gives null for any other kind of model, so this also proves that a skater was made.
  auto* skater = dynamic_cast<ModelFigureSkater*>(models->Current_model());
  ASSERT_NE(skater, nullptr);
  EXPECT_EQ(skater->Action(), FigureSkatingAction::Loop);
  // A negative x scale is the mirror image that turns the counterclockwise content into the
  // clockwise spin set above.
  EXPECT_LT(skater->Model_base_transform()->Local_scale().x, 0.0f);
}

}  // namespace
}  // namespace orvant::velmora
