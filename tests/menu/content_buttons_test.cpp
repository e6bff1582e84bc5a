// The element library's buttons: presence, the long press and right click into and
// out of management mode, the sizes in the header, and the download and deletion of
// the checked elements.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/assets_instantiate_control.h"
#include "content/assets_manager.h"
#include "content/files_manager.h"
#include "content/folders_manager.h"
#include "engine/core/input.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "menu/button_content_control.h"
#include "menu/button_content_control_group.h"
#include "tests/menu/library_test_world.h"
#include "tests/tools/server/server_test_support.h"
#include "ui/rotation_control.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;
namespace eui = ::velmora::engine::ui;
using testing::LibraryWorld;
using testing::WriteBytes;

constexpr auto kActive = ContentControlMode::Active;
constexpr auto kInactive = ContentControlMode::Inactive;

// The formatter drops digits instead of rounding them: 3.45 shows as 3.4, and 9.99 as 9.9, where
// rounding would give 10.0. Exactly zero loses its decimal, but a small size such as 0.05 keeps it
// and shows 0.0.
TEST(ContentMegabytes, WholeAboveTenOrAtZeroElseOneCutDecimal) {
  struct Case {
    float megabytes;
    const char* shown;
  };
  // The limit itself belongs to the one-decimal side: 10.0 shows as 10.0, while 10.01 is above it
  // and shows as 10.
  const Case cases[] = {{12.34f, "12"}, {3.45f, "3.4"}, {0.0f, "0"},    {10.0f, "10.0"},
                        {10.01f, "10"}, {9.99f, "9.9"}, {0.05f, "0.0"}, {1234.5f, "1234"}};
  for (const Case& c : cases) EXPECT_EQ(FormatMegabytes(c.megabytes), c.shown) << c.megabytes;
  // This variant keeps the decimal above ten as well, so 12.34 gives 12.3 where FormatMegabytes
  // gives 12.
  EXPECT_EQ(FormatMegabytesOneDecimal(12.34f), "12.3");
}

TEST(ContentButtons, AbsentContentIsFadedPresentContentIsNot) {
  LibraryWorld library;
  WriteBytes(library.Device("Man AXEL 2 Turns.zip"), "archive");
  // The buttons were built before the archive was written, so the group has to look at the device
  // again. The file holds plain text, so presence here does not depend on a readable archive.
  library.group->UpdateButtons();
  // The expected alpha is read from the button itself, so a change to the faded look does not
  // break the test.
  const float faded = library.buttons[0]->unloaded_content_alpha.a;
  EXPECT_FLOAT_EQ(library.buttons[0]->Image_circle()->Color().a, faded);
  EXPECT_FLOAT_EQ(library.buttons[0]->Text_digit()->Color().a, faded);
  EXPECT_FLOAT_EQ(library.buttons[1]->Image_circle()->Color().a, 1.0f);
  EXPECT_FLOAT_EQ(library.buttons[1]->Text_digit()->Color().a, 1.0f);
  EXPECT_EQ(library.buttons[1]->Text_digit()->Content(), "2");
  EXPECT_FALSE(library.buttons[1]->Button_unchecked_element()->Active_self())
      << "no check boxes in normal mode";
}

TEST(ContentButtons, ShortClickOpensTheElementAndLeavesTheModeAlone) {
  LibraryWorld library;
  // The press ends just short of the two seconds that switch the mode, so it still has to count as
  // a click.
  library.Hold(*library.buttons[2], 18);  // 1.9 s down
  library.Frames(3);                      // the pressed look, then the click
  EXPECT_EQ(library.group->Content_control_mode(), kInactive);
  // This has to stop the test on failure, because the next line reads the first entry.
  ASSERT_EQ(library.opened.size(), 1u);
  EXPECT_EQ(library.opened[0], FigureSkatingFeature::Jump_3_Turns);
}

