/*
 * Displays a list of diagnostic records and measures the frame rate. ShowReports fills one joined
 * text field and, where they exist, separate line controls, and both take their colour from
 * ColorOf. Independently, OnUpdate counts its own calls and turns them into a reading once per
 * period, starting from the baseline that OnEnabled sets. Control references that are unset are
 * skipped.
 */
#include "ui/canvas_debug.h"

#include <string>

#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/effective_text.h"

namespace orvant::velmora::modules::generic {

bool CanvasDebug::Is_active() const {
  const engine::ui::RectTransform* panel = panel_debug.Get();
  return panel != nullptr && Object().Active_in_hierarchy() &&
         panel->Object().Active_in_hierarchy();
}

void CanvasDebug::Show() {
  SetActiveIfChanged(&Object(), true);
  if (engine::ui::RectTransform* panel = panel_debug.Get()) {
    SetActiveIfChanged(&panel->Object(), true);
  }
}

// Only the panel is deactivated. The canvas object keeps its state, and Is_active turns false
// through the panel alone.
void CanvasDebug::Hide() {
  if (engine::ui::RectTransform* panel = panel_debug.Get()) {
    SetActiveIfChanged(&panel->Object(), false);
  }
}

engine::Vec4 CanvasDebug::ColorOf(engine::Severity severity) const {
  switch (severity) {
    case engine::Severity::Error:
      return error_color;
    case engine::Severity::Warning:
      return warning_color;
    case engine::Severity::Message:
      break;
  }
  return message_color;
}

void CanvasDebug::ShowReports(const std::vector<engine::DiagnosticRecord>& reports) {
  message_text_.clear();
  for (const engine::DiagnosticRecord& report : reports) {
    if (!message_text_.empty()) message_text_ += '\n';
    message_text_ += report.text;
  }
  if (engine::ui::Text* field = message_field.Get()) {
    field->Content(message_text_);
    // The list runs oldest first, so back() is the latest report. An empty list has no last
    // element, and the field then keeps its colour.
    if (!reports.empty()) field->Color(ColorOf(reports.back().severity));
    SetActiveIfChanged(&field->Object(), true);
  }
  // The newest reports when there are more than lines.
  const std::size_t skipped =
      reports.size() > message_lines.size() ? reports.size() - message_lines.size() : 0;
  // With 5 reports and 3 lines, skipped is 2 and the lines show reports 2, 3 and 4. With 2
  // reports, skipped is 0 and the third line is emptied and hidden.
  for (std::size_t i = 0; i < message_lines.size(); ++i) {
    engine::ui::Text* line = message_lines[i].Get();
    if (line == nullptr) continue;
    const std::size_t index = skipped + i;
    const bool used = index < reports.size();
    line->Content(used ? reports[index].text : std::string());
    if (used) line->Color(ColorOf(reports[index].severity));
    SetActiveIfChanged(&line->Object(), used);
  }
}

void CanvasDebug::ClearMessage() {
  message_text_.clear();
  if (engine::ui::Text* field = message_field.Get()) {
    field->Content({});
    SetActiveIfChanged(&field->Object(), false);
  }
  for (const auto& reference : message_lines) {
    if (engine::ui::Text* line = reference.Get()) {
      line->Content({});
      SetActiveIfChanged(&line->Object(), false);
    }
  }
}

void CanvasDebug::ClearFrameRate() {
  if (engine::ui::Text* field = fps_field.Get()) field->Content({});
  current_frame_rate = 0.0f;
}

void CanvasDebug::OnEnabled() {
  CanvasBase::OnEnabled();
  // Count and start time restart together, so time spent disabled does not lower the first
  // reading.
  starting_time = World().Time().Unscaled_time();
  calls_counter = 0;
  SetActiveIfChanged(first_touch_visualization.Get(), false);
  SetActiveIfChanged(second_touch_visualization.Get(), false);
}

void CanvasDebug::OnUpdate() {
  ++calls_counter;
  const double now = World().Time().Unscaled_time();
  const double elapsed = now - starting_time;
  // A reading needs time to have passed: no division by a zero span.
  if (elapsed < kFrameRatePeriod || elapsed <= 0.0) return;
  // The double divisor keeps the fraction: 31 calls in 0.5 s give 62, and in 0.52 s about 59.6.
  // The value is stored before the field is looked up, so it stays current without a text control.
  current_frame_rate = static_cast<float>(calls_counter / elapsed);
  calls_counter = 0;
  starting_time = now;
  engine::ui::Text* field = fps_field.Get();
  if (field == nullptr) return;
  field->Content(show_frame_rate ? EffectiveText::FloatToString(current_frame_rate, 1, ".") + " FPS"
                                 : std::string());
}

}  // namespace orvant::velmora::modules::generic
