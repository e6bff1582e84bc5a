#pragma once

// CanvasDebug: the on-screen debug console of DebugManager. A panel with the
// latest reports (coloured by level) and a frame-rate reading, and the two
// touch markers. It shows only in the debug configuration (while diagnostics
// print); in the delivered configuration it stays hidden.

#include <string>
#include <vector>

#include "engine/core/diagnostics.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "ui/canvas_base.h"

namespace orvant::velmora::modules::generic {

class CanvasDebug : public CanvasBase {
 public:
  // Seconds of unscaled time over which one frame-rate reading is averaged.
  static constexpr double kFrameRatePeriod = 0.5;

  engine::WeakRef<engine::ui::RectTransform> panel_debug;
  // The reports as one text in the colour of the latest; or, when message_lines
  // are given, one report a line, each in its own colour (oldest first).
  engine::WeakRef<engine::ui::Text> message_field;
  std::vector<engine::WeakRef<engine::ui::Text>> message_lines;
  engine::WeakRef<engine::ui::Text> fps_field;
  engine::WeakRef<engine::SceneObject> first_touch_visualization;
  engine::WeakRef<engine::SceneObject> second_touch_visualization;
  engine::Vec4 message_color{0.0f, 0.0f, 0.0f, 1.0f};
  engine::Vec4 warning_color{1.0f, 0.92f, 0.016f, 1.0f};
  engine::Vec4 error_color{1.0f, 0.0f, 0.0f, 1.0f};
  // Frames counted since starting_time, for the next reading.
  int calls_counter = 0;
  int limit_counter = 10;
  double starting_time = 0.0;
  // Frames per second of the last reading; 0 before the first.
  float current_frame_rate = 0.0f;
  bool show_frame_rate = true;

  // The panel is showing.
  bool Is_active() const override;
  void Show();
  void Hide();

  // Shows `reports` (oldest first) in the message field or lines.
  void ShowReports(const std::vector<engine::DiagnosticRecord>& reports);
  // Clears and hides the message field and lines.
  void ClearMessage();
  // The reports shown, one a line.
  const std::string& Message_text() const { return message_text_; }
  engine::Vec4 ColorOf(engine::Severity severity) const;
  void ClearFrameRate();

  void OnEnabled() override;
  void OnUpdate() override;

 private:
  std::string message_text_;
};

}  // namespace orvant::velmora::modules::generic