TEST(ContentButtons, PressOfTwoSecondsTogglesOnceAndItsReleaseOpensNothing) {
  LibraryWorld library;
  // The hold runs well past the threshold while the button stays down, so a switch that fired
  // again during the same press could put the group back into normal mode.
  library.Hold(*library.buttons[0], 30);  // 3 s: one switch at 2 s, none after
  library.Frames(3);
  EXPECT_EQ(library.group->Content_control_mode(), kActive);
  EXPECT_TRUE(library.opened.empty()) << "the release of the long press opened the element";
  EXPECT_TRUE(library.HeaderPanelShown());
  // The mode belongs to the group: all four buttons must follow, not just the one that was
  // pressed.
  for (const ButtonContentControl* button : library.buttons) {
    EXPECT_EQ(button->Content_control_mode(), kActive);
    EXPECT_TRUE(button->Is_active());
    EXPECT_TRUE(button->Button_unchecked_element()->Active_self());
  }

  // In management mode a click checks instead of opening.
  library.Click(*library.buttons[1]);
  EXPECT_TRUE(library.buttons[1]->Is_checked());
  EXPECT_TRUE(library.buttons[1]->Button_checked_element()->Active_self());
  // A second click on the same button takes the check back, so the check state toggles.
  library.Click(*library.buttons[1]);
  EXPECT_FALSE(library.buttons[1]->Is_checked());
  EXPECT_TRUE(library.opened.empty());

  // Another long press leaves; every button opens again afterwards.
  library.Hold(*library.buttons[3], 20);
  // The hold comes to 2.1 s, just past the threshold. The extra frames give a late click time to
  // reach the opened list before it is checked for being empty.
  library.Frames(3);
  EXPECT_EQ(library.group->Content_control_mode(), kInactive);
  EXPECT_FALSE(library.HeaderPanelShown());
  EXPECT_TRUE(library.opened.empty());
  // Suppressing the click after a long press must end with that press. If it lingered, this click
  // would be swallowed and nothing would open.
  library.Click(*library.buttons[0]);
  library.Frames(3);
  ASSERT_EQ(library.opened.size(), 1u);
  EXPECT_EQ(library.opened[0], FigureSkatingFeature::Jump_1_Turn);
}

TEST(ContentButtons, RightClickEntersManagementModeAtOnce) {
  LibraryWorld library;
  // With no extra frames the right button is down for a single frame, far below two seconds, so
  // the switch cannot come from the long press.
  library.Hold(*library.buttons[1], 0, ::velmora::engine::MouseButton::Right);
  EXPECT_EQ(library.group->Content_control_mode(), kActive);
  // The click goes to the button that took the right click, where leftover press state would show
  // first.
  library.Click(*library.buttons[1]);
  EXPECT_TRUE(library.buttons[1]->Is_checked()) << "the buttons answer right after";
  EXPECT_TRUE(library.opened.empty());
}

TEST(ContentButtons, PressOnTheGroupsOwnAreaLeavesManagementMode) {
  LibraryWorld library;
  library.group->ActivateContentControl();
  // The x of 1200 is the middle of the 2400 wide window, halfway between the second and third
  // buttons, so the press lands on the row and not on a button.
  library.world.Input().mouse_position = {1200.0f, 300.0f};  // inside the row, between buttons
  library.world.Input().SetMouseButton(::velmora::engine::MouseButton::Left, true);
  // The left button is still down here: the press alone has to leave the mode, without waiting for
  // the release.
  library.Frame();
  EXPECT_EQ(library.group->Content_control_mode(), kInactive);
}

TEST(ContentButtons, WithoutCatalogueEverySizeIsZero) {
  LibraryWorld library;
  // One element is present and the other absent, so both the delete and the download totals are
  // exercised without any known size.
  WriteBytes(library.Device("Man AXEL 2 Turns.zip"), "archive");
  library.group->ActivateContentControl();
  library.buttons[0]->OnClickCheckbox();
  library.buttons[1]->OnClickCheckbox();
  // Zero reads differently in the two places: the header shows a bare 0, the buttons show 0.0.
  EXPECT_EQ(library.HeaderDownload(), "Download elements: 0 MB");
  EXPECT_EQ(library.HeaderDelete(), "Delete elements: 0 MB");
  EXPECT_EQ(library.buttons[0]->Text_download()->Content(), "Download: 0.0 MB");
  EXPECT_EQ(library.buttons[1]->Text_delete()->Content(), "Free: 0.0 MB");
  // An absent element has nothing to free, so its delete label stays off even though it is
  // checked.
  EXPECT_FALSE(library.buttons[0]->Text_delete()->Object().Active_self());
}

