/*
 * Builds a complete element library on a temporary data folder and gives tests short helpers to
 * drive it. A test sets the mouse through Hold or Click, Frame carries that input through the
 * world, and the outcome shows in the opened list, the header texts, the dialog or the files on
 * disk. Catalogues go the same way as in the application: LoadCatalogue writes one to the device
 * folder and lets the content manager read it back. The world owns the objects behind the raw
 * pointers, so these are valid only as long as the LibraryWorld lives.
 */
#pragma once

// The element library as the main level sets it up, for logic tests: a 2400×1080 window
// with the UI and event systems, the localization, the fade, dialog and progress overlays,
// the content managers on a throw-away data folder (no catalogue fetched at start), models
// control with the Man as the current avatar, the assets manager's default catalogue, a
// header with its content panel, and a features panel with the buttons 1–4 turns of the
// Axel in a content button group. Frames are a tenth of a second.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "content/application_configuration.h"
#include "content/asset_bundles_manager.h"
#include "content/assets_manager.h"
#include "content/content_setup.h"
#include "content/downloading_manager.h"
#include "content/folders_manager.h"
#include "core/model_figure_skater_details.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "menu/button_content_control.h"
#include "menu/button_content_control_group.h"
#include "menu/content_buttons.h"
#include "model/models_control.h"
#include "presentation/localization_manager.h"
#include "ui/canvas_dialog.h"
#include "ui/canvas_header.h"
#include "ui/canvas_progress.h"
#include "ui/overlay_builder.h"
#include "ui/ui_building.h"

