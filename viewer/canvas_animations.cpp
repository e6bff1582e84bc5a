/*
 * Runs the animation player's screen: clicks, keys and slider changes become calls on the current
 * model or, once a study sequence has an active timeline, on the study control, and the UpdateUI
 * methods then redraw icons, texts and slider. The camera and the screen mode are reached through
 * the `hooks` callbacks, which are tested before use because they may be empty. ApplyScreenLayout
 * stores a layout that PlaceBars turns into rectangles, and the frames strip takes its cell size
 * from the bar placed there. Study mode is a bracket: OnClickStudy opens the sequence, EnterStudy
 * saves the player's state and hides the skater, and ExitStudy undoes this. Deferred callbacks
 * hold a weak reference to the screen, so they do nothing once it is gone.
 */
#include "viewer/canvas_animations.h"

#include <algorithm>
#include <cmath>

#include "camera/animation_camera_control.h"
#include "content/asset_bundle_prefab_loader.h"
#include "content/assets_instantiate_control.h"
#include "content/assets_manager.h"
#include "core/find_link.h"
#include "core/localization_links.h"
#include "core/model_figure_skater_details.h"
#include "core/settings_control.h"
#include "engine/core/diagnostics.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "model/model.h"
#include "model/model_adaptive.h"
#include "model/model_figure_skater.h"
#include "model/models_control.h"
#include "ui/action_back_control.h"
#include "ui/canvas_header.h"
#include "ui/canvas_progress.h"
#include "ui/dialog_localized_kit.h"
#include "viewer/canvas_animation_button_frame.h"
#include "viewer/canvas_animation_marker_collider.h"
#include "viewer/canvas_animation_scroll_rect.h"
#include "viewer/canvas_info.h"
#include "viewer/drawing_link.h"
#include "viewer/player_texts.h"
#include "viewer/player_time_slider.h"
#include "viewer/study_control.h"
#include "viewer/study_sequence.h"
#include "viewer/study_timeline.h"
#include "viewer/textures_manager.h"

namespace orvant::velmora {

namespace eui = ::velmora::engine::ui;
using engine::Vec2;
using modules::generic::CanvasBase;
using modules::generic::SetActiveIfChanged;

namespace {

constexpr const char* kFramesEmptyText =
    "Image frames array is empty! Create the one first before initialization of the separate "
    "images!";
constexpr const char* kNoCurrentModelText = "ModelsControl.Instance.Current_model is NULL!";

// Below this a reveal amount counts as off screen: the part is switched off.
constexpr float kHiddenReveal = 0.001f;

// Accepts null because the click handlers are also called from keys and from each other with no
// button to reset.
void Reset(eui::Button* button) {
  if (button != nullptr) CanvasBase::ResetButton(*button);
}

// Bounds-checked lookup for indices that come from enum casts. With four states, index 4 or -1
// gives null, and callers then skip the change or use a default. The pointer goes into
// `Item_states` itself, so it must not be kept across a change of that vector.
const modules::generic::CanvasItemState* StateAt(const modules::generic::AdaptiveButton& button,
                                                 int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= button.Item_states.size()) return nullptr;
  return &button.Item_states[static_cast<std::size_t>(index)];
}

// Places `rect` at `position` with `size`, both in UI units from the parent's bottom left.
void Place(eui::RectTransform* rect, Vec2 position, Vec2 size) {
  if (rect == nullptr) return;
  // With both anchors and the pivot at zero, the anchored position is the bottom left corner and
  // the size delta is the real size. FitFramesStrip and ViewSideWidths read these two values back
  // as plain measures, so a bar placed with other anchors would break them.
  rect->Anchor_min(Vec2(0.0f));
  rect->Anchor_max(Vec2(0.0f));
  rect->Pivot(Vec2(0.0f));
  rect->Anchored_position(position);
  rect->Size_delta(size);
}

void Show(eui::RectTransform* rect, bool shown) {
  if (rect != nullptr) SetActiveIfChanged(&rect->Object(), shown);
}

// Spreads the active children of `bar` evenly along its length (vertical bars
// top first, horizontal bars left first), each a square cell at most `cell` long.
void SpreadChildren(eui::RectTransform* bar, bool vertical) {
  if (bar == nullptr) return;
  std::vector<eui::RectTransform*> items;
  for (engine::Transform* child : bar->Transform().Children()) {
    // Inactive children get no share of the bar, so after a cell is shown or hidden the bar has to
    // be spread again. SetButtonCellShown calls PlaceBars for this reason.
    if (!child->Object().Active_self()) continue;
    if (auto* rect = child->Object().GetComponent<eui::RectTransform>()) items.push_back(rect);
  }
  // With no active children `n` is zero, but the loop does not run, so nothing is divided. With
  // four children in a vertical bar, the first has from 0 and to 0.25 and gets the y anchors 0.75
  // to 1, the top quarter. The zero size delta below makes each child fill its share exactly,
  // across the whole width of the bar.
  const float n = static_cast<float>(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const float from = static_cast<float>(i) / n;
    const float to = static_cast<float>(i + 1) / n;
    if (vertical) {
      items[i]->Anchor_min(Vec2(0.0f, 1.0f - to));
      items[i]->Anchor_max(Vec2(1.0f, 1.0f - from));
    } else {
      items[i]->Anchor_min(Vec2(from, 0.0f));
      items[i]->Anchor_max(Vec2(to, 1.0f));
    }
    items[i]->Pivot(Vec2(0.5f));
    items[i]->Anchored_position(Vec2(0.0f));
    items[i]->Size_delta(Vec2(0.0f));
  }
}

// Makes `rect` fill a part of its parent given as fractions, so it follows the parent's size
// without being placed again. PlaceBars uses it for the times and the slider inside the slider
// bar.
void Stretch(eui::RectTransform* rect, Vec2 anchor_min, Vec2 anchor_max) {
  if (rect == nullptr) return;
  rect->Anchor_min(anchor_min);
  rect->Anchor_max(anchor_max);
  rect->Pivot(Vec2(0.5f));
  rect->Anchored_position(Vec2(0.0f));
  rect->Size_delta(Vec2(0.0f));
}

}  // namespace

// --- pure rules ---

OutlookMode NextOutlookPreset(OutlookMode mode) {
  switch (mode) {
    case OutlookMode::Left:
      return OutlookMode::Right;
    case OutlookMode::Right:
      return OutlookMode::Top;
    default:
      // Top wraps to Left; a preset the button does not show starts the cycle again.
      return OutlookMode::Left;
  }
}

// Reduces a view to the number shared by `outlook_button.Item_states` and the text table in
// OnClickOutlook, so both must keep the order none, left, right, top. Left_back gives 1 and Bottom
// gives 3. Index 0 means no fixed side, and UpdateUIOutlookMode hides the icon for it.
int OutlookStateIndex(OutlookMode mode) {
  switch (mode) {
    case OutlookMode::Left:
    case OutlookMode::Front:
    case OutlookMode::Left_front:
    case OutlookMode::Left_back:
      return 1;
    case OutlookMode::Right:
    case OutlookMode::Back:
    case OutlookMode::Right_front:
    case OutlookMode::Right_back:
      return 2;
    case OutlookMode::Top:
    case OutlookMode::Bottom:
      return 3;
    case OutlookMode::Random:
      break;
  }
  return 0;
}

// `frames_ratio` is pictures per second. With 24 pictures over 12 s the ratio is 2: 5.5 s gives
// 11.001 and so picture 11, while 12 s gives 24.001 and is held at the last one, 23. An empty
// strip also returns 0, so callers must check the count before they use the result as an index.
int FramesSliderIndex(float real_time, float frames_ratio, int frame_count) {
  if (frame_count <= 0) return 0;
  // A picture's own time selects that picture whatever the rounding of the
  // product (1.2 s × 10 is 11.99999 in floats).
  const float raw = real_time * frames_ratio + 1e-3f;
  // Converting NaN or infinity to int is undefined in C++, so such a product selects the first
  // picture instead.
  int index = std::isfinite(raw) ? static_cast<int>(raw) : 0;
  if (index < 0) index = 0;
  if (index >= frame_count) index = frame_count - 1;
  return index;
}

// The content moves against the direction in which the pictures are laid out, which brings picture
// `index` to the origin. With frames of 80 by 80 and index 3 the result is (0, -240) in landscape
// and (-240, 0) in portrait. An orientation outside these four keeps `last_position`.
Vec2 FramesContentPosition(ScreenOrientation orientation, Vec2 frame_size, int index,
                           Vec2 last_position) {
  const float i = static_cast<float>(index);
  switch (orientation) {
    case ScreenOrientation::Landscape_left:
    case ScreenOrientation::Landscape_right:
      return Vec2(0.0f, -(frame_size.y * i));
    case ScreenOrientation::Portrait:
    case ScreenOrientation::Portrait_upside_down:
      return Vec2(-(frame_size.x * i), 0.0f);
  }
  return last_position;
}

// --- life cycle ---

void CanvasAnimations::OnCreated() {
  engine::Instance<CanvasAnimations>::Get(World());
  CanvasBase::OnCreated();
  if (PlayerTimeSlider* slider = linear_usual_slider.Get()) {
    engine::WeakRef<CanvasAnimations> self = Weak<CanvasAnimations>();
    // The listener ignores the value passed to it and reads the slider itself. It treats a
    // notification as the user's change and pauses playback, so code that moves the handle to
    // follow playback has to use SetValueWithoutNotify.
    slider->On_value_changed().AddListener([self](float) {
      if (CanvasAnimations* screen = self.Get())
        screen->OnSliderChangedLinear(screen->linear_usual_slider.Get());
    });
    slider->on_released = [self] {
      if (CanvasAnimations* screen = self.Get()) screen->OnSliderReleasedLinear();
    };
  }
  if (modules::generic::ActionBackControl* back = action_back_control.Get()) {
    engine::WeakRef<CanvasAnimations> self = Weak<CanvasAnimations>();
    back->on_click_back.Add([self] {
      if (CanvasAnimations* screen = self.Get()) {
        // Cleared before leaving, so that the next ActivatePlayer subscribes to the back action
        // again.
        screen->back_subscribed = false;
        screen->LeavePlayer();
      }
    });
  }
}

void CanvasAnimations::OnEnabled() {
  CanvasBase::OnEnabled();
  ActivatePlayer();
}

void CanvasAnimations::OnDisabled() {
  // The camera goes back to following the skater from its starting side.
  if (hooks.camera_is_enabled && hooks.camera_is_enabled()) {
    // Without a model the view falls back to Left, whereas ActivatePlayer leaves the camera alone
    // in that case. The four null arguments are the transforms that OnClickCamera fills in from
    // the model.
    Model* model = Current_model();
    if (hooks.set_movement_mode)
      hooks.set_movement_mode(MovementMode::Bound, nullptr, nullptr, nullptr, nullptr, true);
    if (hooks.set_outlook_mode)
      hooks.set_outlook_mode(model ? model->starting_outlook_mode : OutlookMode::Left);
  }
  CanvasBase::OnDisabled();
}

