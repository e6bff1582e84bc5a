/*
 * Runs one study sequence at a time and keeps its time in step with the player's linear slider.
 * InitializeTimeline has to come first: it chooses the sequence and sets the total time that the
 * seeking and time methods rely on. After that current_timeline_state decides what OnLateUpdate
 * does: it reads the time from the sequencer, or, when paused, writes the held time back.
 * DestroyTimeline ends the cycle by disabling the control and letting the sequence go.
 */
#include "viewer/study_control.h"

#include <algorithm>
#include <cmath>

#include "content/asset_bundle_prefab_loader.h"
#include "content/assets_manager.h"
#include "core/model_figure_skater_details.h"
#include "engine/animation/sequencer.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "ui/action_back_control.h"
#include "viewer/canvas_animations.h"
#include "viewer/study_timeline.h"

namespace orvant::velmora {

modules::generic::ActionBackControl* StudyControl::Action_back_control() const {
  return action_back_control.Get();
}

StudyTimeline* StudyControl::Current_study_timeline() const { return current_study_timeline.Get(); }

// Asks whether the object is active, not whether the component is enabled, so it can be true while
// no sequence plays.
bool StudyControl::Is_active() const { return Object().Active_in_hierarchy(); }

void StudyControl::OnCreated() {
  engine::Instance<StudyControl>::Get(World());
  // The callbacks are stored in this control and refer to it weakly, so a copy that runs after its
  // destruction does nothing.
  engine::WeakRef<StudyControl> self = Weak<StudyControl>();
  OnTimelineInitialized = [self] {
    StudyControl* control = self.Get();
    if (control == nullptr) return;
    StudyTimeline* timeline = control->Current_study_timeline();
    if (timeline == nullptr) return;
    // InitializeTimeline has already refused lengths that are zero, negative or not finite, so the
    // division below is defined. A length of 8 s gives 0.125.
    control->total_time = timeline->Length();
    control->one_divided_by_total_time = 1.0f / control->total_time;
    control->current_speed = 1.0f;
    control->real_time = 0.0f;
    control->normalized_time = 0.0f;
    if (CanvasAnimations* player = CanvasAnimations::Instance(control->World()))
      player->SetLinearSliderRange(0.0f, control->total_time);
  };
  OnTimelineTracing = [self] {
    StudyControl* control = self.Get();
    if (control == nullptr) return;
    if (CanvasAnimations* player = CanvasAnimations::Instance(control->World())) {
      // While the slider is dragged, the player must not advance the time on its own; it is paused
      // before the slider is updated.
      player->Pause(nullptr);
      player->UpdateUILinearSlider(true);
    }
  };
  OnTimelinePlaying = [self] {
    StudyControl* control = self.Get();
    if (control == nullptr) return;
    if (CanvasAnimations* player = CanvasAnimations::Instance(control->World()))
      player->UpdateUILinearSlider(true);
  };
}

void StudyControl::OnEnabled() { onEnable.Invoke(); }

void StudyControl::OnDisabled() { onDisable.Invoke(); }

bool StudyControl::InitializeTimeline(StudyTimeline* study_timeline,
                                      Callback on_timeline_start_playing,
                                      Callback on_timeline_end_playing) {
  // Both checks come before any change, so a refused sequence leaves the current one as it was.
  if (study_timeline == nullptr) return false;
  const float length = study_timeline->Length();
  if (!std::isfinite(length) || length <= 0.0f) {
    engine::Log(engine::Severity::Error, kNoLengthText);
    return false;
  }
  StudyTimeline* previous = Current_study_timeline();
  if (previous != nullptr && previous != study_timeline) previous->Object().SetActive(false);
  // Set before OnTimelineInitialized and ApplyViewport, since both look up the current sequence.
  current_study_timeline = study_timeline;
  // In this state OnLateUpdate computes the time but calls no callback. Playback begins with
  // PlayTimeline.
  current_timeline_state = ModelAnimationState::Initialzing;
  study_timeline->Object().SetActive(true);
  study_timeline->OnTimelineStartPlaying = std::move(on_timeline_start_playing);
  study_timeline->OnTimelineEndPlaying = std::move(on_timeline_end_playing);
  study_timeline->Signals_held(false);
  if (OnTimelineInitialized) OnTimelineInitialized();
  ApplyViewport();
  // Enabled last, when the times, callbacks and viewport are in place.
  SetEnabled(true);
  return true;
}

StudyTimeline* StudyControl::GetStudyTimeline(const ModelElement& model_element) const {
  // Inactive children are searched too, because a sequence that was replaced stays below this
  // object deactivated. The first match on all four fields wins; the spin is not compared.
  for (StudyTimeline* timeline : Object().GetComponentsInChildren<StudyTimeline>(true)) {
    const auto* details = timeline->Object().GetComponent<ModelFigureSkaterDetails>();
    if (details == nullptr) continue;
    if (details->Avatar() == model_element.Avatar_type &&
        details->Action() == model_element.Action && details->Feature() == model_element.Feature &&
        details->Option() == model_element.Option)
      return timeline;
  }
  return nullptr;
}

engine::SceneObject* StudyControl::FindStudySequence(const ModelElement& model_element) const {
  StudyTimeline* timeline = GetStudyTimeline(model_element);
  return timeline ? &timeline->Object() : nullptr;
}

void StudyControl::PlayTimeline() {
  StudyTimeline* timeline = Current_study_timeline();
  if (timeline == nullptr) return;
  // Released before Play, so signals at the very start of playback are heard.
  timeline->Signals_held(false);
  timeline->Play();
  current_timeline_state = ModelAnimationState::Playing;
}

void StudyControl::PauseTimeline() {
  StudyTimeline* timeline = Current_study_timeline();
  if (timeline == nullptr) return;
  // Held from here on (OnLateUpdate); the signals it meets while held are not news.
  timeline->Signals_held(true);
  timeline->Pause(false);
  // From now on OnLateUpdate returns to real_time, which still has the value of the last update or
  // seek.
  current_timeline_state = ModelAnimationState::Paused;
}

void StudyControl::StopTimeline() {
  if (Current_study_timeline() == nullptr) return;
  // Pauses the player as well as the sequence. The time stays where it is; nothing is rewound.
  if (CanvasAnimations* player = CanvasAnimations::Instance(World())) player->Pause(nullptr);
  PauseTimeline();
}

void StudyControl::GoToTimelineRealTime(float time, ModelAnimationState final_state) {
  StudyTimeline* timeline = Current_study_timeline();
  if (timeline == nullptr) return;
  engine::animation::Sequencer* director = timeline->Study_director();
  if (director == nullptr) return;
  // With a total of 8 s, -1 becomes 0 and 9.5 becomes 8; a time that is not finite becomes 0.
  const float clamped = std::isfinite(time) ? std::clamp(time, 0.0f, total_time) : 0.0f;
  director->Time(clamped);
  // Applies the new time at once, which a paused sequencer would not do by itself.
  director->Evaluate();
  // The time held from here on is the one sought, not the one before.
  CalculateCurrentTime();
  current_timeline_state = final_state;
  timeline->Signals_held(final_state != ModelAnimationState::Playing);
  // Sought back from the end, play goes on from there instead of from 0.
  if (clamped < total_time) timeline->Forget_end();
}

void StudyControl::SetTimelineSpeed(float speed) {
  StudyTimeline* timeline = Current_study_timeline();
  if (timeline == nullptr) return;
  // Remembered even when the sequence has no sequencer to receive it.
  current_speed = speed;
  if (engine::animation::Sequencer* director = timeline->Study_director()) director->Speed(speed);
}

void StudyControl::CalculateCurrentTime() {
  StudyTimeline* timeline = Current_study_timeline();
  if (timeline == nullptr) return;
  const engine::animation::Sequencer* director = timeline->Study_director();
  const float time = director ? director->Time() : 0.0f;
  // At the end exactly the end: the cut time text must read the total there.
  normalized_time = time >= total_time ? 1.0f : std::min(time * one_divided_by_total_time, 1.0f);
  // With a total of 8 s, a time of 2 gives 0.25 and then 2 again. At the end the total is taken
  // directly, since a product with the rounded reciprocal could fall just short of it.
  real_time = normalized_time == 1.0f ? total_time : total_time * normalized_time;
}

void StudyControl::OnLateUpdate() {
  if (Current_study_timeline() == nullptr) return;
  if (current_timeline_state != ModelAnimationState::Paused) {
    CalculateCurrentTime();
    if (current_timeline_state == ModelAnimationState::Playing) {
      if (OnTimelinePlaying) OnTimelinePlaying();
    } else if (current_timeline_state == ModelAnimationState::Tracing_by_linear_slider) {
      if (OnTimelineTracing) OnTimelineTracing();
    }
    return;
  }
  // Paused, the flow is reversed: real_time is the source, and seeking to it in each update holds
  // the pose.
  GoToTimelineRealTime(real_time, ModelAnimationState::Paused);
  if (OnTimelinePaused) OnTimelinePaused();
}

void StudyControl::DestroyTimeline(StudyTimeline* study_timeline) {
  SetEnabled(false);
  if (CanvasAnimations* player = CanvasAnimations::Instance(World())) player->Pause(nullptr);
  // Null means the current sequence. Another one can be given too, and the reference to the
  // current one is then kept.
  StudyTimeline* timeline = study_timeline ? study_timeline : Current_study_timeline();
  if (timeline != nullptr && timeline == Current_study_timeline()) {
    current_study_timeline = {};
    current_timeline_state = ModelAnimationState::Initialzing;
  }
  if (timeline == nullptr) return;
  // Cleared before the object is deactivated or destroyed, so that neither step can call back into
  // the caller.
  timeline->OnTimelineStartPlaying = nullptr;
  timeline->OnTimelineEndPlaying = nullptr;
  engine::SceneObject& object = timeline->Object();
  ModelElement* entry = nullptr;
  if (const auto* details = object.GetComponent<ModelFigureSkaterDetails>()) {
    if (AssetsManager* assets = AssetsManager::Instance(World())) {
      entry = assets->GetModelElement(AvatarType::Dummy, details->Action(), details->Feature(),
                                      FigureSkatingOption::Study);
    }
  }
  // A sequence from a bundle is destroyed, and the loader forgets its prefab along with it. Others
  // are just deactivated, so GetStudyTimeline can find them again.
  if (entry != nullptr && entry->Is_asset_bundle) {
    object.SetActive(false);
    World().Destroy(&object);
    entry->Active_model = nullptr;
    if (AssetBundlePrefabLoader* loader = AssetBundlePrefabLoader::Instance(World()))
      loader->ForgetPrefab(*entry);
    return;
  }
  object.SetActive(false);
  if (entry != nullptr) entry->Active_model = nullptr;
}

void StudyControl::AssignCulling_mask(uint32_t mask) {
  // Includes cameras of inactive sequences, so they already have the mask when their turn comes.
  for (auto* camera : Object().GetComponentsInChildren<engine::render::Camera>(true))
    camera->Culling_mask(mask);
}

void StudyControl::ApplyScreenLayout(const ScreenLayout& layout) {
  // Stored whole, so InitializeTimeline can apply it again for a sequence whose panels end
  // elsewhere.
  viewport = layout.viewport;
  ApplyViewport();
}

void StudyControl::ApplyViewport() {
  engine::Vec4 rect = viewport;
  // Below the illustration panels' band: a panel never covers the skater.
  if (const StudyTimeline* timeline = Current_study_timeline()) {
    // With y 0.2, height 0.7 and panels ending at 0.75, the top drops from 0.9 to 0.75 and the
    // height becomes 0.55. Panels that end below y would give a negative height, hence the floor
    // of 0.
    const float top = std::min(rect.y + rect.w, timeline->Panels_bottom());
    rect.w = std::max(0.0f, top - rect.y);
  }
  for (auto* camera : Object().GetComponentsInChildren<engine::render::Camera>(true))
    camera->Viewport_rect(rect);
}

}  // namespace orvant::velmora
