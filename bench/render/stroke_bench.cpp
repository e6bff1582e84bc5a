// The stroke layer under a drawing of 200 elements, each a curve of 100
// two-point sections (20,000 sections, 80,000 vertices), on the null renderer:
// the CPU cost of a frame when nothing changed (the batch is reused), when one
// element changed (it is tessellated again and the batch rebuilt), and when
// every element changed (a pan or a resize). The same drawing on the GLES
// backend headless at 1280x720 gives the GPU side for comparison.
// Target: redraws well under 1 ms a frame when nothing changed.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gles/gl_context.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/stroke_layer.h"

namespace velmora::engine::render {
namespace {

constexpr int kElements = 200;
constexpr int kSections = 100;

// One element: a wavy curve across part of a 1280x720 target, as separate
// two-point sections the way the drawing elements hand them over.
std::vector<StrokePath> Curve(int element, float shift) {
  std::vector<StrokePath> paths;
  paths.reserve(kSections);
  const float x0 = 40.0f + 6.0f * static_cast<float>(element % 100) + shift;
  const float y0 = 60.0f + 3.0f * static_cast<float>(element);
  const Vec4 color(element % 2 == 0 ? 1.0f : 0.2f, 0.6f, element % 3 == 0 ? 1.0f : 0.1f, 0.9f);
  auto at = [&](int i) {
    const float t = static_cast<float>(i) / kSections;
    return Vec2(x0 + 600.0f * t, y0 + 30.0f * std::sin(t * 12.0f + element));
  };
  for (int i = 0; i < kSections; ++i) {
    StrokePath path;
    path.points = {at(i), at(i + 1)};
    path.width = 3.0f + static_cast<float>(element % 4);
    path.color = color;
    paths.push_back(std::move(path));
  }
  return paths;
}

struct Drawing {
  explicit Drawing(Renderer& renderer) {
    system = world.CreateObject("Render System")->AddComponent<RenderSystem>(renderer);
    system->Framebuffer_size({1280, 720});
    Camera* camera = world.CreateObject("Camera")->AddComponent<Camera>();
    camera->Clear_mode(ClearMode::Solid_color);
    auto highlight = Material::Create("Unlit").material;
    for (int i = 0; i < kElements; ++i) {
      auto* stroke = world.CreateObject("element")->AddComponent<StrokeRenderer>();
      stroke->Order_key(i);
      // A few highlighted elements on top: a second batch.
      if (i >= kElements - 10) stroke->Material(highlight);
      stroke->Paths(Curve(i, 0.0f));
      strokes.push_back(stroke);
    }
    world.Frame(1.0f / 60.0f);
  }
  World world;
  RenderSystem* system = nullptr;
  std::vector<StrokeRenderer*> strokes;
};

void Counters(benchmark::State& state, Drawing& drawing) {
  const StrokeDrawList& batch = drawing.system->Stroke_layer().Batch();
  state.counters["vertices"] = static_cast<double>(batch.geometry.vertices.size());
  state.counters["draws"] = static_cast<double>(batch.commands.size());
}

// 0: nothing changes; 1: one element a frame gets new sections; 2: all do.
void BM_StrokeDrawingFrameNull(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  NullRenderer renderer;
  Drawing drawing(renderer);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    const float shift = static_cast<float>(frame % 7);
    if (mode == 1) {
      drawing.strokes[frame % kElements]->Paths(Curve(frame % kElements, shift));
    } else if (mode == 2) {
      for (int i = 0; i < kElements; ++i) drawing.strokes[i]->Paths(Curve(i, shift));
    }
    drawing.world.Frame(1.0f / 60.0f);
  }
  Counters(state, drawing);
}
BENCHMARK(BM_StrokeDrawingFrameNull)
    ->ArgName("changed")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

// The tessellation alone: one element's 100 sections.
void BM_TessellateCurve(benchmark::State& state) {
  const std::vector<StrokePath> curve = Curve(3, 0.0f);
  StrokeGeometry out;
  StrokeTessellator tessellator;
  for (auto _ : state) {
    out.Clear();
    for (const StrokePath& path : curve) tessellator.Append(path, out);
    benchmark::DoNotOptimize(out.vertices.data());
  }
}
BENCHMARK(BM_TessellateCurve)->Unit(benchmark::kMicrosecond);

// The same frames drawn by the GLES backend headless at 1280x720, waiting for
// the GPU (llvmpipe here) to finish. -1: the strokes disabled, the frame's cost
// without them; 0: nothing changes; 1: one element a frame changes.
void BM_StrokeDrawingFrameGles(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  std::string error;
  auto context = CreateHeadlessGlContext(&error);
  if (!context) {
    state.SkipWithError(("no headless GL: " + error).c_str());
    return;
  }
  auto renderer = GlesRenderer::Create({.offscreen_window = true}, &error);
  if (!renderer) {
    state.SkipWithError(error.c_str());
    return;
  }
  {
    Drawing drawing(*renderer);
    if (mode < 0) {
      for (StrokeRenderer* stroke : drawing.strokes) stroke->SetEnabled(false);
    }
    int frame = 0;
    for (auto _ : state) {
      ++frame;
      if (mode == 1) {
        drawing.strokes[frame % kElements]->Paths(Curve(frame % kElements, frame % 7));
      }
      drawing.world.Frame(1.0f / 60.0f);
      renderer->Finish();
    }
    Counters(state, drawing);
  }
}
BENCHMARK(BM_StrokeDrawingFrameGles)
    ->ArgName("changed")
    ->Arg(-1)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace velmora::engine::render
