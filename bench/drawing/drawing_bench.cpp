// Undoing 100 steps of a drawing and gathering the strokes of a 200-element
// redraw, on the drawing module's model (no rendering).

#include <benchmark/benchmark.h>

#include <chrono>

#include "drawing/drawing_board.h"
#include "drawing/drawing_process.h"

namespace {

using orvant::velmora::modules::drawing::DrawingBoard;
using orvant::velmora::modules::drawing::DrawingCamera;
using orvant::velmora::modules::drawing::DrawingElementType;
using orvant::velmora::modules::drawing::DrawingProcess;
using orvant::velmora::modules::drawing::DrawingTuning;
using orvant::velmora::modules::drawing::Vec2;

// `count` elements over a 1280×720 picture, one command each: lines, rectangles,
// ellipses, measured angles and curves of 200 sections in turn.
void Draw(DrawingBoard& board, DrawingProcess& process, int count) {
  // Taken in turn by i % 5, so 100 elements hold 20 of each kind, and 20 curves.
  constexpr DrawingElementType kKinds[] = {
      DrawingElementType::Line, DrawingElementType::Rectangle, DrawingElementType::Ellipse,
      DrawingElementType::Angle_measured, DrawingElementType::Curve};
  for (int i = 0; i < count; ++i) {
    const DrawingElementType kind = kKinds[i % 5];
    // Lays the elements out 20 to a row, 50 apart: element 57 is column 17 of row 2, at (950,
    // 200). With 200 elements the last row starts at y = 550, still inside the picture.
    const Vec2 at(100.0f + static_cast<float>(i % 20) * 50.0f,
                  100.0f + static_cast<float>(i / 20) * 50.0f);
    process.ChooseTool(kind);
    process.PointerDown(at);
    const int steps = kind == DrawingElementType::Curve ? 200 : 3;
    for (int k = 1; k <= steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      // The vertical offset reduces to -30 * t * t, so the path bends: halfway it is at (20,
      // -7.5), and at t = 1 it reaches (40, -30), the point where the pointer is then released.
      process.Drag(at + Vec2(40.0f * t, 30.0f * t * (1.0f - t) - 30.0f * t));
    }
    process.PointerUp(at + Vec2(40.0f, -30.0f));
    process.ChooseTool(DrawingElementType::None);
  }
  board.DeselectAllDrawingElements();
}

void BM_Undo100Steps(benchmark::State& state) {
  DrawingBoard board(DrawingTuning{}, DrawingCamera{});
  board.StartDrawingMode();
  DrawingProcess process(board);
  Draw(board, process, 100);
  for (auto _ : state) {
    // Only the undos lie between the two clock readings. The redos afterwards put the drawing
    // back, so every pass undoes the same 100 steps; both loop counts must match the number of
    // elements drawn above.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) process.Undo();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    for (int i = 0; i < 100; ++i) process.Redo();
  }
  state.counters["commands"] = static_cast<double>(board.Command_queue()->Commands().size());
}
// UseManualTime makes the benchmark report the times given to SetIterationTime, which leaves the
// redos out.
BENCHMARK(BM_Undo100Steps)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Strokes200Elements(benchmark::State& state) {
  DrawingBoard board(DrawingTuning{}, DrawingCamera{});
  board.StartDrawingMode();
  DrawingProcess process(board);
  Draw(board, process, 200);
  std::size_t points = 0;
  for (auto _ : state) {
    const auto paths = board.StrokePaths();
    // Starts again on each pass, so the counter shows the points of one redraw and not a sum over
    // the iterations. The counting loop is timed along with the gathering.
    points = 0;
    for (const auto& path : paths) points += path.points.size();
    benchmark::DoNotOptimize(points);
  }
  state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_Strokes200Elements)->Unit(benchmark::kMillisecond);

}  // namespace
