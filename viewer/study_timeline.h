#pragma once

// StudyTimeline: the component on a study sequence's root. It holds the
// sequence's player (the engine's Sequencer: the skater's clip, the camera
// keys, the illustration panels and the start and end signals), the element
// the sequence explains (a ModelFigureSkaterDetails beside it), the study
// camera the camera keys drive and the panels that must fit between the
// player's side bars. The study control plays, holds and seeks it; the player
// screen never touches it directly.
//
// The start signal (at 0) clears the end flag and runs OnTimelineStartPlaying;
// the end signal (at the sequence's end) sets it and runs OnTimelineEndPlaying
// at the end of that frame. While the study control holds the sequence still
// (Signals_held), the signals it would meet again are not passed on: holding
// at 0 must not count as starting again, nor a hold just before the end as the
// end.

#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"
#include "engine/render/resource_handle.h"

namespace velmora::engine {
class SceneObject;
namespace animation {
class Sequencer;
}
namespace render {
class Camera;
}
namespace ui {
class RectTransform;
}
}  // namespace velmora::engine

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class StudyTimeline : public engine::Component {
 public:
  using Callback = std::function<void()>;

  // --- the sequence, set by whoever builds it ---
  engine::WeakRef<engine::animation::Sequencer> study_director;
  // Seconds; 0 takes the length of the sequence itself.
  float timeline_duration = 0.0f;
  bool play_on_enable = false;
  // The camera the camera keys move; it draws the sequence while study is on.
  engine::WeakRef<engine::render::Camera> study_camera;
  // The root of the panels' canvas and the panels, each placed between the
  // player's side bars.
  engine::WeakRef<engine::SceneObject> illustration_canvas;
  // The backdrop of the panels' band across the whole window.
  engine::WeakRef<engine::ui::RectTransform> illustration_band;
  std::vector<engine::WeakRef<engine::ui::RectTransform>> illustration_panel_transforms;
  // The pictures the panels show; they go with the sequence.
  std::vector<engine::render::TextureHandle> pictures;

  engine::animation::Sequencer* Study_director() const;
  float Timeline_duration() const { return timeline_duration; }
  bool Play_on_enable() const { return play_on_enable; }
  // The sequence's length: timeline_duration, or the sequencer's when that is 0.
  float Length() const;

  Callback OnTimelineStartPlaying;
  Callback OnTimelineEndPlaying;
  bool End_of_timeline_reached() const { return end_of_timeline_reached; }
  // Sought back from the end: play goes on from there.
  void Forget_end() { end_of_timeline_reached = false; }
  bool Signals_held() const { return signals_held; }
  void Signals_held(bool held) { signals_held = held; }

  // Plays from where it stands, or from 0 once the end signal came.
  void Play();
  // Pause and stop the sequence player, unless `imitate_pause`.
  void Pause(bool imitate_pause);
  void Stop(bool imitate_pause);
  // The signals' receivers.
  void StartTimelinePlaying();
  void EndTimelinePlaying();
  // Each panel's left edge at `width_left` and its width the canvas's less both
  // widths (UI units of the panels' canvas). The panels take a band across the
  // top of the window, down to Panels_bottom().
  void AdaptIllustrationPanels(float width_left, float width_right);
  // The band's lower edge as a fraction of the window's height from the bottom:
  // a share of the window below panels_top (larger in portrait, where the view
  // is tall); 1 without panels. The study camera draws below it, so no panel
  // ever hides the skater.
  float Panels_bottom() const;
  static constexpr float kPanelsHeightLandscape = 0.30f;
  static constexpr float kPanelsHeightPortrait = 0.40f;
  // The band's upper edge, under the header (the player sets it from its layout).
  float panels_top = 1.0f;

  void OnEnabled() override;

 private:
  engine::Task RunEndCallbackAtEndOfFrame();
  void FitPicture(engine::ui::RectTransform& panel);

  bool end_of_timeline_reached = false;
  bool signals_held = false;
};

}  // namespace orvant::velmora
