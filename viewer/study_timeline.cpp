#include "viewer/study_timeline.h"

#include <algorithm>

#include "engine/animation/sequencer.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace orvant::velmora {

namespace eui = ::velmora::engine::ui;

engine::animation::Sequencer* StudyTimeline::Study_director() const { return study_director.Get(); }

float StudyTimeline::Length() const {
  if (timeline_duration > 0.0f) return timeline_duration;
  const engine::animation::Sequencer* director = study_director.Get();
  return director ? director->Duration() : 0.0f;
}

void StudyTimeline::Play() {
  engine::animation::Sequencer* director = study_director.Get();
  if (director == nullptr) return;
  if (end_of_timeline_reached) director->Time(0.0f);
  director->Play();
}

void StudyTimeline::Pause(bool imitate_pause) {
  if (imitate_pause) return;
  if (engine::animation::Sequencer* director = study_director.Get()) director->Pause();
}

void StudyTimeline::Stop(bool imitate_pause) {
  if (imitate_pause) return;
  if (engine::animation::Sequencer* director = study_director.Get()) director->Stop();
}

void StudyTimeline::StartTimelinePlaying() {
  if (signals_held) return;
  end_of_timeline_reached = false;
  if (OnTimelineStartPlaying) OnTimelineStartPlaying();
}

void StudyTimeline::EndTimelinePlaying() {
  if (signals_held) return;
  end_of_timeline_reached = true;
  if (Can_run_tasks()) StartTask(RunEndCallbackAtEndOfFrame());
}

engine::Task StudyTimeline::RunEndCallbackAtEndOfFrame() {
  co_await engine::EndOfFrame();
  if (OnTimelineEndPlaying) OnTimelineEndPlaying();
}

void StudyTimeline::AdaptIllustrationPanels(float width_left, float width_right) {
  if (illustration_panel_transforms.empty()) return;
  float canvas_width = 0.0f;
  if (engine::SceneObject* canvas = illustration_canvas.Get()) {
    if (auto* rect = canvas->GetComponent<eui::RectTransform>()) {
      rect->EnsureLayout();
      canvas_width = rect->Rect().width;
    }
  }
  if (canvas_width <= 0.0f) canvas_width = static_cast<float>(World().Input().window_size.x);
  const float width = std::max(0.0f, canvas_width - width_left - width_right);
  for (const auto& weak : illustration_panel_transforms) {
    eui::RectTransform* panel = weak.Get();
    if (panel == nullptr) continue;
    const engine::Vec2 position = panel->Anchored_position();
    panel->Anchored_position(engine::Vec2(width_left, position.y));
    panel->Size_delta(engine::Vec2(width, panel->Size_delta().y));
  }
}

void StudyTimeline::OnEnabled() {
  if (play_on_enable) Play();
}

}  // namespace orvant::velmora