void CanvasAnimations::ActivatePlayer() {
  // Each activation starts from the same state: paused, model only, trails shown as off. The
  // fields are set before RepaintItems because it draws from them. `grid_state` is not reset here,
  // so the grid button keeps the look it had.
  if (ModelsControl* control = ModelsControl::Instance(World())) control->Show_anatomy(false);
  activity_state = ActivityState::Pause;
  speed_state = SpeedState::Play;
  visibility_state = VisibilityState::Model;
  hands_state = HandsState::Invisible;
  feet_state = FeetState::Invisible;
  Model* model = Current_model();
  if (model != nullptr && hooks.camera_is_enabled && hooks.camera_is_enabled()) {
    if (hooks.set_movement_mode)
      hooks.set_movement_mode(MovementMode::Bound, nullptr, nullptr, nullptr, nullptr, true);
    if (hooks.set_outlook_mode) hooks.set_outlook_mode(model->starting_outlook_mode);
  }
  RepaintItems();
  if (CanvasAnimationMarkerCollider* marker = animation_marker_collider.Get()) marker->Disable();
  // A model that was initialised before the player was shown gets its slider here.
  if (model != nullptr && !model->Is_initializing()) {
    SetLinearSliderRange(0.0f, model->Total_animation_time());
    // Forced, because the model may be standing still, and an unforced update moves the handle
    // only during playback.
    UpdateUILinearSlider(true);
  }
  // The flag keeps a screen that is enabled twice without a back press in between from subscribing
  // twice.
  if (modules::generic::ActionBackControl* back = action_back_control.Get();
      back != nullptr && !back_subscribed) {
    back_subscribed = back->SubscribeOnBackAction();
  }
}

// An enabled player does not count as active while the screen mode is Header, the mode LeavePlayer
// switches to. HandleKeys then ignores the keys, and EnterStudy drops a sequence that arrives too
// late.
bool CanvasAnimations::Is_active() const {
  return is_active && Screen_mode() != ScreenMode::Header;
}

void CanvasAnimations::OnUpdate() { HandleKeys(); }

// --- helpers ---

Model* CanvasAnimations::Current_model() const {
  // The const_cast is needed because these getters are const while Instance takes a mutable world;
  // nothing in the world is changed here.
  ModelsControl* control = ModelsControl::Instance(const_cast<engine::World&>(World()));
  return control ? control->Current_model() : nullptr;
}

ScreenMode CanvasAnimations::Screen_mode() const {
  // Without the hook the player behaves as if it stood in the collapsed window, so it still counts
  // as active and takes keys.
  return hooks.current_screen_mode ? hooks.current_screen_mode() : ScreenMode::Collapsed_window;
}

ScreenMode CanvasAnimations::Previous_mode() const {
  return hooks.previous_screen_mode ? hooks.previous_screen_mode() : ScreenMode::Collapsed_window;
}

bool CanvasAnimations::Is_landscape() const {
  if (eui::RectTransform* canvas = Canvas_rect_transform()) {
    // The layout is brought up to date first, since the rectangle is read right after it. A canvas
    // without area falls through to the window size. A square counts as landscape in both cases,
    // and PlaceBars applies the same >= test, so the bars and the strip agree on the direction.
    canvas->EnsureLayout();
    const auto rect = canvas->Rect();
    if (rect.width > 0.0f && rect.height > 0.0f) return rect.width >= rect.height;
  }
  const engine::IVec2 window = World().Input().window_size;
  return window.x >= window.y;
}

// Without the hook neither `pre` nor `post` runs, so work that must happen in any case does not
// belong in them.
void CanvasAnimations::ChangeScreenMode(ScreenMode from, ScreenMode to, float speed,
                                        std::function<void()> pre, std::function<void()> post) {
  if (hooks.set_screen_mode)
    hooks.set_screen_mode(from, to, speed, std::move(pre), std::move(post));
}

void CanvasAnimations::ShowInfo(const std::string& text_id) {
  CanvasInfo* info = CanvasInfo::Instance(World());
  if (info == nullptr) return;
  info->Show(modules::generic::ResolveLocalizedText(World(), {text_id}));
}

void CanvasAnimations::SetToggleLook(modules::generic::AdaptiveButton& button, bool selected) {
  if (eui::Button* b = button.Button.Get())
    b->colors = selected ? color_block_selected : color_block_deselected;
}

// Callers mostly pass an enum value as `index`, so each name list must follow the order of its
// enum. An index outside the list leaves the icon as it is.
void CanvasAnimations::SetIcon(engine::WeakRef<eui::Icon>& icon,
                               const std::vector<std::string>& names, int index) {
  eui::Icon* target = icon.Get();
  if (target == nullptr || index < 0 || static_cast<std::size_t>(index) >= names.size()) return;
  target->Name(names[static_cast<std::size_t>(index)]);
}

void CanvasAnimations::SetIconRotation(engine::WeakRef<eui::Icon>& icon, float degrees) {
  eui::Icon* target = icon.Get();
  if (target == nullptr) return;
  engine::Transform& transform = target->Object().Transform();
  // Reads the angles back and replaces z alone, so that a tilt about x or y survives.
  engine::Vec3 euler = transform.Local_euler_angles();
  euler.z = degrees;
  transform.Local_euler_angles(euler);
}

// The value is kept in the field even when there is no slider to receive it.
void CanvasAnimations::Slider_min_value(float value) {
  slider_min_value = value;
  if (PlayerTimeSlider* slider = linear_usual_slider.Get()) slider->Min_value(value);
}

void CanvasAnimations::Slider_max_value(float value) {
  slider_max_value = value;
  if (PlayerTimeSlider* slider = linear_usual_slider.Get()) slider->Max_value(value);
}

void CanvasAnimations::Slider_pixel_perfect_mode(bool value) {
  if (!slider_pixel_perfect_mode) return;
  if (eui::Canvas* canvas = Canvas_main()) canvas->Pixel_perfect(value);
}

// --- play and pause ---

void CanvasAnimations::OnClickPlayOrPause(eui::Button* button) {
  Reset(button);
  // During study the press is handed to Play and Pause, which address the timeline. The model's
  // branch below does not go through them: it leaves `speed_state` untouched, so the next speed
  // press continues from the speed chosen before.
  if (Study_is_active()) {
    if (activity_state == ActivityState::Play) {
      Pause(nullptr);
    } else {
      Play(nullptr);
    }
    return;
  }
  Model* model = Current_model();
  if (model == nullptr) return;
  if (activity_state == ActivityState::Play) {
    // A strip that is still dragged or snapping is stopped first. UpdateUIFrameSlider gives way to
    // a moving strip, so the pictures would not follow the model until it came to rest.
    StopFramesStrip();
    model->Pause();
    activity_state = ActivityState::Pause;
  } else {
    if (const auto* state = StateAt(speed_button, static_cast<int>(speed_state)))
      model->SetAnimationSpeed(state->Float_parameter);
    StopFramesStrip();
    model->Play();
    activity_state = ActivityState::Play;
  }
  UpdateUIPlayOrPause(activity_state);
}

void CanvasAnimations::Play(eui::Button* button) {
  Reset(button);
  if (Study_is_active()) {
    StudyControl::Instance(World())->PlayTimeline();
  } else if (Model* model = Current_model()) {
    // An inactive model returns before the state changes, so the icon does not claim playback.
    // With neither a timeline nor a model, just the state and the icon change.
    if (!model->Is_active()) return;
    // The speed is applied before playback starts, so the first moment already runs at the chosen
    // factor. During study this step is skipped, and the timeline keeps the speed ApplySpeed last
    // gave it.
    if (const auto* state = StateAt(speed_button, static_cast<int>(speed_state)))
      model->SetAnimationSpeed(state->Float_parameter);
    StopFramesStrip();
    model->Play();
  }
  activity_state = ActivityState::Play;
  // The model keeps the chosen speed; the next speed press starts again from ×1.
  speed_state = SpeedState::Play;
  UpdateUIPlayOrPause(activity_state);
}

// The common stop before anything that moves time or covers the picture: slider changes, seeks,
// drawing, study and leaving the player. It stops whichever of timeline and model is in charge and
// then records the state. As in Play, an inactive model leaves the state and the icon as they
// were.
void CanvasAnimations::Pause(eui::Button* button) {
  Reset(button);
  if (Study_is_active()) {
    StudyControl::Instance(World())->PauseTimeline();
  } else if (Model* model = Current_model()) {
    if (!model->Is_active()) return;
    StopFramesStrip();
    model->Pause();
  }
  activity_state = ActivityState::Pause;
  UpdateUIPlayOrPause(activity_state);
}

void CanvasAnimations::UpdateUIPauseOnly() {
  // Changes the record and the icon alone; neither the model nor the timeline is told to stop.
  activity_state = ActivityState::Pause;
  UpdateUIPlayOrPause(activity_state);
}

void CanvasAnimations::UpdateUIPlayOrPause(ActivityState state) {
  SetIcon(play_icon, play_icons, static_cast<int>(state));
}

// --- speed ---

void CanvasAnimations::ApplySpeed(SpeedState state) {
  // The enum value is the index of the speed's entry, and `Float_parameter` is the factor. A
  // missing entry leaves the playback speed alone, although SelectSpeed still records the new
  // state afterwards.
  const auto* item = StateAt(speed_button, static_cast<int>(state));
  if (item == nullptr) return;
  if (Study_is_active()) {
    StudyControl::Instance(World())->SetTimelineSpeed(item->Float_parameter);
  } else if (Model* model = Current_model()) {
    model->SetAnimationSpeed(item->Float_parameter);
  }
}

void CanvasAnimations::OnClickSpeed(eui::Button* button) {
  Reset(button);
  // Each press goes one enumerator down and Play_0_25 wraps to Play, so the order of the enum is
  // the order of the cycle. An enumerator added in between would become a step of its own.
  const SpeedState next = speed_state == SpeedState::Play_0_25
                              ? SpeedState::Play
                              : static_cast<SpeedState>(static_cast<int>(speed_state) - 1);
  // From Pause (never reached by the cycle) the step goes on from ×1.
  SelectSpeed(next == SpeedState::Pause ? SpeedState::Play : next);
}

// Common path of the button and the digit keys: the factor is applied first, then the icon and the
// message follow. Without a model or a timeline the choice is still recorded, and Play applies it
// to the model later.
void CanvasAnimations::SelectSpeed(SpeedState state) {
  ApplySpeed(state);
  UpdateUIAnimationSpeed(state, true);
}

void CanvasAnimations::UpdateUIAnimationSpeed(SpeedState state, bool show_info) {
  speed_state = state;
  const auto* item = StateAt(speed_button, static_cast<int>(state));
  if (item == nullptr) return;
  // `Int_value` is the needle's angle in degrees. Repaints pass `show_info` as false, so restoring
  // the icon does not pop up a message.
  SetIconRotation(speed_icon, static_cast<float>(item->Int_value));
  if (!show_info) return;
  if (CanvasInfo* info = CanvasInfo::Instance(World()))
    info->Show(PlayerSpeedLabel(item->Float_parameter));
}

// Finds the entry by exact float comparison, so `speed` must be one of the table's own values and
// not a computed one. A speed that is not in the table gives 0.
float CanvasAnimations::GetCurrentTrailTimeIntervalRatio(float speed) const {
  for (const auto& state : speed_button.Item_states)
    if (state.Float_parameter == speed) return state.Float_feature;
  return 0.0f;
}

float CanvasAnimations::GetCurrentTrailMinDistanceRatio(float speed) const {
  for (const auto& state : speed_button.Item_states)
    if (state.Float_parameter == speed) return state.Float_value;
  return 0.0f;
}

// --- visibility, grid, trails ---

void CanvasAnimations::OnClickVisibility(eui::Button* button) {
  Reset(button);
  Model* model = Current_model();
  // A model that is still initializing ignores the press entirely. Without a model the cycle goes
  // on, and the choice is kept in `visibility_state`.
  if (model != nullptr && model->Is_initializing()) return;
  // The modulo wraps the three states, so 2 becomes (2 + 1) % 3 = 0. `kTexts` is indexed with the
  // same number and must keep the order of the enum: anatomy, model, both.
  const auto next = static_cast<VisibilityState>((static_cast<int>(visibility_state) + 1) % 3);
  SetVisibilityState(next);
  static const char* const kTexts[] = {"player.info_anatomy", "player.info_model",
                                       "player.info_model_and_anatomy"};
  ShowInfo(kTexts[static_cast<int>(next)]);
}

