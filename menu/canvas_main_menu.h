#pragma once

// CanvasMainMenu: the home screen of the main level. Its pages are the first
// page (the jumps, the avatar, the language and information entries), the
// features panel of one jump (its element buttons and the direction of
// rotation), the language list and the information panel. Choosing an element
// has the content instantiation make its model (downloading the archive when
// needed) and then starts the player on it; leaving the player comes back to
// the features panel. The menu's own back action lies at the bottom of the
// header's back list: with nothing above it, back asks whether to quit.

#include <functional>
#include <string>
#include <vector>

#include "core/enumerations.h"
#include "core/localized_string.h"
#include "engine/core/action_list.h"
#include "engine/core/weak_ref.h"
#include "ui/canvas_base.h"

namespace velmora::engine::ui {
class Button;
class CanvasScaler;
class GridLayoutGroup;
class Icon;
class RectTransform;
class Text;
}  // namespace velmora::engine::ui

namespace orvant::velmora {

namespace engine = ::velmora::engine;
using modules::generic::LocalizedString;

class ButtonContentControlGroup;
class CanvasMainMenuPanelInformation;
class CanvasMainMenuPanelElementFeatures;
class ModelFigureSkaterDetails;

namespace modules::generic {
class ActionBackControl;
}

class CanvasMainMenu : public modules::generic::CanvasBase {
 public:
  using InstanceType = CanvasMainMenu;
  static CanvasMainMenu* Instance(engine::World& world);

  // --- scene references ---
  engine::WeakRef<engine::SceneObject> panel_general_main_menu;  // the menu's root
  engine::WeakRef<engine::SceneObject> panel_main_menu;          // the first page
  engine::WeakRef<engine::SceneObject> panel_library;
  engine::WeakRef<engine::SceneObject> panel_elements;  // the jumps, on the first page
  engine::WeakRef<engine::SceneObject> panel_features;
  engine::WeakRef<engine::SceneObject> panel_questionnaire;
  engine::WeakRef<engine::SceneObject> panel_information;
  engine::WeakRef<engine::SceneObject> panel_settings;
  // The information button's normal picture and its picture for available updates.
  engine::WeakRef<engine::SceneObject> panel_image_info_usual;
  engine::WeakRef<engine::SceneObject> panel_image_info_update;
  engine::WeakRef<engine::ui::Text> text_field_updates;
  // Taken from panel_information on first use when unset.
  engine::WeakRef<CanvasMainMenuPanelInformation> panel_information_script;
  // Switches panels back to the first page when back is pressed on one of them.
  engine::WeakRef<modules::generic::ActionBackControl> panel_back_control;
  // Told whether the screen is portrait when the menu first lays out and
  // whenever the orientation changes (the builder's grids and bands follow it).
  engine::ActionList<bool> on_orientation_changed;
  // The avatar choice of the first page (Woman, Man): their buttons and avatars.
  struct AvatarChoice {
    AvatarType avatar = AvatarType::Man;
    engine::WeakRef<engine::ui::Button> button;
    // Shows the check mark when the avatar is the current one, an empty circle otherwise.
    engine::WeakRef<engine::ui::Icon> checkmark;
  };
  std::vector<AvatarChoice> avatar_choices;

  // Hashtags of the pages.
  LocalizedString hashtag_first_page{"menu.hashtag_jumps"};
  LocalizedString hashtag_languages{"menu.hashtag_languages"};
  LocalizedString hashtag_information{"menu.hashtag_information"};

  bool Animation_in_progress() const { return animation_in_progress; }
  engine::SceneObject* Panel_general_main_menu() const { return panel_general_main_menu.Get(); }
  engine::SceneObject* Panel_main_menu() const { return panel_main_menu.Get(); }
  engine::SceneObject* Panel_library() const { return panel_library.Get(); }
  engine::SceneObject* Panel_features() const { return panel_features.Get(); }
  engine::SceneObject* Panel_settings() const { return panel_settings.Get(); }
  engine::SceneObject* Panel_information() const { return panel_information.Get(); }
  // The menu's root is active.
  bool Is_active() const override;
  // The player was started by the menu and not left yet.
  bool Player_is_shown() const { return player_shown_; }

  // --- choosing and playing an element ---
  // Called by an element button with its details (action, feature, option).
  void OnChooseAnimation(const ModelFigureSkaterDetails& model_details);
  void StartAnimationScene();
  void ExitAnimationScene();
  void ExitStudyScene();
  void ExitApplication();

  // --- pages ---
  // The first page, every other panel hidden.
  void ShowFirstPage();
  // The features panel of `action` (one of the six jumps).
  void OnClickJump(FigureSkatingAction action);
  void OnClickAvatarChoice(AvatarType avatar);
  void UpdateAvatarChoices();
  void OnClickLanguage();
  void OnClickInformation();
  void OnClickLibrary(engine::ui::Button* button);
  void OnClickDownload(engine::ui::Button* button);
  void OnClickDelete(engine::ui::Button* button);
  void OnClickUpdateApplicationOrAssetBundles(engine::ui::Button* button);
  void OnClickBack();
  void UpdatePanelInformation();
  void EventStatusPanelAnimationComplete() { animation_in_progress = false; }

  // --- header hashtags of the current element; nothing while the first page shows ---
  void ReplaceHashtagActionAndFeatureAndSpin();
  void ReplaceHashtagActionAndSpin();
  void ReplaceHashtagActionAndSpin(FigureSkatingAction action);
  // The header's hashtag becomes the page's `hashtag`.
  void ShowPageHashtag(const LocalizedString& hashtag);

  // The element buttons' group of the shown jump while it is in management mode.
  ButtonContentControlGroup* Managed_content_group() const;
  // The features panel of `action`; null when the menu has none.
  CanvasMainMenuPanelElementFeatures* FeaturesPanelOf(FigureSkatingAction action) const;

  void OnCreated() override;
  void OnEnabled() override;
  void OnStart() override;
  void OnDestroyed() override;
  void OnLateUpdate() override;

 private:
  void OpenPanel(engine::SceneObject* panel, const LocalizedString& hashtag);
  void SelectFeatures(CanvasMainMenuPanelElementFeatures& features);
  void SubscribePanelBack();
  void UnsubscribePanelBack();
  void ShowDialog(const char* kit);
  void ApplyOrientation(bool portrait);

  bool animation_in_progress = false;
  bool player_shown_ = false;
  bool back_registered_ = false;
  int orientation_ = -1;  // -1 unknown, 0 landscape, 1 portrait
  engine::Subscription versions_subscription_;
};

// Starts the player on the current model: through the main menu when the
// level has one (its pages hidden, the header showing the element), the
// player alone otherwise. The environment and the player's screens are shown,
// the layout goes from Header to the collapsed window, and the animation
// camera takes the model's starting outlook in Bound mode.
void StartAnimationScene(engine::World& world);

// The steps of starting the player that do not concern the menu's pages.
void StartPlayerOnCurrentModel(engine::World& world);
// The steps of leaving the player that do not concern the menu's pages.
void LeavePlayerForHeader(engine::World& world);

}  // namespace orvant::velmora