TEST(ContentButtons, CheckedSizesAddUpInTheHeader) {
  LibraryWorld library;
  AssetBundlesInfoCollector catalogue;
  // Lengths are in bytes and a megabyte counts as 1,000,000 of them, so 3,450,000 is 3.45 MB.
  catalogue.Asset_bundle_files_list = {
      library.Entry(FigureSkatingFeature::Jump_1_Turn, 8'000'000),
      library.Entry(FigureSkatingFeature::Jump_2_Turns, 3'450'000),
      library.Entry(FigureSkatingFeature::Jump_3_Turns, 4'340'000),
      library.Entry(FigureSkatingFeature::Jump_4_Turns, 1'000'000)};
  library.LoadCatalogue(catalogue);
  WriteBytes(library.Device("Man AXEL 2 Turns.zip"), "archive");
  library.group->ActivateContentControl();
  // Elements 0 and 2 are absent and go to the download total, 8.0 + 4.34 = 12.34. Element 1 is on
  // the device and goes to the delete total, 3.45.
  for (int i : {0, 1, 2}) library.buttons[static_cast<std::size_t>(i)]->OnClickCheckbox();
  EXPECT_FLOAT_EQ(library.group->Total_size_download(), 12.34f);
  // The total of 12.34 is above ten and loses its decimals, while the 3.45 to delete keeps one cut
  // decimal.
  EXPECT_EQ(library.HeaderDownload(), "Download elements: 12 MB");
  EXPECT_EQ(library.HeaderDelete(), "Delete elements: 3.4 MB");
  EXPECT_EQ(library.buttons[0]->Text_download()->Content(), "Download: 8.0 MB");
  EXPECT_EQ(library.buttons[1]->Text_delete()->Content(), "Free: 3.4 MB");
  EXPECT_FALSE(library.buttons[3]->Text_download()->Object().Active_self()) << "not checked";

  // Leaving the mode has to clear the totals and the checks, or the next visit would start with an
  // old selection.
  library.group->DeactivateContentControl(true);
  EXPECT_FALSE(library.HeaderPanelShown());
  EXPECT_EQ(library.HeaderDownload(), "Download elements") << "the bare caption again";
  EXPECT_FALSE(library.buttons[0]->Is_checked());
}

