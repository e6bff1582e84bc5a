// The drawing screen on the headless host (GLES at 1280×720, llvmpipe here): the
// drawing module and its screen as the main level builds them, with a drawing of
// 200 elements of every tool drawn through the gesture process.
//
// BM_DrawingScreenFrameGles/elements:N/changed:C: one host frame, finished on the
// GPU (wall time): the module's update (camera, keys, the elements' strokes and
// labels handed to the stroke layer and the UI), the stroke layer's batch, the UI
// (bars, buttons, the texts over the picture) and the GPU's drawing. changed 0:
// nothing changes (the redraw of a still drawing); 1: the selected curve's end is
// dragged a little every frame (one element reshaped, as under a finger). N 0 is
// the screen alone, for the difference. Target: within the player's frame budget
// (16.7 ms at 60 frames a second).
//
// BM_CaptureAndJpegWrite1280x720: the capture's work after the frame is drawn: the
// window read back, made opaque, encoded as JPEG at quality 75, written atomically
// as the capture file and saved into the gallery album (a new name each time).
// Counters split the read back from the encoding and writing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "drawing/drawing_capture.h"
#include "drawing/drawing_element_text.h"
#include "drawing/drawing_screen_builder.h"
#include "drawing/velmora_module_drawing.h"
#include "engine/core/instance_component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/host/headless_host.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_system.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora::modules::drawing {
namespace {

namespace fs = std::filesystem;
namespace engine = ::velmora::engine;
namespace host = ::velmora::engine::host;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

struct Screen {
  fs::path folder;
  std::unique_ptr<host::HeadlessHost> headless;
  VelmoraModuleDrawing* drawing = nullptr;

