// The stroke layer under a drawing of 200 elements, each a curve of 100
// two-point sections (20,000 sections), on the null renderer:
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
// two-point sections the way the drawing elements hand them over. Sections of
// one style continue one another and are tessellated as one ribbon; `varied`
// gives every section a width of its own (a pressure-sensitive pen), so each is
// a ribbon of its own.
std::vector<StrokePath> Curve(int element, float shift, bool varied) {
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
    path.width = 3.0f + static_cast<float>(element % 4) + (varied ? 0.02f * (i % 50) : 0.0f);
    path.color = color;
    paths.push_back(std::move(path));
  }
  return paths;
}

struct Drawing {
  Drawing(Renderer& renderer, bool varied_sections) : varied(varied_sections) {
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
      stroke->Paths(Curve(i, 0.0f, varied));
      strokes.push_back(stroke);
    }
    world.Frame(1.0f / 60.0f);
  }
  bool varied;
  World world;
  RenderSystem* system = nullptr;
  std::vector<StrokeRenderer*> strokes;
};

void Counters(benchmark::State& state, Drawing& drawing) {
  const StrokeDrawList& batch = drawing.system->Stroke_layer().Batch();
  state.counters["vertices"] = static_cast<double>(batch.geometry.vertices.size());
  state.counters["draws"] = static_cast<double>(batch.commands.size());
}

// changed: 0 nothing changes; 1 one element a frame gets new sections; 2 all do.
// varied: 1 every section has a width of its own.
void BM_StrokeDrawingFrameNull(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  NullRenderer renderer;
  Drawing drawing(renderer, state.range(1) != 0);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    const float shift = static_cast<float>(frame % 7);
    if (mode == 1) {
      drawing.strokes[frame % kElements]->Paths(Curve(frame % kElements, shift, drawing.varied));
    } else if (mode == 2) {
      for (int i = 0; i < kElements; ++i)
        drawing.strokes[i]->Paths(Curve(i, shift, drawing.varied));
    }
    drawing.world.Frame(1.0f / 60.0f);
  }
  Counters(state, drawing);
}
BENCHMARK(BM_StrokeDrawingFrameNull)
    ->ArgNames({"changed", "varied"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The tessellation alone: one element's 100 sections (varied: 1 as above).
void BM_TessellateCurve(benchmark::State& state) {
  const std::vector<StrokePath> curve = Curve(3, 0.0f, state.range(0) != 0);
  StrokeGeometry out;
  StrokeTessellator tessellator;
  for (auto _ : state) {
    out.Clear();
    tessellator.AppendAll(curve, out);
    benchmark::DoNotOptimize(out.vertices.data());
  }
}
BENCHMARK(BM_TessellateCurve)->ArgName("varied")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
    Drawing drawing(*renderer, state.range(1) != 0);
    if (mode < 0) {
      for (StrokeRenderer* stroke : drawing.strokes) stroke->SetEnabled(false);
    }
    int frame = 0;
    for (auto _ : state) {
      ++frame;
      if (mode == 1) {
        drawing.strokes[frame % kElements]->Paths(
            Curve(frame % kElements, static_cast<float>(frame % 7), drawing.varied));
      }
      drawing.world.Frame(1.0f / 60.0f);
      renderer->Finish();
    }
    Counters(state, drawing);
  }
}
BENCHMARK(BM_StrokeDrawingFrameGles)
    ->ArgNames({"changed", "varied"})
    ->ArgsProduct({{-1, 0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace velmora::engine::render
