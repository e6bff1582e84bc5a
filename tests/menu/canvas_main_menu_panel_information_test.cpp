// The information page: the version line, the update notice with the logo's place, and
// the link buttons of the current language.

#include "menu/canvas_main_menu_panel_information.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application_manager.h"
#include "content/application_versions_manager.h"
#include "core/system_language.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "menu/content_buttons.h"
#include "presentation/language_features.h"
#include "tests/menu/library_test_world.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;
using modules::generic::LanguageFeatures;
using modules::generic::SystemLanguage;
using testing::LibraryWorld;

// Builds the page on the library world's canvas and collects the links it asks for instead of
// opening them. The accessors read what the page displays, so the tests judge texts, places and
// switches rather than the page's inner state.
class InformationPage : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::SceneObject* page = ui_building::Stretch(library.world, "Page", library.canvas);
    info = BuildPanelInformation(library.world, *page);
    // Replaces the real opener, so a press leaves its link in `opened`. The string is copied
    // because the page passes only a view.
    info->open_url = [this](std::string_view url) {
      opened.emplace_back(url);
      return true;
    };
    library.Frame();
  }
  std::string Version() const { return info->text_field_current_app_version->Content(); }
  bool UpdateShown() const { return info->panel_update_rect_transform->Object().Active_self(); }
  std::string Notice() const { return info->text_field_latest_app_or_bundle_version->Content(); }
  engine::Vec2 LogoPlace() const { return info->button_logo_rect_transform->Anchored_position(); }
  float LogoScale() const { return info->button_logo_rect_transform->Transform().Local_scale().x; }

  LibraryWorld library;
  // Borrowed: the component lives in library.world and is valid only as long as that is.
  CanvasMainMenuPanelInformation* info = nullptr;
  std::vector<std::string> opened;
};

TEST_F(InformationPage, VersionLineNamesTheDateOnlyWhenTheBuildGivesOne) {
  EXPECT_EQ(Version(), "Version 0.1.0");
  auto* application = library.world.CreateObject("Application")->AddComponent<ApplicationManager>();
  application->assembly_date = "25.12.2026";
  // The date is a plain field and announces nothing, so the page is asked to read it again. The
  // language change below needs no such call.
  info->UpdateVersionAndLinks();
  EXPECT_EQ(Version(), "Version 0.1.0 of 25.12.2026");
  library.localization->Current_language(SystemLanguage::Russian);
  EXPECT_EQ(Version(), "Версия 0.1.0 от 25.12.2026") << "follows the language";
}

TEST_F(InformationPage, UpdateNoticeMovesTheLogoAndNamesWhatIsNew) {
  EXPECT_FALSE(UpdateShown());
  EXPECT_EQ(LogoPlace(), engine::Vec2(0.0f, 240.0f));
  EXPECT_FLOAT_EQ(LogoScale(), 1.0f);

  // An archive on the device whose size differs from the catalogue's.
  testing::WriteBytes(library.Device("Man AXEL 2 Turns.zip"), "old");
  AssetBundlesInfoCollector catalogue;
  // The file written above holds 3 bytes and the catalogue says 1000, so this one element counts
  // as outdated.
  catalogue.Asset_bundle_files_list = {library.Entry(FigureSkatingFeature::Jump_2_Turns, 1000)};
  library.LoadCatalogue(catalogue);
  library.content.asset_bundles->MakeLatestAssetBundlesListToUpdate();
  // No frame runs and the page is not called: making the list must by itself switch the notice on.
  EXPECT_TRUE(UpdateShown());
  EXPECT_EQ(Notice(), "Updated elements are available: 1");
  // The logo gives way to the notice by moving up 45 units, from 240 to 285, and shrinking to
  // 0.85.
  EXPECT_EQ(LogoPlace(), engine::Vec2(0.0f, 285.0f));
  EXPECT_FLOAT_EQ(LogoScale(), 0.85f);

  // A newer application comes first.
  auto* versions =
      library.world.CreateObject("Versions")->AddComponent<ApplicationVersionsManager>();
  // The version manager did not exist when the page was first shown, so the page is hidden and
  // shown once more to find it.
  info->Object().SetActive(false);
  info->Object().SetActive(true);  // subscribes to the version check when shown
  // The flag is set before the event is raised, so whoever reads it on the event finds the new
  // value.
  versions->Need_to_update_application(true);
  versions->on_update_information_changed.Invoke();
  // The outdated archive is still on the device, so both reasons for a notice hold and the text
  // shows which one wins.
  EXPECT_EQ(Notice(), "A new version of Velmora is available.");

  versions->Need_to_update_application(false);
  // Both reasons must go before the notice can. The catalogue still lists the element, but with no
  // file on the device there is nothing to update.
  fs::remove(library.Device("Man AXEL 2 Turns.zip"));
  library.content.asset_bundles->MakeLatestAssetBundlesListToUpdate();
  versions->on_update_information_changed.Invoke();
  EXPECT_FALSE(UpdateShown());
  EXPECT_EQ(LogoPlace(), engine::Vec2(0.0f, 240.0f));
}

TEST_F(InformationPage, LinkButtonsOpenTheCurrentLanguagesLinksAndHideWithoutOne) {
  LanguageFeatures english;
  english.Language = SystemLanguage::English;
  english.Localized_in_the_project = true;
  english.Url_site_main_page = "https://example.org/en";
  english.Url_license_agreement_page = "https://example.org/en/licence";
  english.Url_privacy_policy_page = "https://example.org/en/privacy";
  english.Url_write_to_developer = "mailto:team@example.org";
  // Starts as a copy, so whatever is not overwritten below, such as the licence page, stays the
  // same as in English.
  LanguageFeatures german = english;
  german.Language = SystemLanguage::German;
  german.Url_site_main_page = "https://example.org/de";
  german.Url_privacy_policy_page = "";
  german.Url_write_to_developer = "javascript:alert(1)";  // nothing a button may open
  library.localization->Language_features({english, german});
  library.localization->Current_language(SystemLanguage::English);

  for (auto* button : {info->button_site.Get(), info->button_license_agreement.Get(),
                       info->button_privacy_policy.Get(), info->button_write_to_developers.Get()})
    EXPECT_TRUE(button->Object().Active_self());
  info->button_site->Press();
  info->button_write_to_developers->Press();
  // Comparing the whole list also checks the order and that each press opened its link exactly
  // once.
  EXPECT_EQ(opened,
            (std::vector<std::string>{"https://example.org/en", "mailto:team@example.org"}));

  // The change of language alone has to refresh the buttons; the page is not called.
  library.localization->Current_language(SystemLanguage::German);
  EXPECT_TRUE(info->button_site->Object().Active_self());
  EXPECT_FALSE(info->button_privacy_policy->Object().Active_self());
  // A link is set here, but not of a kind the page opens, so the button is hidden instead of being
  // left to do nothing.
  EXPECT_FALSE(info->button_write_to_developers->Object().Active_self());
  info->button_site->Press();
  EXPECT_EQ(opened.back(), "https://example.org/de");
}

TEST_F(InformationPage, WarningShowsOnItsButtonAndClosesOnAClick) {
  auto& warning = info->panel_warning_rect_transform->Object();
  EXPECT_FALSE(warning.Active_self());
  info->button_warning->Press();
  EXPECT_TRUE(warning.Active_self());
  // The panel carries a button itself, so a click on the panel closes it.
  warning.GetComponent<::velmora::engine::ui::Button>()->Press();
  EXPECT_FALSE(warning.Active_self());
}

}  // namespace
}  // namespace orvant::velmora