  ~Screen() {
    headless.reset();
    if (!folder.empty()) fs::remove_all(folder);
  }
  engine::World& World() { return headless->Running_world(); }
  void Frame() {
    headless->RunFrame();
    if (auto* gles = dynamic_cast<engine::render::GlesRenderer*>(&headless->Renderer()))
      gles->Finish();
  }
};

// The drawing screen open on the headless host; empty with `error` set.
std::unique_ptr<Screen> OpenScreen(const std::string& name, std::string* error) {
  auto screen = std::make_unique<Screen>();
  screen->folder =
      fs::temp_directory_path() / ("velmora-bench-drawing-" + name + std::to_string(::getpid()));
  fs::remove_all(screen->folder);
  fs::create_directories(screen->folder);
  host::HostOptions options;
  options.headless = true;
  options.size = {1280, 720};
  options.fixed_dt = kFrame;
  options.data_dir = screen->folder.string();
  screen->headless = host::HeadlessHost::Create(options, error);
  if (screen->headless == nullptr) return nullptr;
  Screen* s = screen.get();
  const bool loaded = screen->headless->Load(
      [s](host::Host& h, std::string*) {
        engine::World& world = h.Running_world();
        engine::SceneObject* systems = world.CreateObject("UI Systems");
        systems->AddComponent<engine::ui::UiSystem>();
        systems->AddComponent<engine::ui::EventSystem>();
        ::orvant::velmora::BuildDialogCanvas(world);
        s->drawing = BuildDrawingModule(world, s->folder);
        return s->drawing != nullptr;
      },
      error);
  if (!loaded) return nullptr;
  screen->Frame();
  screen->drawing->StartDrawingMode(nullptr);
  for (int i = 0; i < 3; ++i) screen->Frame();
  return screen;
}

// `count` elements over the picture, a few of every tool in turn; each drawn by a
// press, a drag and a release as a finger draws it. Curves have 100 sections.
void DrawElements(VelmoraModuleDrawing& drawing, int count) {
  constexpr DrawingElementType kKinds[] = {
      DrawingElementType::Line,      DrawingElementType::Arrow,
      DrawingElementType::Angle,     DrawingElementType::Angle_measured,
      DrawingElementType::Rectangle, DrawingElementType::Ellipse,
      DrawingElementType::Curve,     DrawingElementType::Text};
  constexpr int kinds = static_cast<int>(std::size(kKinds));
  for (int i = 0; i < count; ++i) {
    const DrawingElementType kind = kKinds[i % kinds];
    const engine::Vec2 at(160.0f + static_cast<float>(i % 20) * 48.0f,
                          80.0f + static_cast<float>(i / 20) * 56.0f);
    drawing.ChooseTool(kind);
    DrawingProcess& process = *drawing.Process();
    process.PointerDown(at);
    drawing.Board().StartPendingElements();
    const int steps = kind == DrawingElementType::Curve ? 100 : 3;
    for (int k = 1; k <= steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      process.Drag(at + engine::Vec2(40.0f * t, 20.0f * t * (1.0f - t) + 25.0f * t));
    }
    process.PointerUp(at + engine::Vec2(40.0f, 25.0f));
  }
  drawing.Board().DeselectAllDrawingElements();
}

void BM_DrawingScreenFrameGles(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  const bool changed = state.range(1) != 0;
  std::string error;
  std::unique_ptr<Screen> screen = OpenScreen("frame", &error);
  if (screen == nullptr) {
    state.SkipWithError(("no headless drawing screen: " + error).c_str());
    return;
  }
  VelmoraModuleDrawing& drawing = *screen->drawing;
  DrawElements(drawing, elements);
  if (static_cast<int>(drawing.Board().Drawing_elements().size()) != elements) {
    state.SkipWithError("not every element was drawn");
    return;
  }
  // The curve to reshape: the last one drawn, selected, its end handle grabbed.
  DrawingElement* curve = nullptr;
  for (const auto& element : drawing.Board().Drawing_elements()) {
    if (element->Element_type() == DrawingElementType::Curve) curve = element.get();
  }
  engine::Vec2 handle(0.0f);
  if (changed) {
    if (curve == nullptr) {
      state.SkipWithError("no curve to reshape");
      return;
    }
    drawing.Board().SelectDrawingElement(curve);
    const auto shown = curve->Markers(drawing.Board().Camera());
    if (shown.empty()) {
      state.SkipWithError("the curve shows no handle");
      return;
    }
    handle = shown.back().screen_position;
    drawing.Process()->PointerDown(handle);
  }
  for (int i = 0; i < 10; ++i) screen->Frame();
  int frame = 0;
  for (auto _ : state) {
    if (changed) {
      ++frame;
      drawing.Process()->Drag(handle + engine::Vec2(static_cast<float>(frame % 20), 0.0f));
    }
    screen->Frame();
  }
  state.counters["elements"] = static_cast<double>(drawing.Board().Drawing_elements().size());
  state.counters["presented"] = static_cast<double>(drawing.Presented_objects());
  auto* system = engine::Instance<engine::render::RenderSystem>::Get(screen->World());
  if (system != nullptr) {
    const auto& batch = system->Stroke_layer().Batch();
    state.counters["stroke_vertices"] = static_cast<double>(batch.geometry.vertices.size());
    state.counters["stroke_draws"] = static_cast<double>(batch.commands.size());
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawingScreenFrameGles)
    ->ArgNames({"elements", "changed"})
    ->Args({0, 0})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_CaptureAndJpegWrite1280x720(benchmark::State& state) {
  std::string error;
  std::unique_ptr<Screen> screen = OpenScreen("capture", &error);
  if (screen == nullptr) {
    state.SkipWithError(("no headless drawing screen: " + error).c_str());
    return;
  }
  VelmoraModuleDrawing& drawing = *screen->drawing;
  DrawElements(drawing, 200);
  for (int i = 0; i < 3; ++i) screen->Frame();
  engine::render::Renderer& renderer = screen->headless->Renderer();
  double read_seconds = 0.0;
  double write_seconds = 0.0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    engine::platform::Image picture =
        CapturedPicture(renderer.ReadPixels(engine::render::RenderTargetId::Window));
    const Clock::time_point read = Clock::now();
    const CaptureSaveResult saved =
        WriteCapture(picture, ScreenshotEncoding::JPG, drawing.data_folder, "Velmora Screenshot",
                     drawing.gallery.get(), drawing.gallery_folder_name, 2026);
    const Clock::time_point written = Clock::now();
    if (!saved.saved || picture.width != 1280 || picture.height != 720) {
      state.SkipWithError(("the capture was not saved: " + saved.error).c_str());
      return;
    }
    read_seconds += Seconds(start, read);
    write_seconds += Seconds(read, written);
    std::error_code ignored;
    bytes = static_cast<std::size_t>(fs::file_size(saved.gallery_path, ignored));
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["read_back_ms"] = 1e3 * read_seconds / n;
  state.counters["encode_write_ms"] = 1e3 * write_seconds / n;
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CaptureAndJpegWrite1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvant::velmora::modules::drawing
