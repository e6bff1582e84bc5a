/*
 * Moves the main level between window layouts through one pipeline. SetScreenMode starts or queues
 * a request, StartScreenMode records the two end layouts and plays a clip, the clip's progress
 * blends them, and ApplyLayout hands the result to the listening screen parts. The clip's end
 * event leads to FinalizeAnimation, which one frame later takes over the new mode, runs the
 * post-callback and starts the next request. Until then the current mode is still the one being
 * left. Creation loads the settings before the base class runs its own creation step, because that
 * step already calls the level's handlers.
 */
#include "app/level_manager_main.h"

#include <cstdint>
#include <string>
#include <utility>

#include "app/environment_manager.h"
#include "app/main_level_links.h"
#include "app/main_level_parts.h"
#include "core/find_link.h"
#include "core/graphics_quality.h"
#include "core/screen_orientation.h"
#include "core/settings_control.h"
#include "core/settings_store.h"
#include "engine/core/curve.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/state_animator.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "model/models_control.h"
#include "ui/canvas_fade.h"
#include "ui/display_screen.h"

namespace orvant::velmora {
namespace {

// The state name of each pair that has a transition; empty for the others.
std::string_view StateName(ScreenMode from, ScreenMode to) {
  using M = ScreenMode;
  using L = LevelManagerMain;
  struct Pair {
    M from, to;
    std::string_view name;
  };
  // Fourteen pairs share twelve states, so a state's name does not tell which mode was left. A
  // pair missing here, such as a mode to itself or Header to Fullscreen, has no transition.
  static constexpr Pair kPairs[] = {
      {M::Collapsed_window, M::Expanded_window, L::kCollapsedToExpanded},
      {M::Expanded_window, M::Collapsed_window, L::kExpandedToCollapsed},
      {M::Collapsed_window, M::Half_expanded_window, L::kCollapsedToHalfExpanded},
      {M::Half_expanded_window, M::Collapsed_window, L::kHalfExpandedToCollapsed},
      {M::Collapsed_window, M::Fullscreen, L::kCollapsedToFullscreen},
      {M::Fullscreen, M::Collapsed_window, L::kFullscreenToCollapsed},
      {M::Header, M::Collapsed_window, L::kHeaderToCollapsed},
      {M::Collapsed_window, M::Header, L::kCollapsedToHeader},
      {M::Expanded_window, M::Fullscreen, L::kExpandedToFullscreen},
      {M::Fullscreen, M::Expanded_window, L::kFullscreenToExpanded},
      {M::Fullscreen, M::Half_expanded_window, L::kFullscreenToHalfExpanded},
      {M::Half_expanded_window, M::Fullscreen, L::kHalfExpandedToFullscreen},
      // Leaving the player from a larger window shares the collapsed window's state.
      {M::Half_expanded_window, M::Header, L::kCollapsedToHeader},
      {M::Expanded_window, M::Header, L::kCollapsedToHeader},
  };
  for (const Pair& pair : kPairs) {
    if (pair.from == from && pair.to == to) return pair.name;
  }
  return {};
}

// Both the clips made by AddTransitionStates and the lookup by hash run over this list: a state
// named in the pair table but not here would get no clip and no index.
constexpr std::string_view kAllStates[] = {
    LevelManagerMain::kCollapsedToExpanded,      LevelManagerMain::kExpandedToCollapsed,
    LevelManagerMain::kCollapsedToHalfExpanded,  LevelManagerMain::kHalfExpandedToCollapsed,
    LevelManagerMain::kCollapsedToFullscreen,    LevelManagerMain::kFullscreenToCollapsed,
    LevelManagerMain::kHeaderToCollapsed,        LevelManagerMain::kCollapsedToHeader,
    LevelManagerMain::kExpandedToFullscreen,     LevelManagerMain::kFullscreenToExpanded,
    LevelManagerMain::kFullscreenToHalfExpanded, LevelManagerMain::kHalfExpandedToFullscreen,
};

// The animator's index of the state whose name hashes to `hash`; -1 when none.
int StateIndexOfHash(const engine::StateAnimator& animator, int hash) {
  // A hash cannot be turned back into a name, so the known names are hashed again until one
  // matches; the animator is then asked by name.
  for (std::string_view name : kAllStates) {
    if (LevelManagerMain::StateNameHash(name) == hash) return animator.StateIndex(name);
  }
  return -1;
}

}  // namespace

int LevelManagerMain::StateNameHash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    // The cast keeps a char above 127 from being sign-extended and flipping the upper bits. The
    // multiplication wraps modulo 2^32. For "a" the result is 0xE40C292C, which comes back as
    // -468965076, so callers must test a hash against 0 and not for being positive.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

int LevelManagerMain::GetScreenAnimationHashCode(ScreenMode from, ScreenMode to) {
  const std::string_view name = StateName(from, to);
  return name.empty() ? 0 : StateNameHash(name);
}

ScreenMode LevelManagerMain::Current_screen_mode() const { return current_screen_mode_; }
ScreenMode LevelManagerMain::Previous_screen_mode() const { return previous_screen_mode_; }
bool LevelManagerMain::Animation_in_progress() const { return animation_in_progress_; }
const ScreenLayout& LevelManagerMain::Current_screen_layout() const { return layout_; }
engine::StateAnimator* LevelManagerMain::Animator() const { return animator.Get(); }
CameraPostProcessing* LevelManagerMain::Post_processing() const { return post_processing.Get(); }
LevelAudioSource* LevelManagerMain::Audio_source() const { return audio_source.Get(); }

void LevelManagerMain::OnCreated() {
  // All three start equal, so a layout refresh before the first transition has a valid mode to
  // work from.
  current_screen_mode_ = previous_screen_mode_ = final_screen_mode_ = starting_screen_mode;
  // The settings first, so that the creation steps below see the stored choices.
  if (SettingsControl* settings = SettingsControl::Instance(World())) {
    settings->LoadAllSettings();
    // Set before the base creation and long before polling starts, since CheckDeviceOrientation
    // decides by this value how the screen may turn.
    screen_target_orientation = SettingsControl::Screen_orientation(World());
  }
  LevelManager::OnCreated();
  state_ID_collapsed_window_to_expanded_window = StateNameHash(kCollapsedToExpanded);
  state_ID_expanded_window_to_collapsed_window = StateNameHash(kExpandedToCollapsed);
  state_ID_collapsed_window_to_half_expanded_window = StateNameHash(kCollapsedToHalfExpanded);
  state_ID_half_expanded_window_to_collapsed_window = StateNameHash(kHalfExpandedToCollapsed);
  state_ID_collapsed_window_to_fullscreen = StateNameHash(kCollapsedToFullscreen);
  state_ID_fullscreen_to_collapsed_window = StateNameHash(kFullscreenToCollapsed);
  state_ID_header_to_collapsed_window = StateNameHash(kHeaderToCollapsed);
  state_ID_collapsed_window_to_header = StateNameHash(kCollapsedToHeader);
  state_ID_expanded_window_to_fullscreen = StateNameHash(kExpandedToFullscreen);
  state_ID_fullscreen_to_expanded_window = StateNameHash(kFullscreenToExpanded);
  state_ID_fullscreen_to_half_expanded_window = StateNameHash(kFullscreenToHalfExpanded);
  state_ID_half_expanded_window_to_fullscreen = StateNameHash(kHalfExpandedToFullscreen);

  if (animator.Get() == nullptr) {
    animator = Object().AddComponent<engine::StateAnimator>()->Weak<engine::StateAnimator>();
  }
  engine::StateAnimator* state_animator = animator.Get();
  // An animator configured with its own states keeps them; the clips are added just to an empty
  // one, which avoids a second set under the same names.
  if (state_animator->State_count() == 0) AddTransitionStates(*state_animator);
  state_animator->SetEnabled(false);
  // Computed but not handed out yet: OnStart does that. A transition asked for in between still
  // finds a proper layout to start from.
  layout_ = ScreenLayoutFor(current_screen_mode_, Metrics());
}

void LevelManagerMain::OnStart() {
  LevelManager::OnStart();
  engine::World& world = World();
  SettingsControl* settings = SettingsControl::Instance(world);
  // A model already current (the level reloaded while one played): show the player.
  auto* camera = FindLink<MainLevelCameraLink>(world);
  // A camera already enabled means that the player needs no restoring. Otherwise the surroundings
  // and the player are switched on before the camera that shows them.
  if (camera != nullptr && !camera->Camera_is_enabled()) {
    const ModelsControl* models = ModelsControl::Instance(world);
    if (models != nullptr && models->Current_model() != nullptr) {
      if (EnvironmentManager* environment = EnvironmentManager::Instance(world))
        environment->Object().SetActive(true);
      if (auto* player = FindLink<MainLevelPlayerLink>(world)) player->ActivatePlayer();
      camera->EnableCamera();
    }
  }
  // Marks what the memory allows, applies the stored environment and quality (each
  // when stored) and, unless both are stored, runs the automatic search.
  if (settings != nullptr) starting_visualization_ = settings->ApplyStartingVisualization();
  StartTask(FadingControl());
  ActivateTutorialOnStart(false);
  // The first push of the layout to the screen parts. It comes after the player may have been
  // activated and before the base class's polling reaches the end of the frame.
  ApplyLayout(ScreenLayoutFor(current_screen_mode_, Metrics()));
}

engine::Task LevelManagerMain::FadingControl() {
  co_await engine::NextFrame();
  engine::World* world = &World();
  auto fading = engine::While([world] {
    const auto* fade = modules::generic::CanvasFade::Instance(*world);
    return fade != nullptr && fade->Is_active();
  });
  co_await std::move(fading);
  // Looked up again after the wait, because the fade screen may have gone in the meantime; the
  // condition also ends when there is none.
  const auto* fade = modules::generic::CanvasFade::Instance(*world);
  engine::ui::Image* image = fade != nullptr ? fade->Fade_image() : nullptr;
  if (image == nullptr) co_return;
  // The first style with the wanted name wins and later duplicates are ignored. The image keeps
  // its own alpha, so recolouring does not make the fade screen appear or vanish. Without a match
  // the colour stays.
  for (const NamedStyle& style : theme_styles) {
    if (style.name != image_fade_style_name) continue;
    const engine::Vec4 current = image->Color();
    image->Color(engine::Vec4(style.color.r, style.color.g, style.color.b, current.a));
    co_return;
  }
}

void LevelManagerMain::ActivateTutorialOnStart(bool force_activation) {
  if (!use_tutorial_on_start && !force_activation) {
    tutorial_on_start_ = TutorialStartDecision::Not_used;
    return;
  }
  // Showing is the default: a missing settings store gives the same result as a key that was not
  // stored. A forced call skips the stored answer altogether.
  TutorialStartDecision decision = TutorialStartDecision::Activated;
  if (!force_activation) {
    const SettingsStore* store = SettingsStore::Instance(World());
    if (store != nullptr && store->Has_key(settings_key_do_not_show_tutorial_on_start)) {
      decision = store->GetInt(settings_key_do_not_show_tutorial_on_start) == 0
                     ? TutorialStartDecision::Activated
                     : TutorialStartDecision::Deactivated;
    }
  }
  tutorial_on_start_ = decision;
  engine::Log(engine::Severity::Message,
              decision == TutorialStartDecision::Activated
                  ? "Tutorial on start: shown"
                  : "Tutorial on start: not shown (the user asked not to see it at start)");
}

void LevelManagerMain::AddTransitionStates(engine::StateAnimator& state_animator) {
  // The clips differ by name alone. Their end layouts are not baked in but read from
  // transition_from_ and transition_to_ at each step, which lets RefreshLayout redirect a running
  // clip. The callbacks hold a plain `this`, so this manager must outlive the animator's use of
  // them.
  for (std::string_view name : kAllStates) {
    engine::AnimatorClip clip;
    clip.name = std::string(name);
    clip.length = kTransitionSeconds;
    clip.AnimateFloat([this](float progress) { ApplyTransitionProgress(progress); },
                      engine::Curve::EaseInOut(0.0f, 0.0f, kTransitionSeconds, 1.0f));
    clip.AddEndEvent([this] { EventScreenModeAnimationComplete(); });
    state_animator.AddState(std::move(clip));
  }
}

void LevelManagerMain::SetScreenMode(ScreenMode from, ScreenMode to, float animation_speed,
                                     std::function<void()> pre_process,
                                     std::function<void()> post_process) {
  ScreenModeRequest request{from, to, animation_speed, std::move(pre_process),
                            std::move(post_process)};
  // The queue is tested too because FinalizeAnimation clears the running flag before it calls the
  // post-callback. A request made there starts at once if nothing waits, and otherwise lines up
  // behind the waiting ones.
  if (animation_in_progress_ || !queued_.empty()) {
    // Kept for when the running transition ends: dropping it would leave the
    // layout of a mode the caller has already left. Behind the others, so that
    // a change asked for by a post-callback keeps its turn.
    queued_.push_back(std::move(request));
    return;
  }
  StartScreenMode(std::move(request));
}

void LevelManagerMain::StartScreenMode(ScreenModeRequest request) {
  engine::StateAnimator* state_animator = animator.Get();
  if (state_animator != nullptr) {
    if (!state_animator->Enabled()) state_animator->SetEnabled(true);
    state_animator->Speed(request.animation_speed);
  }
  const int hash = GetScreenAnimationHashCode(request.from, request.to);
  if (hash != 0) {
    // Runs before the starting layout is recorded, so any layout change it makes becomes part of
    // the transition's start.
    if (request.pre_process) request.pre_process();
    animation_in_progress_ = true;
    // The layout on screen now, not the one computed for request.from, so the movement begins
    // without a jump.
    transition_from_ = layout_;
    transition_to_ = ScreenLayoutFor(request.to, Metrics());
    if (state_animator != nullptr) state_animator->Play(StateIndexOfHash(*state_animator, hash));
  }
  // The pair names the running transition: the end event and RefreshLayout both read it.
  // FinalizeAnimation moves the current mode on to the final one.
  current_screen_mode_ = request.from;
  final_screen_mode_ = request.to;
  active_animation_post_process_ = std::move(request.post_process);
  if (hash != 0 && state_animator == nullptr) {
    // Without an animator the transition completes at once.
    ApplyTransitionProgress(1.0f);
    // The layout is already in place, but the mode and the post-callback still follow a frame
    // later through FinalizeAnimation, so both ways end in the same order.
    EventScreenModeAnimationComplete();
  }
}

void LevelManagerMain::StartNextQueued() {
  // A request without a transition leaves the running flag clear, so the loop passes on to the
  // next one; a real transition sets it and stops the loop. For example, Collapsed_window to
  // Fullscreen queued during Collapsed_window to Expanded_window starts as Expanded_window to
  // Fullscreen.
  while (!animation_in_progress_ && !queued_.empty()) {
    ScreenModeRequest request = std::move(queued_.front());
    queued_.pop_front();
    // The request was made before the running transition ended: it starts from
    // the mode that transition reached.
    if (request.from != current_screen_mode_) {
      engine::Log(engine::Severity::Message, std::string("Queued screen mode change from ") +
                                                 std::string(ScreenModeName(request.from)) +
                                                 " starts from " +
                                                 std::string(ScreenModeName(current_screen_mode_)));
      request.from = current_screen_mode_;
    }
    // Not through SetScreenMode, which would put the request back behind those still waiting.
    StartScreenMode(std::move(request));
  }
}

void LevelManagerMain::EventScreenModeAnimationComplete() {
  // Finalising plays the state again at its end, which could raise the end event once more; the
  // flag keeps one transition from being finalised twice.
  if (finalizing_) return;
  finalizing_ = true;
  previous_screen_mode_ = current_screen_mode_;
  StartTask(FinalizeAnimation(GetScreenAnimationHashCode(current_screen_mode_, final_screen_mode_),
                              0, 1.0f));
}

engine::Task LevelManagerMain::FinalizeAnimation(int animator_state_ID, int animation_layer,
                                                 float animation_frame_time) {
  (void)animation_layer;  // the animator has one layer
  if (engine::StateAnimator* state_animator = animator.Get()) {
    const int index = StateIndexOfHash(*state_animator, animator_state_ID);
    // No index means no pose to show; the transition is finalised all the same.
    if (index >= 0) state_animator->Play(index, animation_frame_time);
  }
  co_await engine::NextFrame();
  finalizing_ = false;
  // Flags and mode change before the post-callback, so it sees the mode reached and can ask for
  // another transition.
  animation_in_progress_ = false;
  current_screen_mode_ = final_screen_mode_;
  // Switched off before the post-callback: a transition started there enables the animator again,
  // and switching it off afterwards would stop that one. The reference is fetched anew because the
  // animator may have gone during the wait.
  if (engine::StateAnimator* state_animator = animator.Get()) state_animator->SetEnabled(false);
  // Taken out of the member first, since a transition started inside the callback stores its own
  // callback there. Clearing the member is needed because a moved-from std::function may hold
  // anything.
  std::function<void()> post_process = std::move(active_animation_post_process_);
  active_animation_post_process_ = nullptr;
  if (post_process) post_process();
  if (auto* player = FindLink<MainLevelPlayerLink>(World())) player->UpdateUIScreenModeIcon();
  StartNextQueued();
}

void LevelManagerMain::ApplyTransitionProgress(float progress) {
  ApplyLayout(LerpScreenLayout(transition_from_, transition_to_, progress));
}

void LevelManagerMain::ApplyLayout(const ScreenLayout& layout) {
  // Stored before it is handed out, so a receiver that asks for Current_screen_layout gets the new
  // one. It is also where the next transition starts.
  layout_ = layout;
  for (ScreenLayoutLink* link : World().FindObjectsOfType<ScreenLayoutLink>(true)) {
    link->ApplyScreenLayout(layout_);
  }
}

void LevelManagerMain::ApplyVerticalLayout(bool force_rebuild_canvas, bool force_rebuild_content) {
  LevelManager::ApplyVerticalLayout(force_rebuild_canvas, force_rebuild_content);
  // The screen layout does not depend on which of the two overrides ran: its orientation comes
  // from the metrics.
  RefreshLayout();
}

void LevelManagerMain::ApplyHorizontalLayout(bool force_rebuild_canvas,
                                             bool force_rebuild_content) {
  LevelManager::ApplyHorizontalLayout(force_rebuild_canvas, force_rebuild_content);
  RefreshLayout();
}

void LevelManagerMain::RefreshLayout() {
  const ScreenLayoutMetrics metrics = Metrics();
  // With nothing running the layout is applied right away. During a transition just the end points
  // are replaced and the clip's next step shows them: at progress 0.5 the screen goes to halfway
  // between the two new layouts, with no restart.
  if (!animation_in_progress_) {
    ApplyLayout(ScreenLayoutFor(current_screen_mode_, metrics));
    return;
  }
  // The running transition goes on between the new orientation's layouts.
  transition_from_ = ScreenLayoutFor(current_screen_mode_, metrics);
  transition_to_ = ScreenLayoutFor(final_screen_mode_, metrics);
}

ScreenLayoutMetrics LevelManagerMain::Metrics() const {
  // Asked for on each call, so the result follows the current window. Without a provider, the
  // default sizes are used with the screen's real orientation.
  if (const auto* metrics = FindLink<ScreenLayoutMetricsLink>(World()))
    return metrics->Screen_layout_metrics();
  ScreenLayoutMetrics defaults;
  defaults.landscape = IsLandscape(CurrentScreenOrientation(World()));
  return defaults;
}

void LevelManagerMain::ApplyPostProcessing() {
  CameraPostProcessing* component = post_processing.Get();
  if (component == nullptr) return;
  const SettingsControl* settings = SettingsControl::Instance(World());
  const GraphicsQuality* kit = settings != nullptr ? settings->Current_graphics_kit() : nullptr;
  // Set ahead of the tests, so a disabled component does not keep the profile of an earlier
  // quality.
  component->profile = kit != nullptr ? kit->Post_processing_profile : std::string();
  if (kit == nullptr || kit->Post_processing_profile.empty() || !kit->Use_post_processing) {
    component->SetEnabled(false);
    return;
  }
  const engine::render::Camera* camera = component->Camera();
  // The effect follows its camera: called while the camera is off, this leaves the component off,
  // and it takes another call to switch it on.
  component->SetEnabled(camera != nullptr && camera->Is_active_and_enabled());
  if (component->Enabled()) {
    // Bloom needs both the kit's permission and the setting for the current environment.
    // `settings` needs no test here, since a kit was obtained through it.
    component->bloom_enabled =
        kit->Use_bloom_post_effect && settings->UseBloomPostEffect(settings->Environment_level());
  }
}

void LevelManagerMain::PlayAudioClip(const engine::platform::AudioClip& audio_clip) {
  if (LevelAudioSource* source = audio_source.Get()) source->PlayOneShot(audio_clip);
}

void LevelManagerMain::ResetPointerOverAllCanvases() {
  // Clears the canvases' own flags; Pointer_is_over_menu of the level keeps its value until
  // CheckPointerOverAllCanvases runs again in the late update.
  for (const auto& weak : pointer_checking_canvases) {
    if (CanvasBase* canvas = weak.Get()) canvas->Pointer_is_over_menu(false);
  }
}

}  // namespace orvant::velmora
