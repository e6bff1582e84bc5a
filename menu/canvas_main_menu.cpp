/*
 * Runs the main menu: it switches the pages, opens a chosen element, gives the screen to the
 * player and takes it back, and passes update, download and delete clicks to their managers. A
 * jump is chosen in OnClickJump and an element in OnChooseAnimation, whose callbacks lead to
 * StartAnimationScene and ExitAnimationScene. Managers are looked up in the world when needed and
 * may be absent, so null results are part of the normal flow. The back actions share one list
 * whose order matters: the menu's quit question lies at the bottom, the open panel's action above
 * it and the player's on top. The free functions at the end show and put away the player and need
 * no menu.
 */
#include "menu/canvas_main_menu.h"

#include <utility>

#include "app/application_manager.h"
#include "app/environment_manager.h"
#include "app/level_manager_main.h"
#include "camera/animation_camera_control.h"
#include "camera/recording_camera_control.h"
#include "content/application_versions_manager.h"
#include "content/archive_fetcher.h"
#include "content/asset_bundles_manager.h"
#include "content/assets_instantiate_control.h"
#include "content/assets_manager.h"
#include "content/files_manager.h"
#include "core/find_link.h"
#include "core/model_figure_skater_details.h"
#include "core/settings_control.h"
#include "core/settings_store.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/icon.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "menu/button_content_control_group.h"
#include "menu/canvas_main_menu_jumps_spin.h"
#include "menu/canvas_main_menu_panel_element_features.h"
#include "menu/canvas_main_menu_panel_information.h"
#include "model/anatomy_camera_control.h"
#include "model/model_adaptive.h"
#include "model/models_control.h"
#include "presentation/localization_manager.h"
#include "ui/action_back_control.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_fade.h"
#include "ui/canvas_header.h"
#include "ui/canvas_progress.h"
#include "ui/display_screen.h"
#include "ui/multi_action.h"
#include "ui/ui_style.h"
#include "viewer/canvas_animations.h"
#include "viewer/canvas_info.h"

