/*
 * Drives the built player screen through its click handlers, slider, keys and layout calls and
 * checks what reaches the skater model, the models control and the surrounding screen. The fixture
 * builds a real world with a null renderer, while the screen modes and the camera sit behind hooks
 * bound to small recording fakes. A test usually loads a synthesised skater, which starts paused,
 * acts on the player and reads back the model, the fakes and the info text. Time moves only
 * through Frames and Press, so a check made straight after a click sees what the handler did by
 * itself.
 */
#include "viewer/canvas_animations.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/icon.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "model/model_adaptive.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"
#include "ui/action_back_control.h"
#include "ui/multi_action.h"
#include "viewer/canvas_info.h"
// Compiled here against the managers' contracts; the level builder calls it.
#include "viewer/main_level_player_hooks.h"
#include "viewer/player_screen_builder.h"
#include "viewer/player_texts.h"
#include "viewer/player_time_slider.h"

namespace orvant::velmora {
namespace {

namespace bundle = ::velmora::engine::bundle;
namespace studio = ::velmora::studio;
namespace eui = ::velmora::engine::ui;
using engine::Key;
using engine::Vec2;
using Speed = CanvasAnimations::SpeedState;
using Visibility = CanvasAnimations::VisibilityState;

// Seconds per frame: 30 frames are half a second, 70 frames about 1.17 s.
constexpr float kFrame = 1.0f / 60.0f;

// Makes a skater without a file on disk: the key is parsed into an element, its avatar is built,
// the jump is synthesised and written as GLB bytes, and the bundle loader reads them back. A key
// that does not parse gives null. A failed load is reported here but does not stop the test, so
// callers check the result.
std::unique_ptr<bundle::BundleFile> StudioBundle(const char* key) {
  const auto element = studio::ParseElementKey(key);
  if (!element) return nullptr;
  const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
  bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(
      studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
  EXPECT_TRUE(loaded.Ok()) << loaded.error;
  return std::move(loaded.file);
}

// The main level's screen modes: every transition is recorded and completes at once.
struct FakeLevel {
  ScreenMode current = ScreenMode::Collapsed_window;
  // The mode before the last transition; the player reads it through a hook to find the window to
  // return to from full screen.
  ScreenMode previous = ScreenMode::Collapsed_window;
  // Each requested change as a pair of from and to, in call order. Tests that set current by hand
  // add nothing here.
  std::vector<std::pair<ScreenMode, ScreenMode>> transitions;
  int swipes = 0;
};

// The animation camera: the modes it was given.
struct FakeCamera {
  MovementMode movement = MovementMode::Bound;
  OutlookMode outlook = OutlookMode::Left;
  std::vector<MovementMode> movement_calls;
  std::vector<OutlookMode> outlook_calls;
  // The forward transform from the latest fast look; null until the player asks for one.
  engine::Transform* looked_at = nullptr;
  engine::Transform* bound_center = nullptr;
};

// The whole player screen in a 1280 by 720 window, with fakes for the level and the camera. Member
// order matters: what the world's objects refer to is declared before the world, and the pointers
// into the world come after it.
class PlayerScreen : public ::testing::Test {
 protected:
  PlayerScreen() : scope_(world_) {
    world_.Input().window_size = engine::IVec2(1280, 720);
    engine::SceneObject* systems = world_.CreateObject("Systems");
    systems->AddComponent<engine::render::RenderSystem>(renderer_);
    systems->AddComponent<eui::UiSystem>();
    events_ = systems->AddComponent<eui::EventSystem>();
    control_ = world_.CreateObject("Models Control")->AddComponent<ModelsControl>();
    back_list_ =
        world_.CreateObject("Header Back")->AddComponent<modules::generic::BackButtonActions>();
    built_ = BuildPlayerScreen(world_);
    player_ = built_.player;
    // The hooks are bound before the first frame, so the screen's first update already meets the
    // fakes.
    BindFakes(player_->hooks);
    Frames(1);
  }

  // Every lambda captures the fixture or nothing, so the hooks may be called for as long as the
  // fixture's fakes live.
  void BindFakes(PlayerHooks& hooks) {
    // Keeps the order a real transition has, without its duration: pre runs while the old mode is
    // still current, then the modes are swapped, then post runs and already reads the new mode.
    // Either callback may be empty.
    hooks.set_screen_mode = [this](ScreenMode from, ScreenMode to, float, std::function<void()> pre,
                                   std::function<void()> post) {
      level_.transitions.emplace_back(from, to);
      if (pre) pre();
      // Saved before current is overwritten; the other way round both would hold the new mode and
      // the way back from full screen would be lost.
      level_.previous = level_.current;
      level_.current = to;
      if (post) post();
    };
    hooks.current_screen_mode = [this] { return level_.current; };
    hooks.previous_screen_mode = [this] { return level_.previous; };
    hooks.play_swipe_sound = [this] { ++level_.swipes; };
    hooks.camera_is_enabled = [] { return true; };
    hooks.current_movement_mode = [this] { return camera_.movement; };
    hooks.current_outlook_mode = [this] { return camera_.outlook; };
    // Of the transforms only the centre is kept, as it is the one the tests compare with the
    // model's; the others and the flag are ignored.
    hooks.set_movement_mode = [this](MovementMode mode, engine::Transform*,
                                     engine::Transform* center, engine::Transform*,
                                     engine::Transform*, bool) {
      camera_.movement = mode;
      camera_.movement_calls.push_back(mode);
      camera_.bound_center = center;
    };
    hooks.set_outlook_mode = [this](OutlookMode mode) {
      camera_.outlook = mode;
      camera_.outlook_calls.push_back(mode);
    };
    hooks.fast_look_at_target = [this](engine::Transform* forward) { camera_.looked_at = forward; };
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world_.Frame(kFrame);
  }

  // A studio skater made current by models control, initialised and paused.
  Model* LoadSkater(const char* key = "Woman-Flip-2") {
    file_ = StudioBundle(key);
    if (!file_) return nullptr;
    const bundle::Template& source = *file_->Default_template();
    // Set before the model is instantiated, so the handler is in place when the skater's extras
    // are read.
    control_->model_extras_handler = SkaterExtrasHandler(source);
    engine::SceneObject* object = control_->InstantiateModel(&source);
    if (object == nullptr) return nullptr;
    // Two frames let the new model initialise before anything acts on it.
    Frames(2);
    // Gives the tests a fixed start: the skater stands still until a test plays it.
    player_->Pause(nullptr);
    return control_->Current_model();
  }

  // One full key press: the key is down for exactly one world frame, then released. The BeginFrame
  // calls close the input state after the press and after the release, so the next Press of the
  // same key counts as a new one, as the two presses of Space in the key test need.
  void Press(Key key) {
    world_.Input().SetKey(key, true);
    Frames(1);
    world_.Input().BeginFrame();
    world_.Input().SetKey(key, false);
    world_.Input().BeginFrame();
  }

  std::string Info() const { return built_.info->Last_info(); }

  // Before the world: its objects call the fakes while it is destroyed.
  FakeLevel level_;
  FakeCamera camera_;
  // The render system holds on to this renderer, so it is declared before the world and destroyed
  // after it.
  engine::render::NullRenderer renderer_;
  engine::World world_;
  engine::World::Scope scope_;
  eui::EventSystem* events_ = nullptr;
  ModelsControl* control_ = nullptr;
  modules::generic::BackButtonActions* back_list_ = nullptr;
  // The qualified name is needed: inside this class plain PlayerScreen means the fixture, not the
  // struct that BuildPlayerScreen returns.
  orvant::velmora::PlayerScreen built_;
  CanvasAnimations* player_ = nullptr;
  std::unique_ptr<bundle::BundleFile> file_;
};

// --- speed ---

TEST_F(PlayerScreen, FourSpeedPressesVisitEachStepWithItsLabelAndReturnToNormal) {
  Model* model = LoadSkater();
  ASSERT_NE(model, nullptr);
  struct Step {
    Speed state;
    float speed;
    const char* label;
  };
  // The steps go down by a quarter and then wrap to normal speed. The labels drop a trailing zero,
  // x0.5 and not x0.50, but normal speed keeps one.
  const std::vector<Step> steps = {{Speed::Play_0_75, 0.75f, "x0.75"},
                                   {Speed::Play_0_50, 0.5f, "x0.5"},
                                   {Speed::Play_0_25, 0.25f, "x0.25"},
                                   {Speed::Play, 1.0f, "x1.0"}};
  ASSERT_EQ(player_->Speed_state(), Speed::Play);
  // The steps build on each other: each click starts from the state the previous round left, so
  // the order of the table is part of the test.
  for (const Step& step : steps) {
    player_->OnClickSpeed(nullptr);
    EXPECT_EQ(player_->Speed_state(), step.state);
    EXPECT_FLOAT_EQ(model->Current_animation_speed(), step.speed);
    EXPECT_EQ(Info(), step.label);
    EXPECT_TRUE(built_.info->Is_flashing());
  }
  // The flash ends by itself after its showing time.
  Frames(70);
  // The 70 frames since the last click are about 1.17 s.
  EXPECT_FALSE(built_.info->Is_flashing());
}

TEST_F(PlayerScreen, PlayAfterASpeedChangeKeepsTheSpeedButRestartsTheSteps) {
  Model* model = LoadSkater();
  ASSERT_NE(model, nullptr);
  player_->OnClickSpeed(nullptr);
  player_->OnClickSpeed(nullptr);
  ASSERT_EQ(player_->Speed_state(), Speed::Play_0_50);
  player_->Play(nullptr);
  EXPECT_TRUE(model->Is_playing());
  // The model's speed and the button's step part ways here: the model goes on at 0.5 while the
  // step is back at Play.
  EXPECT_FLOAT_EQ(model->Current_animation_speed(), 0.5f);
  EXPECT_EQ(player_->Speed_state(), Speed::Play);
  EXPECT_EQ(player_->Activity_state(), CanvasAnimations::ActivityState::Play);
  // The next click counts from the step and not from the speed, so it gives 0.75, where going on
  // from 0.5 would have given 0.25.
  player_->OnClickSpeed(nullptr);
  EXPECT_EQ(player_->Speed_state(), Speed::Play_0_75);
  EXPECT_FLOAT_EQ(model->Current_animation_speed(), 0.75f);
}

TEST_F(PlayerScreen, PlayButtonShowsPauseWhilePlaying) {
  Model* model = LoadSkater();
  ASSERT_NE(model, nullptr);
  eui::Icon* icon = player_->play_icon.Get();
  ASSERT_NE(icon, nullptr);
  // The icon shows what a click will do, not what the model is doing: an arrow while paused, the
  // pause sign while playing.
  EXPECT_EQ(icon->Content(), "play_arrow");
  player_->OnClickPlayOrPause(nullptr);
  EXPECT_TRUE(model->Is_playing());
  EXPECT_EQ(icon->Content(), "pause");
  player_->OnClickPlayOrPause(nullptr);
  EXPECT_TRUE(model->Is_paused());
  EXPECT_EQ(icon->Content(), "play_arrow");
}

// --- outlook and camera ---

TEST(PlayerOutlook, StepsWrapWithinTheShownPresetsAndTheIndexStaysInRange) {
  EXPECT_EQ(NextOutlookPreset(OutlookMode::Left), OutlookMode::Right);
  EXPECT_EQ(NextOutlookPreset(OutlookMode::Right), OutlookMode::Top);
  EXPECT_EQ(NextOutlookPreset(OutlookMode::Top), OutlookMode::Left);
  // Walks all values up to Right_back, including presets the button does not show, because the
  // camera may stand in any of them when the button is clicked.
  for (int value = 0; value <= static_cast<int>(OutlookMode::Right_back); ++value) {
    const auto mode = static_cast<OutlookMode>(value);
    const OutlookMode next = NextOutlookPreset(mode);
    EXPECT_TRUE(next == OutlookMode::Left || next == OutlookMode::Right || next == OutlookMode::Top)
        << value;
    const int index = OutlookStateIndex(mode);
    // Four is the exclusive upper limit for the index, so a mode without a state of its own must
    // share one, as Back does with Right below.
    EXPECT_GE(index, 0) << value;
    EXPECT_LT(index, 4) << value;
  }
  EXPECT_EQ(OutlookStateIndex(OutlookMode::Random), 0);
  EXPECT_EQ(OutlookStateIndex(OutlookMode::Back), OutlookStateIndex(OutlookMode::Right));
}

TEST_F(PlayerScreen, OutlookButtonCyclesInBoundModeAndLooksAtTheSkater) {
  Model* model = LoadSkater();
  ASSERT_NE(model, nullptr);
  // Three presets but four clicks: the last one repeats the first result and so checks the wrap
  // from Left to Right.
  const std::vector<OutlookMode> expected = {OutlookMode::Right, OutlookMode::Top,
                                             OutlookMode::Left, OutlookMode::Right};
  for (OutlookMode mode : expected) {
    player_->OnClickOutlook(nullptr);
    EXPECT_EQ(camera_.outlook, mode);
  }
  EXPECT_EQ(camera_.looked_at, model->Model_forward_transform());
  // A preset the button does not show (the skater's own start) steps to Left.
  camera_.outlook = OutlookMode::Right_back;
  player_->OnClickOutlook(nullptr);
  EXPECT_EQ(camera_.outlook, OutlookMode::Left);
  // In bound mode the click may leave the movement mode alone or set Bound again; both are
  // accepted, a switch to another mode is not.
  EXPECT_TRUE(camera_.movement_calls.empty() ||
              camera_.movement_calls.back() == MovementMode::Bound);
}

TEST_F(PlayerScreen, OutlookInFreeModeReturnsToBoundLeft) {
  Model* model = LoadSkater();
  ASSERT_NE(model, nullptr);
  camera_.movement = MovementMode::Free;
  camera_.outlook = OutlookMode::Top;
  // Loading the skater may already have set movement modes; clearing them makes the count of one
  // below belong to this click.
  camera_.movement_calls.clear();
  player_->OnClickOutlook(nullptr);
  EXPECT_EQ(camera_.outlook, OutlookMode::Left);
  EXPECT_EQ(camera_.movement, MovementMode::Bound);
  ASSERT_EQ(camera_.movement_calls.size(), 1u);
  // Going back to Bound also hands the camera the skater's centre to circle and its forward
  // transform to look at, so it does not stay where the free camera was.
  EXPECT_EQ(camera_.bound_center, model->Model_center_transform());
  EXPECT_EQ(camera_.looked_at, model->Model_forward_transform());
}

TEST_F(PlayerScreen, CameraButtonSwitchesBetweenFreeAndBound) {
  ASSERT_NE(LoadSkater(), nullptr);
  player_->OnClickCamera(nullptr);
  EXPECT_EQ(camera_.movement, MovementMode::Free);
  EXPECT_EQ(Info(), "player.info_camera_free");  // no localization manager: the id shows
  player_->OnClickCamera(nullptr);
  EXPECT_EQ(camera_.movement, MovementMode::Bound);
}

// --- screen modes ---

TEST_F(PlayerScreen, ExpandingWithoutAPictureStripStopsAtHalfExpanded) {
  // The rest holds only without a picture strip, which this screen has not been given.
  ASSERT_FALSE(player_->Has_frames_slider());
  player_->OnClickExpandOrCollapse(nullptr);
  EXPECT_EQ(level_.current, ScreenMode::Half_expanded_window);
  // With no further step to expand to, the second click goes back to the collapsed window.
  player_->OnClickExpandOrCollapse(nullptr);
  EXPECT_EQ(level_.current, ScreenMode::Collapsed_window);
  level_.current = ScreenMode::Fullscreen;
  // Forgets the two changes above, so the check below sees only the click made in full screen,
  // which must ask for nothing.
  level_.transitions.clear();
  player_->OnClickExpandOrCollapse(nullptr);
  EXPECT_TRUE(level_.transitions.empty());
}

// A negative amount expands and a positive one collapses. The vertical amount counts only when the
// horizontal one is zero.
TEST_F(PlayerScreen, CurtainDragIsJudgedByItsHorizontalAmountElseItsVerticalOne) {
  struct Case {
    ScreenMode from;
    Vec2 drag;
    ScreenMode to;  // the mode after the drag
    // Expected true just where the mode changes: a drag that leads nowhere stays silent.
    bool swipe;
  };
  // For example, a drag of 25, -90 from the expanded window is judged by its 25 and collapses,
  // although -90 alone would expand. A drag of 40, -40 from the collapsed window asks for a
  // collapse and so changes nothing. From half expanded, -25 asks for more, but there is no
  // picture strip to expand to.
  const std::vector<Case> cases = {
      {ScreenMode::Collapsed_window, Vec2(-40.0f, 0.0f), ScreenMode::Half_expanded_window, true},
      {ScreenMode::Collapsed_window, Vec2(0.0f, -40.0f), ScreenMode::Half_expanded_window, true},
      {ScreenMode::Collapsed_window, Vec2(40.0f, -40.0f), ScreenMode::Collapsed_window, false},
      {ScreenMode::Collapsed_window, Vec2(0.0f, 40.0f), ScreenMode::Collapsed_window, false},
      {ScreenMode::Half_expanded_window, Vec2(0.0f, 40.0f), ScreenMode::Collapsed_window, true},
      {ScreenMode::Expanded_window, Vec2(25.0f, -90.0f), ScreenMode::Collapsed_window, true},
      {ScreenMode::Half_expanded_window, Vec2(-25.0f, 0.0f), ScreenMode::Half_expanded_window,
       false},
      {ScreenMode::Fullscreen, Vec2(-40.0f, 0.0f), ScreenMode::Fullscreen, false},
      {ScreenMode::Collapsed_window, Vec2(0.0f, 0.0f), ScreenMode::Collapsed_window, false},
  };
  for (const Case& c : cases) {
    // The start mode is set by hand, past the transition hook, so each case is free of the result
    // of the one before.
    level_.current = c.from;
    level_.swipes = 0;
    player_->OnDragExpandOrCollapse(c.drag);
    EXPECT_EQ(level_.current, c.to) << c.drag.x << " " << c.drag.y;
    EXPECT_EQ(level_.swipes, c.swipe ? 1 : 0) << c.drag.x << " " << c.drag.y;
  }
}

TEST_F(PlayerScreen, FullScreenAndBackToTheWindowItCameFrom) {
  level_.current = ScreenMode::Half_expanded_window;
  player_->OnClickMakeFullScreen(nullptr);
  EXPECT_EQ(level_.current, ScreenMode::Fullscreen);
  EXPECT_EQ(player_->screen_icon.Get()->Content(), "fullscreen_exit");
  EXPECT_TRUE(player_->button_make_windowed_screen.Get()->Object().Active_self());
  // The way back comes from the previous mode, which the fake stored when full screen was entered:
  // half expanded and not the plain window.
  player_->OnClickMakeWindowedScreen(nullptr);
  EXPECT_EQ(level_.current, ScreenMode::Half_expanded_window);
  // The test asks for the icon refresh itself before reading it, as no frame runs in between.
  player_->UpdateUIScreenModeIcon();
  EXPECT_EQ(player_->screen_icon.Get()->Content(), "fullscreen");
  // From the header there is no full screen; a full screen entered from
  // anywhere but a window returns to the plain window.
  level_.current = ScreenMode::Header;
  player_->OnClickMakeFullScreen(nullptr);
  EXPECT_EQ(level_.current, ScreenMode::Header);
  level_.current = ScreenMode::Fullscreen;
  // Header is no window to return to, so the player has to fall back to the collapsed one.
  level_.previous = ScreenMode::Header;
  player_->OnClickMakeWindowedScreen(nullptr);
  EXPECT_EQ(level_.current, ScreenMode::Collapsed_window);
}

// --- linear slider ---

TEST_F(PlayerScreen, SliderChangeWithoutAPointerEndsPaused) {
  Model* model = LoadSkater();
  ASSERT_NE(model, nullptr);
  player_->Play(nullptr);
  PlayerTimeSlider* slider = player_->linear_usual_slider.Get();
  ASSERT_NE(slider, nullptr);
  // The slider runs in seconds, so its values can be compared with the animation time directly.
  EXPECT_FLOAT_EQ(slider->Max_value(), model->Total_animation_time());
  slider->Value(1.25f);  // as keys or a script change it
  EXPECT_EQ(model->Current_animation_state(), ModelAnimationState::Paused);
  EXPECT_NEAR(model->Real_animation_time(), 1.25f, 1e-4f);
  // Whole seconds and hundredths, two digits each: 1.25 s reads 01:25.
  EXPECT_EQ(player_->current_frame_time_text.Get()->Content(), "01:25");
  // Later seeks are not refused as they would be by a model left traced.
  slider->Value(2.0f);
  EXPECT_NEAR(model->Real_animation_time(), 2.0f, 1e-4f);
  // A few frames show that nothing resumes the model or writes an older time back from the slider.
  Frames(3);
  EXPECT_EQ(model->Current_animation_state(), ModelAnimationState::Paused);
  EXPECT_NEAR(model->Real_animation_time(), 2.0f, 1e-3f);
  EXPECT_EQ(player_->Activity_state(), CanvasAnimations::ActivityState::Pause);
}

TEST_F(PlayerScreen, SliderHeldByAPointerTracesAndEndsPausedOnRelease) {
  Model* model = LoadSkater();
  ASSERT_NE(model, nullptr);
  PlayerTimeSlider* slider = player_->linear_usual_slider.Get();
  eui::PointerEventData press;
  // Holding the slider is what separates a drag from a change by key or script, which ends paused
  // at once.
  slider->OnPointerDown(press);
  ASSERT_TRUE(slider->Is_held());
  EXPECT_TRUE(player_->Sliders_are_moving());
  slider->Value(1.0f);
  // While held, a change puts the model into the tracing state, where it follows the slider; only
  // the release turns that into a pause.
  EXPECT_EQ(model->Current_animation_state(), ModelAnimationState::Tracing_by_linear_slider);
  slider->Value(1.5f);
  EXPECT_NEAR(model->Real_animation_time(), 1.5f, 1e-4f);
  slider->OnPointerUp(press);
  EXPECT_FALSE(slider->Is_held());
  EXPECT_EQ(model->Current_animation_state(), ModelAnimationState::Paused);
  // The release must not move the time: the last traced value stays.
  EXPECT_NEAR(model->Real_animation_time(), 1.5f, 1e-3f);
}

TEST_F(PlayerScreen, PlayingModelMovesTheSliderAndTheTimeTexts) {
  Model* model = LoadSkater();
  ASSERT_NE(model, nullptr);
  player_->Play(nullptr);
  Frames(30);
  const float time = model->Real_animation_time();
  // Half a second has been played; the lower limit leaves room for frames lost at the start but
  // proves that the model moved.
  ASSERT_GT(time, 0.3f);
  // The tolerance is a little more than one frame of 1/60 s, so the slider may be one frame behind
  // the model.
  EXPECT_NEAR(player_->linear_usual_slider.Get()->Value(), time, 0.02f);
  EXPECT_EQ(player_->total_animation_time_text.Get()->Content(),
            PlayerTimeText(model->Total_animation_time()));
}

// --- keys ---

TEST_F(PlayerScreen, KeysDrivePlaySeekSpeedAndFullScreen) {
  Model* model = LoadSkater();
  ASSERT_NE(model, nullptr);
  Press(Key::Space);
  EXPECT_TRUE(model->Is_playing());
  Press(Key::Space);
  EXPECT_TRUE(model->Is_paused());

  // Sets a known time first, as the two presses of Space have let the model play for a moment.
  Press(Key::Home);
  EXPECT_NEAR(model->Real_animation_time(), 0.0f, 1e-4f);
  Press(Key::Right);
  Press(Key::Right);
  // One arrow press is a step of 1/30 s, so two presses from zero give 2/30 s.
  EXPECT_NEAR(model->Real_animation_time(), 2.0f / 30.0f, 1e-4f);
  EXPECT_TRUE(model->Is_paused());
  Press(Key::Left);
  EXPECT_NEAR(model->Real_animation_time(), 1.0f / 30.0f, 1e-4f);
  Press(Key::End);
  EXPECT_NEAR(model->Real_animation_time(), model->Total_animation_time(), 1e-3f);
  EXPECT_TRUE(model->Is_paused());

  // While playing an arrow pauses at the next frame.
  Press(Key::Home);
  Press(Key::Space);
  // Moves the model away from the start, so that the arrow meets it in the middle of playing.
  Frames(10);
  const float before = model->Real_animation_time();
  Press(Key::Right);
  EXPECT_TRUE(model->Is_paused());
  EXPECT_GT(model->Real_animation_time(), before);

  struct SpeedKey {
    Key key;
    Speed state;
    float factor;
  };
  // Digits go straight to a speed, without the steps between. Digit 1 comes last and leaves the
  // model at normal speed.
  for (const SpeedKey& k : std::vector<SpeedKey>{{Key::Digit_4, Speed::Play_0_25, 0.25f},
                                                 {Key::Digit_3, Speed::Play_0_50, 0.5f},
                                                 {Key::Digit_2, Speed::Play_0_75, 0.75f},
                                                 {Key::Digit_1, Speed::Play, 1.0f}}) {
    Press(k.key);
    EXPECT_EQ(player_->Speed_state(), k.state);
    EXPECT_FLOAT_EQ(model->Current_animation_speed(), k.factor);
  }

  // The same key goes in and out, and the way out leads to the window the player came from.
  Press(Key::F);
  EXPECT_EQ(level_.current, ScreenMode::Fullscreen);
  Press(Key::F);
  EXPECT_EQ(level_.current, ScreenMode::Collapsed_window);
}

TEST_F(PlayerScreen, KeysAreIgnoredWhileATextFieldHasTheFocus) {
  Model* model = LoadSkater();
  ASSERT_NE(model, nullptr);
  engine::SceneObject* field_object = world_.CreateObject("Search Field");
  eui::RequireRectTransform(*field_object);
  auto* field = field_object->AddComponent<eui::InputField>();
  // Selecting the object in the event system is what gives the field its focus; the check after it
  // makes sure the presses below really meet a focused field.
  events_->SetSelected(field_object);
  ASSERT_TRUE(field->Is_focused());
  Press(Key::Space);
  Press(Key::Digit_4);
  EXPECT_TRUE(model->Is_paused());
  EXPECT_EQ(player_->Speed_state(), Speed::Play);
  // The same key works again once nothing is selected, so it was the focus that held it back.
  events_->SetSelected(nullptr);
  Press(Key::Space);
  EXPECT_TRUE(model->Is_playing());
}

TEST_F(PlayerScreen, BackActionLeavesThePlayerForTheHeader) {
  Model* model = LoadSkater();
  ASSERT_NE(model, nullptr);
  player_->Play(nullptr);
  // Leaving by the back action does three things: the level goes to the header, the model is
  // paused and the player becomes inactive.
  back_list_->InvokeLastAction();
  EXPECT_EQ(level_.current, ScreenMode::Header);
  EXPECT_TRUE(model->Is_paused());
  EXPECT_FALSE(player_->Is_active());
  // Shown again, the player takes its place on the back stack again.
  level_.current = ScreenMode::Collapsed_window;
  // The first call used up the player's place in the list, so activation has to register the
  // action again for the second call to find it.
  player_->ActivatePlayer();
  back_list_->InvokeLastAction();
  EXPECT_EQ(level_.current, ScreenMode::Header);
}

// --- visibility and toggles ---

TEST_F(PlayerScreen, VisibilityCycleDrivesTheSkater) {
  // The visibility calls belong to ModelAdaptive. The cast also gives null when loading failed, so
  // the one check below covers both.
  auto* model = dynamic_cast<ModelAdaptive*>(LoadSkater());
  ASSERT_NE(model, nullptr);
  ASSERT_EQ(player_->Visibility_state(), Visibility::Model);
  struct Step {
    Visibility state;
    VisibilityType view;
    bool anatomy;
  };
  // Anatomy is visible in two of the three views: together with the model in Complex and alone in
  // Anatomy.
  const std::vector<Step> steps = {{Visibility::Complex, VisibilityType::Complex, true},
                                   {Visibility::Anatomy, VisibilityType::Anatomy, true},
                                   {Visibility::Model, VisibilityType::Model, false}};
  for (const Step& step : steps) {
    player_->OnClickVisibility(nullptr);
    EXPECT_EQ(player_->Visibility_state(), step.state);
    EXPECT_EQ(model->Current_visibility(), step.view);
    EXPECT_EQ(model->Anatomy_is_visible(), step.anatomy);
    // The models control has to hold the same choice as the current model.
    EXPECT_EQ(control_->Show_anatomy(), step.anatomy);
  }
}

TEST_F(PlayerScreen, TrailTogglesSwitchTheSkatersEmittersAndTheModelsControlChoice) {
  Model* model = LoadSkater();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(model->Hand_left_trail_emitter(), nullptr);
  // The check is against the value before the click, so it does not depend on whether trails are
  // shown by default.
  const bool hands_before = control_->Show_hand_trails();
  player_->OnClickHands(nullptr);
  EXPECT_NE(control_->Show_hand_trails(), hands_before);
  // Three places must agree after a click: the choice in the models control, the emitter on the
  // model and the state of the button.
  EXPECT_EQ(model->Hand_left_trail_emitter()->Enabled(), control_->Show_hand_trails());
  EXPECT_EQ(player_->Hands_state() == CanvasAnimations::HandsState::Visible,
            control_->Show_hand_trails());
  const bool feet_before = control_->Show_foot_trails();
  player_->OnClickFeet(nullptr);
  EXPECT_NE(control_->Show_foot_trails(), feet_before);
  EXPECT_EQ(model->Foot_right_trail_emitter()->Enabled(), control_->Show_foot_trails());
}

TEST_F(PlayerScreen, GridToggleFollowsTheEnvironment) {
  bool grid = false;
  // The environment is a single bool here: one hook flips it and the other reports it, and the
  // button's state must match it after each click.
  player_->hooks.switch_ice_grid = [&grid] { grid = !grid; };
  player_->hooks.ice_grid_visible = [&grid] { return grid; };
  player_->OnClickIceGrid(nullptr);
  EXPECT_EQ(player_->Grid_state(), CanvasAnimations::GridState::Visible);
  // A visible grid is also shown by the button wearing the selected colours.
  EXPECT_EQ(player_->grid_button.Button.Get()->colors.normal_color,
            player_->color_block_selected.normal_color);
  player_->OnClickIceGrid(nullptr);
  EXPECT_EQ(player_->Grid_state(), CanvasAnimations::GridState::Invisible);
}

// --- frames strip rules ---

TEST(PlayerFramesStrip, EveryOrientationMovesTheStripAlongItsLength) {
  const Vec2 cell(120.0f, 90.0f);
  // An odd position that no orientation would compute, so it is recognised when it comes back
  // unchanged.
  const Vec2 last(7.0f, 7.0f);
  // In landscape the strip is vertical: picture 3 of height 90 gives -270 in y. In portrait it is
  // horizontal, and the width of 120 gives -360 in x.
  EXPECT_EQ(FramesContentPosition(ScreenOrientation::Landscape_left, cell, 3, last),
            Vec2(0.0f, -270.0f));
  EXPECT_EQ(FramesContentPosition(ScreenOrientation::Landscape_right, cell, 3, last),
            Vec2(0.0f, -270.0f));
  EXPECT_EQ(FramesContentPosition(ScreenOrientation::Portrait, cell, 3, last), Vec2(-360.0f, 0.0f));
  EXPECT_EQ(FramesContentPosition(ScreenOrientation::Portrait_upside_down, cell, 3, last),
            Vec2(-360.0f, 0.0f));
  // A value with no strip direction of its own keeps the last position.
  EXPECT_EQ(FramesContentPosition(static_cast<ScreenOrientation>(0), cell, 3, last), last);
}

TEST(PlayerFramesStrip, LastInstantSelectsTheLastPicture) {
  // 3.45 s at 10 pictures a second: 34 pictures.
  const int n = 34;
  // About 9.86 pictures a second, a little under 10, because the 34 pictures are spread over the
  // full 3.45 s.
  const float ratio = 34.0f / 3.45f;
  // The end gives 34, one past the last index, and has to be held at 33.
  EXPECT_EQ(FramesSliderIndex(3.45f, ratio, n), n - 1);
  EXPECT_EQ(FramesSliderIndex(0.0f, ratio, n), 0);
  EXPECT_EQ(FramesSliderIndex(-1.0f, ratio, n), 0);
  // 9.86 is cut to 9: a picture is shown until the next one's time has come.
  EXPECT_EQ(FramesSliderIndex(1.0f, ratio, n), 9);
  // With no pictures the index is 0 and not -1, so callers must not use it on an empty strip.
  EXPECT_EQ(FramesSliderIndex(1.0f, ratio, 0), 0);
  // A picture's own time is that picture, though 1.2f × 10 falls short of 12 in floats.
  EXPECT_EQ(FramesSliderIndex(1.2f, 10.0f, 44), 12);
  // 11.9 still belongs to picture 11, so the allowance for float error must stay well below a
  // tenth of a picture.
  EXPECT_EQ(FramesSliderIndex(1.19f, 10.0f, 44), 11);
}

TEST_F(PlayerScreen, FramesUpdateWithoutPicturesChangesNothing) {
  ASSERT_NE(LoadSkater(), nullptr);
  const Vec2 before = player_->Current_content_position();
  player_->UpdateUIFrameSlider();
  EXPECT_EQ(player_->Current_content_position(), before);
}

// --- layout ---

TEST_F(PlayerScreen, BarsFollowTheLayoutInLandscape) {
  // The fields are amounts from gone at 0 to fully shown at 1; the tests use only the two ends.
  ScreenLayout layout;
  layout.header = 0.0f;
  layout.bars = 1.0f;
  layout.curtain = 1.0f;
  player_->ApplyScreenLayout(layout);
  Frames(1);
  const ScreenLayoutMetrics m = player_->Screen_layout_metrics();
  // Everything below holds for landscape only, so a wrong orientation stops the test here.
  ASSERT_TRUE(m.landscape);
  eui::RectTransform* slider_bar = player_->panel_bar_slider_linear_rect_transform.Get();
  eui::RectTransform* main_bar = player_->panel_bar_main_buttons_rect_transform.Get();
  const float width = player_->Canvas_rect_transform()->Rect().width;
  EXPECT_TRUE(slider_bar->Object().Active_self());
  EXPECT_NEAR(slider_bar->Anchored_position().x, 0.0f, 1e-3f);
  // Position plus width is the bar's right edge, which must meet the right edge of the canvas,
  // while the slider bar starts at the left edge.
  EXPECT_NEAR(main_bar->Anchored_position().x + main_bar->Size_delta().x, width, 1e-2f);
  EXPECT_FALSE(player_->panel_bar_additional_buttons_rect_transform.Get()->Object().Active_self());
  EXPECT_TRUE(player_->panel_expand_or_collapse_rect_transform.Get()->Object().Active_self());
  // Half expanded: the additional bar stands left of the main bar.
  layout.additional = 1.0f;
  player_->ApplyScreenLayout(layout);
  eui::RectTransform* additional = player_->panel_bar_additional_buttons_rect_transform.Get();
  EXPECT_TRUE(additional->Object().Active_self());
  // The right edge of the additional bar touches the left edge of the main bar, with neither gap
  // nor overlap.
  EXPECT_NEAR(additional->Anchored_position().x + additional->Size_delta().x,
              main_bar->Anchored_position().x, 1e-2f);
  // Full screen: the bars go, the info window spans the screen.
  layout.bars = layout.additional = layout.curtain = 0.0f;
  player_->ApplyScreenLayout(layout);
  EXPECT_FALSE(slider_bar->Object().Active_self());
  EXPECT_FALSE(main_bar->Object().Active_self());
  EXPECT_NEAR(built_.info->info_panel_rect_transform.Get()->Size_delta().x, width, 1e-2f);
}

TEST_F(PlayerScreen, BarsLieAlongTheBottomInPortrait) {
  world_.Input().window_size = engine::IVec2(720, 1280);
  // One frame lets the canvas take the new window size before the layout is applied and the
  // metrics are read.
  Frames(1);
  ScreenLayout layout;
  layout.bars = 1.0f;
  layout.curtain = 1.0f;
  player_->ApplyScreenLayout(layout);
  const ScreenLayoutMetrics m = player_->Screen_layout_metrics();
  EXPECT_FALSE(m.landscape);
  eui::RectTransform* main_bar = player_->panel_bar_main_buttons_rect_transform.Get();
  eui::RectTransform* slider_bar = player_->panel_bar_slider_linear_rect_transform.Get();
  const auto canvas = player_->Canvas_rect_transform()->Rect();
  EXPECT_NEAR(main_bar->Anchored_position().y, 0.0f, 1e-3f);
  EXPECT_NEAR(main_bar->Size_delta().x, canvas.width, 1e-2f);
  // The bars are stacked: the main bar lies on the bottom edge, and the slider bar begins exactly
  // at its height.
  EXPECT_NEAR(slider_bar->Anchored_position().y, main_bar->Size_delta().y, 1e-2f);
  EXPECT_EQ(player_->linear_usual_slider.Get()->Direction(), eui::SliderDirection::Left_to_right);
}

}  // namespace
}  // namespace orvant::velmora