void CanvasAnimations::SetVisibilityState(VisibilityState state) {
  visibility_state = state;
  const bool anatomy = state != VisibilityState::Model;
  // The control's flag and the button are updated before the model is examined, so they hold the
  // choice even when there is no adaptive model to apply it to. EnterStudy and ExitStudy come
  // through here as well, to force the plain model and to bring the saved choice back.
  if (ModelsControl* control = ModelsControl::Instance(World())) control->Show_anatomy(anatomy);
  UpdateUIModelVisibility(state);
  auto* adaptive = dynamic_cast<ModelAdaptive*>(Current_model());
  if (adaptive == nullptr) return;
  if (anatomy) {
    adaptive->ShowAnatomy();
  } else {
    adaptive->HideAnatomy();
  }
  const auto* item = StateAt(visibility_button, static_cast<int>(state));
  // The button's entry can map a state to another VisibilityType. Without an entry the state's own
  // number is used, which relies on both enums having the same order.
  const auto visibility =
      item ? static_cast<VisibilityType>(item->Int_parameter) : static_cast<VisibilityType>(state);
  const SettingsControl* settings = SettingsControl::Instance(World());
  adaptive->SetQuality(settings ? settings->Graphics_quality() : GraphicsQualityLevel::Auto,
                       visibility, false);
}

void CanvasAnimations::UpdateUIModelVisibility(VisibilityState visibility) {
  SetIcon(visibility_icon, visibility_icons, static_cast<int>(visibility));
  SetToggleLook(visibility_button, visibility == VisibilityState::Model);
}

void CanvasAnimations::OnClickIceGrid(eui::Button* button) {
  Reset(button);
  if (hooks.switch_ice_grid) hooks.switch_ice_grid();
  // The state is read back after the switch instead of being assumed, so the button shows what the
  // grid reports. Without that hook it counts as invisible.
  const bool visible = hooks.ice_grid_visible && hooks.ice_grid_visible();
  UpdateUIGridVisibility(visible ? GridState::Visible : GridState::Invisible);
  ShowInfo(visible ? "player.info_grid_on" : "player.info_grid_off");
}

void CanvasAnimations::UpdateUIGridVisibility(GridState state) {
  grid_state = state;
  SetToggleLook(grid_button, state == GridState::Visible);
}

namespace {

// The emitter is enabled before its show callback runs, and the callback receives the model's
// current time. Both callbacks are optional, in which case the enabled flag alone changes.
void ShowOrHideTrail(ModelTrailEmitter& emitter, bool visible, float real_time) {
  emitter.SetEnabled(visible);
  if (visible) {
    if (emitter.Action_show_trail) emitter.Action_show_trail(real_time);
  } else if (emitter.Action_hide_trail) {
    emitter.Action_hide_trail();
  }
}

}  // namespace

void CanvasAnimations::OnClickHands(eui::Button* button) {
  Reset(button);
  Model* model = Current_model();
  ModelsControl* control = ModelsControl::Instance(World());
  if (model == nullptr || control == nullptr || model->Is_initializing()) return;
  ModelTrailEmitter* left = model->Hand_left_trail_emitter();
  ModelTrailEmitter* right = model->Hand_right_trail_emitter();
  // Both emitters must exist before the shared flag is flipped, so a model without hand trails
  // changes neither the flag nor the button. The new state is derived from the flag in
  // ModelsControl and not from `hands_state`, which just records the button's look.
  if (left == nullptr || right == nullptr) return;
  const bool visible = !control->Show_hand_trails();
  control->Show_hand_trails(visible);
  UpdateUIHandsState(visible ? HandsState::Visible : HandsState::Invisible);
  ShowOrHideTrail(*left, visible, model->Real_animation_time());
  ShowOrHideTrail(*right, visible, model->Real_animation_time());
  ShowInfo(visible ? "player.info_hand_trails_on" : "player.info_hand_trails_off");
}

void CanvasAnimations::OnClickFeet(eui::Button* button) {
  Reset(button);
  Model* model = Current_model();
  ModelsControl* control = ModelsControl::Instance(World());
  if (model == nullptr || control == nullptr || model->Is_initializing()) return;
  ModelTrailEmitter* left = model->Foot_left_trail_emitter();
  ModelTrailEmitter* right = model->Foot_right_trail_emitter();
  // Same order as for the hands, but with a flag of its own, so foot and hand trails switch
  // independently.
  if (left == nullptr || right == nullptr) return;
  const bool visible = !control->Show_foot_trails();
  control->Show_foot_trails(visible);
  UpdateUIFeetState(visible ? FeetState::Visible : FeetState::Invisible);
  ShowOrHideTrail(*left, visible, model->Real_animation_time());
  ShowOrHideTrail(*right, visible, model->Real_animation_time());
  ShowInfo(visible ? "player.info_foot_trails_on" : "player.info_foot_trails_off");
}

void CanvasAnimations::UpdateUIHandsState(HandsState state) {
  hands_state = state;
  SetToggleLook(hands_trail_button, state == HandsState::Visible);
}

void CanvasAnimations::UpdateUIFeetState(FeetState state) {
  feet_state = state;
  SetToggleLook(feet_trail_button, state == FeetState::Visible);
}

void CanvasAnimations::ShowModelTrailsAndSpeed(bool hand_trails_visible, bool foot_trails_visible) {
  // Brings the buttons in line with trails that are switched elsewhere: no emitter is touched
  // here. The speed display goes back to Play, silently, and the playback speed itself is not set.
  UpdateUIHandsState(hand_trails_visible ? HandsState::Visible : HandsState::Invisible);
  UpdateUIFeetState(foot_trails_visible ? FeetState::Visible : FeetState::Invisible);
  UpdateUIAnimationSpeed(SpeedState::Play, false);
}

// --- drawing ---

void CanvasAnimations::OnClickDrawing(eui::Button* button) {
  Reset(button);
  // The picture is frozen before the drawing module is looked up, so the press pauses the model
  // even when there is no module to open.
  if (Current_model() != nullptr) Pause(nullptr);
  DrawingModuleLink* drawing = FindLink<DrawingModuleLink>(World());
  if (drawing == nullptr) return;
  engine::WeakRef<CanvasAnimations> weak = Weak<CanvasAnimations>();
  drawing->StartDrawingMode([weak, drawing] {
    // Acts just in full screen; in any other mode the callback returns with the window unchanged.
    // The info window is adapted after the transition, because its width depends on where the bars
    // end up.
    CanvasAnimations* player = weak.Get();
    if (player == nullptr || player->Screen_mode() != ScreenMode::Fullscreen) return;
    player->ChangeScreenMode(ScreenMode::Fullscreen, ScreenMode::Collapsed_window, 1.0f, nullptr,
                             [weak] {
                               if (CanvasAnimations* p = weak.Get()) p->AdaptInfoWindow();
                             });
    drawing->LeaveFullscreenOptions();
  });
}

// --- camera and outlook ---

void CanvasAnimations::OnClickCamera(eui::Button* button) {
  Reset(button);
  if (Study_is_engaged()) return;  // the sequence has its own camera
  const MovementMode current =
      hooks.current_movement_mode ? hooks.current_movement_mode() : MovementMode::Bound;
  Model* model = Current_model();
  auto* adaptive = dynamic_cast<ModelAdaptive*>(model);
  // Every mode other than Free leads to Free, including the Bound that is assumed when the hook is
  // missing. Just the way back to Bound puts the axles in their normal position, before the camera
  // is attached to them.
  MovementMode next = MovementMode::Free;
  if (current == MovementMode::Free) {
    next = MovementMode::Bound;
    if (adaptive != nullptr) adaptive->NormalizeAxlesPosition();
  }
  // The button is painted from the mode chosen here, not from the hook's answer, so its look
  // changes at once.
  UpdateUICameraMode(next);
  if (hooks.set_movement_mode) {
    // The transforms tell the camera what to follow. Without a model they are null, and the mode
    // is still switched.
    hooks.set_movement_mode(next, model ? model->Camera_best_view_transform() : nullptr,
                            model ? model->Model_center_transform() : nullptr,
                            model ? model->Model_vertical_axle_transform() : nullptr,
                            model ? model->Model_horizontal_axle_transform() : nullptr, true);
  }
  ShowInfo(next == MovementMode::Free ? "player.info_camera_free" : "player.info_camera_bound");
}

void CanvasAnimations::UpdateUICameraMode(MovementMode movement_mode) {
  SetToggleLook(camera_button, movement_mode == MovementMode::Bound);
}

void CanvasAnimations::OnClickOutlook(eui::Button* button) {
  Reset(button);
  if (Study_is_engaged()) return;
  Model* model = Current_model();
  if (model == nullptr || !model->Is_active()) return;
  // Read once, before anything changes, so the test at the end still sees the mode that was in
  // force when the button was pressed.
  const MovementMode movement =
      hooks.current_movement_mode ? hooks.current_movement_mode() : MovementMode::Bound;
  OutlookMode next = OutlookMode::Left;
  if (movement == MovementMode::Bound) {
    const OutlookMode current =
        hooks.current_outlook_mode ? hooks.current_outlook_mode() : OutlookMode::Left;
    // Advances the cycle. Coming from Left, the next preset is Right, which has index 2 and shows
    // the text "player.info_view_right".
    next = NextOutlookPreset(current);
    if (hooks.set_outlook_mode) hooks.set_outlook_mode(next);
    if (auto* adaptive = dynamic_cast<ModelAdaptive*>(model)) adaptive->NormalizeAxlesPosition();
  } else {
    // From a free camera the press does not advance the cycle: it chooses Left and lets
    // OnClickCamera bind the camera again. That call shows its own message, which is why the view
    // message below is limited to the bound case.
    if (hooks.set_outlook_mode) hooks.set_outlook_mode(OutlookMode::Left);
    OnClickCamera(nullptr);
  }
  if (hooks.fast_look_at_target) hooks.fast_look_at_target(model->Model_forward_transform());
  UpdateUIOutlookMode(next);
  static const char* const kTexts[] = {"", "player.info_view_left", "player.info_view_right",
                                       "player.info_view_top"};
  if (movement == MovementMode::Bound) ShowInfo(kTexts[OutlookStateIndex(next)]);
}

void CanvasAnimations::UpdateUIOutlookMode(OutlookMode mode) {
  const int index = OutlookStateIndex(mode);
  // Index 0 hides the icon, since no arrow fits a view without a fixed side. `Float_feature` of
  // the entry is the arrow's angle in degrees.
  if (eui::Icon* icon = outlook_icon.Get()) SetActiveIfChanged(&icon->Object(), index != 0);
  if (const auto* item = StateAt(outlook_button, index))
    SetIconRotation(outlook_icon, item->Float_feature);
}

// --- screen modes ---

void CanvasAnimations::ExpandOrCollapse(bool expand) {
  engine::WeakRef<CanvasAnimations> self = Weak<CanvasAnimations>();
  // Runs when the transition has ended. The side bars have their new widths by then, and the info
  // window is fitted between them.
  auto after = [self] {
    if (CanvasAnimations* screen = self.Get()) screen->AdaptInfoWindow();
  };
  const ScreenMode mode = Screen_mode();
  if (expand) {
    // The full expansion is used only if there is a frames strip to show in it; otherwise the
    // window stops at the half expanded mode.
    ChangeScreenMode(
        mode, Has_frames_slider() ? ScreenMode::Expanded_window : ScreenMode::Half_expanded_window,
        1.0f, {}, after);
  } else {
    ChangeScreenMode(mode, ScreenMode::Collapsed_window, 1.0f, {}, after);
  }
}

