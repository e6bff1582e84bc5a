// Opening an element whose archive is already on the device: the studio's
// Man-Axel-2 sealed as the content build seals it (AES-256 ZIP of one entry)
// in a temporary data folder.
//
// BM_UnpackLoadInstantiateCachedElement: the work itself — the archive's one
// entry read and decrypted into memory, the bundle loaded from there, its
// template found, and the skater made current through models control
// (mirrored for the clockwise spin, quality and bound collider set), then one
// frame, in which the previous model is destroyed. Target: at most 100 ms.
//
// BM_OpenCachedElementThroughTheControl: the same through the instantiation
// control as the main menu starts it, frames stepped until it reports done
// (its waits cost a few frames of 1/60 s of game time, not of wall time).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "content/asset_bundle_prefab_loader.h"
#include "content/assets_instantiate_control.h"
#include "content/assets_manager.h"
#include "content/assets_properties.h"
#include "core/model_figure_skater_details.h"
#include "core/settings_control.h"
#include "engine/core/world.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "model/models_control.h"
#include "tools/studio/archive_writer.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;
namespace studio = ::velmora::studio;

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kPassword = "benchmark archive password";

struct CachedElementScene {
  CachedElementScene() : scope(world) {
    data_folder =
        fs::temp_directory_path() / ("velmora-bench-content-" + std::to_string(::getpid()));
    fs::remove_all(data_folder);
    world.CreateObject("Render System")->AddComponent<engine::render::RenderSystem>(renderer);
    world.CreateObject("Settings")->AddComponent<SettingsControl>();
    world.CreateObject("Assets Properties")->AddComponent<AssetsProperties>();
    assets = world.CreateObject("Assets Manager")->AddComponent<AssetsManager>();
    models = world.CreateObject("Models Control")->AddComponent<ModelsControl>();
    loader = world.CreateObject("Asset Bundles")->AddComponent<AssetBundlePrefabLoader>();
    loader->data_folder = data_folder;
    loader->asset_bundle_password = [] { return PlainText::Copy(kPassword); };
    control = world.CreateObject("Assets Instantiate")->AddComponent<AssetsInstantiateControl>();
    element =
        assets->GetModelElement(AvatarType::Man, FigureSkatingAction::Axel,
                                FigureSkatingFeature::Jump_2_Turns, FigureSkatingOption::None);
    world.Frame(kFrame);
  }
  ~CachedElementScene() {
    std::error_code ec;
    fs::remove_all(data_folder, ec);
  }
  // False when the archive could not be made.
  bool PutArchive() {
    if (element == nullptr) return false;
    const auto id = studio::ParseElementKey("Man-Axel-2");
    const studio::Avatar avatar = studio::BuildAvatar(id->avatar);
    const std::vector<uint8_t> bundle =
        studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *id));
    const std::optional<std::vector<uint8_t>> zip =
        studio::WriteAesZip(loader->BundleName(*element), bundle, kPassword);
    if (!zip) return false;
    fs::create_directories(loader->ArchivePath(*element).parent_path());
    std::ofstream out(loader->ArchivePath(*element), std::ios::binary);
    out.write(reinterpret_cast<const char*>(zip->data()),
              static_cast<std::streamsize>(zip->size()));
    archive_bytes = zip->size();
    return out.good();
  }

  engine::render::NullRenderer renderer;
  engine::World world;
  engine::World::Scope scope;
  fs::path data_folder;
  AssetsManager* assets = nullptr;
  ModelsControl* models = nullptr;
  AssetBundlePrefabLoader* loader = nullptr;
  AssetsInstantiateControl* control = nullptr;
  ModelElement* element = nullptr;
  std::size_t archive_bytes = 0;
};

void BM_UnpackLoadInstantiateCachedElement(benchmark::State& state) {
  CachedElementScene scene;
  if (!scene.PutArchive()) {
    state.SkipWithError("no archive");
    return;
  }
  for (auto _ : state) {
    if (scene.loader->LoadNow(*scene.element, true) != PrefabLoadingResult::Loaded ||
        scene.assets->InstantiateObject(*scene.element, nullptr, FigureSkatingSpin::Clockwise) ==
            nullptr) {
      state.SkipWithError("the element did not open");
      return;
    }
    scene.world.Frame(kFrame);
  }
  state.counters["archive_bytes"] = static_cast<double>(scene.archive_bytes);
}
BENCHMARK(BM_UnpackLoadInstantiateCachedElement)->Unit(benchmark::kMillisecond);

void BM_OpenCachedElementThroughTheControl(benchmark::State& state) {
  CachedElementScene scene;
  if (!scene.PutArchive()) {
    state.SkipWithError("no archive");
    return;
  }
  int frames = 0;
  for (auto _ : state) {
    int opened = 0;
    scene.control->CheckAssetBundleAndInstantiate(scene.element, nullptr, nullptr, false, false,
                                                  nullptr, nullptr, [&opened] { ++opened; });
    frames = 0;
    while (scene.control->Is_instantiating() && frames < 600) {
      scene.world.Frame(kFrame);
      ++frames;
    }
    if (opened != 1) {
      state.SkipWithError("the element did not open");
      return;
    }
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_OpenCachedElementThroughTheControl)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvant::velmora

BENCHMARK_MAIN();
