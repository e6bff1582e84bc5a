// The main menu in the main level of a World of its own (null renderer): the
// road from the first page through a jump's features to the player and back,
// the back stack down to the quit question, the spin and language choices as
// they are stored, and the element choices the menu refuses (no internet, an
// element already being opened). Archives are sealed in process with the
// studio's bundles and put on the device; the configured content server does
// not answer.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/level_manager_main.h"
#include "camera/animation_camera_control.h"
#include "content/application_configuration.h"
#include "content/application_versions_manager.h"
#include "content/asset_bundle_prefab_loader.h"
#include "content/assets_instantiate_control.h"
#include "content/assets_manager.h"
#include "content/downloading_manager.h"
#include "core/model_figure_skater_details.h"
#include "core/settings_changes.h"
#include "core/settings_control.h"
#include "core/settings_store.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/icon.h"
#include "engine/ui/text.h"
#include "menu/canvas_main_menu.h"
#include "menu/canvas_main_menu_jumps_spin.h"
#include "menu/canvas_main_menu_panel_element_features.h"
#include "menu/canvas_main_menu_panel_settings.h"
#include "model/model_figure_skater.h"
#include "model/models_control.h"
#include "presentation/localization_manager.h"
#include "scenes/velmora_levels.h"
#include "tests/content/content_archive_fixture.h"
#include "tools/studio/app_content.h"
#include "tools/studio/avatar.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_header.h"
#include "ui/multi_action.h"
#include "ui/rotation_control.h"
#include "viewer/canvas_animations.h"