void CanvasAnimations::OnClickExpandOrCollapse(eui::Button* button) {
  Reset(button);
  // Modes other than the three window modes, such as full screen and Header, ignore the press.
  const ScreenMode mode = Screen_mode();
  if (mode == ScreenMode::Collapsed_window) {
    ExpandOrCollapse(true);
  } else if (mode == ScreenMode::Half_expanded_window || mode == ScreenMode::Expanded_window) {
    ExpandOrCollapse(false);
  }
}

void CanvasAnimations::OnDragExpandOrCollapse(Vec2 drag) {
  // A horizontal movement wins over a vertical one however small it is. A drag of (-30, 5) counts
  // as -30 and expands a collapsed window; (0, 12) counts as 12 and collapses an expanded one. A
  // drag in the direction the window already has returns before the sound is played.
  const float amount = drag.x != 0.0f ? drag.x : drag.y;
  const ScreenMode mode = Screen_mode();
  bool expand = false;
  if (mode == ScreenMode::Collapsed_window && amount < 0.0f) {
    expand = true;
  } else if ((mode == ScreenMode::Half_expanded_window || mode == ScreenMode::Expanded_window) &&
             amount > 0.0f) {
    expand = false;
  } else {
    return;
  }
  if (hooks.play_swipe_sound) hooks.play_swipe_sound();
  ExpandOrCollapse(expand);
}

void CanvasAnimations::OnClickMakeFullScreen(eui::Button* button) {
  Reset(button);
  if (Study_is_engaged()) return;  // study plays in the window
  const ScreenMode mode = Screen_mode();
  // Full screen can be entered from the three window modes alone, so a press in the Header mode or
  // during full screen has no effect.
  if (mode != ScreenMode::Collapsed_window && mode != ScreenMode::Expanded_window &&
      mode != ScreenMode::Half_expanded_window)
    return;
  engine::WeakRef<CanvasAnimations> self = Weak<CanvasAnimations>();
  // Both steps wait for the end of the transition, because the icons depend on the new screen mode
  // and the info window on the final bars.
  ChangeScreenMode(mode, ScreenMode::Fullscreen, 1.0f, {}, [self] {
    if (CanvasAnimations* screen = self.Get()) {
      screen->RepaintItems();
      screen->AdaptInfoWindow();
    }
  });
}

void CanvasAnimations::OnClickMakeWindowedScreen(eui::Button* button) {
  Reset(button);
  if (Study_is_engaged()) return;
  if (Screen_mode() != ScreenMode::Fullscreen) return;
  ScreenMode back = Previous_mode();
  // Full screen is entered from a window; anything else returns to the plain window.
  if (back != ScreenMode::Collapsed_window && back != ScreenMode::Half_expanded_window &&
      back != ScreenMode::Expanded_window)
    back = ScreenMode::Collapsed_window;
  engine::WeakRef<CanvasAnimations> self = Weak<CanvasAnimations>();
  // The buttons are repainted before the window returns, so they come into view up to date. The
  // info window has to wait for the end, since its width is measured from the bars as they stand.
  ChangeScreenMode(
      ScreenMode::Fullscreen, back, 1.0f,
      [self] {
        if (CanvasAnimations* screen = self.Get()) screen->RepaintItems();
      },
      [self] {
        if (CanvasAnimations* screen = self.Get()) screen->AdaptInfoWindow();
      });
}

void CanvasAnimations::ToggleFullScreen() {
  if (Screen_mode() == ScreenMode::Fullscreen) {
    OnClickMakeWindowedScreen(nullptr);
  } else {
    OnClickMakeFullScreen(nullptr);
  }
}

void CanvasAnimations::UpdateUIScreenModeIcon() {
  const bool full = Screen_mode() == ScreenMode::Fullscreen;
  SetIcon(screen_icon, screen_icons, full ? 0 : 1);
  if (eui::Button* windowed = button_make_windowed_screen.Get())
    SetActiveIfChanged(&windowed->Object(), full && !Study_is_engaged());
  const ScreenMode mode = Screen_mode();
  const bool expanded =
      mode == ScreenMode::Half_expanded_window || mode == ScreenMode::Expanded_window;
  // The list holds the landscape pair first and the portrait pair second, collapsed before
  // expanded in each. An expanded window in portrait gives 1 + 2 = 3, a collapsed one in landscape
  // 0.
  SetIcon(curtain_icon, curtain_icons, (expanded ? 1 : 0) + (Is_landscape() ? 0 : 2));
}

void CanvasAnimations::LeavePlayer() {
  // Pauses before the mode check, so playback stops even if the header screen is already shown.
  Pause(nullptr);
  const ScreenMode mode = Screen_mode();
  if (mode == ScreenMode::Header) return;
  ChangeScreenMode(mode, ScreenMode::Header, 1.0f, {}, {});
}

// --- linear slider and times ---

void CanvasAnimations::SetLinearSliderRange(float min_value, float max_value) {
  Slider_min_value(min_value);
  Slider_max_value(max_value);
}

// The times are written on every call, but the handle moves just during playback or when forced,
// so it does not work against a hand that is dragging it. With an active timeline the figures come
// from the sequence and the hidden model is not asked.
void CanvasAnimations::UpdateUILinearSlider(bool force_slider_changes) {
  if (Study_is_active()) {
    const StudyControl* study = StudyControl::Instance(World());
    const float total = study->Total_time();
    if (eui::Text* text = total_animation_time_text.Get()) text->Content(PlayerTimeText(total));
    if (eui::Text* text = current_frame_time_text.Get())
      text->Content(PlayerTimeText(study->Real_time()));
    if (study->Is_playing() || force_slider_changes) {
      if (PlayerTimeSlider* slider = linear_usual_slider.Get())
        slider->SetValueWithoutNotify(study->Normalized_time() * total);
    }
    return;
  }
  Model* model = Current_model();
  if (model == nullptr) return;
  const float total = model->Total_animation_time();
  if (eui::Text* text = total_animation_time_text.Get()) text->Content(PlayerTimeText(total));
  if (eui::Text* text = current_frame_time_text.Get())
    text->Content(PlayerTimeText(model->Real_animation_time()));
  // The slider's value is in seconds: a normalized time of 0.25 in an animation of 8 s puts the
  // handle at 2. It is set without notification, because OnSliderChangedLinear would take the move
  // for a user's change and pause the playback.
  if (model->Is_playing() || force_slider_changes) {
    if (PlayerTimeSlider* slider = linear_usual_slider.Get())
      slider->SetValueWithoutNotify(model->Normalized_animation_time() * total);
  }
}

void CanvasAnimations::OnSliderChangedLinear(PlayerTimeSlider* slider) {
  // Pausing comes first, so that playback does not run on while the time is being set by hand.
  Pause(nullptr);
  if (slider == nullptr) return;
  if (Study_is_active()) {
    StudyControl::Instance(World())->GoToTimelineRealTime(
        slider->Value(), ModelAnimationState::Tracing_by_linear_slider);
    return;
  }
  Model* model = Current_model();
  if (model == nullptr || !model->Is_active() || model->Is_initializing()) return;
  if (CanvasAnimationMarkerCollider* marker = animation_marker_collider.Get()) marker->Disable();
  // Only a pointer that still holds the slider keeps the model traced; a change
  // by keys or by a script has no release to wait for and ends paused.
  model->GoToAnimationRealTime(slider->Value(), slider->Is_held()
                                                    ? ModelAnimationState::Tracing_by_linear_slider
                                                    : ModelAnimationState::Paused);
  // Not forced: the handle already stands where the change put it, so refreshing the times is
  // enough.
  UpdateUILinearSlider(false);
}

void CanvasAnimations::OnSliderReleasedLinear() {
  if (Study_is_active()) return;  // the traced sequence pauses itself
  Model* model = Current_model();
  if (model == nullptr) return;
  // Ends just a trace that is still under way. A change by keys has finished in the Paused state,
  // so its model is not paused a second time.
  if (model->Current_animation_state() == ModelAnimationState::Tracing_by_linear_slider) {
    model->Pause();
    UpdateUILinearSlider(false);
  }
}

bool CanvasAnimations::Sliders_are_moving() const {
  PlayerTimeSlider* slider = linear_usual_slider.Get();
  return (slider != nullptr && slider->Is_held()) || Frames_strip_is_moving();
}

void CanvasAnimations::GoToAnimationTime(float seconds) {
  Model* model = Current_model();
  // Seeking needs an active model that has finished initializing; otherwise nothing changes, not
  // even the play state. `seconds` is handed on as given, with no clamping here.
  if (model == nullptr || !model->Is_active() || model->Is_initializing()) return;
  Pause(nullptr);
  model->GoToAnimationRealTime(seconds, ModelAnimationState::Paused);
  // Forced, because the model is now paused and the handle would otherwise stay at the old time.
  UpdateUILinearSlider(true);
}

void CanvasAnimations::StepAnimation(float seconds) {
  Model* model = Current_model();
  if (model == nullptr) return;
  GoToAnimationTime(model->Real_animation_time() + seconds);
}

// --- frames strip ---

int CanvasAnimations::FramesCountFor(const Model& model) const {
  // The number of pictures is limited by the cells that the strip texture holds under the current
  // settings. InitializeFramesSliderSpecifiedImage builds its layout from the same settings, so
  // every counted picture has a cell to show.
  const FramesStripLayout layout = FramesStripLayout::FromSettings(
      SettingsControl::Instance(const_cast<engine::World&>(World())));
  return FramesSliderFrameCount(model.Total_animation_time(), slider_frames_rate,
                                layout.Max_frames());
}

bool CanvasAnimations::Frames_strip_is_moving() const {
  const CanvasAnimationScrollRect* strip = frames_scroll_rect.Get();
  return strip != nullptr && strip->Is_moving();
}

void CanvasAnimations::StopFramesStrip() {
  // Where there is no scrolling strip, the marker is disabled directly in its place.
  if (CanvasAnimationScrollRect* strip = frames_scroll_rect.Get()) {
    strip->Stop();
  } else if (CanvasAnimationMarkerCollider* marker = animation_marker_collider.Get()) {
    marker->Disable();
  }
}

void CanvasAnimations::UpdateUIFrameSlider() {
  if (image_frames.empty()) {
    engine::Log(engine::Severity::Error, kFramesEmptyText);
    return;
  }
  Model* model = Current_model();
  if (model == nullptr) {
    engine::Log(engine::Severity::Error, kNoCurrentModelText);
    return;
  }
  const float total = model->Total_animation_time();
  const int count = static_cast<int>(image_frames.size());
  // Zero means "not known yet". The ratio is worked out once, for example 30 pictures / 15 s = 2
  // per second, and kept until ClearFrames resets it. An animation without length leaves it at
  // zero, which selects picture 0.
  if (slider_frames_ratio == 0.0f && total > 0.0f)
    slider_frames_ratio = static_cast<float>(count) / total;
  const int index = FramesSliderIndex(model->Real_animation_time(), slider_frames_ratio, count);
  CanvasAnimationScrollRect* strip = frames_scroll_rect.Get();
  // The user's hand moves the strip while it is dragged or snapping.
  if (strip != nullptr && strip->Is_moving()) return;
  // A strip with a cell size does the scrolling itself, and picture `index` lies `index` steps
  // along it. Without such a strip the content is moved directly further down. Both ways keep
  // `current_content_position` in step with what is shown.
  if (strip != nullptr && strip->Step() > 0.0f) {
    strip->Scroll_position(strip->Step() * static_cast<float>(index));
    current_content_position = strip->ContentPosition(strip->Scroll_position());
    return;
  }
  // Cells are square, so one length serves both directions, and the orientation decides which axis
  // is used.
  const float step = arranged_step;
  current_content_position = FramesContentPosition(
      Is_landscape() ? ScreenOrientation::Landscape_left : ScreenOrientation::Portrait, Vec2(step),
      index, current_content_position);
  if (eui::RectTransform* content = frames_content_transform.Get())
    content->Anchored_position(current_content_position);
}