namespace orvant::velmora::testing {

namespace fs = std::filesystem;
namespace eui = ::velmora::engine::ui;

inline constexpr float kFrame = 0.1f;

// A folder under the temporary folder, removed with the object.
class LibraryFolder {
 public:
  LibraryFolder() {
    // mkdtemp replaces the six X characters in place, so the string must be writable. If it fails,
    // path_ stays empty and the destructor removes nothing.
    std::string pattern = (fs::temp_directory_path() / "velmora-library-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~LibraryFolder() {
    std::error_code ignored;
    // The overload with an error code does not report a failed removal by throwing, which in a
    // destructor would end the program.
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  // A copy would own the same folder, and the first one destroyed would remove it from under the
  // other.
  LibraryFolder(const LibraryFolder&) = delete;
  LibraryFolder& operator=(const LibraryFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete on return. An
  // existing file is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LibraryWorld {
 public:
  // The order fixes the indices used in the tests: buttons[i] stands for kFeatures[i], so
  // buttons[2] is the jump with 3 turns.
  static constexpr std::array<FigureSkatingFeature, 4> kFeatures{
      FigureSkatingFeature::Jump_1_Turn, FigureSkatingFeature::Jump_2_Turns,
      FigureSkatingFeature::Jump_3_Turns, FigureSkatingFeature::Jump_4_Turns};

  LibraryWorld() {
    world.Input().window_size = {2400, 1080};
    world.Input().mouse_present = true;
    engine::SceneObject* systems = world.CreateObject("UI Systems");
    systems->AddComponent<eui::UiSystem>();
    systems->AddComponent<eui::EventSystem>();
    localization = world.CreateObject("Localization")
                       ->AddComponent<modules::generic::LocalizationManager>(
                           std::string(VELMORA_SOURCE_DIR) + "/assets/localization");
    BuildFadeCanvas(world, false);
    dialog = BuildDialogCanvas(world);
    progress = BuildProgressCanvas(world);
    // Without this delay a finished download moves on at once, and waiting loops need fewer
    // frames.
    progress->progress_complete_delay = 0.0f;
    ContentSetupOptions options;
    options.check_on_start = false;
    content = SetUpContent(world, ApplicationConfiguration{}, folder.Path() / "device", options);
    models = world.CreateObject("Models Control")->AddComponent<ModelsControl>();
    // Entry builds its file names for the same avatar, so catalogue entries and buttons refer to
    // the same elements.
    models->Current_model_details()->Avatar(AvatarType::Man);
    world.CreateObject("Assets")->AddComponent<AssetsManager>();

    // The header bar with its content panel, on a canvas of its own above the menu.
    engine::SceneObject* header_canvas = ui_building::MakeCanvasObject(world, "Canvas Header", 10);
    header = modules::generic::BuildCanvasHeader(world, header_canvas, 0.1f);
    header_canvas->SetActive(true);

    canvas = ui_building::MakeCanvasObject(world, "Canvas Main Menu", 0);
    engine::SceneObject* row = ui_building::Box(world, "Panel Features", canvas, engine::Vec2(0.5f),
                                                engine::Vec2(2000.0f, 500.0f));
    group = AddContentButtonGroup(*row);
    const char* digits[] = {"1", "2", "3", "4"};
    for (std::size_t i = 0; i < kFeatures.size(); ++i) {
      ContentButtonSpec spec;
      spec.action = FigureSkatingAction::Axel;
      spec.feature = kFeatures[i];
      spec.digit = digits[i];
      spec.description = {"library.download"};
      // The callback keeps a pointer to this object, so the object must stay where it was built.
      // The folder member, which cannot be copied, rules out copies and moves.
      ButtonContentControl* button = BuildContentButton(
          world, *row, *group, spec,
          [this](const ModelFigureSkaterDetails& details) { opened.push_back(details.Feature()); });
      // The centres come to -750, -250, 250 and 750, evenly spread over the 2000 wide row with
      // free space between them for presses beside the buttons.
      ui_building::Rect(&button->Object())
          .Anchored_position(engine::Vec2(-750.0f + 500.0f * static_cast<float>(i), 0.0f));
      buttons.push_back(button);
    }
    // The canvas is activated once its buttons are in place, and two frames then run before the
    // test begins.
    canvas->SetActive(true);
    Frames(2);
  }

  void Frame() {
    // Input set before the call is seen by this frame. BeginFrame comes afterwards to ready the
    // input for the next one, so swapping the two could lose a press.
    world.Frame(kFrame);
    world.Input().BeginFrame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // The mouse over the middle of a button's circle.
  void PointAt(const ButtonContentControl& button) {
    auto* rect = button.Image_circle()->Object().GetComponent<eui::RectTransform>();
    const auto corners = rect->GetWorldCorners();
    // Corners 0 and 2 are opposite, so their mean is the centre whatever the circle's size.
    const engine::Vec2 centre =
        (engine::Vec2(corners[0].x, corners[0].y) + engine::Vec2(corners[2].x, corners[2].y)) *
        0.5f;
    // World y grows upwards and mouse y downwards: a centre at 700 becomes 380. The 1080 must
    // match the window height set in the constructor.
    world.Input().mouse_position = {centre.x, static_cast<float>(1080) - centre.y};
  }
  // Left button down for `frames` frames over the button, then up.
  void Hold(const ButtonContentControl& button, int frames,
            engine::MouseButton which = engine::MouseButton::Left) {
    PointAt(button);
    world.Input().SetMouseButton(which, true);
    // This frame delivers the press and counts as well, so the button is down for one frame more
    // than asked: 18 gives 19 frames, or 1.9 s.
    Frame();
    for (int i = 0; i < frames; ++i) Frame();
    world.Input().SetMouseButton(which, false);
    Frame();
    Frame();  // the release's follow-up runs a frame later
  }
  void Click(const ButtonContentControl& button) { Hold(button, 0); }

  fs::path Device(const std::string& name) const {
    // The folder names below the device root must match those the content managers use, or files
    // written by a test would go unnoticed.
    return folder.Path() / "device" / "AssetBundles" / name;
  }
  fs::path Strip(const std::string& name) const {
    return folder.Path() / "device" / "Sliders" / name;
  }
  // The catalogue's device copy read in, as after a start without a server.
  void LoadCatalogue(const AssetBundlesInfoCollector& catalogue) {
    const fs::path path = content.asset_bundles->Catalogue_device_path();
    fs::create_directories(path.parent_path());
    catalogue.SerializeAssetBundlesToJson(path);
    ASSERT_TRUE(fs::exists(path));
    content.asset_bundles->CheckForLatestAssetBundles(false, false);
    // Waits at most 50 frames for the check to finish. A failed assertion here returns from this
    // helper only, and the calling test goes on.
    for (int i = 0; i < 50 && content.asset_bundles->Asset_bundles_are_checking(); ++i) Frame();
    ASSERT_FALSE(content.asset_bundles->Asset_bundles_are_checking());
    // Comparing the counts catches a catalogue that was written but not read back in full.
    ASSERT_EQ(content.asset_bundles->All_asset_bundles_info_collector().Asset_bundle_files().size(),
              catalogue.Asset_bundle_files().size());
  }
  AssetBundleFileInfo Entry(FigureSkatingFeature feature, int64_t length) const {
    AssetBundleFileInfo info;
    const AssetBundlesGeneration& generation =
        *content.asset_bundles->Current_asset_bundle_generation();
    // The name comes from the generation in use, so it equals the one the manager looks for. The
    // length is in bytes.
    info.Filename = generation.GetAssetBundleZipFilename(AvatarType::Man, FigureSkatingAction::Axel,
                                                         feature, FigureSkatingOption::None);
    info.Length = length;
    info.Avatar_type = AvatarType::Man;
    info.Action = FigureSkatingAction::Axel;
    info.Feature = feature;
    info.Spin = FigureSkatingSpin::Counterclockwise;
    return info;
  }
  std::string HeaderDownload() const { return header->Text_content_download()->Content(); }
  std::string HeaderDelete() const { return header->Text_content_delete()->Content(); }
  bool HeaderPanelShown() const { return header->Panel_content_control()->Active_self(); }
  // Presses the dialog's first (0) or second (1) button.
  void Answer(int button) {
    // Without a dialog the helper fails and returns before touching its buttons, but the calling
    // test continues.
    ASSERT_TRUE(dialog->Is_active());
    dialog->action_images[static_cast<std::size_t>(button)]
        ->GetComponentInChildren<eui::Button>(true)
        ->Press();
  }
  std::string DialogMessage() const { return dialog->message_text->Content(); }

  // Declared first and so destroyed last: the world and the managers in it are gone before their
  // files are removed.
  LibraryFolder folder;
  engine::World world;
  // Declared after the world it refers to, so the scope ends before the world is destroyed.
  engine::World::Scope scope{world};
  modules::generic::LocalizationManager* localization = nullptr;
  modules::generic::CanvasDialog* dialog = nullptr;
  CanvasProgress* progress = nullptr;
  ContentSetup content;
  ModelsControl* models = nullptr;
  modules::generic::CanvasHeader* header = nullptr;
  engine::SceneObject* canvas = nullptr;
  ButtonContentControlGroup* group = nullptr;
  std::vector<ButtonContentControl*> buttons;
  std::vector<FigureSkatingFeature> opened;
};

}  // namespace orvant::velmora::testing
