#pragma once

// Shared helpers of the drawing tests: a board over a 1280×720 picture whose
// camera shows 720 pixels per world unit (the plane's origin at the centre),
// the visible state of a board (what a person sees of the drawing: strokes and
// texts), and gestures in pixels.

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/drawing_board.h"
#include "drawing/drawing_process.h"

namespace orvant::velmora::modules::drawing {

inline DrawingCamera TestCamera() {
  DrawingCamera camera;
  camera.viewport = {1280.0f, 720.0f};
  camera.orthographic_size = 0.5f;
  return camera;
}

// The pixel of a plane point (world x, y).
inline Vec2 Pixel(float x, float y) { return TestCamera().WorldToScreenPoint(Vec3(x, y, 0.0f)); }

struct VisibleState {
  std::vector<StrokePath> paths;
  std::vector<OverlayText> texts;
};

inline VisibleState Visible(const DrawingBoard& board) {
  VisibleState state;
  state.paths = board.StrokePaths();
  for (const auto& element : board.Drawing_elements()) {
    for (OverlayText& text : element->OverlayTexts(board.Camera())) {
      state.texts.push_back(std::move(text));
    }
  }
  return state;
}

inline std::string Describe(const VisibleState& state) {
  std::ostringstream out;
  for (const StrokePath& path : state.paths) {
    out << "path n=" << path.points.size() << " closed=" << path.closed << " w=" << path.width
        << " rgba=" << path.color.r << "," << path.color.g << "," << path.color.b;
    if (!path.points.empty()) {
      out << " first=" << path.points.front().x << "," << path.points.front().y
          << " last=" << path.points.back().x << "," << path.points.back().y;
    }
    out << "\n";
  }
  for (const OverlayText& text : state.texts) {
    out << "text '" << text.text << "' at " << text.anchored_position.x << ","
        << text.anchored_position.y << " size " << text.size.x << "x" << text.size.y << " font "
        << text.font_size << "\n";
  }
  return out.str();
}

// Equal to a hundredth of a pixel.
inline ::testing::AssertionResult SameVisibleState(const VisibleState& a, const VisibleState& b) {
  const auto near = [](Vec2 p, Vec2 q) { return glm::length(p - q) < 0.01f; };
  bool same = a.paths.size() == b.paths.size() && a.texts.size() == b.texts.size();
  for (std::size_t i = 0; same && i < a.paths.size(); ++i) {
    const StrokePath& p = a.paths[i];
    const StrokePath& q = b.paths[i];
    same = p.points.size() == q.points.size() && p.closed == q.closed &&
           std::abs(p.width - q.width) < 1e-3f && p.color == q.color;
    for (std::size_t k = 0; same && k < p.points.size(); ++k) same = near(p.points[k], q.points[k]);
  }
  for (std::size_t i = 0; same && i < a.texts.size(); ++i) {
    const OverlayText& p = a.texts[i];
    const OverlayText& q = b.texts[i];
    same = p.text == q.text && near(p.anchored_position, q.anchored_position) &&
           near(p.size, q.size) && p.font_size == q.font_size && p.color == q.color;
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n--- expected\n"
                                       << Describe(b) << "--- actual\n"
                                       << Describe(a);
}

// A fresh board with its drawing mode running.
struct BoardFixture {
  BoardFixture() : board(DrawingTuning{}, TestCamera()) { board.StartDrawingMode(); }
  DrawingBoard board;
};

// Press, drag through the points, release at the last (or at the press point).
inline void Gesture(DrawingProcess& process, Vec2 press, std::initializer_list<Vec2> drag = {}) {
  process.PointerDown(press);
  Vec2 last = press;
  if (drag.size() > 0) process.BeginDrag(press);
  for (const Vec2 point : drag) {
    process.Drag(point);
    last = point;
  }
  if (drag.size() > 0) process.EndDrag(last);
  process.PointerUp(last);
}

inline void Tap(DrawingProcess& process, Vec2 point) { Gesture(process, point); }

}  // namespace orvant::velmora::modules::drawing