Vec2 CanvasAnimations::GetNearestSliderNormalizedPosition() {
  const CanvasAnimationMarkerCollider* marker = animation_marker_collider.Get();
  const int count = static_cast<int>(image_frames.size());
  // The inner max keeps the upper bound at 0 for an empty strip, since std::clamp must not get a
  // bound below the lower one. Without a marker the first picture is taken.
  const int index =
      marker ? std::clamp(marker->Slider_frame_index(), 0, std::max(count - 1, 0)) : 0;
  if (const CanvasAnimationScrollRect* strip = frames_scroll_rect.Get()) {
    current_content_position = strip->ContentPosition(strip->Step() * static_cast<float>(index));
  } else {
    current_content_position = FramesContentPosition(
        Is_landscape() ? ScreenOrientation::Landscape_left : ScreenOrientation::Portrait,
        Vec2(arranged_step), index, current_content_position);
  }
  // This is the content's position for that picture, not a value between 0 and 1. It is stored and
  // returned, but nothing is moved here.
  return current_content_position;
}

void CanvasAnimations::StepFramesSlider(int delta) {
  Model* model = Current_model();
  if (model == nullptr || !model->Is_active() || model->Is_initializing()) return;
  // Without pictures the keys still work: each step then moves the time by `kFrameStep` seconds.
  if (image_frames.empty()) {
    StepAnimation(static_cast<float>(delta) * kFrameStep);
    return;
  }
  const int count = static_cast<int>(image_frames.size());
  const float total = model->Total_animation_time();
  if (slider_frames_ratio == 0.0f && total > 0.0f)
    slider_frames_ratio = static_cast<float>(count) / total;
  const int current = FramesSliderIndex(model->Real_animation_time(), slider_frames_ratio, count);
  // Stepping stops at both ends and does not wrap: with 20 pictures, a step forward from 19 gives
  // 19 again and seeks to that picture's own time.
  const int next = std::clamp(current + delta, 0, count - 1);
  CanvasAnimationButtonFrame* frame = image_frames[static_cast<std::size_t>(next)].Get();
  if (frame == nullptr) return;
  // The time stored with the picture is used, not one computed from the index, so the seek lands
  // on the moment this picture was made for.
  const float time = frame->Animation_real_time;
  // The seek comes before the marker and the strip are set. Its pause stops a moving strip, and
  // where there is no strip it disables the marker, which would undo the Take below.
  GoToAnimationTime(time);
  if (CanvasAnimationMarkerCollider* marker = animation_marker_collider.Get())
    marker->Take(next, time);
  if (CanvasAnimationScrollRect* strip = frames_scroll_rect.Get()) {
    strip->Scroll_position(strip->Step() * static_cast<float>(next));
    current_content_position = strip->ContentPosition(strip->Scroll_position());
  }
}

namespace {

// Names the items in the scene, for instance "Image [3]" or "Empty First [0]". A type outside the
// enum is called "Null" too.
const char* FrameTypeName(FrameVisualizationType type) {
  switch (type) {
    case FrameVisualizationType::Empty:
      return "Empty";
    case FrameVisualizationType::Image:
      return "Image";
    case FrameVisualizationType::Null:
      break;
  }
  return "Null";
}

}  // namespace

void CanvasAnimations::CreateFramesSlider(Model* model) {
  // The items go; the strip texture stays: it is the one the new items show.
  if (!image_frames.empty() || !empty_first_frames.empty() || !empty_last_frames.empty())
    ClearFrames();
  // A null model has its effect as well: the old items are already cleared, and the strip stays
  // empty.
  if (model == nullptr) return;
  eui::RectTransform* content = panel_slider_content_transform.Get();
  if (content == nullptr) content = frames_content_transform.Get();
  if (content == nullptr || !empty_frame_template || !image_frame_template) {
    engine::Log(engine::Severity::Error, "the frames strip has no content or item templates");
    return;
  }
  const int count = FramesCountFor(*model);
  if (count == 0) return;
  const float total = model->Total_animation_time();
  // Seconds per picture, the inverse of `slider_frames_ratio`: 12 s over 24 pictures give 0.5 here
  // and 2 there. The two must not be exchanged.
  const float ratio = total / static_cast<float>(count);
  // `group` carries the opening bracket and the closing one is added here. If a template makes
  // nothing, an empty reference is still stored, so that position i in `image_frames` goes on
  // meaning picture i.
  auto make = [&](const std::function<CanvasAnimationButtonFrame*(engine::SceneObject&)>& maker,
                  FrameVisualizationType type, const char* group, int index) {
    CanvasAnimationButtonFrame* item = maker(content->Object());
    if (item == nullptr) return engine::WeakRef<CanvasAnimationButtonFrame>();
    item->Frame_type = type;
    item->Object().Name(std::string(FrameTypeName(type)) + group + std::to_string(index) + "]");
    return item->Weak<CanvasAnimationButtonFrame>();
  };
  // Blank cells before the first and after the last picture fill the strip where scrolling would
  // otherwise show nothing.
  for (int j = 0; j < empty_frames_maximum_amount; ++j)
    empty_first_frames.push_back(
        make(empty_frame_template, FrameVisualizationType::Empty, " First [", j));
  for (int i = 0; i < count; ++i) {
    engine::WeakRef<CanvasAnimationButtonFrame> item =
        make(image_frame_template, FrameVisualizationType::Image, " [", i);
    if (CanvasAnimationButtonFrame* frame = item.Get()) {
      frame->Slider_frame_index = i;
      frame->Animation_real_time =
          TexturesManager::GetRealCurrentAnimationTime(total, count, i, ratio);
    }
    image_frames.push_back(item);
  }
  for (int j = 0; j < empty_frames_maximum_amount; ++j)
    empty_last_frames.push_back(
        make(empty_frame_template, FrameVisualizationType::Empty, " Last [", j));
  // FitFramesStrip skips a bar whose size has not changed, so the remembered step is cleared to
  // force the new items to be arranged. PlaceBars calls it again, and that second call returns
  // early unless the bar has a new size.
  arranged_step = 0.0f;
  FitFramesStrip();
  if (layout_applied) PlaceBars();
}

void CanvasAnimations::InitializeFramesSliderSpecifiedImage(engine::render::TextureId main_texture,
                                                            engine::IVec2 texture_size,
                                                            int slider_frame_index,
                                                            float animation_real_time) {
  // Fills one picture of a strip that CreateFramesSlider has already built. A call that comes too
  // early, without a texture or with an index outside the strip, is ignored.
  if (image_frames.empty() || main_texture == engine::render::TextureId::Null) return;
  if (slider_frame_index < 0 || static_cast<std::size_t>(slider_frame_index) >= image_frames.size())
    return;
  CanvasAnimationButtonFrame* frame =
      image_frames[static_cast<std::size_t>(slider_frame_index)].Get();
  if (frame == nullptr || texture_size.x <= 0 || texture_size.y <= 0) return;
  frame->Slider_frame_index = slider_frame_index;
  frame->Animation_real_time = animation_real_time;
  // The label counts from 1, while the index counts from 0.
  if (eui::Text* text = frame->Frame_time_text.Get())
    text->Content(std::to_string(slider_frame_index + 1));
  eui::RawImage* image = frame->Frame_raw_image.Get();
  if (image == nullptr) return;
  const FramesStripLayout layout =
      FramesStripLayout::FromSettings(SettingsControl::Instance(World()));
  const engine::IVec2 cell = layout.CellPosition(texture_size, slider_frame_index);
  const auto w = static_cast<float>(texture_size.x);
  const auto h = static_cast<float>(texture_size.y);
  image->texture = main_texture;
  // The cell's pixels become fractions of the texture, as offset and then size. A cell of 100 by
  // 50 at (200, 100) in a texture of 1000 by 500 gives (0.2, 0.2, 0.1, 0.1).
  image->uv_rect =
      engine::Vec4(static_cast<float>(cell.x) / w, static_cast<float>(cell.y) / h,
                   static_cast<float>(layout.cell.x) / w, static_cast<float>(layout.cell.y) / h);
}

void CanvasAnimations::DestroyFramesSlider(bool rebuild_layout) {
  ClearFrames();
  // The strip's pictures are no longer shown: their texture goes too.
  if (TexturesManager* textures = TexturesManager::Instance(World()))
    textures->DestroyUnusedTexturesInMemory(!textures->Is_recording());
  // Until a layout has been applied there is nothing to place the bars by, so the request is
  // skipped.
  if (rebuild_layout && layout_applied) PlaceBars();
}

void CanvasAnimations::ClearFrames() {
  // The next strip may have another number of pictures or another length, so the ratio has to be
  // worked out again.
  slider_frames_ratio = 0.0f;
  StopFramesStrip();
  eui::RectTransform* content = panel_slider_content_transform.Get();
  if (content == nullptr) content = frames_content_transform.Get();
  if (content != nullptr) {
    // A copy of the list, so destroying children cannot disturb the loop. Everything under the
    // content goes, not just the items in the three vectors, so nothing that has to last may be
    // parented there. Each child is switched off first and is out of sight whenever the
    // destruction takes effect.
    std::vector<engine::Transform*> children = content->Transform().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      engine::SceneObject& child = (*it)->Object();
      child.SetActive(false);
      World().Destroy(&child);
    }
    content->Size_delta(Vec2(0.0f));
    content->Anchored_position(Vec2(0.0f));
  }
  image_frames.clear();
  empty_first_frames.clear();
  empty_last_frames.clear();
  current_content_position = Vec2(0.0f);
  arranged_step = 0.0f;
  if (CanvasAnimationScrollRect* strip = frames_scroll_rect.Get())
    strip->Configure(strip->Vertical(), 0.0f, 0);
}

void CanvasAnimations::FitFramesStrip() {
  eui::RectTransform* bar = panel_bar_slider_frames_rect_transform.Get();
  if (bar == nullptr) return;
  const bool landscape = Is_landscape();
  const Vec2 size = bar->Size_delta();
  // The cell's side is the bar's thickness: its width in landscape, its height in portrait. A
  // landscape bar of 120 by 900 gives square cells of 120.
  const float step = landscape ? size.x : size.y;
  if (step <= 0.0f) return;
  // PlaceBars comes here on each layout change, so an unchanged size and direction return without
  // touching the items. A change of either one needs a new arrangement.
  if (step == arranged_step && landscape == arranged_vertical) return;
  arranged_step = step;
  arranged_vertical = landscape;
  ArrangeFrames();
}

