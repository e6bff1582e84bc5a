#pragma once

// LevelManagerMain: the manager of the main level. It loads the stored settings
// when the level is made, applies the starting quality before its first frame,
// decides whether the tutorial opens, and owns the layout of the level: the main
// menu with only the header (Header) or the player in one of four window sizes.
// Every change of layout is an animated transition (a clip of the level's
// animator, one per allowed pair of modes, about 0.3 s, eased) that moves the
// header, the player's bars, the curtain and the 3D view's viewport; a change
// asked for while one runs is queued and starts when it ends.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/level_manager.h"
#include "app/screen_layout.h"
#include "core/enumerations.h"
#include "core/settings_links.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/task.h"
#include "engine/core/weak_ref.h"

namespace velmora::engine {
class StateAnimator;
namespace platform {
class AudioClip;
}
}  // namespace velmora::engine

namespace orvant::velmora {

class CameraPostProcessing;
class LevelAudioSource;

// What the level decided about the tutorial at start. The tutorial screen opens
// or stays closed as decided once it exists.
enum class TutorialStartDecision {
  Undecided,    // the start has not run yet
  Not_used,     // use_tutorial_on_start is off
  Activated,    // shown: the key is not stored, or holds 0
  Deactivated,  // kept closed: the key holds another number
};

class LevelManagerMain : public LevelManager, public SettingsPostProcessingLink {
 public:
  // The names of the transition states, as the animator holds them.
  static constexpr std::string_view kCollapsedToExpanded =
      "Level Animation HORIZONTAL Collapsed Window To Expanded Window";
  static constexpr std::string_view kExpandedToCollapsed =
      "Level Animation HORIZONTAL Expanded Window To Collapsed Window";
  static constexpr std::string_view kCollapsedToHalfExpanded =
      "Level Animation HORIZONTAL Collapsed Window To Half Expanded Window";
  static constexpr std::string_view kHalfExpandedToCollapsed =
      "Level Animation HORIZONTAL Half Expanded Window To Collapsed Window";
  static constexpr std::string_view kCollapsedToFullscreen =
      "Level Animation HORIZONTAL Collapsed Window To Fullscreen";
  static constexpr std::string_view kFullscreenToCollapsed =
      "Level Animation HORIZONTAL Fullscreen To Collapsed Window";
  static constexpr std::string_view kHeaderToCollapsed =
      "Level Animation HORIZONTAL Header To Collapsed Window";
  static constexpr std::string_view kCollapsedToHeader =
      "Level Animation HORIZONTAL Collapsed Window To Header";
  static constexpr std::string_view kExpandedToFullscreen =
      "Level Animation HORIZONTAL Expanded Window To Fullscreen";
  static constexpr std::string_view kFullscreenToExpanded =
      "Level Animation HORIZONTAL Fullscreen To Expanded Window";
  static constexpr std::string_view kFullscreenToHalfExpanded =
      "Level Animation HORIZONTAL Fullscreen To Half Expanded Window";
  static constexpr std::string_view kHalfExpandedToFullscreen =
      "Level Animation HORIZONTAL Half Expanded Window To Fullscreen";
  // Seconds of one transition at speed 1.
  static constexpr float kTransitionSeconds = 0.3f;
  // The stored key of the tutorial's "do not show at start" check box.
  static constexpr const char* kDefaultTutorialKey = "VELMORA_Tutorial_do_not_show_on_start";

  // The name hash the animator's states are known by (FNV-1a, 32 bits, as a
  // signed whole number; never 0 for the names above).
  static int StateNameHash(std::string_view name);

  using InstanceType = LevelManagerMain;
  static LevelManagerMain* Instance(engine::World& world) {
    return engine::Instance<LevelManagerMain>::Get(world);
  }
  static LevelManagerMain* Instance() { return engine::Instance<LevelManagerMain>::Get(); }

  // Starts the transition from `from` to `to` (see the .cpp for the rules).
  // `pre_process` runs when the transition starts, `post_process` when it is
  // finalised. Asked for while a transition runs (or others wait), the change
  // waits in the order asked and starts, from the mode then reached, when the
  // ones before it have ended. A pair without a transition changes nothing
  // visible and runs no callback. Every frame the layout moves, every
  // ScreenLayoutLink of the level (inactive ones included) is given it.
  void SetScreenMode(ScreenMode from, ScreenMode to, float animation_speed = 1.0f,
                     std::function<void()> pre_process = {},
                     std::function<void()> post_process = {});
  // The name hash of the transition state from `from` to `to`, 0 when the pair has none.
  static int GetScreenAnimationHashCode(ScreenMode from, ScreenMode to);

  ScreenMode Current_screen_mode() const;
  ScreenMode Previous_screen_mode() const;
  bool Animation_in_progress() const;
  const ScreenLayout& Current_screen_layout() const;

