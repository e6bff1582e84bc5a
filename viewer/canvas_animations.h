#pragma once

// CanvasAnimations: the player screen shown while an element plays. It carries
// the player's controls — play/pause, the speed step, the visibility of the
// anatomy, the ice grid, the hand and foot trails, the camera's movement mode
// and outlook preset, the screen-mode controls (curtain, full-screen and
// windowed buttons) and the linear time slider with the current and total time
// — and the desktop keys for them. It does not play the animation itself: it
// drives the current model of ModelsControl, the animation camera and the main
// level's screen modes (through PlayerHooks), and the model's callbacks move its
// slider back. Its bars follow the main level's screen layout.
//
// Study mode (OnClickStudy, EnterStudy, ExitStudy) replaces the skater by the
// element's study sequence: the skater is hidden and the player's play, pause,
// speed, slider and keys drive the study control's sequence until back (or a
// failure) leaves it and everything the player had is restored. While it is on,
// the study, camera, outlook and screen-mode controls rest and are hidden.
//
// The frames strip (CreateFramesSlider, filled from the element's picture strip
// by the textures manager) scrolls in its bar beside the view: up the bar in
// landscape, along it in portrait. Until it is built Has_frames_slider is false
// and expanding stops at Half_expanded_window.

#include <functional>
#include <string>
#include <vector>

#include "app/main_level_links.h"
#include "app/screen_layout.h"
#include "camera/camera_links.h"
#include "core/enumerations.h"
#include "core/model_element.h"
#include "core/screen_orientation.h"
#include "engine/core/instance_component.h"
#include "engine/core/math.h"
#include "engine/core/weak_ref.h"
#include "engine/render/render_types.h"
#include "engine/ui/color_transition.h"
#include "model/model_links.h"
#include "model/models_control_links.h"
#include "ui/canvas_base.h"
#include "ui/canvas_item_state.h"
#include "viewer/player_hooks.h"

namespace velmora::engine::ui {
class Button;
class Icon;
class Image;
class RectTransform;
class Text;
}  // namespace velmora::engine::ui