void CanvasAnimations::ArrangeFrames() {
  const float step = arranged_step;
  const bool vertical = arranged_vertical;
  // Pictures follow each other upwards in a vertical strip and to the right in a horizontal one.
  auto along = [vertical](float offset) {
    return vertical ? Vec2(0.0f, offset) : Vec2(offset, 0.0f);
  };
  auto place = [&](const engine::WeakRef<CanvasAnimationButtonFrame>& weak, float offset) {
    CanvasAnimationButtonFrame* item = weak.Get();
    if (item == nullptr) return;
    // An item without an assigned rectangle is placed by the one on its own object, and skipped if
    // it has neither.
    eui::RectTransform* rect = item->Frame_rect_transform.Get();
    if (rect == nullptr) rect = item->Object().GetComponent<eui::RectTransform>();
    if (rect == nullptr) return;
    // Centred on the content's origin, which stands under the marker.
    rect->Anchor_min(Vec2(0.5f));
    rect->Anchor_max(Vec2(0.5f));
    rect->Pivot(Vec2(0.5f));
    rect->Size_delta(Vec2(step));
    rect->Anchored_position(along(offset));
    item->Box_collider_center = Vec2(0.0f);
    item->Box_collider_size = Vec2(step);
  };
  const int count = static_cast<int>(image_frames.size());
  // Picture i is centred i steps from the origin. With a step of 100, five pictures and two blanks
  // on each side, the pictures stand at 0 to 400, the leading blanks at -100 and -200, and the
  // trailing ones at 500 and 600. A scroll position of i steps therefore centres picture i.
  for (int i = 0; i < count; ++i)
    place(image_frames[static_cast<std::size_t>(i)], static_cast<float>(i) * step);
  for (std::size_t j = 0; j < empty_first_frames.size(); ++j)
    place(empty_first_frames[j], -static_cast<float>(j + 1) * step);
  for (std::size_t j = 0; j < empty_last_frames.size(); ++j)
    place(empty_last_frames[j], static_cast<float>(static_cast<std::size_t>(count) + j) * step);
  if (eui::RectTransform* content = panel_slider_content_transform.Get()
                                        ? panel_slider_content_transform.Get()
                                        : frames_content_transform.Get()) {
    // The content is one cell large and centred, so its origin coincides with the centre of its
    // parent and the offsets above count from there.
    content->Anchor_min(Vec2(0.5f));
    content->Anchor_max(Vec2(0.5f));
    content->Pivot(Vec2(0.5f));
    content->Size_delta(Vec2(step));
  }
  if (CanvasAnimationScrollRect* strip = frames_scroll_rect.Get()) {
    // The new step is handed over first, because the scroll position set below is measured in it.
    // A strip that is being moved keeps its own position.
    strip->Configure(vertical, step, count);
    if (!strip->Is_moving() && count > 0) {
      // The picture under the marker stays there in the new geometry.
      Model* model = Current_model();
      const float total = model ? model->Total_animation_time() : 0.0f;
      if (slider_frames_ratio == 0.0f && total > 0.0f)
        slider_frames_ratio = static_cast<float>(count) / total;
      const int index =
          model ? FramesSliderIndex(model->Real_animation_time(), slider_frames_ratio, count) : 0;
      strip->Scroll_position(step * static_cast<float>(index));
      current_content_position = strip->ContentPosition(strip->Scroll_position());
    }
  }
  if (CanvasAnimationMarkerCollider* marker = animation_marker_collider.Get()) {
    if (eui::RectTransform* rect = marker->marker_rect_transform.Get()) {
      // The marker covers exactly one cell in the middle, the place to which the chosen picture is
      // scrolled.
      rect->Anchor_min(Vec2(0.5f));
      rect->Anchor_max(Vec2(0.5f));
      rect->Pivot(Vec2(0.5f));
      rect->Anchored_position(Vec2(0.0f));
      rect->Size_delta(Vec2(step));
    }
  }
}

// --- repaint ---

void CanvasAnimations::RepaintItems() {
  // Redraws without messages. The outlook, camera and screen mode are asked from the hooks, the
  // rest comes from the fields, so a caller has to set the fields first. The study button comes
  // last and may place the bars again if its cell appears or disappears.
  UpdateUIPlayOrPause(activity_state);
  UpdateUIOutlookMode(hooks.current_outlook_mode ? hooks.current_outlook_mode()
                                                 : OutlookMode::Left);
  UpdateUIScreenModeIcon();
  UpdateUIAnimationSpeed(speed_state, false);
  UpdateUICameraMode(hooks.current_movement_mode ? hooks.current_movement_mode()
                                                 : MovementMode::Bound);
  UpdateUIModelVisibility(visibility_state);
  UpdateUIGridVisibility(grid_state);
  UpdateUIHandsState(hands_state);
  UpdateUIFeetState(feet_state);
  UpdateUIStudyButton();
}

// --- keys ---

void CanvasAnimations::HandleKeys() {
  if (!Is_active()) return;
  const engine::Input& input = World().Input();
  if (input.keys_pressed.none()) return;
  // The drawing mode has the keys while it is open over the paused picture.
  if (const auto* drawing = FindLink<DrawingModuleLink>(World());
      drawing != nullptr && drawing->Drawing_mode_is_open()) {
    return;
  }
  // While a text field has the focus its keys are typing, so Space or a digit must not control the
  // player.
  if (auto* events = engine::Instance<eui::EventSystem>::Get(World())) {
    if (engine::SceneObject* selected = events->Selected()) {
      auto* field = selected->GetComponent<eui::InputField>();
      if (field != nullptr && field->Is_focused()) return;
    }
  }
  using engine::Key;
  if (Study_is_active()) {
    // The sequence's own keys: the hidden skater and the view rest.
    if (input.Pressed(Key::Space)) OnClickPlayOrPause(nullptr);
    // In the sequence the arrows move by `kFrameStep` seconds, since the pictures of the strip
    // belong to the hidden model. The full screen key is left out, because study plays in a
    // window.
    if (input.Pressed(Key::Left)) StepStudy(-kFrameStep);
    if (input.Pressed(Key::Right)) StepStudy(kFrameStep);
    if (input.Pressed(Key::Home)) GoToStudyTime(0.0f);
    if (input.Pressed(Key::End)) GoToStudyTime(StudyControl::Instance(World())->Total_time());
    if (input.Pressed(Key::Digit_1)) SelectSpeed(SpeedState::Play);
    if (input.Pressed(Key::Digit_2)) SelectSpeed(SpeedState::Play_0_75);
    if (input.Pressed(Key::Digit_3)) SelectSpeed(SpeedState::Play_0_50);
    if (input.Pressed(Key::Digit_4)) SelectSpeed(SpeedState::Play_0_25);
    return;
  }
  if (input.Pressed(Key::Space)) OnClickPlayOrPause(nullptr);
  if (input.Pressed(Key::Left)) StepFramesSlider(-1);
  if (input.Pressed(Key::Right)) StepFramesSlider(1);
  if (input.Pressed(Key::Home)) GoToAnimationTime(0.0f);
  if (input.Pressed(Key::End)) {
    if (Model* model = Current_model()) GoToAnimationTime(model->Total_animation_time());
  }
  if (input.Pressed(Key::Digit_1)) SelectSpeed(SpeedState::Play);
  if (input.Pressed(Key::Digit_2)) SelectSpeed(SpeedState::Play_0_75);
  if (input.Pressed(Key::Digit_3)) SelectSpeed(SpeedState::Play_0_50);
  if (input.Pressed(Key::Digit_4)) SelectSpeed(SpeedState::Play_0_25);
  if (input.Pressed(Key::F)) ToggleFullScreen();
}

// --- layout ---

ScreenLayoutMetrics CanvasAnimations::Screen_layout_metrics() const {
  return Is_landscape() ? landscape_metrics : portrait_metrics;
}

void CanvasAnimations::ApplyScreenLayout(const ScreenLayout& layout) {
  // The layout is kept, so later changes, such as a hidden button or a new strip, can place the
  // bars again without a new layout. `layout_applied` holds such calls back until the first one
  // has arrived.
  applied_layout = layout;
  layout_applied = true;
  PlaceBars();
}

void CanvasAnimations::PlaceBars() {
  eui::RectTransform* canvas = Canvas_rect_transform();
  if (canvas == nullptr) return;
  canvas->EnsureLayout();
  const Vec2 size = canvas->Rect().Size();
  // A canvas that has no size yet would give every bar zero width or height, so the bars keep
  // their places until it has one.
  if (size.x <= 0.0f || size.y <= 0.0f) return;
  const ScreenLayout& l = applied_layout;
  const bool landscape = size.x >= size.y;
  const ScreenLayoutMetrics m = landscape ? landscape_metrics : portrait_metrics;
  eui::RectTransform* slider_bar = panel_bar_slider_linear_rect_transform.Get();
  eui::RectTransform* main_bar = panel_bar_main_buttons_rect_transform.Get();
  eui::RectTransform* additional_bar = panel_bar_additional_buttons_rect_transform.Get();
  eui::RectTransform* frames_bar = panel_bar_slider_frames_rect_transform.Get();
  eui::RectTransform* curtain = panel_expand_or_collapse_rect_transform.Get();
  // The metrics are shares of the canvas, and the layout's values say how much of each part is
  // revealed, from 0 to 1. A canvas 1000 high with a header share of 0.1 leaves the bars 900 with
  // the header shown and 1000 with it gone.
  const float top = size.y * (1.0f - l.header * m.header);

  if (landscape) {
    const float slider_w = m.slider_bar * size.x;
    const float main_w = m.main_bar * size.x;
    const float additional_w = m.additional_bar * size.x;
    const float frames_w = m.frames_bar * size.x;
    const float curtain_w = m.curtain * size.x;
    // The slider bar slides out to the left. With `bars` at 0.25 and a width of 80 it stands at x
    // = -60, and 20 units remain visible.
    Place(slider_bar, Vec2(-(1.0f - l.bars) * slider_w, 0.0f), Vec2(slider_w, top));
    const float main_x = size.x - l.bars * main_w;
    Place(main_bar, Vec2(main_x, 0.0f), Vec2(main_w, top));
    // Each bar on the right hangs on the left edge of the one before it and slides out from behind
    // it. On a canvas 1000 wide, with a main bar of 100 fully shown and an additional bar of 80
    // half shown, they stand at 900 and 860. The order of these steps is therefore fixed.
    const float additional_x = main_x - l.additional * additional_w;
    Place(additional_bar, Vec2(additional_x, 0.0f), Vec2(additional_w, top));
    const float frames_x = additional_x - l.frames * frames_w;
    Place(frames_bar, Vec2(frames_x, 0.0f), Vec2(frames_w, top));
    Place(curtain, Vec2(frames_x - l.curtain * curtain_w, 0.0f), Vec2(curtain_w, top));
    SpreadChildren(main_bar, true);
    SpreadChildren(additional_bar, true);
  } else {
    const float main_h = m.main_bar * size.y;
    const float slider_h = m.slider_bar * size.y;
    const float additional_h = m.additional_bar * size.y;
    const float frames_h = m.frames_bar * size.y;
    const float curtain_h = m.curtain * size.y;
    // In portrait the main bar and the slider bar move as one block. At `bars` 0 the block lies
    // just below the lower edge, at 1 it stands on it.
    const float main_y = (l.bars - 1.0f) * (main_h + slider_h);
    Place(main_bar, Vec2(0.0f, main_y), Vec2(size.x, main_h));
    const float slider_y = main_y + main_h;
    Place(slider_bar, Vec2(0.0f, slider_y), Vec2(size.x, slider_h));
    // Each further bar rises from behind the one below it. If the slider's top is at 150 and an
    // additional bar 80 high is revealed by a quarter, it starts at 150 - 60 = 90 and ends at 170,
    // which leaves 20 visible. The next bar starts from that visible top.
    const float additional_y = slider_y + slider_h - (1.0f - l.additional) * additional_h;
    Place(additional_bar, Vec2(0.0f, additional_y), Vec2(size.x, additional_h));
    const float frames_y = additional_y + additional_h - (1.0f - l.frames) * frames_h;
    Place(frames_bar, Vec2(0.0f, frames_y), Vec2(size.x, frames_h));
    const float curtain_y = frames_y + frames_h - (1.0f - l.curtain) * curtain_h;
    Place(curtain, Vec2(0.0f, curtain_y), Vec2(size.x, curtain_h));
    SpreadChildren(main_bar, false);
    SpreadChildren(additional_bar, false);
  }
  // The slider bar: times at both ends, the slider between them, along the bar.
  eui::RectTransform* total_text = total_animation_time_text.Get()
                                       ? &total_animation_time_text.Get()->Rect_transform()
                                       : nullptr;
  eui::RectTransform* current_text =
      current_frame_time_text.Get() ? &current_frame_time_text.Get()->Rect_transform() : nullptr;
  eui::RectTransform* slider_area = panel_slider_rect_transform.Get();
  // Time runs upwards in landscape and to the right in portrait. The total time therefore stands
  // at the top or on the right, and the current time at the opposite end.
  if (landscape) {
    Stretch(total_text, Vec2(0.0f, 0.92f), Vec2(1.0f, 1.0f));
    Stretch(slider_area, Vec2(0.0f, 0.1f), Vec2(1.0f, 0.9f));
    Stretch(current_text, Vec2(0.0f, 0.0f), Vec2(1.0f, 0.08f));
  } else {
    Stretch(current_text, Vec2(0.0f, 0.0f), Vec2(0.2f, 1.0f));
    Stretch(slider_area, Vec2(0.22f, 0.0f), Vec2(0.78f, 1.0f));
    Stretch(total_text, Vec2(0.8f, 0.0f), Vec2(1.0f, 1.0f));
  }
  if (PlayerTimeSlider* slider = linear_usual_slider.Get()) {
    const auto direction =
        landscape ? eui::SliderDirection::Bottom_to_top : eui::SliderDirection::Left_to_right;
    if (slider->Direction() != direction) slider->Direction(direction);
    // The handle spans the track across and is a short block along it.
    if (eui::RectTransform* handle = slider->handle_rect.Get())
      handle->Size_delta(landscape ? Vec2(-12.0f, 28.0f) : Vec2(28.0f, -12.0f));
    slider->UpdateVisuals();
  }
  Show(slider_bar, l.bars > kHiddenReveal);
  Show(main_bar, l.bars > kHiddenReveal);
  Show(additional_bar, l.additional > kHiddenReveal);
  // Laid out, and empty until the frames strip is built.
  Show(frames_bar, l.frames > kHiddenReveal);
  Show(curtain, l.curtain > kHiddenReveal);
  Show(panel_fullscreen_shadows_rect_transform.Get(), Screen_mode() == ScreenMode::Fullscreen);
  // Has to follow the Show calls above, since the layout may still reveal this bar while its
  // buttons have no use in study.
  if (Study_is_engaged()) Show(additional_bar, false);
  // These steps come last because they read the result: the strip takes its cell size from the
  // frames bar, and the info window measures the bars that are now placed and shown.
  FitFramesStrip();
  UpdateUIScreenModeIcon();
  AdaptInfoWindow();
}

