// The CPU cost of one skater a frame, without drawing: the studio's Man-Axel-2
// made into a skater model as the application makes it (its recorded trails,
// anatomy joints and parts), playing, with all four trails and the anatomy
// overlay shown. Each iteration is one frame of the world on the null renderer:
// animation sampling, the skinning palettes and draw lists the render system
// collects, the trails shown up to the current time and the anatomy lines
// redrawn. Target: at most 0.3 ms of CPU a frame.
//
// BM_ThreeIdleSkatersWithTrails: the avatar carousel's scene, three idle
// skaters (Dummy, Man, Woman) made from the studio's idle avatars with the trails
// their idle motion records, all playing with every trail shown up to the current
// time, no anatomy. Target: at most twice the one-skater frame.
//
// BM_LoadAndInstantiateSkater: reading the bundle and making the skater model
// from it (target under 50 ms).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "content/assets_manager.h"
#include "content/assets_properties.h"
#include "core/settings_control.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/bundle/instantiate.h"
#include "engine/core/world.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "model/model_figure_skater.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/idle_synthesis.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"

namespace orvant::velmora {
namespace {

namespace bundle = ::velmora::engine::bundle;
namespace studio = ::velmora::studio;

constexpr float kFrame = 1.0f / 60.0f;

std::vector<uint8_t> BenchBundleBytes() {
  const auto element = studio::ParseElementKey("Man-Axel-2");
  const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
  return studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element));
}

// The managers a skater model talks to, as the main level has them.
struct SkaterScene {
  SkaterScene() : scope(world) {
    render_system =
        world.CreateObject("Render System")->AddComponent<engine::render::RenderSystem>(renderer);
    world.CreateObject("Settings")->AddComponent<SettingsControl>();
    world.CreateObject("Assets Properties")->AddComponent<AssetsProperties>();
    world.CreateObject("Assets Manager")->AddComponent<AssetsManager>();
    control = world.CreateObject("Models Control")->AddComponent<ModelsControl>();
    control->Show_hand_trails(true);
    control->Show_foot_trails(true);
    control->Show_anatomy(true);
  }
  engine::render::NullRenderer renderer;
  engine::World world;
  engine::World::Scope scope;
  engine::render::RenderSystem* render_system = nullptr;
  ModelsControl* control = nullptr;
};

void BM_SkaterFrameWithTrailsAndAnatomy(benchmark::State& state) {
  SkaterScene scene;  // before the bundle: its meshes go back to the scene's renderer
  bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(BenchBundleBytes());
  if (!loaded.Ok()) {
    state.SkipWithError(loaded.error.c_str());
    return;
  }
  const bundle::Template& source = *loaded.file->Default_template();
  scene.control->model_extras_handler = SkaterExtrasHandler(source);
  engine::SceneObject* object = scene.control->InstantiateModel(&source);
  auto* skater = object ? object->GetComponent<ModelFigureSkater>() : nullptr;
  if (skater == nullptr) {
    state.SkipWithError("the bundle made no skater");
    return;
  }
  scene.world.Frame(kFrame);
  skater->ShowAnatomy();
  skater->Play();
  for (int i = 0; i < 60; ++i) scene.world.Frame(kFrame);  // into the jump
  for (auto _ : state) scene.world.Frame(kFrame);
  const engine::render::DrawList& draws = scene.render_system->Last_draw_list();
  state.counters["meshes"] = static_cast<double>(draws.meshes.size());
  state.counters["lines"] = static_cast<double>(draws.lines.size());
}
BENCHMARK(BM_SkaterFrameWithTrailsAndAnatomy)->Unit(benchmark::kMicrosecond);

// An idle avatar written as an element, so that it carries the trails its idle
// motion records.
std::vector<uint8_t> IdleSkaterBytes(AvatarType type) {
  const studio::Avatar avatar = studio::BuildAvatar(type);
  return studio::WriteJumpGlb(avatar, studio::SynthesizeIdle(avatar));
}

void BM_ThreeIdleSkatersWithTrails(benchmark::State& state) {
  SkaterScene scene;  // before the bundles: their meshes go back to the scene's renderer
  scene.control->Show_anatomy(false);
  std::vector<bundle::BundleLoadResult> bundles;
  std::vector<ModelFigureSkater*> skaters;
  float x = -1.5f;
  for (const AvatarType type : {AvatarType::Dummy, AvatarType::Man, AvatarType::Woman}) {
    bundles.push_back(bundle::BundleLoader::LoadBytes(IdleSkaterBytes(type)));
    if (!bundles.back().Ok()) {
      state.SkipWithError(bundles.back().error.c_str());
      return;
    }
    const bundle::Template& source = *bundles.back().file->Default_template();
    engine::SceneObject* root = bundle::Instantiate(source, scene.world, nullptr, scene.renderer,
                                                    SkaterExtrasHandler(source));
    auto* skater = root ? root->GetComponent<ModelFigureSkater>() : nullptr;
    if (skater == nullptr) {
      state.SkipWithError("an idle bundle made no skater");
      return;
    }
    root->Transform().Position(engine::Vec3(x, 0.0f, 0.0f));
    x += 1.5f;
    skaters.push_back(skater);
  }
  scene.world.Frame(kFrame);
  for (ModelFigureSkater* skater : skaters) skater->Play();
  for (int i = 0; i < 60; ++i) scene.world.Frame(kFrame);
  for (auto _ : state) scene.world.Frame(kFrame);
  const engine::render::DrawList& draws = scene.render_system->Last_draw_list();
  state.counters["meshes"] = static_cast<double>(draws.meshes.size());
  state.counters["lines"] = static_cast<double>(draws.lines.size());
}
BENCHMARK(BM_ThreeIdleSkatersWithTrails)->Unit(benchmark::kMicrosecond);

void BM_LoadAndInstantiateSkater(benchmark::State& state) {
  const std::vector<uint8_t> bytes = BenchBundleBytes();
  SkaterScene scene;
  for (auto _ : state) {
    bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(bytes);
    const bundle::Template& source = *loaded.file->Default_template();
    engine::SceneObject* root = bundle::Instantiate(source, scene.world, nullptr, scene.renderer,
                                                    SkaterExtrasHandler(source));
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    scene.world.Destroy(root);
    scene.world.Frame(kFrame);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadAndInstantiateSkater)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvant::velmora

BENCHMARK_MAIN();