namespace orvant::velmora {

namespace engine = ::velmora::engine;

class CanvasAnimationButtonFrame;
class CanvasAnimationMarkerCollider;
class CanvasAnimationScrollRect;
class Model;
class PlayerTimeSlider;
namespace modules::generic {
class ActionBackControl;
}

// One step of the outlook button: the presets it shows are Left, Right and Top;
// the step after Top is Left. Any other preset steps to Left.
OutlookMode NextOutlookPreset(OutlookMode mode);
// The outlook button's state index for `mode` (0 for Random): Front, Back and
// Bottom show as Left, Right and Top, the four diagonal presets as Left or
// Right. Always below 4.
int OutlookStateIndex(OutlookMode mode);
// The picture index of the frames strip at `real_time`, in [0, frame_count - 1]
// (0 when there are no frames).
int FramesSliderIndex(float real_time, float frames_ratio, int frame_count);
// Where the strip's content stands to show picture `index` (frame cells of
// `frame_size` UI units): along y in landscape, along x in portrait, either way
// up. An unknown orientation keeps `last_position`.
engine::Vec2 FramesContentPosition(ScreenOrientation orientation, engine::Vec2 frame_size,
                                   int index, engine::Vec2 last_position);

class CanvasAnimations : public modules::generic::CanvasBase,
                         public ModelPlayerScreenLink,
                         public ModelsPlayerSlidersLink,
                         public CameraPlayerLink,
                         public MainLevelPlayerLink,
                         public ScreenLayoutLink,
                         public ScreenLayoutMetricsLink {
 public:
  using InstanceType = CanvasAnimations;
  static CanvasAnimations* Instance(engine::World& world) {
    return engine::Instance<CanvasAnimations>::Get(world);
  }
  static CanvasAnimations* Instance() { return engine::Instance<CanvasAnimations>::Get(); }

  enum class ActivityState { Pause = 0, Play = 1 };
  enum class SpeedState { Pause = 0, Play_0_25 = 1, Play_0_50 = 2, Play_0_75 = 3, Play = 4 };
  enum class VisibilityState { Anatomy = 0, Model = 1, Complex = 2 };
  enum class GridState { Invisible = 0, Visible = 1 };
  enum class HandsState { Invisible = 0, Visible = 1 };
  enum class FeetState { Invisible = 0, Visible = 1 };

  // Seconds one arrow key moves the paused animation.
  static constexpr float kFrameStep = 1.0f / 30.0f;

  // --- bound by the level builder ---
  PlayerHooks hooks;

  // --- scene references ---
  engine::WeakRef<engine::ui::RectTransform> panel_bar_slider_frames_rect_transform;
  engine::WeakRef<engine::ui::RectTransform> panel_bar_slider_linear_rect_transform;
  engine::WeakRef<engine::ui::RectTransform> panel_bar_additional_buttons_rect_transform;
  engine::WeakRef<engine::ui::RectTransform> panel_bar_main_buttons_rect_transform;
  engine::WeakRef<engine::ui::RectTransform> panel_expand_or_collapse_rect_transform;
  engine::WeakRef<engine::ui::RectTransform> panel_fullscreen_shadows_rect_transform;
  engine::WeakRef<engine::ui::RectTransform> panel_slider_rect_transform;
  engine::WeakRef<engine::ui::Button> button_make_full_screen;
  engine::WeakRef<engine::ui::Button> button_make_windowed_screen;

  // Item states: play (Pause, Play), speed (by SpeedState), visibility (by
  // VisibilityState), outlook (Random, Left, Right, Top), screen (Fullscreen,
  // windowed). Each button's picture is an icon whose ligature name the state's
  // index picks from the matching icon list below (a font icon in place of a
  // sprite); the other fields are read as the player's contract says.
  modules::generic::AdaptiveButton draw_button;
  modules::generic::AdaptiveButton study_button;
  modules::generic::AdaptiveButton play_button;
  modules::generic::AdaptiveButton speed_button;
  modules::generic::AdaptiveButton visibility_button;
  modules::generic::AdaptiveButton camera_button;
  modules::generic::AdaptiveButton outlook_button;
  modules::generic::AdaptiveButton grid_button;
  modules::generic::AdaptiveButton hands_trail_button;
  modules::generic::AdaptiveButton feet_trail_button;
  modules::generic::AdaptiveButton screen_button;
  std::vector<std::string> play_icons;        // by ActivityState
  std::vector<std::string> visibility_icons;  // by VisibilityState
  std::vector<std::string> screen_icons;      // Fullscreen, windowed
  std::vector<std::string> curtain_icons;     // collapsed (expand), expanded (collapse)
  // The rotated or swapped child icon of each button.
  engine::WeakRef<engine::ui::Icon> play_icon;
  engine::WeakRef<engine::ui::Icon> speed_icon;
  engine::WeakRef<engine::ui::Icon> visibility_icon;
  engine::WeakRef<engine::ui::Icon> outlook_icon;
  engine::WeakRef<engine::ui::Icon> screen_icon;
  engine::WeakRef<engine::ui::Icon> curtain_icon;

  engine::WeakRef<PlayerTimeSlider> linear_usual_slider;
  engine::WeakRef<engine::ui::Text> total_animation_time_text;
  engine::WeakRef<engine::ui::Text> current_frame_time_text;
  engine::WeakRef<engine::ui::RectTransform> image_expand_or_collapse_transform;
  engine::WeakRef<engine::ui::RectTransform> image_for_additional_buttons;
  engine::WeakRef<engine::ui::RectTransform> frames_content_transform;
  // The frames strip: its scroll view, the marker across it and the parent of
  // every item (the strip's content).
  engine::WeakRef<CanvasAnimationScrollRect> frames_scroll_rect;
  engine::WeakRef<CanvasAnimationMarkerCollider> animation_marker_collider;
  engine::WeakRef<engine::ui::RectTransform> panel_slider_content_transform;
  // The two item templates: each makes one item under `parent`.
  std::function<CanvasAnimationButtonFrame*(engine::SceneObject& parent)> empty_frame_template;
  std::function<CanvasAnimationButtonFrame*(engine::SceneObject& parent)> image_frame_template;
  // The pointer is on a part of the player that keeps it from the 3D view.
  bool pointer_is_over_menu = false;
  engine::WeakRef<modules::generic::ActionBackControl> action_back_control;

  int slider_frames_rate = 10;  // picture frames a second of animation in the strip
  int empty_frames_maximum_amount = 25;
  float slider_aim_velocity = 100.0f;
  float slider_lerp_speed = 10.0f;
  float slider_stop_distance = 5.0f;
  bool slider_pixel_perfect_mode = false;

  // Looks of a toggle that is on and off.
  engine::ui::ColorBlock color_block_selected;
  engine::ui::ColorBlock color_block_deselected;

  // Bar sizes as fractions of the screen, landscape (widths) and portrait (heights).
  ScreenLayoutMetrics landscape_metrics;
  ScreenLayoutMetrics portrait_metrics;

  // --- state ---
  ActivityState Activity_state() const { return activity_state; }
  SpeedState Speed_state() const { return speed_state; }
  VisibilityState Visibility_state() const { return visibility_state; }
  GridState Grid_state() const { return grid_state; }
  HandsState Hands_state() const { return hands_state; }
  FeetState Feet_state() const { return feet_state; }
  const ScreenLayout& Applied_screen_layout() const { return applied_layout; }
  engine::Vec2 Current_content_position() const { return current_content_position; }

  float Slider_min_value() const { return slider_min_value; }
  void Slider_min_value(float value);
  float Slider_max_value() const { return slider_max_value; }
  void Slider_max_value(float value);
  void Slider_pixel_perfect_mode(bool value);

  // --- handlers bound to the controls; a given button first drops its pressed look ---
  void OnClickPlayOrPause(engine::ui::Button* button);
  void Play(engine::ui::Button* button);
  void Pause(engine::ui::Button* button);
  void UpdateUIPauseOnly();
  void OnClickSpeed(engine::ui::Button* button);
  // Speed step `state` at once (the keys 1 to 4), flashing its label.
  void SelectSpeed(SpeedState state);
  void OnClickVisibility(engine::ui::Button* button);
  void SetVisibilityState(VisibilityState state);
  void OnClickIceGrid(engine::ui::Button* button);
  void OnClickHands(engine::ui::Button* button);
  void OnClickFeet(engine::ui::Button* button);
  void OnClickCamera(engine::ui::Button* button);
  void OnClickOutlook(engine::ui::Button* button);
  // Pauses the skater and opens the drawing module on the picture, leaving full
  // screen for the collapsed window first.
  void OnClickDrawing(engine::ui::Button* button);
  // Opens the element's study sequence (downloading it when needed); ignored
  // while study is on or being opened.
  void OnClickStudy(engine::ui::Button* button);
  // The after-instantiation step of the study button: hides the skater and plays
  // the sequence. Saves the player's state once: a second call while study is
  // on changes nothing.
  void EnterStudy();
  // Back from study, and the study button's failure step: the sequence goes;
  // what EnterStudy saved is restored only when it ran.
  void ExitStudy();
  // The study control has a current sequence.
  bool Study_is_active() const;
  // Study is on, or the study button's sequence is being opened.
  bool Study_is_engaged() const { return study_entered || study_opening; }
  // Shows the study button only when the current element has a study sequence
  // to open.
  void UpdateUIStudyButton();
  void AdaptStudyIllustrationPanels();
  void OnClickExpandOrCollapse(engine::ui::Button* button);
  // `drag`: the curtain's movement in screen pixels, y up.
  void OnDragExpandOrCollapse(engine::Vec2 drag);
  void OnClickMakeFullScreen(engine::ui::Button* button);
  void OnClickMakeWindowedScreen(engine::ui::Button* button);
  // Full screen from a window, the window back from full screen (the F key).
  void ToggleFullScreen();
  void OnSliderChangedLinear(PlayerTimeSlider* slider);
  // The pointer let the linear slider go: the traced model ends paused.
  void OnSliderReleasedLinear();
  // Seeks the paused animation by `seconds` from where it stands (the arrow keys),
  // or to an absolute time (Home, End).
  void StepAnimation(float seconds);
  void GoToAnimationTime(float seconds);
  // The player's back action: leaves the player for the header.
  void LeavePlayer();
  // Reads this frame's keys (desktop); nothing while a text field has the focus.
  void HandleKeys();

  // --- display updates ---
  void UpdateUIPlayOrPause(ActivityState state);
  void UpdateUIAnimationSpeed(SpeedState state, bool show_info);
  void UpdateUICameraMode(MovementMode movement_mode);
  void UpdateUIOutlookMode(OutlookMode mode) override;
  void UpdateUIScreenModeIcon() override;
  void UpdateUIModelVisibility(VisibilityState visibility);
  void UpdateUIGridVisibility(GridState state);
  void UpdateUIHandsState(HandsState state);
  void UpdateUIFeetState(FeetState state);
  void UpdateUILinearSlider(bool force_slider_changes = true);
  void UpdateUIFrameSlider();
  void RepaintItems();

  // --- frames strip ---
  // Empty items, one picture item for each of the model's pictures, empty items.
  void CreateFramesSlider(Model* model);
  // Picture `slider_frame_index` shows its cell of `main_texture` (of
  // `texture_size` pixels) and stands for `animation_real_time`.
  void InitializeFramesSliderSpecifiedImage(engine::render::TextureId main_texture,
                                            engine::IVec2 texture_size, int slider_frame_index,
                                            float animation_real_time);
  void DestroyFramesSlider(bool rebuild_layout);
  // Places the items along the strip, a bar's breadth apart.
  void ArrangeFrames();
  // The content position that puts the marker's picture under the marker;
  // kept as the current content position.
  engine::Vec2 GetNearestSliderNormalizedPosition();
  // Seeks the paused model `delta` pictures on and snaps the strip there
  // (wheel steps, arrow keys); with no strip the arrows step kFrameStep.
  void StepFramesSlider(int delta);
  // The pictures of the strip now (picture i at index i).
  int Frames_count() const { return static_cast<int>(image_frames.size()); }
  const std::vector<engine::WeakRef<CanvasAnimationButtonFrame>>& Image_frames() const {
    return image_frames;
  }
  // The model's picture count (capped at the strip's capacity).
  int FramesCountFor(const Model& model) const;
  void AdaptInfoWindow();

  float GetCurrentTrailTimeIntervalRatio(float speed) const;
  float GetCurrentTrailMinDistanceRatio(float speed) const;

  // --- ModelPlayerScreenLink ---
  bool Is_active() const override;
  void Pause() override { Pause(nullptr); }
  void ShowModelTrailsAndSpeed(bool hand_trails_visible, bool foot_trails_visible) override;
  // --- ModelsPlayerSlidersLink ---
  void SetLinearSliderRange(float min_value, float max_value) override;
  void UpdateLinearSlider(bool force_changes) override { UpdateUILinearSlider(force_changes); }
  bool Has_frames_slider() const override { return !image_frames.empty(); }
  void UpdateFramesSlider() override { UpdateUIFrameSlider(); }
  bool Frames_strip_is_moving() const override;
  // --- CameraPlayerLink ---
  bool Sliders_are_moving() const override;
  // --- MainLevelPlayerLink ---
  void ActivatePlayer() override;
  // --- ScreenLayoutLink, ScreenLayoutMetricsLink ---
  void ApplyScreenLayout(const ScreenLayout& layout) override;
  ScreenLayoutMetrics Screen_layout_metrics() const override;

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnUpdate() override;

 private:
  Model* Current_model() const;
  ScreenMode Screen_mode() const;
  ScreenMode Previous_mode() const;
  bool Is_landscape() const;
  void ChangeScreenMode(ScreenMode from, ScreenMode to, float speed, std::function<void()> pre,
                        std::function<void()> post);
  void ExpandOrCollapse(bool expand);
  void ShowInfo(const std::string& text_id);
  void SetToggleLook(modules::generic::AdaptiveButton& button, bool selected);
  void SetIcon(engine::WeakRef<engine::ui::Icon>& icon, const std::vector<std::string>& names,
               int index);
  void SetIconRotation(engine::WeakRef<engine::ui::Icon>& icon, float degrees);
  void ApplySpeed(SpeedState state);
  void PlaceBars();
  // Stops the strip's movement and switches its marker off.
  void StopFramesStrip();
  // Destroys every item of the strip (the textures are the caller's).
  void ClearFrames();
  // The strip's axis and step from the bar as it stands; arranged again when
  // they changed.
  void FitFramesStrip();
  // The widths the side bars take from the 3D view now, left and right (0, 0 in
  // portrait and full screen).
  engine::Vec2 ViewSideWidths();

  ActivityState activity_state = ActivityState::Pause;
  SpeedState speed_state = SpeedState::Play;
  VisibilityState visibility_state = VisibilityState::Model;
  GridState grid_state = GridState::Invisible;
  HandsState hands_state = HandsState::Invisible;
  FeetState feet_state = FeetState::Invisible;
  engine::Vec2 current_content_position{0.0f};
  // The picture frames of the strip; empty until the strip is built.
  std::vector<engine::WeakRef<CanvasAnimationButtonFrame>> image_frames;
  std::vector<engine::WeakRef<CanvasAnimationButtonFrame>> empty_first_frames;
  std::vector<engine::WeakRef<CanvasAnimationButtonFrame>> empty_last_frames;
  float arranged_step = 0.0f;
  bool arranged_vertical = true;
  float slider_min_value = 0.0f;
  float slider_max_value = 0.0f;
  float slider_frames_ratio = 0.0f;
  ScreenLayout applied_layout;
  bool layout_applied = false;
  bool back_subscribed = false;

  // --- study mode ---
  // The catalogue entry of the current element's study sequence; null when none.
  ModelElement* StudyElement() const;
  // Hides (or shows again) what rests while study is on.
  void ShowStudyRestingControls(bool shown);
  void SetButtonCellShown(modules::generic::AdaptiveButton& button, bool shown);
  void StepStudy(float seconds);
  // The header's hashtags for the current element.
  void ShowElementInHeader();
  void GoToStudyTime(float seconds);
  // What EnterStudy saved.
  float model_real_animation_time = 0.0f;
  float model_current_animation_speed = 0.0f;
  SpeedState model_speed_state = SpeedState::Play;
  ScreenMode animation_screen_mode = ScreenMode::Header;
  VisibilityState animation_visibility_state = VisibilityState::Model;
  bool study_entered = false;  // EnterStudy ran and ExitStudy has not yet
  bool study_opening = false;  // the study button's instantiation runs
  bool study_back_subscribed = false;
};

}  // namespace orvant::velmora