namespace orvant::velmora::scenes {
namespace {

namespace fs = std::filesystem;
namespace studio = ::velmora::studio;
namespace platform = ::velmora::engine::platform;
using modules::generic::BackButtonActions;
using modules::generic::CanvasDialog;
using modules::generic::LocalizationManager;
using modules::generic::SystemLanguage;
constexpr float kDt = 1.0f / 60.0f;
constexpr const char* kPassword = "menu test archive password";

class MainMenu : public ::testing::Test {
 protected:
  MainMenu()
      : dir_(fs::temp_directory_path() /
             ("velmora_main_menu_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "content");
    for (const studio::AppContentBundle& item : studio::AllAppContentBundles()) {
      if (item.kind != studio::BundleKind::Standard) continue;
      testing::WriteBytes(dir_ / "content" / studio::AppContentFilename(item),
                          studio::WriteAppContentGlb(studio::BuildAvatar(item.avatar), item.kind));
    }
    std::ofstream(dir_ / "archive-password") << kPassword << "\n";
    ::chmod((dir_ / "archive-password").c_str(), 0600);
    // A content server that never answers: only archives on the device open.
    ApplicationConfigurationResult read = ParseApplicationConfiguration(
        "content_server_url=http://127.0.0.1:9\narchive_password_file=" +
            (dir_ / "archive-password").string() +
            "\napp_content_dir=" + (dir_ / "content").string() + "\n",
        "velmora.conf");
    EXPECT_TRUE(read.configuration) << read.error;
    if (read.configuration)
      configuration_.application =
          std::make_shared<ApplicationConfiguration>(std::move(*read.configuration));
    configuration_.renderer = &renderer_;
    configuration_.data_dir = dir_ / "data";
    configuration_.app_content_dir = dir_ / "content";
  }
  ~MainMenu() override {
    world_.reset();
    fs::remove_all(dir_);
  }

  void Open() {
    world_.reset();
    world_ = std::make_unique<engine::World>();
    world_->Input().window_size = {1280, 720};
    engine::SceneObject* render = world_->CreateObject("Render System");
    render->AddComponent<engine::render::RenderSystem>(renderer_);
    world_->KeepAcrossLevels(render);
    RegisterVelmoraLevels(*world_, configuration_);
    ASSERT_TRUE(world_->LoadLevelNow(kMainLevel));
    Run(30);
    ASSERT_NE(Menu(), nullptr);
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world_->Frame(kDt);
  }
  // Frames until nothing is being opened and no layout transition runs.
  void Settle() {
    for (int i = 0; i < 900; ++i) {
      const AssetsInstantiateControl* control = AssetsInstantiateControl::Instance(*world_);
      const bool busy = (control != nullptr && control->Is_instantiating()) ||
                        Level()->Animation_in_progress() || Level()->Queued_screen_modes() > 0;
      if (!busy) break;
      world_->Frame(kDt);
    }
    Run(3);
  }

  CanvasMainMenu* Menu() const { return CanvasMainMenu::Instance(*world_); }
  LevelManagerMain* Level() const { return LevelManagerMain::Instance(*world_); }
  ModelFigureSkaterDetails& Details() const {
    return *ModelsControl::Instance(*world_)->Current_model_details();
  }
  CanvasDialog* Dialog() const { return CanvasDialog::Instance(*world_); }
  std::string DialogMessage() const {
    const engine::ui::Text* text = Dialog()->message_text.Get();
    return Dialog()->Is_active() && text != nullptr ? text->Content() : std::string();
  }
  std::string Localized(const LocalizedString& text) const {
    return LocalizationManager::Instance(*world_)->Text(text);
  }
  void Offline() {
    DownloadingManager::Instance(*world_)->reachability.Override(
        platform::NetworkReachability::Not_reachable);
  }
  // The studio's bundle of the Man's `action` with `feature`, sealed on the device.
  void PutArchive(FigureSkatingAction action, FigureSkatingFeature feature,
                  const std::string& key) {
    const ModelElement* element = AssetsManager::Instance(*world_)->GetModelElement(
        AvatarType::Man, action, feature, FigureSkatingOption::None);
    ASSERT_NE(element, nullptr);
    const AssetBundlePrefabLoader* loader = AssetBundlePrefabLoader::Instance(*world_);
    testing::WriteBytes(loader->ArchivePath(*element),
                        testing::SealedArchive(loader->BundleName(*element),
                                               testing::StudioBundleBytes(key), kPassword));
  }
  void Choose(FigureSkatingAction action, FigureSkatingFeature feature) {
    ModelFigureSkaterDetails details;
    details.Action(action);
    details.Feature(feature);
    Menu()->OnChooseAnimation(details);
  }
  void Back() {
    BackButtonActions::Instance(*world_)->InvokeLastAction();
    Settle();
  }
  bool Shown(engine::SceneObject* object) const {
    return object != nullptr && object->Active_in_hierarchy();
  }
  bool JumpShown(FigureSkatingAction action) const {
    const CanvasMainMenuPanelElementFeatures* features = Menu()->FeaturesPanelOf(action);
    return features != nullptr && features->Object().Active_in_hierarchy();
  }
  // The header's line of hashtags as shown.
  std::string Hashtags() const {
    const auto* header = modules::generic::CanvasHeader::Instance(*world_);
    const engine::ui::Text* text = header != nullptr ? header->Hashtags_text_field() : nullptr;
    return text != nullptr ? text->Content() : std::string();
  }
  ModelFigureSkater* Skater() const {
    return dynamic_cast<ModelFigureSkater*>(ModelsControl::Instance(*world_)->Current_model());
  }
  int StoredInt(SettingsChanges key) const {
    return SettingsStore::Instance(*world_)->GetInt(SettingsKeyName(key), -100);
  }
  bool Stored(SettingsChanges key) const {
    return SettingsStore::Instance(*world_)->Has_key(SettingsKeyName(key));
  }

  fs::path dir_;
  engine::render::NullRenderer renderer_;
  LevelsConfiguration configuration_;
  std::unique_ptr<engine::World> world_;
};

// The whole road with the element on the device and no network: the first page,
// the jump, the player in the collapsed window with the Bound camera at the
// skater's starting outlook, and back: the jump's features in Header mode with
// no feature chosen, then the first page, then the quit question.
TEST_F(MainMenu, ElementOnTheDeviceOpensOfflineAndBackLeadsDownToTheQuitQuestion) {
  Open();
  EXPECT_TRUE(Shown(Menu()->Panel_main_menu()));
  EXPECT_FALSE(Shown(Menu()->Panel_features()));
  EXPECT_EQ(Level()->Current_screen_mode(), ScreenMode::Header);
  EXPECT_EQ(Hashtags(), "Jumps");
  Offline();
  PutArchive(FigureSkatingAction::Lutz, FigureSkatingFeature::Jump_3_Turns, "Man-Lutz-3");
  Menu()->OnClickAvatarChoice(AvatarType::Man);
  Menu()->OnClickJump(FigureSkatingAction::Lutz);
  EXPECT_TRUE(JumpShown(FigureSkatingAction::Lutz));
  EXPECT_FALSE(Shown(Menu()->Panel_main_menu()));
  EXPECT_EQ(Hashtags(), "Lutz counterclockwise");

  Choose(FigureSkatingAction::Lutz, FigureSkatingFeature::Jump_3_Turns);
  Settle();
  ModelFigureSkater* skater = Skater();
  ASSERT_NE(skater, nullptr);
  EXPECT_EQ(skater->Action(), FigureSkatingAction::Lutz);
  EXPECT_EQ(skater->Feature(), FigureSkatingFeature::Jump_3_Turns);
  EXPECT_EQ(DialogMessage(), "");
  EXPECT_EQ(Level()->Current_screen_mode(), ScreenMode::Collapsed_window);
  AnimationCameraControl* camera = AnimationCameraControl::Instance(*world_);
  EXPECT_TRUE(camera->Camera_is_enabled());
  EXPECT_EQ(camera->Current_movement_mode(), MovementMode::Bound);
  EXPECT_EQ(camera->Current_outlook_mode(), skater->starting_outlook_mode);
  EXPECT_FALSE(Menu()->Is_active());
  EXPECT_TRUE(CanvasAnimations::Instance(*world_)->Is_active());
  EXPECT_EQ(Hashtags(), "Lutz 3 turns counterclockwise");

  // First back: the player's.
  Back();
  EXPECT_EQ(Level()->Current_screen_mode(), ScreenMode::Header);
  EXPECT_EQ(Details().Feature(), FigureSkatingFeature::None);
  EXPECT_EQ(Details().Action(), FigureSkatingAction::Lutz);
  EXPECT_TRUE(Menu()->Is_active());
  EXPECT_TRUE(JumpShown(FigureSkatingAction::Lutz));
  EXPECT_FALSE(CanvasAnimations::Instance(*world_)->Object().Active_self());
  EXPECT_FALSE(camera->Camera_is_enabled());
  EXPECT_EQ(DialogMessage(), "");
  EXPECT_EQ(Hashtags(), "Lutz counterclockwise");
  // Then the features panel's, then the menu's own: the quit question.
  Back();
  EXPECT_TRUE(Shown(Menu()->Panel_main_menu()));
  EXPECT_FALSE(Shown(Menu()->Panel_features()));
  EXPECT_EQ(DialogMessage(), "");
  EXPECT_EQ(Hashtags(), "Jumps");
  Back();
  const auto& quit = LocalizationManager::Instance(*world_)->Dialog_application_quit();
  EXPECT_EQ(DialogMessage(), Localized(quit.Message));
}

// Back from the full-screen player also comes down to the menu in Header mode
// (full screen has no transition of its own to Header: it goes by the window).
TEST_F(MainMenu, BackFromTheFullScreenPlayerReachesTheMenu) {
  Open();
  Offline();
  PutArchive(FigureSkatingAction::Lutz, FigureSkatingFeature::Jump_3_Turns, "Man-Lutz-3");
  Menu()->OnClickAvatarChoice(AvatarType::Man);
  Menu()->OnClickJump(FigureSkatingAction::Lutz);
  Choose(FigureSkatingAction::Lutz, FigureSkatingFeature::Jump_3_Turns);
  Settle();
  ASSERT_EQ(Level()->Current_screen_mode(), ScreenMode::Collapsed_window);
  CanvasAnimations::Instance(*world_)->ToggleFullScreen();
  Settle();
  ASSERT_EQ(Level()->Current_screen_mode(), ScreenMode::Fullscreen);
  Back();
  EXPECT_EQ(Level()->Current_screen_mode(), ScreenMode::Header);
  EXPECT_FLOAT_EQ(Level()->Current_screen_layout().header, 1.0f);
  EXPECT_TRUE(JumpShown(FigureSkatingAction::Lutz));
}

// The quit question's second button keeps the application; its first one fades
// out and quits, and leaves nothing on the back list that would ask again.
TEST_F(MainMenu, QuitQuestionCancelsOrFadesOutAndQuits) {
  Open();
  Back();
  ASSERT_TRUE(Dialog()->Is_active());
  Dialog()
      ->action_images[1]
      .Get()
      ->GetComponentInChildren<engine::ui::Button>()
      ->On_click()
      .Invoke();
  Run(3);
  EXPECT_FALSE(Dialog()->Is_active());
  EXPECT_FALSE(world_->Input().quit_requested);

  Back();
  ASSERT_TRUE(Dialog()->Is_active());
  Dialog()
      ->action_images[0]
      .Get()
      ->GetComponentInChildren<engine::ui::Button>()
      ->On_click()
      .Invoke();
  Run(30);
  EXPECT_FALSE(Dialog()->Is_active());
  EXPECT_TRUE(world_->Input().quit_requested);
  EXPECT_FALSE(BackButtonActions::Instance(*world_)->Contains(
      modules::generic::BoundAction::Of(Menu(), &CanvasMainMenu::OnClickBack)));
}

// An element whose archive is missing, without internet: the no-internet dialog,
// and the chosen element stays as it was.
TEST_F(MainMenu, MissingArchiveWithoutInternetShowsTheDialogAndChangesNothing) {
  Open();
  Offline();
  Menu()->OnClickAvatarChoice(AvatarType::Man);
  Menu()->OnClickJump(FigureSkatingAction::Flip);
  Choose(FigureSkatingAction::Flip, FigureSkatingFeature::Jump_2_Turns);
  Run(3);
  const auto& kit = LocalizationManager::Instance(*world_)->Dialog_no_internet_connection();
  EXPECT_EQ(DialogMessage(), Localized(kit.Message));
  EXPECT_EQ(Details().Feature(), FigureSkatingFeature::None);
  EXPECT_FALSE(AssetsInstantiateControl::Instance(*world_)->Is_instantiating());
  EXPECT_EQ(Skater(), nullptr);
  EXPECT_EQ(Level()->Current_screen_mode(), ScreenMode::Header);
}

// A second choice while the first element is still being opened changes neither
// the chosen element nor what opens: the header, the spin and the mirroring stay
// those of the first.
TEST_F(MainMenu, SecondChoiceWhileAnElementIsOpenedIsIgnored) {
  Open();
  Offline();
  PutArchive(FigureSkatingAction::Lutz, FigureSkatingFeature::Jump_3_Turns, "Man-Lutz-3");
  PutArchive(FigureSkatingAction::Flip, FigureSkatingFeature::Jump_2_Turns, "Man-Flip-2");
  Menu()->OnClickAvatarChoice(AvatarType::Man);
  Menu()->OnClickJump(FigureSkatingAction::Lutz);
  CanvasMainMenuJumpsSpin::Instance(*world_)->OnClickSpinClockwise(nullptr);
  Choose(FigureSkatingAction::Lutz, FigureSkatingFeature::Jump_3_Turns);
  ASSERT_TRUE(AssetsInstantiateControl::Instance(*world_)->Is_instantiating());
  // One on the device, one that is not (without internet it would have its dialog).
  Choose(FigureSkatingAction::Flip, FigureSkatingFeature::Jump_2_Turns);
  Choose(FigureSkatingAction::Flip, FigureSkatingFeature::Jump_3_Turns);
  EXPECT_EQ(DialogMessage(), "");
  EXPECT_EQ(Details().Action(), FigureSkatingAction::Lutz);
  EXPECT_EQ(Details().Feature(), FigureSkatingFeature::Jump_3_Turns);
  Settle();
  ModelFigureSkater* skater = Skater();
  ASSERT_NE(skater, nullptr);
  EXPECT_EQ(skater->Action(), FigureSkatingAction::Lutz);
  EXPECT_EQ(skater->Feature(), FigureSkatingFeature::Jump_3_Turns);
  EXPECT_LT(skater->Model_base_transform()->Local_scale().x, 0.0f);  // clockwise: mirrored
  EXPECT_EQ(Hashtags(), "Lutz 3 turns clockwise");
  Run(30);
  EXPECT_EQ(Skater(), skater);
}

// The spin chosen on one jump is the spin of every jump, turns the circles the
// chosen way, is stored at once and comes back after a restart.
TEST_F(MainMenu, SpinChoiceSurvivesThePanelsAndARestart) {
  Open();
  EXPECT_EQ(Details().Spin(), FigureSkatingSpin::Counterclockwise);
  Menu()->OnClickJump(FigureSkatingAction::Lutz);
  CanvasMainMenuJumpsSpin* spin = CanvasMainMenuJumpsSpin::Instance(*world_);
  spin->OnClickSpinClockwise(nullptr);
  EXPECT_EQ(StoredInt(SettingsChanges::VELMORA_Jumps_prefered_spin),
            static_cast<int>(FigureSkatingSpin::Clockwise));
  EXPECT_EQ(Hashtags(), "Lutz clockwise");
  Back();
  Menu()->OnClickJump(FigureSkatingAction::Loop);
  EXPECT_EQ(Details().Spin(), FigureSkatingSpin::Clockwise);
  EXPECT_EQ(spin->image_clockwise.Get()->Color(), spin->image_current_jump_color);
  EXPECT_EQ(spin->image_counterclockwise.Get()->Color(), spin->image_inactive_jump_color);
  const auto rotations = Menu()
                             ->FeaturesPanelOf(FigureSkatingAction::Loop)
                             ->Object()
                             .GetComponentsInChildren<RotationControl>(true);
  ASSERT_FALSE(rotations.empty());
  for (const RotationControl* rotation : rotations) {
    EXPECT_EQ(rotation->rotation_axis, spin->spin_clockwise_property.Circle_rotation_axis);
    EXPECT_LT(rotation->Object().Transform().Local_scale().x, 0.0f);
  }

  Open();  // a restart on the same data folder
  EXPECT_EQ(Details().Spin(), FigureSkatingSpin::Clockwise);
}

// Pressing the current language changes and stores nothing; another language
// becomes current, moves the check mark and is stored at once.
TEST_F(MainMenu, LanguageButtonsStoreOnlyARealChange) {
  Open();
  LocalizationManager* localization = LocalizationManager::Instance(*world_);
  localization->Current_language(SystemLanguage::English);
  Menu()->OnClickLanguage();
  Run(30);
  ASSERT_TRUE(Shown(Menu()->Panel_settings()));
  CanvasMainMenuButtonLanguage* english = nullptr;
  CanvasMainMenuButtonLanguage* german = nullptr;
  for (auto* button :
       Menu()->Panel_settings()->GetComponentsInChildren<CanvasMainMenuButtonLanguage>()) {
    if (button->Language() == SystemLanguage::English) english = button;
    if (button->Language() == SystemLanguage::German) german = button;
  }
  ASSERT_NE(english, nullptr);
  ASSERT_NE(german, nullptr);
  EXPECT_EQ(english->Checkmark_icon()->Content(), english->sprite_checked);
  EXPECT_EQ(german->Checkmark_icon()->Content(), german->sprite_unchecked);

  english->OnClickLanguage();
  EXPECT_FALSE(Stored(SettingsChanges::VELMORA_Language));
  EXPECT_FALSE(SettingsControl::Instance(*world_)->HasChange(SettingsChanges::VELMORA_Language));

  german->OnClickLanguage();
  EXPECT_EQ(localization->Current_language(), SystemLanguage::German);
  EXPECT_EQ(StoredInt(SettingsChanges::VELMORA_Language), static_cast<int>(SystemLanguage::German));
  EXPECT_EQ(english->Checkmark_icon()->Content(), english->sprite_unchecked);
  EXPECT_EQ(german->Checkmark_icon()->Content(), german->sprite_checked);
  EXPECT_EQ(Hashtags(), "Sprache");
}

// The avatar choice of the first page is the current avatar, stored at once.
TEST_F(MainMenu, AvatarChoiceIsStored) {
  Open();
  Menu()->OnClickAvatarChoice(AvatarType::Woman);
  EXPECT_EQ(Details().Avatar(), AvatarType::Woman);
  EXPECT_EQ(StoredInt(SettingsChanges::VELMORA_Avatar), static_cast<int>(AvatarType::Woman));
  for (const CanvasMainMenu::AvatarChoice& choice : Menu()->avatar_choices)
    EXPECT_EQ(choice.checkmark.Get()->Content(),
              choice.avatar == AvatarType::Woman ? "check_circle" : "radio_button_unchecked");
  Open();
  EXPECT_EQ(Details().Avatar(), AvatarType::Woman);
}

// The information button's notice: "1" for an application update, else the
// usual picture with the counter at "0".
TEST_F(MainMenu, InformationButtonAnnouncesAnApplicationUpdate) {
  Open();
  // The level's, which the content configuration sets up.
  ApplicationVersionsManager* versions = ApplicationVersionsManager::Instance(*world_);
  ASSERT_NE(versions, nullptr);
  for (const bool update : {true, false, true}) {
    SCOPED_TRACE(update);
    versions->Need_to_update_application(update);
    Menu()->UpdatePanelInformation();
    EXPECT_EQ(Menu()->panel_image_info_update.Get()->Active_self(), update);
    EXPECT_EQ(Menu()->panel_image_info_usual.Get()->Active_self(), !update);
    EXPECT_EQ(Menu()->text_field_updates.Get()->Content(), update ? "1" : "0");
  }
}

// A skater bundle given on the command line opens the player at once; back from
// it reaches the menu at that jump's features, and from there the quit question.
TEST_F(MainMenu, BundleFromTheCommandLineOpensThePlayerAndBackReachesTheMenu) {
  ::velmora::engine::bundle::BundleLoadResult loaded =
      ::velmora::engine::bundle::BundleLoader::LoadBytes(testing::StudioBundleBytes("Man-Lutz-3"));
  ASSERT_TRUE(loaded.Ok()) << loaded.error;
  configuration_.opening_bundle = std::move(loaded.file);
  configuration_.opening_bundle_name = "Man-Lutz-3";
  Open();
  Settle();
  ASSERT_NE(Skater(), nullptr);
  EXPECT_EQ(Level()->Current_screen_mode(), ScreenMode::Collapsed_window);
  EXPECT_FALSE(Menu()->Is_active());
  Back();
  EXPECT_EQ(Level()->Current_screen_mode(), ScreenMode::Header);
  EXPECT_TRUE(JumpShown(FigureSkatingAction::Lutz));
  Back();
  EXPECT_TRUE(Shown(Menu()->Panel_main_menu()));
  Back();
  EXPECT_TRUE(Dialog()->Is_active());
}

}  // namespace
}  // namespace orvant::velmora::scenes
