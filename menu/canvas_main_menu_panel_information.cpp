/*
 * Fills the information page from three sources: the application manager, the two update checks
 * and the features of the current language. OnEnabled draws the whole page once and then
 * subscribes, so later changes redraw the part they affect until OnDisabled disconnects them. The
 * text methods build strings without touching the scene, and the update methods put those strings
 * into it. The content's scale is handled apart from this, by comparing the page's size with the
 * last one fitted.
 */
#include "menu/canvas_main_menu_panel_information.h"

#include <algorithm>
#include <utility>

#include "app/application_manager.h"
#include "content/application_versions_manager.h"
#include "content/asset_bundles_manager.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/open_url.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "presentation/localization_manager.h"
#include "ui/canvas_base.h"
#include "ui/dialog_localized_kit.h"

namespace orvant::velmora {

namespace {

using modules::generic::LocalizationManager;
using modules::generic::ResolveLocalizedText;
using modules::generic::SetActiveIfChanged;

// Passes null through, so a reference that is gone can be handed on without a check at each call.
engine::SceneObject* ObjectOf(engine::Component* component) {
  return component != nullptr ? &component->Object() : nullptr;
}

}  // namespace

// Leaves the button interactable whatever its state was before, so it must not be used on a button
// that should stay disabled.
void CanvasMainMenuPanelInformation::ToggleInteractable(engine::ui::Button* button) {
  if (button == nullptr) return;
  button->Interactable(false);
  button->Interactable(true);
}

std::string CanvasMainMenuPanelInformation::LinkOf(Link link) const {
  const LocalizationManager* localization = LocalizationManager::Instance(World());
  const modules::generic::LanguageFeatures* features =
      localization != nullptr ? localization->GetLanguageFeatures() : nullptr;
  // Without language features each link is empty. OpenLink then opens nothing, and
  // UpdateVersionAndLinks passes that empty link to the check that decides whether a button shows.
  if (features == nullptr) return {};
  switch (link) {
    case Link::Site:
      return features->Url_site_main_page;
    case Link::License_agreement:
      return features->Url_license_agreement_page;
    case Link::Privacy_policy:
      return features->Url_privacy_policy_page;
    case Link::Write_to_developers:
      return features->Url_write_to_developer;
  }
  return {};
}

std::string CanvasMainMenuPanelInformation::VersionLine() const {
  engine::World& world = World();
  const ApplicationManager* application = ApplicationManager::Instance(world);
  // Without an application manager the line falls back to kApplicationVersion and carries no date.
  std::string line = ResolveLocalizedText(world, {"label_version"}) + " " +
                     (application != nullptr ? application->Application_version()
                                             : std::string(kApplicationVersion));
  // Only a date the build gave: a made-up one would mislead whoever reports a problem.
  if (application != nullptr && !application->assembly_date.empty())
    line +=
        " " + ResolveLocalizedText(world, {"label_version_of"}) + " " + application->assembly_date;
  return line;
}

std::string CanvasMainMenuPanelInformation::UpdateNotice() const {
  engine::World& world = World();
  const auto* versions = ApplicationVersionsManager::Instance(world);
  // A needed application update wins over content updates: when both are pending, the number of
  // bundles is not mentioned. With three bundles and no application update, the notice is the
  // localized text followed by ": 3".
  if (versions != nullptr && versions->Need_to_update_application())
    return ResolveLocalizedText(world, text_latest_app_version);
  const AssetBundlesManager* bundles = AssetBundlesManager::Instance(world);
  if (bundles != nullptr && bundles->Need_to_update_asset_bundles())
    return ResolveLocalizedText(world, text_latest_asset_bundles) + ": " +
           std::to_string(bundles->Asset_bundles_to_update().size());
  return {};
}

void CanvasMainMenuPanelInformation::UpdatePanelInformation() {
  const std::string notice = UpdateNotice();
  // The notice's text doubles as the flag: an empty one hides the update panel and puts the logo
  // back. With the default values the logo moves up from y = 240 to 285 and shrinks from 1 to 0.85
  // when there is a notice.
  const bool updates = !notice.empty();
  if (engine::ui::RectTransform* logo = button_logo_rect_transform.Get()) {
    logo->Anchored_position(updates ? logo_position_for_updates : logo_position_without_updates);
    logo->Transform().Local_scale(updates ? logo_scale_for_updates : logo_scale_without_updates);
  }
  if (engine::ui::Text* text = text_field_latest_app_or_bundle_version.Get()) text->Content(notice);
  SetActiveIfChanged(ObjectOf(panel_update_rect_transform.Get()), updates);
}

void CanvasMainMenuPanelInformation::UpdateVersionAndLinks() {
  if (engine::ui::Text* text = text_field_current_app_version.Get()) text->Content(VersionLine());
  const std::pair<engine::ui::Button*, Link> links[] = {
      {button_site.Get(), Link::Site},
      {button_license_agreement.Get(), Link::License_agreement},
      {button_privacy_policy.Get(), Link::Privacy_policy},
      {button_write_to_developers.Get(), Link::Write_to_developers},
  };
  for (const auto& [button, link] : links) {
    // A button that could not open anything is not shown at all.
    SetActiveIfChanged(ObjectOf(button), engine::platform::IsOpenableUrl(LinkOf(link)));
  }
}

void CanvasMainMenuPanelInformation::OpenLink(Link link, engine::ui::Button* button) {
  ToggleInteractable(button);
  // Cleared before the link is looked up, so an empty link reports false and not the result of an
  // earlier click.
  last_link_opened_ = false;
  const std::string url = LinkOf(link);
  if (url.empty()) return;
  // A function set in open_url replaces the platform's opener entirely; its result is what
  // Last_link_opened reports.
  last_link_opened_ = open_url ? open_url(url) : engine::platform::OpenUrl(url);
  if (!last_link_opened_) engine::Log(engine::Severity::Warning, "The link could not be opened");
}

void CanvasMainMenuPanelInformation::OnClickWarning(engine::ui::Button* button) {
  ToggleInteractable(button);
  SetActiveIfChanged(ObjectOf(panel_warning_rect_transform.Get()), true);
}

void CanvasMainMenuPanelInformation::OnClickHideWarning(engine::ui::Button* button) {
  ToggleInteractable(button);
  SetActiveIfChanged(ObjectOf(panel_warning_rect_transform.Get()), false);
}

void CanvasMainMenuPanelInformation::OnClickGoToSite(engine::ui::Button* button) {
  OpenLink(Link::Site, button);
}

void CanvasMainMenuPanelInformation::OnClickReadLicenseAgreement(engine::ui::Button* button) {
  OpenLink(Link::License_agreement, button);
}

void CanvasMainMenuPanelInformation::OnClickReadPrivacyPolicy(engine::ui::Button* button) {
  OpenLink(Link::Privacy_policy, button);
}

void CanvasMainMenuPanelInformation::OnClickWriteToDevelopers(engine::ui::Button* button) {
  OpenLink(Link::Write_to_developers, button);
}

void CanvasMainMenuPanelInformation::OnClickHelpTheProject(engine::ui::Button* button) {
  ToggleInteractable(button);
}

void CanvasMainMenuPanelInformation::OnEnabled() {
  engine::World& world = World();
  UpdateVersionAndLinks();
  SetActiveIfChanged(ObjectOf(panel_warning_rect_transform.Get()), false);
  UpdatePanelInformation();
  // Forgetting the last fitted size makes FitContent set the scale again even if the page has the
  // same size as before.
  fitted_to_ = engine::Vec2(0.0f);
  FitContent();
  // The handlers capture this, so the subscriptions are kept in members for OnDisabled to end. A
  // change of the bundles or versions affects the notice alone.
  if (AssetBundlesManager* bundles = AssetBundlesManager::Instance(world))
    list_changed_ =
        bundles->On_asset_bundles_list_changed().Subscribe([this] { UpdatePanelInformation(); });
  if (auto* versions = ApplicationVersionsManager::Instance(world))
    versions_changed_ =
        versions->on_update_information_changed.Subscribe([this] { UpdatePanelInformation(); });
  // A new language changes the version line, the links and the notice, so this handler redraws
  // both parts.
  if (LocalizationManager* localization = LocalizationManager::Instance(world))
    language_changed_ = localization->Language_changed().Subscribe([this] {
      UpdateVersionAndLinks();
      UpdatePanelInformation();
    });
}

void CanvasMainMenuPanelInformation::FitContent() {
  engine::ui::RectTransform* content = content_rect_transform.Get();
  engine::ui::RectTransform* page = content != nullptr ? content->Parent_rect() : nullptr;
  if (page == nullptr || design_size.x <= 0.0f || design_size.y <= 0.0f) return;
  const engine::Vec2 size = page->Rect().Size();
  // A page without a size yet returns before fitted_to_ is set, so a later frame tries again. An
  // unchanged size also ends here, which keeps the call in each late update cheap.
  if (size == fitted_to_ || size.x <= 0.0f || size.y <= 0.0f) return;
  fitted_to_ = size;
  // The smallest ratio wins, so the content fits in both directions and keeps its proportions.
  // With the default design of 640 by 900, a page of 1280 by 1080 gives min(2, 1.2, 1.6) = 1.2,
  // and a page of 2000 by 2000 is held at 1.6.
  const float scale = std::min({size.x / design_size.x, size.y / design_size.y, max_content_scale});
  content->Transform().Local_scale(engine::Vec3(scale, scale, 1.0f));
}

// Catches a page that changes size while it is open, for example when the screen is turned.
void CanvasMainMenuPanelInformation::OnLateUpdate() { FitContent(); }

void CanvasMainMenuPanelInformation::OnDisabled() {
  list_changed_.Disconnect();
  versions_changed_.Disconnect();
  language_changed_.Disconnect();
}

}  // namespace orvant::velmora