  void ApplyPostProcessing() override;
  // Decides whether the tutorial opens at start (Tutorial_on_start) and logs it;
  // `force_activation` opens it whatever the stored key and use_tutorial_on_start say.
  void ActivateTutorialOnStart(bool force_activation);
  // The canvases' layouts as in LevelManager, and the screen layout again for the
  // new orientation's metrics.
  void ApplyVerticalLayout(bool force_rebuild_canvas, bool force_rebuild_content) override;
  void ApplyHorizontalLayout(bool force_rebuild_canvas, bool force_rebuild_content) override;

  void OnCreated() override;
  void OnStart() override;

  // --- configured in the level ---
  // Plays the transitions; when unset at creation, one is added to this object
  // with the twelve transition clips (AddTransitionStates).
  engine::WeakRef<engine::StateAnimator> animator;
  engine::WeakRef<CameraPostProcessing> post_processing;
  engine::WeakRef<LevelAudioSource> audio_source;
  // Name of the theme style whose colour the fade screen takes.
  std::string image_fade_style_name = "Background";
  // The theme's styles the fading control looks in (name and colour), in order.
  struct NamedStyle {
    std::string name;
    engine::Vec4 color{1.0f};
  };
  std::vector<NamedStyle> theme_styles;
  bool use_tutorial_on_start = true;
  // The mode the level is laid out in before any transition (set before creation):
  // the main menu's level starts in Header, the player's window comes with an element.
  ScreenMode starting_screen_mode = ScreenMode::Collapsed_window;
  std::string settings_key_do_not_show_tutorial_on_start = kDefaultTutorialKey;

  // The hashes of the twelve transition states, computed at creation.
  int state_ID_collapsed_window_to_expanded_window = 0;
  int state_ID_expanded_window_to_collapsed_window = 0;
  int state_ID_collapsed_window_to_half_expanded_window = 0;
  int state_ID_half_expanded_window_to_collapsed_window = 0;
  int state_ID_collapsed_window_to_fullscreen = 0;
  int state_ID_fullscreen_to_collapsed_window = 0;
  int state_ID_header_to_collapsed_window = 0;
  int state_ID_collapsed_window_to_header = 0;
  int state_ID_expanded_window_to_fullscreen = 0;
  int state_ID_fullscreen_to_expanded_window = 0;
  int state_ID_fullscreen_to_half_expanded_window = 0;
  int state_ID_half_expanded_window_to_fullscreen = 0;

  // --- properties ---
  engine::StateAnimator* Animator() const;
  CameraPostProcessing* Post_processing() const;
  LevelAudioSource* Audio_source() const;
  ScreenMode Final_screen_mode() const { return final_screen_mode_; }
  TutorialStartDecision Tutorial_on_start() const { return tutorial_on_start_; }
  // Transitions asked for while one ran, waiting in the order asked.
  std::size_t Queued_screen_modes() const { return queued_.size(); }
  // The start's quality detection (not running when both levels were stored).
  engine::TaskHandle Starting_visualization() const { return starting_visualization_; }

  // Adds the twelve transition clips to `state_animator`: each moves the layout
  // from where it stands when the transition starts to the target mode's layout
  // over kTransitionSeconds, eased in and out, and ends with the event that
  // completes the transition.
  void AddTransitionStates(engine::StateAnimator& state_animator);

  // The end event of every transition state.
  void EventScreenModeAnimationComplete();
  // Shows the last pose of the state, waits one frame and finalises the
  // transition (mode, animator off, post-callback, the player's icon), then
  // starts the next transition asked for meanwhile.
  engine::Task FinalizeAnimation(int animator_state_ID, int animation_layer,
                                 float animation_frame_time);
  // Plays `audio_clip` once; an empty clip plays nothing.
  void PlayAudioClip(const engine::platform::AudioClip& audio_clip);
  void ResetPointerOverAllCanvases();

 private:
  struct ScreenModeRequest {
    ScreenMode from = ScreenMode::Collapsed_window;
    ScreenMode to = ScreenMode::Collapsed_window;
    float animation_speed = 1.0f;
    std::function<void()> pre_process;
    std::function<void()> post_process;
  };

  void StartScreenMode(ScreenModeRequest request);
  void StartNextQueued();
  void ApplyLayout(const ScreenLayout& layout);
  // The layout of the current mode (or of the running transition) for the metrics now.
  void RefreshLayout();
  void ApplyTransitionProgress(float progress);
  ScreenLayoutMetrics Metrics() const;
  engine::Task FadingControl();

  ScreenMode current_screen_mode_ = ScreenMode::Collapsed_window;
  ScreenMode previous_screen_mode_ = ScreenMode::Collapsed_window;
  ScreenMode final_screen_mode_ = ScreenMode::Collapsed_window;
  std::function<void()> active_animation_post_process_;
  bool animation_in_progress_ = false;
  bool finalizing_ = false;
  std::deque<ScreenModeRequest> queued_;
  ScreenLayout layout_ = ScreenLayoutFor(ScreenMode::Collapsed_window, ScreenLayoutMetrics{});
  ScreenLayout transition_from_;
  ScreenLayout transition_to_;
  TutorialStartDecision tutorial_on_start_ = TutorialStartDecision::Undecided;
  engine::TaskHandle starting_visualization_;
};

}  // namespace orvant::velmora