void CanvasAnimations::AdaptInfoWindow() {
  CanvasInfo* info = CanvasInfo::Instance(World());
  const Vec2 widths = ViewSideWidths();
  if (info != nullptr) info->AdaptInfoWindow(widths.x, widths.y);
  // The illustrations of a running sequence share the free space with the info window, so they are
  // fitted on the same occasions.
  AdaptStudyIllustrationPanels();
}

Vec2 CanvasAnimations::ViewSideWidths() {
  float left = 0.0f;
  float right = 0.0f;
  // In portrait the bars lie below the picture, and in full screen they take nothing from it, so
  // both sides stay 0.
  if (Is_landscape() && Screen_mode() != ScreenMode::Fullscreen) {
    // The visible widths of the side bars as they stand now.
    auto width = [](eui::RectTransform* rect) {
      return rect != nullptr && rect->Object().Active_in_hierarchy() ? rect->Size_delta().x : 0.0f;
    };
    eui::RectTransform* canvas = Canvas_rect_transform();
    const float canvas_width = canvas ? canvas->Rect().width : 0.0f;
    eui::RectTransform* slider_bar = panel_bar_slider_linear_rect_transform.Get();
    // Position plus width is the part inside the canvas: a bar 80 wide at -60 takes 20 units. A
    // bar fully outside gives 0.
    if (slider_bar != nullptr && slider_bar->Object().Active_in_hierarchy())
      left = std::max(0.0f, slider_bar->Anchored_position().x + width(slider_bar));
    // Everything right of the leftmost visible part of the right-hand stack.
    float leftmost = canvas_width;
    // The bars on the right overlap while they slide, so their widths cannot be added up. The
    // leftmost edge counts instead: on a canvas 1000 wide with that edge at 860, 140 units are
    // taken. Inactive bars are passed over.
    for (eui::RectTransform* rect : {panel_bar_main_buttons_rect_transform.Get(),
                                     panel_bar_additional_buttons_rect_transform.Get(),
                                     panel_bar_slider_frames_rect_transform.Get(),
                                     panel_expand_or_collapse_rect_transform.Get()}) {
      if (rect != nullptr && rect->Object().Active_in_hierarchy())
        leftmost = std::min(leftmost, rect->Anchored_position().x);
    }
    right = std::max(0.0f, canvas_width - leftmost);
  }
  return Vec2(left, right);
}

// --- study mode ---

bool CanvasAnimations::Study_is_active() const {
  // True just while the study control has a timeline. As long as the sequence is still being
  // fetched, play, pause and speed go on addressing the model.
  const StudyControl* study = StudyControl::Instance(const_cast<engine::World&>(World()));
  return study != nullptr && study->Has_active_timeline();
}

ModelElement* CanvasAnimations::StudyElement() const {
  engine::World& world = const_cast<engine::World&>(World());
  AssetsManager* assets = AssetsManager::Instance(world);
  if (assets == nullptr) return nullptr;
  FigureSkatingAction action = FigureSkatingAction::None;
  // The action comes from the model itself if it is a figure skater, otherwise from the details
  // kept by ModelsControl. The remaining keys are fixed, so the variants of one action share a
  // single sequence. The result follows the current model, and EnterStudy and ExitStudy look it up
  // anew each time.
  if (const auto* skater = dynamic_cast<const ModelFigureSkater*>(Current_model())) {
    action = skater->Action();
  } else if (const ModelsControl* control = ModelsControl::Instance(world)) {
    if (const ModelFigureSkaterDetails* details = control->Current_model_details())
      action = details->Action();
  }
  if (action == FigureSkatingAction::None) return nullptr;
  return assets->GetModelElement(AvatarType::Dummy, action, FigureSkatingFeature::Jump_1_Turn,
                                 FigureSkatingOption::Study);
}

void CanvasAnimations::UpdateUIStudyButton() {
  const ModelElement* element = Current_model() ? StudyElement() : nullptr;
  engine::World& world = World();
  // Shown only when pressing it can open something: the entry, the study
  // control, and for an archive the instantiation that fetches it.
  const bool openable =
      element != nullptr && StudyControl::Instance(world) != nullptr &&
      (!element->Is_asset_bundle || AssetsInstantiateControl::Instance(world) != nullptr);
  SetButtonCellShown(study_button, openable && !Study_is_engaged());
}

void CanvasAnimations::SetButtonCellShown(modules::generic::AdaptiveButton& button, bool shown) {
  eui::Button* b = button.Button.Get();
  if (b == nullptr) return;
  // The bar spreads its shown cells; the cell is the face's parent.
  engine::Transform* cell = b->Object().Transform().Parent();
  engine::SceneObject* object = cell ? &cell->Object() : &b->Object();
  // An unchanged cell returns here, which also saves placing the bars again. A real change needs
  // it: a bar going from six shown cells to five gives each of them a fifth of its length instead
  // of a sixth.
  if (object->Active_self() == shown) return;
  object->SetActive(shown);
  if (layout_applied) PlaceBars();
}

void CanvasAnimations::ShowStudyRestingControls(bool shown) {
  SetButtonCellShown(camera_button, shown);
  SetButtonCellShown(outlook_button, shown);
  SetButtonCellShown(screen_button, shown);
  // Leaving study does not simply show the study button: UpdateUIStudyButton decides whether there
  // is something to open. ExitStudy clears its study flags before it comes here, because that
  // decision and PlaceBars both ask Study_is_engaged.
  if (shown) {
    UpdateUIStudyButton();
  } else {
    SetButtonCellShown(study_button, false);
  }
  if (eui::Button* windowed = button_make_windowed_screen.Get())
    SetActiveIfChanged(&windowed->Object(), shown && Screen_mode() == ScreenMode::Fullscreen);
  Show(panel_bar_additional_buttons_rect_transform.Get(),
       shown && applied_layout.additional > kHiddenReveal);
  if (layout_applied) PlaceBars();
}

void CanvasAnimations::OnClickStudy(eui::Button* button) {
  Reset(button);
  if (Study_is_engaged()) return;
  if (Current_model() == nullptr) return;
  // The model is paused before the entry is looked up, so it stands still while a sequence is
  // fetched, and also if none is found.
  Pause(nullptr);
  ModelElement* element = StudyElement();
  StudyControl* study = StudyControl::Instance(World());
  if (element == nullptr || study == nullptr) return;
  AssetsInstantiateControl* instantiation = AssetsInstantiateControl::Instance(World());
  if (instantiation == nullptr) {
    // A sequence of the level opens without the content delivery.
    if (element->Is_asset_bundle || study->GetStudyTimeline(*element) == nullptr) return;
    // EnterStudy finds the sequence through `Active_model`, so this must be set before it is
    // called.
    element->Active_model = &study->GetStudyTimeline(*element)->Object();
    EnterStudy();
    return;
  }
  engine::WeakRef<CanvasAnimations> self = Weak<CanvasAnimations>();
  // The first callback enters study. The second just ends the opening and leaves the player as it
  // is. The third goes through ExitStudy, which also forgets a bundle's template.
  study_opening = instantiation->CheckAssetBundleAndInstantiate(
      element, study, &study->Transform(), true, false, nullptr, nullptr,
      [self] {
        if (CanvasAnimations* player = self.Get()) player->EnterStudy();
      },
      [self] {
        if (CanvasAnimations* player = self.Get()) player->study_opening = false;
      },
      [self] {
        if (CanvasAnimations* player = self.Get()) player->ExitStudy();
      });
}

