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

void CanvasDebug::Hide() {
  if (engine::ui::RectTransform* panel = panel_debug.Get()) {
    SetActiveIfChanged(&panel->Object(), false);
  }
}

void CanvasDebug::SetMessage(std::string_view text, engine::Severity severity) {
  engine::ui::Text* field = message_field.Get();
  if (field == nullptr) return;
  field->Content(std::string(text));
  field->Color(severity == engine::Severity::Error     ? error_color
               : severity == engine::Severity::Warning ? warning_color
                                                       : message_color);
  SetActiveIfChanged(&field->Object(), true);
}

void CanvasDebug::ClearMessage() {
  if (engine::ui::Text* field = message_field.Get()) {
    field->Content({});
    SetActiveIfChanged(&field->Object(), false);
  }
}

std::string_view CanvasDebug::Message_text() const {
  const engine::ui::Text* field = message_field.Get();
  return field ? std::string_view(field->Content()) : std::string_view();
}

void CanvasDebug::ClearFrameRate() {
  if (engine::ui::Text* field = fps_field.Get()) field->Content({});
  current_frame_rate = 0.0f;
}

void CanvasDebug::OnEnabled() {
  CanvasBase::OnEnabled();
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
  current_frame_rate = static_cast<float>(calls_counter / elapsed);
  calls_counter = 0;
  starting_time = now;
  engine::ui::Text* field = fps_field.Get();
  if (field == nullptr) return;
  field->Content(show_frame_rate ? EffectiveText::FloatToString(current_frame_rate, 1, ".") + " FPS"
                                 : std::string());
}

}  // namespace orvant::velmora::modules::generic
