// The picture strip of a 5 s element (50 pictures) recorded headless on the GLES
// renderer by the textures manager's own recording task, run through engine
// frames until it ends: for each picture the studio skater is sent to its time,
// its pose written, the recording camera draws the cell and it is read back into
// the strip; then the strip is written as the element's JPEG file. The World has
// no window camera: the figure is the recording's own work. And the reading of
// that stored strip back into a texture.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "camera/recording_camera_control.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gles/gl_context.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "model/model.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"
#include "viewer/textures_manager.h"

namespace {

namespace fs = std::filesystem;
namespace render = ::velmora::engine::render;
namespace bundle = ::velmora::engine::bundle;
namespace studio = ::velmora::studio;
namespace engine = ::velmora::engine;
using namespace orvant::velmora;

struct Scene {
  std::unique_ptr<render::GlContext> context;
  std::unique_ptr<render::GlesRenderer> renderer;
  std::unique_ptr<bundle::BundleFile> file;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::World::Scope> scope;
  Model* model = nullptr;
  RecordingCameraControl* recording = nullptr;
  TexturesManager* textures = nullptr;
  fs::path strip = fs::temp_directory_path() / "velmora_bench_strip" / "strip.jpg";
  std::string element_key;

  bool Make(std::string& error) {
    context = render::CreateHeadlessGlContext(&error);
    if (!context || !context->MakeCurrent()) return false;
    renderer = render::GlesRenderer::Create({.offscreen_window = true}, &error);
    if (!renderer) return false;
    world = std::make_unique<engine::World>();
    scope = std::make_unique<engine::World::Scope>(*world);
    world->Input().window_size = {320, 180};
    world->CreateObject("Systems")->AddComponent<render::RenderSystem>(*renderer)->Framebuffer_size(
        {320, 180});
    auto* light = world->CreateObject("Light")->AddComponent<render::Light>();
    light->Type(render::LightType::Directional);
    light->Transform().LookAt(engine::Vec3(1.0f, -1.0f, 0.5f), engine::Vec3(0.0f, 1.0f, 0.0f));
    engine::SceneObject* rig = world->CreateObject("Recording Camera");
    auto* camera = rig->AddComponent<render::Camera>();
    camera->Clear_mode(render::ClearMode::Solid_color);
    recording = rig->AddComponent<RecordingCameraControl>();
    recording->main_camera = camera;
    textures = world->CreateObject("Textures")->AddComponent<TexturesManager>();
    auto* control = world->CreateObject("Models Control")->AddComponent<ModelsControl>();
    // The longest of these studio jumps (none reaches 5 s: the figure for 50
    // pictures is scaled from the "pictures" counter).
    auto load = [&](const char* key) -> Model* {
      const auto element = studio::ParseElementKey(key);
      if (!element) return nullptr;
      const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
      bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(
          studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
      if (!loaded.Ok()) return nullptr;
      if (model != nullptr) world->Destroy(&model->Object());
      world->Frame(1.0f / 60.0f);
      file = std::move(loaded.file);
      const bundle::Template& source = *file->Default_template();
      control->model_extras_handler = SkaterExtrasHandler(source);
      control->InstantiateModel(&source);
      world->Frame(1.0f / 60.0f);
      world->Frame(1.0f / 60.0f);
      model = control->Current_model();
      return model;
    };
    float longest = 0.0f;
    for (const char* key : {"Woman-Axel-4", "Man-Axel-4", "Woman-Lutz-4", "Woman-Flip-4",
                            "Woman-Loop-4", "Woman-Salchow-4", "Woman-ToeLoop-4", "Woman-Axel-3"}) {
      Model* candidate = load(key);
      if (candidate != nullptr && candidate->Total_animation_time() > longest) {
        longest = candidate->Total_animation_time();
        element_key = key;
      }
    }
    if (!element_key.empty()) load(element_key.c_str());
    if (model == nullptr) error = "no skater";
    return model != nullptr;
  }

  // The recording task from start to stored file; 0 when the file was written.
  int Record() {
    int failure = 0;
    bool recorded = false;
    auto failed = [&failure](int result) { failure = result == 0 ? 1 : result; };
    textures->RecordFramesSliderTexture(*model, strip, failed, failed,
                                        [&recorded] { recorded = true; });
    for (int i = 0; i < 1000 && textures->Is_recording(); ++i) world->Frame(1.0f / 60.0f);
    return recorded ? 0 : (failure != 0 ? failure : -1);
  }
};

Scene& Shared(benchmark::State& state) {
  static Scene scene;
  static bool made = false;
  static std::string error;
  if (!made) {
    made = true;
    if (!scene.Make(error)) scene.model = nullptr;
  }
  if (scene.model == nullptr) state.SkipWithError(("no headless GL scene: " + error).c_str());
  return scene;
}

void BM_RecordStripOfTheLongestStudioJump(benchmark::State& state) {
  Scene& scene = Shared(state);
  if (scene.model == nullptr) return;
  for (auto _ : state) {
    if (scene.Record() != 0) {
      state.SkipWithError("the strip was not stored");
      return;
    }
    scene.renderer->Finish();
  }
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(scene.strip));
  state.counters["pictures"] = scene.textures->FrameCountFor(*scene.model);
  state.counters["seconds"] = scene.model->Total_animation_time();
  state.SetLabel(scene.element_key);
}
BENCHMARK(BM_RecordStripOfTheLongestStudioJump)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadStoredStrip(benchmark::State& state) {
  Scene& scene = Shared(state);
  if (scene.model == nullptr) return;
  if (!fs::exists(scene.strip) && scene.Record() != 0) {
    state.SkipWithError("no stored strip");
    return;
  }
  for (auto _ : state) {
    if (scene.textures->LoadFramesTextureFromStorage(scene.strip) != 0) {
      state.SkipWithError("the strip was not read");
      return;
    }
    scene.renderer->Finish();
  }
}
BENCHMARK(BM_ReadStoredStrip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