namespace orvant::velmora {

namespace {

namespace eui = ::velmora::engine::ui;
using modules::generic::ActionBackControl;
using modules::generic::BackButtonActions;
using modules::generic::BoundAction;
using modules::generic::CanvasDialog;
using modules::generic::CanvasFade;
using modules::generic::CanvasHeader;
using modules::generic::LocalizationManager;
using modules::generic::LocalizedDialogTexts;

// The marks of a chosen and of a free choice.
constexpr const char* kChecked = "check_circle";
constexpr const char* kUnchecked = "radio_button_unchecked";

void SetActive(engine::WeakRef<engine::SceneObject>& object, bool active) {
  modules::generic::SetActiveIfChanged(object.Get(), active);
}

float FastFade(engine::World& world) {
  const CanvasFade* fade = CanvasFade::Instance(world);
  return fade != nullptr ? fade->Screen_fast_fade_duration() : 0.1f;
}

// One above the fade, so that a dialog can be seen on a covered screen: a fade at order 10 gives
// 11. Without a fade the order passed on is -1.
int AboveFade(engine::World& world) {
  const CanvasFade* fade = CanvasFade::Instance(world);
  return fade != nullptr ? modules::generic::SortingOrderOf(*fade) + 1 : -1;
}

// Searches the kits one by one for an exact name. An unknown name gives null, which ShowDialog
// turns into a warning.
const LocalizedDialogTexts* DialogKitNamed(const LocalizationManager& localization,
                                           std::string_view name) {
  for (const auto& [kit_name, kit] : localization.Dialog_kits()) {
    if (kit_name == name) return kit;
  }
  return nullptr;
}

// Null without a models manager and also when it has no current details, so each caller tests the
// result.
ModelFigureSkaterDetails* CurrentDetails(engine::World& world) {
  ModelsControl* models = ModelsControl::Instance(world);
  return models != nullptr ? models->Current_model_details() : nullptr;
}

// The stored choices are written to disk at once: a crash keeps them.
void FlushSettings(engine::World& world) {
  if (SettingsStore* store = SettingsStore::Instance(world)) store->Flush();
}

}  // namespace

CanvasMainMenu* CanvasMainMenu::Instance(engine::World& world) {
  return engine::Instance<CanvasMainMenu>::Get(world);
}

// Asks for the state in the hierarchy, so a parent that is switched off makes the menu inactive
// too. It is false while the player shows, because StartAnimationScene switches this root off.
bool CanvasMainMenu::Is_active() const {
  const engine::SceneObject* root = panel_general_main_menu.Get();
  return root != nullptr && root->Active_in_hierarchy();
}

// --- life cycle ---

void CanvasMainMenu::OnCreated() {
  engine::Instance<CanvasMainMenu>::Get(World());
  CanvasBase::OnCreated();
  // Until the first UpdatePanelInformation the menu shows the state without updates: the usual
  // picture and a count of 0.
  SetActive(panel_image_info_usual, true);
  SetActive(panel_image_info_update, false);
  if (eui::Text* counter = text_field_updates.Get()) counter->Content("0");
  if (ActionBackControl* back = panel_back_control.Get()) {
    // The callback is stored in another component, so it holds the menu weakly and does nothing
    // once the menu is gone.
    engine::WeakRef<CanvasMainMenu> self = Weak<CanvasMainMenu>();
    back->on_click_back.Add([self] {
      if (CanvasMainMenu* menu = self.Get()) menu->ShowFirstPage();
    });
  }
  // At the bottom of the back list: the screens above it answer first. The menu is
  // made with the level, before any screen subscribes.
  if (BackButtonActions* actions = BackButtonActions::Instance(World())) {
    // The action is made from the object and the method; removing it later needs the same pair, as
    // in OnDestroyed and in the quit answer.
    actions->AddAction(BoundAction::Of(this, &CanvasMainMenu::OnClickBack));
    back_registered_ = true;
  }
}

void CanvasMainMenu::OnEnabled() {
  CanvasBase::OnEnabled();
  if (ApplicationVersionsManager::Instance(World()) != nullptr) UpdatePanelInformation();
  if (ApplicationManager* application = ApplicationManager::Instance(World()))
    application->UnlockDeviceScreen();
  UpdateAvatarChoices();
}

void CanvasMainMenu::OnStart() {
  // The update notice follows every version check and update.
  if (ApplicationVersionsManager* versions = ApplicationVersionsManager::Instance(World())) {
    // The callback uses a bare `this`, so the subscription must not outlive the menu; it is held
    // in a member of the menu.
    versions_subscription_ =
        versions->on_update_information_changed.Subscribe([this] { UpdatePanelInformation(); });
  }
  // If another page or the player already shows at the start, its hashtag must not be replaced by
  // the first page's.
  const engine::SceneObject* first_page = panel_main_menu.Get();
  if (first_page != nullptr && first_page->Active_in_hierarchy())
    ShowPageHashtag(hashtag_first_page);
}

void CanvasMainMenu::OnDestroyed() {
  // The flag is false when no list existed at creation, or when the quit answer has already taken
  // the action out.
  if (!back_registered_) return;
  if (BackButtonActions* actions = BackButtonActions::Instance(World()))
    actions->RemoveAction(BoundAction::Of(this, &CanvasMainMenu::OnClickBack));
}

// The window is compared on every frame but the layout is redone only on a change. A window of
// 1080 by 1920 is portrait; a square one counts as landscape.
void CanvasMainMenu::OnLateUpdate() {
  const engine::IVec2 window = World().Input().window_size;
  const int orientation = window.y > window.x ? 1 : 0;
  if (orientation != orientation_) ApplyOrientation(orientation == 1);
}

// The menu is authored for a landscape screen 1080 units tall; a portrait screen
// is 1080 units wide instead, and the grids take fewer columns.
void CanvasMainMenu::ApplyOrientation(bool portrait) {
  // Stored first, so the next frame's comparison finds no change and the layout is not rebuilt
  // again.
  orientation_ = portrait ? 1 : 0;
  if (eui::CanvasScaler* scaler = Canvas_scaler()) {
    const engine::Vec2 reference = ui_style::kReferenceResolution;
    // Swapping the two sides makes the reference 1080 units wide in portrait. The match value goes
    // with it: 0 scales by the width, 1 by the height.
    scaler->reference_resolution = portrait ? engine::Vec2(reference.y, reference.x) : reference;
    scaler->match_width_or_height = portrait ? 0.0f : 1.0f;
  }
  // Listeners adapt their parts first, so that the rebuild below already works with their new
  // settings.
  on_orientation_changed.Invoke(portrait);
  ResetScreenRatios();
  RebuildCanvasLayout();
}

// --- choosing and playing an element ---

void CanvasMainMenu::OnChooseAnimation(const ModelFigureSkaterDetails& model_details) {
  // Each refusal returns before the current details are written, so a choice that cannot be opened
  // leaves the chosen element, and what the header reads from it, as they were.
  engine::World& world = World();
  ModelsControl* models = ModelsControl::Instance(world);
  ModelFigureSkaterDetails* details = CurrentDetails(world);
  AssetsManager* assets = AssetsManager::Instance(world);
  AssetsInstantiateControl* instantiation = AssetsInstantiateControl::Instance(world);
  if (models == nullptr || details == nullptr || assets == nullptr) return;
  if (instantiation == nullptr) {
    engine::Log(engine::Severity::Error,
                "No element can be opened: no content is configured (--config)");
    return;
  }
  // The avatar comes from the current model; the action, feature and option come from the pressed
  // button's details.
  ModelElement* element = assets->GetModelElement(details->Avatar(), model_details.Action(),
                                                  model_details.Feature(), model_details.Option());
  if (element == nullptr) return;
  // One element at a time: while one is being opened or downloaded, the choice
  // leaves the chosen element alone (the header, the spin and the mirroring
  // follow the element being opened).
  const ArchiveFetcher* fetcher = FindLink<ArchiveFetcher>(world);
  if (instantiation->Is_instantiating() || (fetcher != nullptr && fetcher->Is_downloading())) {
    engine::Log(engine::Severity::Warning,
                "An element is being opened; the choice of " + element->Asset_name + " is ignored");
    return;
  }
  // Only an archive that is not on the device needs the internet; one that is there opens offline,
  // and an element outside the archives skips this test. Without a files manager the archive
  // counts as absent, and without a fetcher the internet counts as unreachable.
  if (element->Is_asset_bundle) {
    const FilesManager* files = FilesManager::Instance(world);
    const bool on_device =
        files != nullptr && files->AssetBundleExistsOnDevice(element->Avatar_type, element->Action,
                                                             element->Feature, element->Option);
    if (!on_device && (fetcher == nullptr || !fetcher->Internet_is_reachable())) {
      ShowDialog("dialog_no_internet_connection");
      return;
    }
  }
  // These are set before the opening starts, because StartAnimationScene reads the action to find
  // the features panel and the header shows all of the element from here.
  details->Action(model_details.Action());
  details->Feature(model_details.Feature());
  details->Option(model_details.Option());
  // The opening can last longer than this call, for instance during a download, so its callbacks
  // hold the menu weakly.
  engine::WeakRef<CanvasMainMenu> self = Weak<CanvasMainMenu>();
  // The progress overlay shows the download: the element's button is all the
  // user would see of it otherwise.
  instantiation->CheckAssetBundleAndInstantiate(
      element, details, models->Main_transform(), true, true, nullptr, nullptr,
      [self] {
        if (CanvasMainMenu* menu = self.Get()) menu->StartAnimationScene();
      },
      nullptr,
      [self] {
        if (CanvasMainMenu* menu = self.Get()) menu->ExitAnimationScene();
      });
}

void CanvasMainMenu::StartAnimationScene() {
  engine::World& world = World();
  // Opened from the command line the features panel was never chosen: it is
  // where leaving the player comes back to, with its back action under the player's.
  const ModelFigureSkaterDetails* details = CurrentDetails(world);
  // None makes FeaturesPanelOf return null, and the step that prepares the features panel is then
  // skipped.
  const FigureSkatingAction action =
      details != nullptr ? details->Action() : FigureSkatingAction::None;
  if (CanvasMainMenuPanelElementFeatures* features = FeaturesPanelOf(action)) {
    for (engine::SceneObject* panel :
         {panel_main_menu.Get(), panel_settings.Get(), panel_information.Get()}) {
      modules::generic::SetActiveIfChanged(panel, false);
    }
    SelectFeatures(*features);
    // This does nothing when the action is already listed, as after OnClickJump. It has to come
    // before the player starts, so that the player's action ends up above it.
    SubscribePanelBack();
  }
  // The menu's pages go: the 3D view shows.
  SetActive(panel_library, false);
  SetActive(panel_features, false);
  // The first page must be off before the hashtag is replaced, since the replacing methods return
  // early while it shows.
  SetActive(panel_main_menu, false);
  SetActive(panel_general_main_menu, false);
  player_shown_ = true;
  // The header shows the element.
  ReplaceHashtagActionAndFeatureAndSpin();
  // The player, its back action among them.
  StartPlayerOnCurrentModel(world);
}

// Takes the user back to the features of the jump that was played: the menu's root, the library
// and the features panel come back, while the first page stays off.
void CanvasMainMenu::ExitAnimationScene() {
  engine::World& world = World();
  player_shown_ = false;
  SetActive(panel_general_main_menu, true);
  SetActive(panel_library, true);
  SetActive(panel_features, true);
  LeavePlayerForHeader(world);
  // The feature is cleared but the action is kept, so no element stays chosen and the header below
  // shows the jump alone.
  if (ModelFigureSkaterDetails* details = CurrentDetails(world))
    details->Feature(FigureSkatingFeature::None);
  ReplaceHashtagActionAndSpin();
}

void CanvasMainMenu::ExitStudyScene() {
  if (ApplicationManager* application = ApplicationManager::Instance(World()))
    application->UnlockDeviceScreen();
}

void CanvasMainMenu::ExitApplication() {
  engine::World* world = &World();
  // Captures the world and not the menu, so quitting still works if the menu is destroyed during
  // the fade. Without a fade it runs at once.
  const auto quit = [world] {
    if (ApplicationManager* application = ApplicationManager::Instance(*world)) application->Quit();
  };
  if (CanvasFade* fade = CanvasFade::Instance(*world)) {
    fade->FadeOut(FastFade(*world), nullptr, quit, false);
  } else {
    quit();
  }
}

// --- pages ---

void CanvasMainMenu::ShowFirstPage() {
  // With the panel's action removed, a back press on the first page reaches the menu's own action,
  // the quit question.
  UnsubscribePanelBack();
  SetActive(panel_features, false);
  SetActive(panel_settings, false);
  SetActive(panel_information, false);
  SetActive(panel_library, false);
  SetActive(panel_main_menu, true);
  SetActive(panel_general_main_menu, true);
  UpdateAvatarChoices();
  ShowPageHashtag(hashtag_first_page);
}

void CanvasMainMenu::OpenPanel(engine::SceneObject* panel, const LocalizedString& hashtag) {
  SetActive(panel_main_menu, false);
  modules::generic::SetActiveIfChanged(panel, true);
  SubscribePanelBack();
  // An empty hashtag leaves the header alone; OnClickJump passes one because it then shows the
  // jump there itself.
  if (!hashtag.Empty()) ShowPageHashtag(hashtag);
}

// A jump without a features panel is ignored and the current page stays. Otherwise the order
// matters: the details get the action and OpenPanel hides the first page before the hashtag is
// replaced, because that step reads the action and returns early while the first page shows.
void CanvasMainMenu::OnClickJump(FigureSkatingAction action) {
  CanvasMainMenuPanelElementFeatures* features = FeaturesPanelOf(action);
  if (features == nullptr) return;
  SelectFeatures(*features);
  if (ModelFigureSkaterDetails* details = CurrentDetails(World())) details->Action(action);
  OpenPanel(panel_features.Get(), {});
  ReplaceHashtagActionAndSpin();
}

// Only this jump's features, made active after the others are put away so that
// its opening steps run last.
void CanvasMainMenu::SelectFeatures(CanvasMainMenuPanelElementFeatures& features) {
  if (engine::SceneObject* root = panel_features.Get()) {
    for (CanvasMainMenuPanelElementFeatures* other :
         root->GetComponentsInChildren<CanvasMainMenuPanelElementFeatures>(true)) {
      if (other != &features) modules::generic::SetActiveIfChanged(&other->Object(), false);
    }
  }
  modules::generic::SetActiveIfChanged(&features.Object(), true);
}

void CanvasMainMenu::OnClickAvatarChoice(AvatarType avatar) {
  ModelsControl* models = ModelsControl::Instance(World());
  ModelFigureSkaterDetails* details = CurrentDetails(World());
  if (models == nullptr || details == nullptr) return;
  // Choosing the avatar already in use writes nothing; only the marks are redrawn. For a new one
  // the details are changed first, then saved, then flushed, as an earlier flush would miss the
  // new choice.
  if (details->Avatar() != avatar) {
    details->Avatar(avatar);
    if (SettingsControl* settings = SettingsControl::Instance(World()))
      settings->AddChange(SettingsChanges::VELMORA_Avatar);
    models->SaveAvatarSettings();
    FlushSettings(World());
  }
  UpdateAvatarChoices();
}

void CanvasMainMenu::UpdateAvatarChoices() {
  const ModelFigureSkaterDetails* details = CurrentDetails(World());
  // Without a model the Dummy choice is marked. The avatar is compared exactly as stored, so Auto
  // is not turned into Dummy here.
  const AvatarType current = details != nullptr ? details->Avatar() : AvatarType::Dummy;
  for (AvatarChoice& choice : avatar_choices) {
    const bool chosen = choice.avatar == current;
    if (eui::Icon* icon = choice.checkmark.Get()) {
      icon->Name(chosen ? kChecked : kUnchecked);
      icon->Color(chosen ? ui_style::kText : ui_style::kMuted);
    }
    if (eui::Button* button = choice.button.Get()) {
      if (auto* graphic = button->Object().GetComponent<eui::Image>())
        graphic->Color(chosen ? ui_style::kButtonPrimary : ui_style::kButtonSecondary);
    }
  }
}

void CanvasMainMenu::OnClickLanguage() {
  engine::World* world = &World();
  engine::WeakRef<CanvasMainMenu> self = Weak<CanvasMainMenu>();
  // Runs once the screen is covered, so the change of page is not seen, and then uncovers it.
  // Without a fade the page opens directly.
  const auto open = [self, world] {
    CanvasMainMenu* menu = self.Get();
    if (menu == nullptr) return;
    menu->OpenPanel(menu->panel_settings.Get(), menu->hashtag_languages);
    if (CanvasFade* fade = CanvasFade::Instance(*world))
      fade->FadeIn(FastFade(*world), nullptr, nullptr, true);
  };
  if (CanvasFade* fade = CanvasFade::Instance(*world)) {
    fade->FadeOut(FastFade(*world), nullptr, open, false);
  } else {
    open();
  }
}

void CanvasMainMenu::OnClickInformation() {
  OpenPanel(panel_information.Get(), hashtag_information);
  // Refreshed on opening, so the page does not show counts from an earlier visit.
  UpdatePanelInformation();
}

void CanvasMainMenu::OnClickLibrary(eui::Button* button) {
  if (button != nullptr) ResetButton(*button);
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  const LocalizationManager* localization = LocalizationManager::Instance(World());
  if (dialog == nullptr || localization == nullptr) return;
  const auto hide = [dialog] { dialog->Hide(); };
  dialog->Show(localization->Dialog_back_to_library(), hide, hide, {}, AboveFade(World()));
}

// The element buttons' group of the jump whose features show, while the header
// shows its content panel (the group is in management mode); else null.
ButtonContentControlGroup* CanvasMainMenu::Managed_content_group() const {
  engine::SceneObject* features = panel_features.Get();
  // The lookup takes a non-const World while this method is const; the cast serves only that call.
  const auto* header = CanvasHeader::Instance(const_cast<engine::World&>(World()));
  const engine::SceneObject* content =
      header != nullptr ? header->Panel_content_control() : nullptr;
  if (features == nullptr || !features->Active_in_hierarchy() || content == nullptr ||
      !content->Active_in_hierarchy()) {
    return nullptr;
  }
  for (ButtonContentControlGroup* group :
       features->GetComponentsInChildren<ButtonContentControlGroup>()) {
    if (group->Object().Active_in_hierarchy()) return group;
  }
  return nullptr;
}

// `button` may be null, and then there is nothing to reset. The click has an effect only with a
// group in management mode and a current model, whose avatar decides which archives are fetched.
void CanvasMainMenu::OnClickDownload(eui::Button* button) {
  if (button != nullptr) ResetButton(*button);
  const ModelFigureSkaterDetails* details = CurrentDetails(World());
  if (ButtonContentControlGroup* group = Managed_content_group(); group && details)
    group->DownloadAllElements(details->Avatar());
}

void CanvasMainMenu::OnClickDelete(eui::Button* button) {
  if (button != nullptr) ResetButton(*button);
  const ModelFigureSkaterDetails* details = CurrentDetails(World());
  if (ButtonContentControlGroup* group = Managed_content_group(); group && details)
    group->DeleteAllElements(details->Avatar());
}

// An application update comes first, and archives are updated only when none is needed.
// UpdatePanelInformation counts in the same order, so the click acts on what the notice shows.
void CanvasMainMenu::OnClickUpdateApplicationOrAssetBundles(eui::Button* button) {
  if (button != nullptr) ResetButton(*button);
  if (ApplicationVersionsManager* versions = ApplicationVersionsManager::Instance(World());
      versions != nullptr && versions->Need_to_update_application()) {
    versions->UpdateApplicationToLatestVersion();
  } else if (AssetBundlesManager* bundles = AssetBundlesManager::Instance(World());
             bundles != nullptr && bundles->Need_to_update_asset_bundles()) {
    bundles->UpdateAssetBundlesToLatestGeneration();
  }
}

void CanvasMainMenu::OnClickBack() {
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  const LocalizationManager* localization = LocalizationManager::Instance(World());
  // Without a dialog or its texts the question cannot be asked, and the back press quits directly.
  if (dialog == nullptr || localization == nullptr) {
    ExitApplication();
    return;
  }
  engine::WeakRef<CanvasMainMenu> self = Weak<CanvasMainMenu>();
  engine::World* world = &World();
  dialog->Show(
      localization->Dialog_application_quit(),
      [self, world] {
        // The dialog is looked up again at the answer, and it is hidden before the menu is
        // checked, so it closes even if the menu is gone.
        if (CanvasDialog* shown = CanvasDialog::Instance(*world)) shown->Hide();
        CanvasMainMenu* menu = self.Get();
        if (menu == nullptr) return;
        if (BackButtonActions* actions = BackButtonActions::Instance(*world)) {
          // Taken out before the fade to quit begins, so a further back press cannot bring the
          // question up again. Clearing the flag keeps OnDestroyed from removing the action a
          // second time.
          actions->RemoveAction(BoundAction::Of(menu, &CanvasMainMenu::OnClickBack));
          menu->back_registered_ = false;
        }
        menu->ExitApplication();
      },
      [world] {
        if (CanvasDialog* shown = CanvasDialog::Instance(*world)) shown->Hide();
      },
      {}, AboveFade(*world));
}

// An application update counts as 1 and hides the archive count: with five archives to update the
// notice shows 5, but 1 as long as the application needs an update too.
void CanvasMainMenu::UpdatePanelInformation() {
  const ApplicationVersionsManager* versions = ApplicationVersionsManager::Instance(World());
  const AssetBundlesManager* bundles = AssetBundlesManager::Instance(World());
  int updates = 0;
  if (versions != nullptr && versions->Need_to_update_application()) {
    updates = 1;
  } else if (bundles != nullptr && bundles->Need_to_update_asset_bundles()) {
    updates = static_cast<int>(bundles->Asset_bundles_to_update().size());
  }
  SetActive(panel_image_info_usual, updates == 0);
  SetActive(panel_image_info_update, updates > 0);
  if (eui::Text* counter = text_field_updates.Get()) counter->Content(std::to_string(updates));
  // The panel's script is searched for only while the reference is empty; once found it is kept
  // for later calls.
  if (panel_information_script.Get() == nullptr && panel_information.Get() != nullptr) {
    if (auto* information =
            panel_information.Get()->GetComponentInChildren<CanvasMainMenuPanelInformation>(true))
      panel_information_script = information;
  }
  if (CanvasMainMenuPanelInformation* information = panel_information_script.Get())
    information->UpdatePanelInformation();
}

void CanvasMainMenu::SubscribePanelBack() {
  ActionBackControl* back = panel_back_control.Get();
  BackButtonActions* actions = BackButtonActions::Instance(World());
  // The action is listed once at most. One that is already there keeps its place, so calling this
  // again does not lift it above later actions.
  if (back == nullptr || actions == nullptr || actions->Contains(back->Back_action())) return;
  back->SubscribeOnBackAction(*actions);
}

void CanvasMainMenu::UnsubscribePanelBack() {
  ActionBackControl* back = panel_back_control.Get();
  BackButtonActions* actions = BackButtonActions::Instance(World());
  if (back != nullptr && actions != nullptr) actions->RemoveAction(back->Back_action());
}

void CanvasMainMenu::ShowDialog(const char* kit_name) {
  CanvasDialog* dialog = CanvasDialog::Instance(World());
  const LocalizationManager* localization = LocalizationManager::Instance(World());
  const LocalizedDialogTexts* kit =
      localization != nullptr ? DialogKitNamed(*localization, kit_name) : nullptr;
  // A missing canvas, localization manager or kit ends in a warning, and the caller goes on
  // without knowing.
  if (dialog == nullptr || kit == nullptr) {
    engine::Log(engine::Severity::Warning, std::string("No dialog to show ") + kit_name);
    return;
  }
  dialog->Show(
      *kit, [dialog] { dialog->Hide(); }, {}, AboveFade(World()));
}

// --- hashtags ---

void CanvasMainMenu::ShowPageHashtag(const LocalizedString& hashtag) {
  if (CanvasHeader* header = CanvasHeader::Instance(World())) header->ReplaceHashtag(hashtag);
}

// Nothing changes while the first page shows, because that page has a hashtag of its own.
void CanvasMainMenu::ReplaceHashtagActionAndFeatureAndSpin() {
  const engine::SceneObject* first_page = panel_main_menu.Get();
  if (first_page != nullptr && first_page->Active_in_hierarchy()) return;
  const ModelFigureSkaterDetails* details = CurrentDetails(World());
  CanvasHeader* header = CanvasHeader::Instance(World());
  if (details == nullptr || header == nullptr) return;
  header->ShowElement(details->Action(), details->Feature(), details->Spin());
}

void CanvasMainMenu::ReplaceHashtagActionAndSpin() {
  const ModelFigureSkaterDetails* details = CurrentDetails(World());
  if (details != nullptr) ReplaceHashtagActionAndSpin(details->Action());
}

// The action may differ from the one in the details, but the spin is read from the current
// details. Feature None makes the header show the jump without an element.
void CanvasMainMenu::ReplaceHashtagActionAndSpin(FigureSkatingAction action) {
  const engine::SceneObject* first_page = panel_main_menu.Get();
  if (first_page != nullptr && first_page->Active_in_hierarchy()) return;
  const ModelFigureSkaterDetails* details = CurrentDetails(World());
  CanvasHeader* header = CanvasHeader::Instance(World());
  if (details == nullptr || header == nullptr) return;
  header->ShowElement(action, FigureSkatingFeature::None, details->Spin());
}

// The search passes true so that it also covers the panels SelectFeatures has switched off;
// otherwise only the open jump could be found. Action None gives null without a search.
CanvasMainMenuPanelElementFeatures* CanvasMainMenu::FeaturesPanelOf(
    FigureSkatingAction action) const {
  engine::SceneObject* root = panel_features.Get();
  if (root == nullptr || action == FigureSkatingAction::None) return nullptr;
  for (CanvasMainMenuPanelElementFeatures* features :
       root->GetComponentsInChildren<CanvasMainMenuPanelElementFeatures>(true)) {
    if (features->Action() == action) return features;
  }
  return nullptr;
}

// --- the player ---

void StartAnimationScene(engine::World& world) {
  // The menu's own method ends in StartPlayerOnCurrentModel as well, after hiding its pages;
  // without a menu there are no pages to hide and the player starts directly.
  if (CanvasMainMenu* menu = CanvasMainMenu::Instance(world)) {
    menu->StartAnimationScene();
  } else {
    StartPlayerOnCurrentModel(world);
  }
}

void StartPlayerOnCurrentModel(engine::World& world) {
  ModelsControl* models = ModelsControl::Instance(world);
  Model* model = models != nullptr ? models->Current_model() : nullptr;
  // Without a current model nothing is switched on, so the screen stays as it was. Past this line
  // `models` cannot be null, because the model came from it.
  if (model == nullptr) return;
  // The player's back action is subscribed when the player is shown, which also
  // resets its states (paused, ×1, the skin, no trails).
  if (EnvironmentManager* environment = EnvironmentManager::Instance(world))
    environment->Object().SetActive(true);
  if (!models->Object().Active_self()) models->Object().SetActive(true);
  CanvasAnimations* player = CanvasAnimations::Instance(world);
  if (player != nullptr) {
    // Switching on an object that is already on changes nothing, so a player that shows already is
    // reset by an explicit call. One that was off gets its reset from being switched on.
    if (player->Object().Active_self()) player->ActivatePlayer();
    player->Object().SetActive(true);
  }
  // The player's back action answers first: one the player subscribed when it was
  // made, under the menu's, moves to the top.
  if (player != nullptr) {
    modules::generic::ActionBackControl* back = player->action_back_control.Get();
    BackButtonActions* actions = BackButtonActions::Instance(world);
    // Removing the action and subscribing it again moves it to the top of the list. An action that
    // is not listed is not added here.
    if (back != nullptr && actions != nullptr && actions->Contains(back->Back_action())) {
      actions->RemoveAction(back->Back_action());
      back->SubscribeOnBackAction(*actions);
    }
  }
  if (ApplicationManager* application = ApplicationManager::Instance(world))
    application->UnlockDeviceScreen();
  if (player != nullptr) {
    const ScreenOrientation orientation = CurrentScreenOrientation(world);
    // Both portrait directions get the vertical layout, and every other value the horizontal one.
    if (orientation == ScreenOrientation::Portrait ||
        orientation == ScreenOrientation::Portrait_upside_down) {
      player->ApplyVerticalLayout(true, true);
    } else {
      player->ApplyHorizontalLayout(true, true);
    }
  }
  if (CanvasProgress* progress = CanvasProgress::Instance(world)) progress->Hide();
  if (CanvasInfo* info = CanvasInfo::Instance(world)) info->Object().SetActive(true);
  // The screen clears when a fade covers it; a fade that runs is left to end.
  if (CanvasFade* fade = CanvasFade::Instance(world); fade != nullptr && !fade->Is_fading()) {
    // Fading in makes sense only if the image really covers the screen: it has to be active with
    // an alpha above 0. A hidden or fully transparent one is left alone.
    const eui::Image* image = fade->Fade_image();
    if (image != nullptr && image->Object().Active_in_hierarchy() && image->Color().a > 0.0f)
      fade->FadeIn(FastFade(world), nullptr, nullptr, true);
  }
  if (LevelManagerMain* level = LevelManagerMain::Instance(world)) {
    // The window is adapted in the callback, after the change of mode, when its new size is known.
    // The player is looked up again there because it may be gone by then.
    level->SetScreenMode(ScreenMode::Header, ScreenMode::Collapsed_window, 1.0f, {}, [&world] {
      if (CanvasAnimations* shown = CanvasAnimations::Instance(world)) shown->AdaptInfoWindow();
    });
  }
  if (AnimationCameraControl* camera = AnimationCameraControl::Instance(world)) {
    // The camera is enabled first and then gets its modes and the transforms of this model, which
    // differ from one model to the next. Turning to the model's front comes last, when the
    // movement is already bound to that model.
    if (!camera->Camera_is_enabled()) camera->EnableCamera();
    camera->SetOutlookMode(model->starting_outlook_mode);
    camera->SetMovementMode(MovementMode::Bound, model->Camera_best_view_transform(),
                            model->Model_center_transform(), model->Model_vertical_axle_transform(),
                            model->Model_horizontal_axle_transform(), false);
    camera->FastLookAtTarget(model->Model_forward_transform());
  }
}

// Puts away what StartPlayerOnCurrentModel brought up. The anatomy and the trails are switched off
// while the models object is still active, and that object and the environment go last. Each part
// is tested on its own, so a missing one does not stop the rest.
void LeavePlayerForHeader(engine::World& world) {
  if (ApplicationManager* application = ApplicationManager::Instance(world))
    application->UnlockDeviceScreen();
  CanvasAnimations* player = CanvasAnimations::Instance(world);
  if (player != nullptr) {
    // The frames slider is removed before the player's object is switched off.
    player->DestroyFramesSlider(false);
    player->Object().SetActive(false);
  }
  if (CanvasDialog* dialog = CanvasDialog::Instance(world)) dialog->Hide();
  ModelsControl* models = ModelsControl::Instance(world);
  if (models != nullptr) {
    models->Show_anatomy(false);
    models->Show_foot_trails(false);
    models->Show_hand_trails(false);
    // Only a ModelAdaptive has this extra step. Another kind of model, or no current model, gives
    // null from the cast and is skipped.
    if (auto* adaptive = dynamic_cast<ModelAdaptive*>(models->Current_model()))
      adaptive->HideAnatomy();
  }
  if (AnimationCameraControl* camera = AnimationCameraControl::Instance(world))
    camera->SetEnabled(false);
  if (AnatomyCameraControl* anatomy = AnatomyCameraControl::Instance(world))
    anatomy->SetEnabled(false);
  if (auto* recording = world.FindObjectOfType<RecordingCameraControl>(true))
    recording->SetEnabled(false);
  // From a larger window the layout goes through the collapsed one.
  if (LevelManagerMain* level = LevelManagerMain::Instance(world)) {
    // During a change of mode its target counts and not the mode it started from: a change from
    // the collapsed window to fullscreen that is still running is treated as Fullscreen.
    const ScreenMode mode =
        level->Animation_in_progress() ? level->Final_screen_mode() : level->Current_screen_mode();
    if (mode == ScreenMode::Fullscreen) {
      // Two calls in a row take the layout from fullscreen to the collapsed window and from there
      // to the header. Any other mode goes to the header in one call, and nothing is done when it
      // is the header already.
      level->SetScreenMode(mode, ScreenMode::Collapsed_window);
      level->SetScreenMode(ScreenMode::Collapsed_window, ScreenMode::Header);
    } else if (mode != ScreenMode::Header) {
      level->SetScreenMode(mode, ScreenMode::Header);
    }
  }
  if (CanvasInfo* info = CanvasInfo::Instance(world)) info->Object().SetActive(false);
  if (models != nullptr) models->Object().SetActive(false);
  if (EnvironmentManager* environment = EnvironmentManager::Instance(world))
    environment->Object().SetActive(false);
}

}  // namespace orvant::velmora
