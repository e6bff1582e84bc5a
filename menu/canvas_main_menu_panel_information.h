#pragma once

// CanvasMainMenuPanelInformation: the information page of the main menu. It
// shows the application's logo and version line ("Version 0.1.0 of 25.12.2026";
// the date only when the build gives one), announces a newer application
// version or updated content (with the number of elements to update), and
// offers the links of the current language: the site, the licence agreement,
// the privacy policy and writing to the developers. A link button whose link is
// empty in the current language is hidden. The warning button shows the
// warning sub-panel; a click on it hides it again.
//
// It follows the version check and the list of archives to update by itself
// while it is enabled.

#include <functional>
#include <string>
#include <string_view>

#include "core/localized_string.h"
#include "engine/core/action_list.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {
class SceneObject;
namespace ui {
class Button;
class RectTransform;
class Text;
}  // namespace ui
}  // namespace velmora::engine

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CanvasMainMenuPanelInformation
    : public engine::InstanceComponent<CanvasMainMenuPanelInformation> {
 public:
  // Which link a link button opens.
  enum class Link { Site, License_agreement, Privacy_policy, Write_to_developers };

  // --- configured in the scene ---
  engine::WeakRef<engine::SceneObject> panel_information;
  engine::WeakRef<engine::ui::RectTransform> panel_logo_rect_transform;
  engine::WeakRef<engine::ui::RectTransform> panel_update_rect_transform;
  engine::WeakRef<engine::ui::RectTransform> panel_buttons_rect_transform;
  engine::WeakRef<engine::ui::RectTransform> panel_warning_rect_transform;
  engine::WeakRef<engine::ui::RectTransform> button_logo_rect_transform;
  engine::WeakRef<engine::ui::Text> text_field_current_app_version;
  engine::WeakRef<engine::ui::Text> text_field_latest_app_or_bundle_version;
  modules::generic::LocalizedString text_latest_app_version{"library.latest_app_version"};
  modules::generic::LocalizedString text_latest_asset_bundles{"library.latest_asset_bundles"};
  engine::Vec2 logo_position_for_updates{0.0f, 285.0f};
  engine::Vec3 logo_scale_for_updates{0.85f, 0.85f, 0.85f};
  engine::Vec2 logo_position_without_updates{0.0f, 240.0f};
  engine::Vec3 logo_scale_without_updates{1.0f, 1.0f, 1.0f};
  // The link buttons, hidden while their link is empty.
  engine::WeakRef<engine::ui::Button> button_site;
  engine::WeakRef<engine::ui::Button> button_license_agreement;
  engine::WeakRef<engine::ui::Button> button_privacy_policy;
  engine::WeakRef<engine::ui::Button> button_write_to_developers;
  engine::WeakRef<engine::ui::Button> button_warning;
  // The page's content, laid out for design_size and scaled as one to fit the
  // page (never beyond max_content_scale), so it reads well in both orientations.
  engine::WeakRef<engine::ui::RectTransform> content_rect_transform;
  engine::Vec2 design_size{640.0f, 900.0f};
  float max_content_scale = 1.6f;
  // Opens a link in the user's own programs; empty: the platform's opener.
  std::function<bool(std::string_view url)> open_url;

  // --- operations ---
  // The logo's place and the update notice, from the version check and the list to update.
  void UpdatePanelInformation();
  // The version line and which link buttons show, in the current language.
  void UpdateVersionAndLinks();
  void OnClickWarning(engine::ui::Button* button);
  void OnClickHideWarning(engine::ui::Button* button);
  void OnClickGoToSite(engine::ui::Button* button);
  void OnClickReadLicenseAgreement(engine::ui::Button* button);
  void OnClickReadPrivacyPolicy(engine::ui::Button* button);
  void OnClickWriteToDevelopers(engine::ui::Button* button);
  void OnClickHelpTheProject(engine::ui::Button* button);

  // The link of the current language; empty when there is none.
  std::string LinkOf(Link link) const;
  // "Version 0.1.0 of 25.12.2026" in the current language.
  std::string VersionLine() const;
  // The update notice's text; empty when nothing needs updating.
  std::string UpdateNotice() const;
  // True when a link was handed to the opener.
  bool Last_link_opened() const { return last_link_opened_; }

  void OnEnabled() override;
  void OnDisabled() override;
  void OnLateUpdate() override;

 private:
  void FitContent();
  void OpenLink(Link link, engine::ui::Button* button);
  static void ToggleInteractable(engine::ui::Button* button);

  engine::Subscription list_changed_;
  engine::Subscription versions_changed_;
  engine::Subscription language_changed_;
  bool last_link_opened_ = false;
  engine::Vec2 fitted_to_{0.0f};
};

}  // namespace orvant::velmora
