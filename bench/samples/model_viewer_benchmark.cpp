// Frames per second of the model viewer rendered headless at 1280x720 on this
// machine's GL (software rendering on a machine without a GPU): the studio's
// Man-Axel-2 made into the application's skater model, playing in a loop with
// its four recorded trails and the anatomy overlay over the skin (the complex
// visibility), under the shadowing spot light. Each iteration is one whole
// frame — animation, skinning palettes, trails shown up to the time, anatomy
// lines, shadow pass, scene, anatomy camera and overlay — finished on the GPU.
//
// VELMORA_BENCH_BUNDLE names another bundle file to play instead.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/bundle/bundle_loader.h"
#include "engine/host/headless_host.h"
#include "engine/render/gles/gles_renderer.h"
#include "samples/model_viewer/model_viewer.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"

namespace {

namespace host = velmora::engine::host;
namespace bundle = velmora::engine::bundle;

bundle::BundleLoadResult LoadBenchBundle() {
  if (const char* given = std::getenv("VELMORA_BENCH_BUNDLE"); given != nullptr && *given != '\0') {
    return bundle::BundleLoader::LoadFile(given);
  }
  const auto element = velmora::studio::ParseElementKey("Man-Axel-2");
  if (!element) return {nullptr, "the studio does not know Man-Axel-2"};
  const velmora::studio::Avatar avatar = velmora::studio::BuildAvatar(element->avatar);
  const std::vector<uint8_t> bytes =
      velmora::studio::WriteJumpGlb(avatar, velmora::studio::SynthesizeJump(avatar, *element));
  return bundle::BundleLoader::LoadBytes(bytes);
}

void BM_ModelViewerFrame(benchmark::State& state) {
  bundle::BundleLoadResult loaded = LoadBenchBundle();
  if (!loaded.Ok()) {
    state.SkipWithError(("bundle: " + loaded.error).c_str());
    return;
  }
  host::HostOptions options;
  options.headless = true;
  options.size = {1280, 720};
  options.fixed_dt = 1.0f / 60.0f;
  std::string error;
  std::unique_ptr<host::HeadlessHost> viewer = host::HeadlessHost::Create(options, &error);
  std::shared_ptr<bundle::BundleFile> file = std::move(loaded.file);
  velmora::engine::samples::ViewerStart start;
  start.visibility = velmora::engine::samples::ViewerVisibility::Complex;
  if (viewer == nullptr ||
      !viewer->Load(velmora::engine::samples::ModelViewerSetup(file, start), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto* gles = dynamic_cast<velmora::engine::render::GlesRenderer*>(&viewer->Renderer());
  // Past the first uploads (glyph atlas, shadow map) and into the jump.
  for (int i = 0; i < 60; ++i) viewer->RunFrame();
  if (gles != nullptr) gles->Finish();
  for (auto _ : state) {
    viewer->RunFrame();
    if (gles != nullptr) gles->Finish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ModelViewerFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
