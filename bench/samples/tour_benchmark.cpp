// Frames per second of the engine tour rendered headless at 1280x720 on this
// machine's GL (software rendering on a machine without a GPU). Each iteration
// is one whole frame — input, updates, skinning palettes, shadow pass, scene,
// ribbon and UI — finished on the GPU.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/host/headless_host.h"
#include "engine/render/gles/gles_renderer.h"
#include "samples/engine_tour/engine_tour.h"

namespace {

namespace host = velmora::engine::host;

void BM_EngineTourFrame(benchmark::State& state) {
  host::HostOptions options;
  options.headless = true;
  options.size = {1280, 720};
  options.fixed_dt = 1.0f / 60.0f;
  std::string error;
  std::unique_ptr<host::HeadlessHost> tour = host::HeadlessHost::Create(options, &error);
  if (tour == nullptr || !tour->Load(velmora::engine::samples::EngineTourSetup(), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto* gles = dynamic_cast<velmora::engine::render::GlesRenderer*>(&tour->Renderer());
  // Past the fade and the first uploads (glyph atlas, shadow map), as a user sees it.
  for (int i = 0; i < 70; ++i) tour->RunFrame();
  if (gles != nullptr) gles->Finish();
  for (auto _ : state) {
    tour->RunFrame();
    if (gles != nullptr) gles->Finish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineTourFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
