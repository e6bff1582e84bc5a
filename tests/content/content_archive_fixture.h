#pragma once

// A main-level World for opening elements from real archives: the render
// system on the null renderer, settings, palettes, the content manager, models
// control, the bundle loader over a temporary data folder, the instantiation
// control and the dialog, progress and lock canvases. Archives are made by the
// content studio in process (its bundle, sealed as the content build seals it).
// The downloads are a fake that writes the archive when asked.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/archive_fetcher.h"
#include "content/asset_bundle_prefab_loader.h"
#include "content/assets_instantiate_control.h"
#include "content/assets_manager.h"
#include "content/assets_properties.h"
#include "core/model_figure_skater_details.h"
#include "core/settings_control.h"
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "model/model_figure_skater.h"
#include "model/models_control.h"
#include "tools/studio/archive_writer.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"
#include "ui/canvas_dialog.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora::testing {

namespace engine = ::velmora::engine;
namespace studio = ::velmora::studio;

inline constexpr float kArchiveFrame = 1.0f / 60.0f;
inline constexpr const char* kArchivePassword = "test archive password";

// The studio's bundle of `key` ("Man-Axel-2"), made once per key and process.
inline const std::vector<uint8_t>& StudioBundleBytes(const std::string& key) {
  static std::map<std::string, std::vector<uint8_t>> made;
  auto found = made.find(key);
  if (found == made.end()) {
    const auto element = studio::ParseElementKey(key);
    EXPECT_TRUE(element.has_value()) << key;
    std::vector<uint8_t> bytes;
    if (element) {
      const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
      bytes = studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element));
    }
    found = made.emplace(key, std::move(bytes)).first;
  }
  return found->second;
}