void CanvasAnimations::EnterStudy() {
  study_opening = false;
  // A second start would overwrite the saved values with those of study itself, and the player's
  // own state could not be restored.
  if (study_entered) {
    engine::Log(engine::Severity::Warning,
                "Study mode is on already; the second start is ignored.");
    return;
  }
  Model* model = Current_model();
  StudyControl* study = StudyControl::Instance(World());
  ModelElement* element = StudyElement();
  engine::SceneObject* root = element ? element->Active_model.Get() : nullptr;
  if (model == nullptr || study == nullptr || root == nullptr) {
    ExitStudy();
    return;
  }
  // The player was left while the sequence was being fetched: it is not shown.
  if (!Is_active()) {
    if (element->Is_asset_bundle) {
      root->SetActive(false);
      World().Destroy(root);
      element->Active_model = nullptr;
    } else {
      root->SetActive(false);
    }
    ExitStudy();
    return;
  }
  // The sequence's timeline: part of the level already, or read from its bundle.
  StudyTimeline* timeline = root->GetComponent<StudyTimeline>();
  if (timeline == nullptr) {
    // The loader, its template and the localization may each be missing. English is used without a
    // localization; without a template there is no timeline, and the check below ends the opening.
    const AssetBundlePrefabLoader* loader = AssetBundlePrefabLoader::Instance(World());
    const engine::bundle::Template* source = loader ? loader->Prefab(*element) : nullptr;
    const LocalizationLink* localization = FindLink<LocalizationLink>(World());
    if (source != nullptr) {
      timeline = BuildStudyTimeline(*root, *source,
                                    localization ? localization->Current_language()
                                                 : modules::generic::SystemLanguage::English)
                     .timeline;
    }
  }
  // Written as "not greater than zero" so that a NaN length fails too, while the last test rejects
  // infinity. Nothing has been saved at this point, so ExitStudy does not restore a player state.
  if (timeline == nullptr || !(timeline->Length() > 0.0f) || !std::isfinite(timeline->Length())) {
    if (timeline != nullptr) engine::Log(engine::Severity::Error, StudyControl::kNoLengthText);
    if (CanvasProgress* progress = CanvasProgress::Instance(World())) progress->Hide();
    // Made under the study control: the failure takes it away again.
    if (timeline == nullptr && element->Is_asset_bundle) {
      root->SetActive(false);
      World().Destroy(root);
      element->Active_model = nullptr;
    }
    ExitStudy();
    return;
  }

  // (1)-(2) What back restores.
  animation_screen_mode = Screen_mode();
  // Saved before the next line, which overwrites `visibility_state` with Model.
  animation_visibility_state = visibility_state;
  SetVisibilityState(VisibilityState::Model);
  // The time, the speed and the speed state are taken before the model is paused and before the
  // speed display returns to Play near the end.
  model_real_animation_time = model->Real_animation_time();
  model_current_animation_speed = model->Current_animation_speed();
  model_speed_state = speed_state;
  // From here on ExitStudy restores the saved state. The flag is therefore set after the values
  // are complete and before the first step that has to be undone.
  study_entered = true;
  // (3) Back leaves study first.
  if (modules::generic::ActionBackControl* back = study->Action_back_control();
      back != nullptr && !study_back_subscribed) {
    // The flag records that study has an entry of its own in the back list, which ExitStudy must
    // remove when study ends in another way.
    study_back_subscribed = back->SubscribeOnBackAction();
  }
  if (CanvasProgress* progress = CanvasProgress::Instance(World())) progress->Hide();
  // (5) The skater rests hidden, its trails, areas and materials untouched.
  StopFramesStrip();
  model->Pause();
  // Stealth goes on while the object is still active; ExitStudy takes the steps in reverse, object
  // first and stealth second.
  if (auto* adaptive = dynamic_cast<ModelAdaptive*>(model)) adaptive->Stealth_mode(true);
  model->Object().SetActive(false);
  // (6) The header names the jump the sequence explains.
  if (auto* header = modules::generic::CanvasHeader::Instance(World())) {
    if (const auto* skater = dynamic_cast<const ModelFigureSkater*>(model))
      header->ShowElement(skater->Action(), FigureSkatingFeature::None, FigureSkatingSpin::None);
  }
  // (7)-(8) The controls that have nothing to do in study rest, in a window.
  ShowStudyRestingControls(false);
  if (animation_screen_mode == ScreenMode::Fullscreen) {
    engine::WeakRef<CanvasAnimations> self = Weak<CanvasAnimations>();
    ChangeScreenMode(ScreenMode::Fullscreen, ScreenMode::Collapsed_window, 100.0f, nullptr, [self] {
      if (CanvasAnimations* player = self.Get()) {
        player->AdaptInfoWindow();
        player->ShowStudyRestingControls(false);
      }
    });
  }
  // (9), (12) The study camera draws what the player's camera drew, where it drew.
  if (AnimationCameraControl* camera_control = AnimationCameraControl::Instance(World())) {
    // The settings are read before the player's camera is switched off below. Mask and viewport go
    // to the study control and are passed on even if the timeline has no camera of its own.
    if (engine::render::Camera* camera = camera_control->Camera()) {
      if (engine::render::Camera* study_camera = timeline->study_camera.Get()) {
        study_camera->Clear_mode(camera->Clear_mode());
        study_camera->Background_color(camera->Background_color());
        study_camera->Depth(camera->Depth());
        study_camera->Near_clip_plane(camera->Near_clip_plane());
        study_camera->Far_clip_plane(camera->Far_clip_plane());
      }
      study->AssignCulling_mask(camera->Culling_mask());
      study->Viewport_rect(camera->Viewport_rect());
    }
    // Leaves the study camera to draw this view alone; ExitStudy switches the player's camera on
    // again.
    camera_control->Object().SetActive(false);
  }
  // (10) Its start plays the player, its end pauses it.
  engine::WeakRef<CanvasAnimations> self = Weak<CanvasAnimations>();
  study->InitializeTimeline(
      timeline,
      [self] {
        if (CanvasAnimations* player = self.Get()) player->Play(nullptr);
      },
      [self] {
        if (CanvasAnimations* player = self.Get()) player->Pause(nullptr);
      });
  // (11), (13)
  UpdateUIAnimationSpeed(SpeedState::Play, false);
  // Comes after the timeline is initialized, because the illustration panels are fitted through
  // the study control's current timeline.
  AdaptInfoWindow();
  Play(nullptr);
  // Forced, so the handle and the times show the sequence at once and not the model's last
  // position.
  UpdateUILinearSlider(true);
}

void CanvasAnimations::ExitStudy() {
  // Ends both a running study and an opening that failed. The copy of `study_entered` taken below
  // tells the two apart: the controls come back in either case, the saved state just after a real
  // entry.
  study_opening = false;
  StudyControl* study = StudyControl::Instance(World());
  // (1) The sequence's bundle and template go with it, also when it was never
  // shown (a refused file); its archive stays on the device.
  if (ModelElement* element = StudyElement(); element && element->Is_asset_bundle) {
    if (AssetBundlePrefabLoader* loader = AssetBundlePrefabLoader::Instance(World()))
      loader->ForgetPrefab(*element);
  }
  // (2)
  if (AnimationCameraControl* camera_control = AnimationCameraControl::Instance(World()))
    SetActiveIfChanged(&camera_control->Object(), true);
  if (study != nullptr) {
    // The timeline has to go before the model is restored. While it is active,
    // UpdateUILinearSlider would still show the sequence instead of the model.
    if (study->Has_active_timeline()) study->DestroyTimeline(nullptr);
    if (modules::generic::ActionBackControl* back = study->Action_back_control();
        back != nullptr && study_back_subscribed) {
      // Left by another way than back: the entry must not outlive study.
      if (modules::generic::MultiAction* list = back->Subscribed_list())
        list->RemoveAction(back->Back_action());
    }
  }
  study_back_subscribed = false;
  // Kept in a local, because the flag has to be cleared before the controls are shown again.
  const bool entered = study_entered;
  study_entered = false;
  // (3) A failed opening leaves the player as it was: nothing was saved.
  Model* model = Current_model();
  if (model != nullptr) {
    ShowStudyRestingControls(true);
    if (entered) ShowElementInHeader();
    auto* adaptive = dynamic_cast<ModelAdaptive*>(model);
    // An adaptive model that is already active and out of stealth is not the one that was put to
    // rest, so the saved time and speed are not forced on it. A model of another kind is restored
    // in any case.
    if (entered &&
        (adaptive == nullptr || adaptive->Stealth_mode() || !model->Object().Active_self())) {
      // The range is set before the value, so the saved time is placed on the model's own scale.
      // It is set without notification, since the change handler would seek on a model that is
      // still hidden.
      SetLinearSliderRange(0.0f, model->Total_animation_time());
      if (PlayerTimeSlider* slider = linear_usual_slider.Get())
        slider->SetValueWithoutNotify(model_real_animation_time);
      model->Object().SetActive(true);
      if (adaptive != nullptr) adaptive->Stealth_mode(false);
      model->SetAnimationSpeed(model_current_animation_speed);
      // The seek follows once the object is active, out of stealth and back at its speed. It ends
      // in the Paused state, so the play state and its icon are set directly below without another
      // Pause.
      model->GoToAnimationRealTime(model_real_animation_time, ModelAnimationState::Paused);
      activity_state = ActivityState::Pause;
      UpdateUIPlayOrPause(activity_state);
      UpdateUIAnimationSpeed(model_speed_state, false);
      UpdateUILinearSlider(true);
      if (Has_frames_slider()) UpdateUIFrameSlider();
    }
  }
  // After a failed opening the saved screen mode and visibility are stale or unset, so they must
  // not be applied.
  if (!entered) return;
  // (4)-(5)
  const ScreenMode mode = Screen_mode();
  if (mode != animation_screen_mode) {
    engine::WeakRef<CanvasAnimations> self = Weak<CanvasAnimations>();
    // Uses the same high speed of 100 as the switch on entry, where the buttons use 1. The repaint
    // waits for the end, because the icons depend on the mode that is reached.
    ChangeScreenMode(mode, animation_screen_mode, 100.0f, nullptr, [self] {
      if (CanvasAnimations* player = self.Get()) {
        player->RepaintItems();
        player->AdaptInfoWindow();
      }
    });
  }
  AdaptInfoWindow();
  // Brings back the choice that EnterStudy replaced with Model. It comes after stealth is lifted,
  // so anatomy and quality are applied to a visible model.
  SetVisibilityState(animation_visibility_state);
}

void CanvasAnimations::ShowElementInHeader() {
  auto* header = modules::generic::CanvasHeader::Instance(World());
  const ModelsControl* control = ModelsControl::Instance(World());
  const ModelFigureSkaterDetails* details = control ? control->Current_model_details() : nullptr;
  if (header == nullptr || details == nullptr) return;
  // EnterStudy showed the action alone, with None for feature and spin; this puts the full
  // description back.
  header->ShowElement(details->Action(), details->Feature(), details->Spin());
}

void CanvasAnimations::AdaptStudyIllustrationPanels() {
  StudyControl* study = StudyControl::Instance(World());
  StudyTimeline* timeline = study ? study->Current_study_timeline() : nullptr;
  if (timeline == nullptr) return;
  // The panels get the same side widths as the info window, so neither lies under the bars. A full
  // header with a share of 0.1 puts their top at 0.9 of the height.
  const Vec2 widths = ViewSideWidths();
  // The panels' band starts under the header as the layout shows it now.
  timeline->panels_top = 1.0f - applied_layout.header * Screen_layout_metrics().header;
  timeline->AdaptIllustrationPanels(widths.x, widths.y);
  study->Refresh_viewport();
}

void CanvasAnimations::GoToStudyTime(float seconds) {
  StudyControl* study = StudyControl::Instance(World());
  if (study == nullptr || !study->Has_active_timeline()) return;
  Pause(nullptr);
  study->GoToTimelineRealTime(seconds, ModelAnimationState::Paused);
  // The study control works out its time before the slider is updated, because the update reads
  // the real and the normalized time from it. In the other order the old position would be shown.
  study->CalculateCurrentTime();
  UpdateUILinearSlider(true);
}

void CanvasAnimations::StepStudy(float seconds) {
  const StudyControl* study = StudyControl::Instance(World());
  if (study == nullptr) return;
  // The step is relative to the sequence's own time. GoToStudyTime checks that a timeline is
  // active, so that test is not repeated here.
  GoToStudyTime(study->Real_time() + seconds);
}

}  // namespace orvant::velmora
