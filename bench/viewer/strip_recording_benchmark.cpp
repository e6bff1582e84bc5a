// The picture strip of a 5 s element (50 pictures) recorded headless on the GLES
// renderer: for each picture the studio skater is sent to its time, one engine
// frame evaluates the pose, the recording camera draws the cell and it is read
// back into the strip; then the strip is written as the element's JPEG file.
// And the reading of that stored strip back into a texture.

#include <benchmark/benchmark.h>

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

constexpr int kPictures = 50;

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
    const auto element = studio::ParseElementKey("Woman-Flip-2");
    const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
    bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(
        studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
    if (!loaded.Ok()) {
      error = loaded.error;
      return false;
    }
    file = std::move(loaded.file);
    const bundle::Template& source = *file->Default_template();
    control->model_extras_handler = SkaterExtrasHandler(source);
    control->InstantiateModel(&source);
    world->Frame(1.0f / 60.0f);
    world->Frame(1.0f / 60.0f);
    model = control->Current_model();
    if (model == nullptr) error = "no skater";
    return model != nullptr;
  }

  // The recording task's work for 50 pictures, and the file written.
  int Record() {
    if (textures->CreateFramesTextureInMemory(kPictures) != 0) return -1;
    const engine::Vec3 center = model->Model_center_transform()->Position();
    recording->BeginModelRecording(center + engine::Vec3(-4.5f, 0.45f, 0.0f),
                                   engine::IdentityQuat());
    const float total = model->Total_animation_time();
    for (int k = 0; k < kPictures; ++k) {
      model->GoToAnimationRealTime(total * static_cast<float>(k) / kPictures,
                                   ModelAnimationState::Recording);
      world->Frame(1.0f / 60.0f);
      const engine::Vec3 axle = model->Model_vertical_axle_transform()->Position();
      recording->Transform().Position(axle + engine::Vec3(-4.5f, 0.45f, 0.0f));
      recording->Transform().LookAt(axle);
      textures->RecordFrameImageToTextureInMemory(*recording, k);
    }
    recording->EndRecording();
    return textures->SaveFramesTextureToStorage(strip);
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

void BM_RecordStripOf50Pictures(benchmark::State& state) {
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
}
BENCHMARK(BM_RecordStripOf50Pictures)->Unit(benchmark::kMillisecond)->UseRealTime();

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