inline std::vector<uint8_t> SealedArchive(const std::string& entry_name,
                                          const std::vector<uint8_t>& bundle,
                                          const std::string& password = kArchivePassword) {
  std::optional<std::vector<uint8_t>> zip = studio::WriteAesZip(entry_name, bundle, password);
  EXPECT_TRUE(zip.has_value());
  return zip.value_or(std::vector<uint8_t>{});
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The content downloads as the instantiation sees them: a catalogue, a switch
// for the network and a download that takes `download_frames` frames and then
// writes `payload` (when set) as the requested archive.
class FakeArchiveFetcher : public engine::Component, public ArchiveFetcher {
 public:
  std::map<std::string, ArchiveCatalogueEntry> catalogue;  // by archive name
  bool internet = true;
  int download_frames = 3;
  std::optional<std::vector<uint8_t>> payload;
  bool cancel_download = false;  // the flow ends cancelled
  std::filesystem::path folder;  // where archives go
  std::vector<ArchiveDownloadRequest> requests;
  int catalogue_checks = 0;

  bool Catalogue_is_empty() const override { return catalogue.empty(); }
  void StartCatalogueCheck() override { ++catalogue_checks; }
  bool Catalogue_is_checking() const override { return false; }
  std::optional<ArchiveCatalogueEntry> FindCatalogueEntry(
      AvatarType avatar, FigureSkatingAction action, FigureSkatingFeature feature,
      FigureSkatingOption option) const override {
    const auto found = by_identity.find({avatar, action, feature, option});
    if (found == by_identity.end()) return std::nullopt;
    return catalogue.at(found->second);
  }
  void List(const ModelElement& element, const std::string& filename, uint64_t length) {
    catalogue[filename] = {filename, length, "5ha"};
    by_identity[{element.Avatar_type, element.Action, element.Feature, element.Option}] = filename;
  }
  bool Internet_is_reachable() const override { return internet; }
  bool Is_downloading() const override { return frames_left > 0; }
  void DownloadArchive(const ArchiveDownloadRequest& request, bool /*show_progress*/,
                       ArchiveDownloadCallbacks callbacks) override {
    requests.push_back(request);
    running = request;
    running_callbacks = std::move(callbacks);
    frames_left = download_frames;
    if (running_callbacks.on_start) running_callbacks.on_start();
  }
  bool Last_download_canceled() const override { return last_canceled; }
  void CancelDownloading() override { frames_left = 0; }

  void OnUpdate() override {
    if (frames_left <= 0 || --frames_left > 0) return;
    if (cancel_download) {
      last_canceled = true;
      if (running_callbacks.on_cancel) running_callbacks.on_cancel();
      return;
    }
    last_canceled = false;
    if (payload) WriteBytes(folder / running.filename, *payload);
    if (running_callbacks.on_success) running_callbacks.on_success();
  }

 private:
  std::map<std::tuple<AvatarType, FigureSkatingAction, FigureSkatingFeature, FigureSkatingOption>,
           std::string>
      by_identity;
  int frames_left = 0;
  bool last_canceled = false;
  ArchiveDownloadRequest running;
  ArchiveDownloadCallbacks running_callbacks;
};

class ContentArchiveWorld : public ::testing::Test {
 protected:
  ContentArchiveWorld() : scope(world) {
    data_folder = std::filesystem::temp_directory_path() /
                  ("velmora-instantiate-" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(data_folder);
    std::filesystem::create_directories(data_folder);
    world.CreateObject("Render System")->AddComponent<engine::render::RenderSystem>(renderer);
    world.CreateObject("Settings")->AddComponent<SettingsControl>();
    world.CreateObject("Assets Properties")->AddComponent<AssetsProperties>();
    assets = world.CreateObject("Assets Manager")->AddComponent<AssetsManager>();
    models = world.CreateObject("Models Control")->AddComponent<ModelsControl>();
    loader = world.CreateObject("Asset Bundles")->AddComponent<AssetBundlePrefabLoader>();
    loader->data_folder = data_folder;
    loader->asset_bundle_password = [this] {
      ++password_requests;
      return PlainText::Copy(kArchivePassword);
    };
    control = world.CreateObject("Assets Instantiate")->AddComponent<AssetsInstantiateControl>();
    fetcher = world.CreateObject("Downloads")->AddComponent<FakeArchiveFetcher>();
    fetcher->folder = data_folder / "AssetBundles";
    dialog = BuildDialogCanvas(world);
    BuildProgressCanvas(world);
    BuildLockScreenCanvas(world);
    world.Frame(kArchiveFrame);
  }
  ~ContentArchiveWorld() override {
    std::error_code ec;
    std::filesystem::remove_all(data_folder, ec);
  }

  ModelElement& Element(AvatarType avatar, FigureSkatingAction action,
                        FigureSkatingFeature feature) {
    ModelElement* element =
        assets->GetModelElement(avatar, action, feature, FigureSkatingOption::None);
    EXPECT_NE(element, nullptr);
    return *element;
  }
  // The studio bundle `key` sealed as the element's archive on the device.
  void PutArchive(const ModelElement& element, const std::string& key) {
    WriteBytes(loader->ArchivePath(element),
               SealedArchive(loader->BundleName(element), StudioBundleBytes(key)));
  }
  void Choose(const ModelElement& element, FigureSkatingSpin spin) {
    ModelFigureSkaterDetails* details = models->Current_model_details();
    ASSERT_NE(details, nullptr);
    details->Avatar(element.Avatar_type);
    details->Action(element.Action);
    details->Feature(element.Feature);
    details->Option(element.Option);
    details->Spin(spin);
  }
  // Opens `element` as the main menu does and runs frames until it is done.
  bool Open(ModelElement& element, FigureSkatingSpin spin = FigureSkatingSpin::Counterclockwise) {
    Choose(element, spin);
    const bool started = control->CheckAssetBundleAndInstantiate(
        &element, nullptr, nullptr, false, true, nullptr, nullptr, [this] { ++after_calls; },
        [this] { ++cancel_calls; }, [this] { ++error_calls; });
    RunUntilIdle();
    return started;
  }
  void RunUntilIdle(int max_frames = 600) {
    for (int i = 0; i < max_frames && (control->Is_instantiating() || dialog->Is_active()); ++i) {
      if (dialog->Is_active()) PressDialogButton();
      world.Frame(kArchiveFrame);
    }
  }
  std::string DialogMessage() const {
    const engine::ui::Text* text = dialog->message_text.Get();
    return text ? text->Content() : std::string();
  }
  void PressDialogButton() {
    shown_dialogs.push_back(DialogMessage());
    engine::SceneObject* frame = dialog->action_images[0].Get();
    ASSERT_NE(frame, nullptr);
    auto* button = frame->GetComponentInChildren<engine::ui::Button>(true);
    ASSERT_NE(button, nullptr);
    button->On_click().Invoke();
  }
  ModelFigureSkater* Current_skater() const {
    return dynamic_cast<ModelFigureSkater*>(models->Current_model());
  }
  // Files in the archive folder other than archives: half-written leftovers.
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(data_folder / "AssetBundles", ec)) {
      if (entry.path().extension() != ".zip") names.push_back(entry.path().filename().string());
    }
    return names;
  }

  engine::render::NullRenderer renderer;
  engine::World world;
  engine::World::Scope scope;
  std::filesystem::path data_folder;
  AssetsManager* assets = nullptr;
  ModelsControl* models = nullptr;
  AssetBundlePrefabLoader* loader = nullptr;
  AssetsInstantiateControl* control = nullptr;
  FakeArchiveFetcher* fetcher = nullptr;
  modules::generic::CanvasDialog* dialog = nullptr;
  int password_requests = 0;
  int after_calls = 0;
  int cancel_calls = 0;
  int error_calls = 0;
  std::vector<std::string> shown_dialogs;
};

}  // namespace orvant::velmora::testing
