#pragma once

// StudyControl: the single owner of the study sequence being played. It keeps
// the sequence's time, normalized time and state the way the model animation
// controller keeps a model's, and reports them to the player screen: when a
// sequence becomes current the player's linear slider takes its range, and
// every frame after animation a playing or traced sequence moves the slider.
//
// States (ModelAnimationState): Initialzing until the first play, Playing,
// Paused, Tracing_by_linear_slider while the slider seeks. A paused sequence is
// held: every frame after animation its time is set back to the paused time,
// so the picture stays even if its player keeps running.
//
// The study sequences hang below this control's object (instantiated there, or
// part of the level); the control is enabled from InitializeTimeline to
// DestroyTimeline. Its cameras follow the main level's viewport, below the
// current sequence's illustration panels.

#include <functional>

#include "app/screen_layout.h"
#include "content/assets_instantiate_control.h"
#include "core/enumerations.h"
#include "core/model_element.h"
#include "engine/core/action_list.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine::render {
class MeshRenderer;
}

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class StudyTimeline;
namespace modules::generic {
class ActionBackControl;
}

class StudyControl : public engine::InstanceComponent<StudyControl>,
                     public ScreenLayoutLink,
                     public StudySequencesLink {
 public:
  using Callback = std::function<void()>;

  static constexpr const char* kNoLengthText =
      "The study sequence has no length; it is not played.";

  // --- configured in the scene ---
  // The back action while study mode is on.
  engine::WeakRef<modules::generic::ActionBackControl> action_back_control;
  engine::Vec4 tutorial_ice_color{1.0f};
  engine::Vec4 original_ice_color{1.0f};
  engine::ActionList<> onEnable;
  engine::ActionList<> onDisable;

  modules::generic::ActionBackControl* Action_back_control() const;

  // --- state ---
  StudyTimeline* Current_study_timeline() const;
  bool Has_active_timeline() const { return Current_study_timeline() != nullptr; }
  ModelAnimationState Current_timeline_state() const { return current_timeline_state; }
  float Current_speed() const { return current_speed; }
  float Real_time() const { return real_time; }
  float Total_time() const { return total_time; }
  float Normalized_time() const { return normalized_time; }
  bool Is_initializing() const {
    return current_timeline_state == ModelAnimationState::Initialzing;
  }
  bool Is_paused() const { return current_timeline_state == ModelAnimationState::Paused; }
  bool Is_playing() const { return current_timeline_state == ModelAnimationState::Playing; }
  bool Is_tracing() const {
    return current_timeline_state == ModelAnimationState::Tracing_by_linear_slider;
  }
  bool Is_active() const;

  // Run when a sequence becomes current, and every frame after animation while
  // it is traced, playing or paused.
  Callback OnTimelineInitialized;
  Callback OnTimelineTracing;
  Callback OnTimelinePlaying;
  Callback OnTimelinePaused;

  // --- operations ---
  // Makes `study_timeline` current (the previous one is hidden), gives it the
  // two callbacks and enables the control. A sequence without length is
  // refused: false, with kNoLengthText in the log, and nothing changes.
  bool InitializeTimeline(StudyTimeline* study_timeline, Callback on_timeline_start_playing,
                          Callback on_timeline_end_playing);
  // The sequence below this control (active or not) whose element has the
  // entry's avatar, action, feature and option; null when none.
  StudyTimeline* GetStudyTimeline(const ModelElement& model_element) const;
  void PlayTimeline();
  void PauseTimeline();
  // Pauses the player screen; the sequence ends paused.
  void StopTimeline();
  // Seeks the current sequence (seconds, clamped to it) and shows it there at
  // once; the state becomes `final_state`. Nothing without a current sequence.
  void GoToTimelineRealTime(float time, ModelAnimationState final_state);
  void SetTimelineSpeed(float speed);
  // Ends study mode for `study_timeline`, or for the current one when null: a
  // sequence from a bundle is destroyed and its entry forgets it, one that is
  // part of the level is hidden.
  void DestroyTimeline(StudyTimeline* study_timeline = nullptr);
  // Reads the current sequence's time into the real and normalized time.
  void CalculateCurrentTime();

  // Every camera below this control draws with `mask` (the player camera's).
  void AssignCulling_mask(uint32_t mask);
  // The part of the window the cameras below draw into (normalized), until the
  // level's next layout.
  void Viewport_rect(engine::Vec4 rect) {
    viewport = rect;
    ApplyViewport();
  }
  // The cameras below take the viewport again (the panels' band moved).
  void Refresh_viewport() { ApplyViewport(); }
  // --- StudySequencesLink: a sequence of the level, by GetStudyTimeline ---
  engine::SceneObject* FindStudySequence(const ModelElement& model_element) const override;
  // --- ScreenLayoutLink: the cameras below take the level's viewport ---
  void ApplyScreenLayout(const ScreenLayout& layout) override;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnLateUpdate() override;

 private:
  void ApplyViewport();

  engine::WeakRef<StudyTimeline> current_study_timeline;
  ModelAnimationState current_timeline_state = ModelAnimationState::Initialzing;
  float current_speed = 1.0f;
  float real_time = 0.0f;
  float total_time = 0.0f;
  float normalized_time = 0.0f;
  float one_divided_by_total_time = 1.0f;
  engine::Vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace orvant::velmora