// Names as the content server publishes them: mixed case, the strip beside the archive
// named after the element.
TEST(ContentButtons, DeleteRemovesArchivesBundlesAndStripsOfCheckedPresentElementsOnly) {
  LibraryWorld library;
  // Both elements get the same three files, so the unchecked one shows whether deletion reaches
  // too far. Archive and bundle share a folder, and the strip lies in another.
  for (const char* name : {"Man AXEL 1 Turn", "Man AXEL 3 Turns"}) {
    WriteBytes(library.Device(std::string(name) + ".zip"), "archive");
    WriteBytes(library.Device(name), "bundle");
    WriteBytes(library.Strip(std::string(name) + ".jpg"), "strip");
  }
  library.group->ActivateContentControl();
  library.buttons[0]->OnClickCheckbox();  // present
  library.buttons[1]->OnClickCheckbox();  // not on the device: not counted
  // Axel 3 stays unchecked.

  library.group->DeleteAllElements(AvatarType::Man);
  ASSERT_TRUE(library.dialog->Is_active());
  // No catalogue is loaded, so the size reads 0 although the files exist. The count comes from the
  // checked elements found on the device: two are checked, one is there.
  EXPECT_NE(library.DialogMessage().find("0 MB."), std::string::npos) << library.DialogMessage();
  EXPECT_NE(library.DialogMessage().find("Delete elements: 1"), std::string::npos);

  library.Answer(1);  // cancel: nothing goes
  EXPECT_TRUE(fs::exists(library.Device("Man AXEL 1 Turn.zip")));
  // Cancelling leaves management mode too, so the block below has to enter it and check the
  // elements again before the second attempt.
  EXPECT_EQ(library.group->Content_control_mode(), kInactive);

  library.group->ActivateContentControl();
  library.buttons[0]->OnClickCheckbox();
  library.buttons[1]->OnClickCheckbox();
  library.group->DeleteAllElements(AvatarType::Man);
  // The first dialog button confirms. The files are expected to be gone on return, with no frame
  // run in between.
  library.Answer(0);
  EXPECT_FALSE(fs::exists(library.Device("Man AXEL 1 Turn.zip")));
  EXPECT_FALSE(fs::exists(library.Device("Man AXEL 1 Turn")));
  EXPECT_FALSE(fs::exists(library.Strip("Man AXEL 1 Turn.jpg")));
  EXPECT_TRUE(fs::exists(library.Device("Man AXEL 3 Turns.zip")));
  EXPECT_TRUE(fs::exists(library.Strip("Man AXEL 3 Turns.jpg")));
  EXPECT_EQ(library.group->Content_control_mode(), kInactive);
  EXPECT_FLOAT_EQ(library.buttons[0]->Image_circle()->Color().a,
                  library.buttons[0]->unloaded_content_alpha.a)
      << "the button shows the element gone";
}

TEST(ContentButtons, HeaderLabelsAskAboutTheCheckedElementsOfTheCurrentAvatar) {
  LibraryWorld library;
  WriteBytes(library.Device("Man AXEL 1 Turn.zip"), "archive");
  library.group->ActivateContentControl();
  library.buttons[0]->OnClickCheckbox();
  library.buttons[1]->OnClickCheckbox();
  // The header labels are images with a button on the same object. Pressing that button runs the
  // group's handler, and the avatar comes from the current model instead of an argument.
  auto* download = library.header->image_area_download->Object().GetComponent<eui::Button>();
  auto* remove = library.header->image_area_delete->Object().GetComponent<eui::Button>();
  ASSERT_NE(download, nullptr);
  ASSERT_NE(remove, nullptr);

  remove->Press();
  ASSERT_TRUE(library.dialog->Is_active());
  EXPECT_NE(library.DialogMessage().find("Delete elements: 1"), std::string::npos);
  // Declining also drops the mode and its checks, which is why both are set up again for the
  // download below.
  library.Answer(1);
  EXPECT_TRUE(fs::exists(library.Device("Man AXEL 1 Turn.zip")));

  // Only the two-turn element is listed, with 2,000,000 bytes, so the question must read 2.0 MB
  // for one element.
  AssetBundlesInfoCollector catalogue;
  catalogue.Asset_bundle_files_list = {
      library.Entry(FigureSkatingFeature::Jump_2_Turns, 2'000'000)};
  library.LoadCatalogue(catalogue);
  library.group->ActivateContentControl();
  library.buttons[1]->OnClickCheckbox();
  download->Press();
  // The download question is expected after a frame, whereas the delete question above is up as
  // soon as the label is pressed.
  library.Frame();
  ASSERT_TRUE(library.dialog->Is_active());
  EXPECT_NE(library.DialogMessage().find("2.0 MB.\nDownload elements: 1"), std::string::npos)
      << library.DialogMessage();
  library.Answer(1);
  library.Frames(3);
  EXPECT_EQ(library.group->Content_control_mode(), kInactive) << "declining leaves the mode";
}

TEST(ContentButtons, DeleteWithNothingOnTheDeviceAsksNothing) {
  LibraryWorld library;
  library.group->ActivateContentControl();
  // The checked element is absent, so the number to delete is zero. No question appears and
  // management mode stays on.
  library.buttons[2]->OnClickCheckbox();
  library.group->DeleteAllElements(AvatarType::Man);
  EXPECT_FALSE(library.dialog->Is_active());
  EXPECT_EQ(library.group->Content_control_mode(), kActive);
}

