#include "viewer/study_timeline.h"

#include <algorithm>

#include "engine/animation/sequencer.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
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
    FitPicture(*panel);
  }
}

void StudyTimeline::FitPicture(eui::RectTransform& panel) {
  // Face > Picture (a square at the left), Title and Text right of it.
  eui::RectTransform* face = nullptr;
  for (engine::Transform* child : panel.Transform().Children())
    if (child->Object().Name() == "Face") face = child->Object().GetComponent<eui::RectTransform>();
  if (face == nullptr) return;
  eui::RectTransform* picture = nullptr;
  std::vector<eui::RectTransform*> texts;
  for (engine::Transform* child : face->Transform().Children()) {
    auto* rect = child->Object().GetComponent<eui::RectTransform>();
    if (rect == nullptr) continue;
    if (child->Object().Name() == "Picture") {
      picture = rect;
    } else {
      texts.push_back(rect);
    }
  }
  face->EnsureLayout();
  const float inset = picture ? picture->Anchored_position().x : 0.0f;
  const float face_width = face->Rect().width;
  // At most half the panel: a narrow panel keeps room for its words.
  const float side =
      picture ? std::clamp(face->Rect().height - 2.0f * inset, 0.0f, face_width * 0.5f) : 0.0f;
  if (picture != nullptr) picture->Size_delta(engine::Vec2(side, picture->Size_delta().y));
  const float left = picture ? inset + side + inset : -1.0f;
  for (eui::RectTransform* text : texts) {
    // Stretched across with the pivot at the left: keep the right edge, move the left.
    const float right = text->Anchored_position().x + text->Size_delta().x;
    if (left < 0.0f) continue;
    text->Anchored_position(engine::Vec2(left, text->Anchored_position().y));
    text->Size_delta(engine::Vec2(right - left, text->Size_delta().y));
  }
}

void StudyTimeline::OnEnabled() {
  if (play_on_enable) Play();
}

}  // namespace orvant::velmora
