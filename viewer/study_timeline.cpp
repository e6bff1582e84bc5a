/*
 * Drives a study sequence's player and lays out the illustration panels above the skater. Play,
 * Pause and Stop reach the sequencer through a weak reference and do nothing once it is gone. The
 * sequence's start and end signals come back through StartTimelinePlaying and EndTimelinePlaying,
 * whose end flag decides whether the next Play rewinds. AdaptIllustrationPanels sets the panels'
 * horizontal extent, then FitPicture places each one and its contents. Both take the band's height
 * from panels_top, so that must be set before the panels are adapted.
 */
#include "viewer/study_timeline.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/animation/sequencer.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace orvant::velmora {

namespace eui = ::velmora::engine::ui;

// UI units between a panel's edge and its contents.
constexpr float kPanelInset = 18.0f;

engine::animation::Sequencer* StudyTimeline::Study_director() const { return study_director.Get(); }

// A negative timeline_duration counts as unset too. With no sequencer either, the length is 0.
float StudyTimeline::Length() const {
  if (timeline_duration > 0.0f) return timeline_duration;
  const engine::animation::Sequencer* director = study_director.Get();
  return director ? director->Duration() : 0.0f;
}

void StudyTimeline::Play() {
  engine::animation::Sequencer* director = study_director.Get();
  if (director == nullptr) return;
  // Without the rewind, a sequence standing at its end would have nothing left to play. The flag
  // is not cleared here: the start signal or Forget_end does that.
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
  // When tasks cannot run, the end flag is still set but OnTimelineEndPlaying is not called.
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
      // The layout is brought up to date first, or the width read next could be that of an earlier
      // window size.
      rect->EnsureLayout();
      canvas_width = rect->Rect().width;
    }
  }
  if (canvas_width <= 0.0f) canvas_width = static_cast<float>(World().Input().window_size.x);
  if (eui::RectTransform* band = illustration_band.Get()) {
    band->Anchor_min(engine::Vec2(0.0f, Panels_bottom()));
    band->Anchor_max(engine::Vec2(1.0f));
    band->Anchored_position(engine::Vec2(0.0f));
    band->Size_delta(engine::Vec2(0.0f));
  }
  // A canvas 1920 wide with bars of 300 and 320 leaves 1300. Bars wider than the canvas give 0,
  // not a negative width.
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

namespace {

// Places `rect` by its offsets from its anchors (min corner, max corner).
void Offsets(eui::RectTransform& rect, engine::Vec2 anchor_min, engine::Vec2 anchor_max,
             engine::Vec2 offset_min, engine::Vec2 offset_max) {
  // With the pivot at the top left, the anchored position is the left and top offset. Offsets (18,
  // -50) and (-18, -18) on stretched x anchors give a size delta of (-36, 32): 36 narrower than
  // the parent and 32 high.
  rect.Anchor_min(anchor_min);
  rect.Anchor_max(anchor_max);
  rect.Pivot(engine::Vec2(0.0f, 1.0f));
  rect.Size_delta(offset_max - offset_min);
  rect.Anchored_position(engine::Vec2(offset_min.x, offset_max.y));
}

}  // namespace

void StudyTimeline::FitPicture(eui::RectTransform& panel) {
  // Both x anchors are 0, so the panel's size delta x is its real width. In y it stretches over
  // the band, less a gap of 0.03 of the window's height at the top.
  panel.Anchor_min(engine::Vec2(0.0f, Panels_bottom()));
  panel.Anchor_max(engine::Vec2(0.0f, panels_top - 0.03f));
  // Face > Picture (a square at the left), Title and Text right of it.
  eui::RectTransform* face = nullptr;
  for (engine::Transform* child : panel.Transform().Children())
    if (child->Object().Name() == "Face") face = child->Object().GetComponent<eui::RectTransform>();
  if (face == nullptr) return;
  eui::RectTransform* picture = nullptr;
  eui::Text* title = nullptr;
  eui::Text* body = nullptr;
  for (engine::Transform* child : face->Transform().Children()) {
    const std::string& name = child->Object().Name();
    if (name == "Picture") picture = child->Object().GetComponent<eui::RectTransform>();
    if (name == "Title") title = child->Object().GetComponent<eui::Text>();
    if (name == "Text") body = child->Object().GetComponent<eui::Text>();
  }
  // Measured only after the panel's anchors changed, since the face's size may depend on them.
  face->EnsureLayout();
  const float face_width = face->Rect().width;
  const float face_height = face->Rect().height;
  const float inset = kPanelInset;
  // At most a third of the panel: a narrow panel keeps room for its words.
  const float side =
      picture ? std::clamp(face_height - 2.0f * inset, 0.0f, face_width * 0.3f) : 0.0f;
  if (picture != nullptr) {
    picture->Anchor_min(engine::Vec2(0.0f, 1.0f));
    picture->Anchor_max(engine::Vec2(0.0f, 1.0f));
    picture->Pivot(engine::Vec2(0.0f, 1.0f));
    picture->Anchored_position(engine::Vec2(inset, -inset));
    picture->Size_delta(engine::Vec2(side));
  }
  // On a face 400 wide and 200 high the picture's side is min(164, 120) = 120, so the words start
  // at 18 + 120 + 18 = 156 and have 226 left. The floor of 1 keeps the division below valid.
  const float left = picture ? inset + side + inset : inset;
  const float text_width = std::max(1.0f, face_width - left - inset);
  float title_height = 0.0f;
  if (title != nullptr) {
    // One line, or two when it needs them; the text takes the rest.
    const float lines = std::clamp(std::ceil(title->PreferredWidth() / text_width), 1.0f, 2.0f);
    // A title 300 wide in 226 takes two lines; a wider one is still given two, and an empty one
    // keeps one.
    title_height = lines * title->Line_height();
    Offsets(title->Rect_transform(), engine::Vec2(0.0f, 1.0f), engine::Vec2(1.0f, 1.0f),
            engine::Vec2(left, -inset - title_height), engine::Vec2(-inset, -inset));
  }
  if (body != nullptr) {
    const float top = inset + title_height + (title_height > 0.0f ? inset * 0.5f : 0.0f);
    Offsets(body->Rect_transform(), engine::Vec2(0.0f), engine::Vec2(1.0f),
            engine::Vec2(left, inset), engine::Vec2(-inset, -top));
  }
}

float StudyTimeline::Panels_bottom() const {
  // Tests the list, not whether its panels still live. With panels_top at 1 the result is 0.70 in
  // landscape and 0.60 in portrait; a square window counts as landscape.
  if (illustration_panel_transforms.empty()) return 1.0f;
  const engine::IVec2 window = World().Input().window_size;
  return panels_top - (window.x < window.y ? kPanelsHeightPortrait : kPanelsHeightLandscape);
}

void StudyTimeline::OnEnabled() {
  if (play_on_enable) Play();
}

}  // namespace orvant::velmora