// The content server in process serving `archives` of the Axel (by turns) to the library's
// content managers, with their catalogue on the device.
class ServedArchives {
 public:
  // Publishes the archives, loads the catalogue and only then points the managers at the server.
  // The catalogue thus comes from its copy on the device, and the server is needed just for the
  // archives. The library must outlive this object's construction and have its content managers
  // set up.
  ServedArchives(LibraryWorld& library,
                 const std::vector<std::pair<FigureSkatingFeature, std::string>>& archives) {
    const AssetBundlesGeneration& generation =
        *library.content.asset_bundles->Current_asset_bundle_generation();
    // The folder is built from the managers' own generation and platform, so the paths they
    // request match the files written here.
    const fs::path folder = remote_.Path() / generation.GetAssetBundlesRemoteFolder(
                                                 library.content.asset_bundles->Platform_folder());
    AssetBundlesInfoCollector catalogue;
    for (const auto& [feature, bytes] : archives) {
      // The listed length is the size of the bytes served, so the sizes in the dialogs follow from
      // the test's own data.
      AssetBundleFileInfo info = library.Entry(feature, static_cast<int64_t>(bytes.size()));
      WriteBytes(folder / info.Filename, bytes);
      catalogue.Asset_bundle_files_list.push_back(info);
    }
    // The temporary folder is created for its owner alone. This opens it to reading and traversal
    // by group and others, while writing stays with the owner.
    fs::permissions(remote_.Path(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
    library.LoadCatalogue(catalogue);
    ::velmora::server::ServerOptions options;
    options.root = remote_.Path().string();
    server_ = std::make_unique<::velmora::server::testing::ServerThread>(options);
    ProtectedRemoteLocationData location;
    location.URL = ProtectedText::Protect(server_->Url(""));
    library.content.asset_bundles->remote_content_locations = {location};
    // Fixes the reported network, so the downloads do not depend on the connection of the machine
    // running the tests.
    library.content.downloads->reachability.Override(
        ::velmora::engine::platform::NetworkReachability::Via_local_area_network);
  }
  bool Running() const { return server_->Running(); }

 private:
  // Declared before the server, so it is destroyed after it and the served folder stays in place
  // for the server's whole life.
  testing::LibraryFolder remote_;
  std::unique_ptr<::velmora::server::testing::ServerThread> server_;
};

TEST(ContentButtons, DownloadFetchesTheCheckedMissingArchivesWithProgress) {
  LibraryWorld library;
  const std::string bytes = ::velmora::server::testing::PatternBytes(300'000);
  ServedArchives served(library, {{FigureSkatingFeature::Jump_3_Turns, bytes},
                                  {FigureSkatingFeature::Jump_4_Turns, std::string(500'000, 'x')}});
  ASSERT_TRUE(served.Running());
  // These bytes differ from the 500,000 served for the same element, so fetching it again would
  // show in the comparison at the end.
  WriteBytes(library.Device("Man AXEL 4 Turns.zip"), "already here");

  library.group->ActivateContentControl();
  library.buttons[2]->OnClickCheckbox();
  library.buttons[3]->OnClickCheckbox();  // present: not fetched again
  library.group->DownloadAllElements(AvatarType::Man);
  library.Frame();
  ASSERT_TRUE(library.dialog->Is_active());
  // Just the missing archive counts: 300,000 bytes are 0.3 MB. Counting the present one too would
  // give 0.8 MB for two elements.
  EXPECT_NE(library.DialogMessage().find("0.3 MB."), std::string::npos) << library.DialogMessage();
  EXPECT_NE(library.DialogMessage().find("Download elements: 1"), std::string::npos);
  library.Answer(0);

  bool progress_seen = false;
  // Runs until the closing notice appears, for at most 600 frames. The progress overlay is gone by
  // the end, so its appearance is recorded along the way.
  for (int i = 0; i < 600 && !library.dialog->Is_active(); ++i) {
    library.Frame();
    progress_seen = progress_seen || library.progress->Is_active();
  }
  EXPECT_TRUE(progress_seen);
  ASSERT_TRUE(library.dialog->Is_active()) << "the downloaded notice";
  EXPECT_NE(library.DialogMessage().find("downloaded"), std::string::npos);
  EXPECT_EQ(library.group->Content_control_mode(), kInactive);
  library.Answer(0);
  library.Frames(3);
  EXPECT_FALSE(library.dialog->Is_active());
  EXPECT_EQ(testing::ReadBytes(library.Device("Man AXEL 3 Turns.zip")), bytes);
  EXPECT_EQ(testing::ReadBytes(library.Device("Man AXEL 4 Turns.zip")), "already here");
  // The test makes no UpdateButtons call, so the finished download itself has to refresh the
  // button's look.
  EXPECT_FLOAT_EQ(library.buttons[2]->Image_circle()->Color().a, 1.0f);
}

// Opening an element from the menu downloads its archive without a progress overlay: its
// button shows the download instead, and only its own button.
TEST(ContentButtons, TurnsWhileItsElementDownloadsForTheOpeningAndStopsAfter) {
  LibraryWorld library;
  // The archive is large enough to take a while: the download must still be running at the end of
  // some frame, or the loop below could not see the circle turn.
  ServedArchives served(library, {{FigureSkatingFeature::Jump_3_Turns,
                                   ::velmora::server::testing::PatternBytes(2'000'000)}});
  ASSERT_TRUE(served.Running());
  auto* opening =
      library.world.CreateObject("Instantiation")->AddComponent<AssetsInstantiateControl>();
  // The current model has to name the same jump as the element being opened. Its avatar was
  // already set to Man by the library.
  ModelFigureSkaterDetails* chosen = library.models->Current_model_details();
  chosen->Action(FigureSkatingAction::Axel);
  chosen->Feature(FigureSkatingFeature::Jump_3_Turns);
  ModelElement* element =
      AssetsManager::Instance(library.world)
          ->GetModelElement(AvatarType::Man, FigureSkatingAction::Axel,
                            FigureSkatingFeature::Jump_3_Turns, FigureSkatingOption::None);
  ASSERT_NE(element, nullptr);
  ASSERT_TRUE(opening->CheckAssetBundleAndInstantiate(
      element, library.buttons[2]->Element_details(), nullptr, false, false));
  for (int i = 0; i < 50 && !library.dialog->Is_active(); ++i) library.Frame();
  library.Answer(0);  // download it

  const ButtonContentControl& mine = *library.buttons[2];
  bool turned = false;
  bool digit_hidden = false;
  bool other_turned = false;
  // The turning circle and the hidden digit are passing states, so each frame is sampled and a
  // flag stays set once seen.
  for (int i = 0; i < 600 && opening->Is_instantiating(); ++i) {
    library.Frame();
    turned = turned || mine.circle_rotation->Enabled();
    digit_hidden = digit_hidden || !mine.Text_digit()->Object().Active_self();
    other_turned = other_turned || library.buttons[1]->circle_rotation->Enabled();
    // An unanswered dialog could hold up the opening. The test is about the download and its
    // button, and does not require the opening itself to succeed.
    if (library.dialog->Is_active()) library.Answer(0);  // whatever the opening reports next
  }
  EXPECT_TRUE(fs::exists(library.Device("Man AXEL 3 Turns.zip")));
  EXPECT_TRUE(turned);
  EXPECT_TRUE(digit_hidden);
  EXPECT_FALSE(other_turned);
  // The button gets two frames to return to rest after the opening ends.
  library.Frames(2);
  EXPECT_FALSE(mine.circle_rotation->Enabled());
  EXPECT_TRUE(mine.Text_digit()->Object().Active_self());
  EXPECT_FALSE(mine.Image_download()->Object().Active_self());
  EXPECT_FLOAT_EQ(mine.Image_circle()->Color().a, 1.0f) << "present now";
}

}  // namespace
}  // namespace orvant::velmora
