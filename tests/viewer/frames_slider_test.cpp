// The frames strip of the player on a studio skater with a fixed clock: a drag
// pauses and traces the model, a release snaps exactly (after coasting when
// flung), play stops the snapping, and the wheel and arrow keys step one
// picture.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "model/model.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"
#include "viewer/canvas_animation_button_frame.h"
#include "viewer/canvas_animation_marker_collider.h"
#include "viewer/canvas_animation_scroll_rect.h"
#include "viewer/canvas_animations.h"
#include "viewer/player_screen_builder.h"
#include "viewer/textures_manager.h"

namespace orvant::velmora {
namespace {

namespace bundle = ::velmora::engine::bundle;
namespace studio = ::velmora::studio;
namespace eui = ::velmora::engine::ui;
using engine::Vec2;

// Fixed step handed to every world frame, so frame counts read as time: 60 frames are one second,
// 30 are half a second.
constexpr float kFrame = 1.0f / 60.0f;

// Fixture that builds a whole player around one synthesized skater and drives the frames strip
// through it. The pointers below stay null until Build runs, so a test calls Build before it
// touches anything else.
class FramesSlider : public ::testing::Test {
 protected:
  // Sets up the scene in dependency order: window size, systems, model control and player, then
  // the skater, the strip and its pictures. It leaves the player paused. A failed ASSERT_ ends
  // Build itself, which must return void for those macros to compile.
  void Build(engine::IVec2 window) {
    // Set before anything is built because the strip's direction follows the window's shape: 1280
    // × 720 gives a vertical strip, 720 × 1280 a horizontal one.
    world_.Input().window_size = window;
    engine::SceneObject* systems = world_.CreateObject("Systems");
    systems->AddComponent<engine::render::RenderSystem>(renderer_);
    systems->AddComponent<eui::UiSystem>();
    systems->AddComponent<eui::EventSystem>();
    control_ = world_.CreateObject("Models Control")->AddComponent<ModelsControl>();
    player_ = BuildPlayerScreen(world_).player;
    player_->hooks.current_screen_mode = [] { return ScreenMode::Expanded_window; };
    Frames(1);

    const auto element = studio::ParseElementKey("Woman-Flip-2");
    ASSERT_TRUE(element.has_value());
    const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
    bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(
        studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
    ASSERT_TRUE(loaded.Ok()) << loaded.error;
    // The template used below is a reference into this bundle, so the bundle moves into a member
    // and outlives Build.
    file_ = std::move(loaded.file);
    const bundle::Template& source = *file_->Default_template();
    control_->model_extras_handler = SkaterExtrasHandler(source);
    ASSERT_NE(control_->InstantiateModel(&source), nullptr);
    Frames(2);
    model_ = control_->Current_model();
    ASSERT_NE(model_, nullptr);

    // Expanded window: every bar in place.
    ScreenLayout layout;
    layout.header = 0.0f;
    layout.bars = layout.additional = layout.frames = layout.curtain = 1.0f;
    player_->ApplyScreenLayout(layout);
    player_->CreateFramesSlider(model_);
    texture_ = engine::render::TextureHandle(
        renderer_,
        renderer_.CreateTexture(1024, 1024, engine::render::TextureFormat::Rgba8, nullptr));
    // The player decides how many pictures the strip has; the loop then fills each slot, since the
    // count and the times both derive from the animation's length.
    const int n = player_->Frames_count();
    const float total = model_->Total_animation_time();
    for (int i = 0; i < n; ++i) {
      // All pictures share one texture and differ in cell and time. With a total of 2 s and 20
      // pictures, picture 8 stands at 0.8 s, while the last one stands at the full 2 s and not at
      // 1.9 s.
      player_->InitializeFramesSliderSpecifiedImage(
          texture_.Get(), {1024, 1024}, i,
          TexturesManager::GetRealCurrentAnimationTime(total, n, i, total / float(n)));
    }
    player_->Pause(nullptr);
    strip_ = player_->frames_scroll_rect.Get();
    marker_ = player_->animation_marker_collider.Get();
    ASSERT_NE(strip_, nullptr);
    ASSERT_NE(marker_, nullptr);
    Frames(1);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world_.Frame(kFrame);
  }

  // The centre of the strip's bar in canvas pixels.
  Vec2 StripCenter() {
    // Corners 0 and 2 are diagonal opposites, so their average is the centre whichever way the bar
    // runs.
    eui::RectTransform* bar = player_->panel_bar_slider_frames_rect_transform.Get();
    const auto corners = bar->GetWorldCorners();
    return Vec2((corners[0] + corners[2]) * 0.5f);
  }

  // Canvas pixels of one picture step (the canvas scales UI units to the window).
  float StepPixels() {
    eui::RectTransform* bar = player_->panel_bar_slider_frames_rect_transform.Get();
    const auto corners = bar->GetWorldCorners();
    // Measures the bar across the strip's direction, in pixels here and in UI units below; the
    // ratio is the canvas scale. A bar 100 units wide drawn 150 pixels wide turns a step of 100
    // units into 150 pixels.
    const float pixels =
        strip_->Vertical() ? corners[2].x - corners[0].x : corners[2].y - corners[0].y;
    const float units = strip_->Vertical() ? bar->Size_delta().x : bar->Size_delta().y;
    return strip_->Step() * pixels / units;
  }

  // A drag along the strip's axis by `pictures` steps over `steps` frames.
  void Drag(float pictures, int steps, bool release = true) {
    // The sign picks the direction: a negative travel brings up later pictures, whether the strip
    // is vertical or horizontal.
    const float travel = pictures * StepPixels();
    const bool vertical = strip_->Vertical();
    const Vec2 start = StripCenter();
    eui::PointerEventData event;
    event.pointer_id = -1;
    event.position = start;
    event.press_position = start;
    event.dragging = true;
    // Calls the strip's handlers directly, without the event system. The loop runs a world frame
    // after each move, so the number of steps sets the speed: 1.5 pictures over 3 frames is a
    // fling, 3.4 over 60 a slow drag.
    strip_->OnBeginDrag(event);
    for (int i = 1; i <= steps; ++i) {
      // Counting from 1 makes the first event move already and the last one land exactly on the
      // full travel.
      const float along = travel * static_cast<float>(i) / static_cast<float>(steps);
      event.position = start + (vertical ? Vec2(0.0f, along) : Vec2(along, 0.0f));
      strip_->OnDrag(event);
      Frames(1);
    }
    // Without the release the drag stays open, and the caller has to send OnEndDrag itself.
    if (release) strip_->OnEndDrag(event);
  }

  // The picture the strip shows under the marker.
  int ShownIndex() const {
    // Rounds to the nearest picture: a scroll of 3.4 steps gives 3, one of 3.6 steps gives 4.
    return static_cast<int>(std::lround(strip_->Scroll_position() / strip_->Step()));
  }

  // The full resting state: nothing moving, strip and content on the picture, and the model paused
  // at that picture's time. The index must be a valid picture, as it is used to look one up.
  void ExpectSnappedAt(int index) {
    EXPECT_FALSE(strip_->Is_moving());
    EXPECT_FALSE(player_->Frames_strip_is_moving());
    // Exactly under the marker, not nearly.
    EXPECT_EQ(strip_->Scroll_position(), strip_->Step() * static_cast<float>(index));
    eui::RectTransform* content = player_->frames_content_transform.Get();
    EXPECT_EQ(content->Anchored_position(),
              strip_->ContentPosition(strip_->Step() * static_cast<float>(index)));
    CanvasAnimationButtonFrame* frame = player_->Image_frames()[std::size_t(index)].Get();
    EXPECT_TRUE(model_->Is_paused());
    EXPECT_NEAR(model_->Real_animation_time(), frame->Animation_real_time, 1e-4f);
  }

  // Members are destroyed in reverse order, so the renderer, declared first, outlasts both the
  // world that draws with it and the texture handle.
  engine::render::NullRenderer renderer_;
  engine::World world_;
  engine::World::Scope scope_{world_};
  std::unique_ptr<bundle::BundleFile> file_;
  ModelsControl* control_ = nullptr;
  CanvasAnimations* player_ = nullptr;
  Model* model_ = nullptr;
  CanvasAnimationScrollRect* strip_ = nullptr;
  CanvasAnimationMarkerCollider* marker_ = nullptr;
  engine::render::TextureHandle texture_;
};

TEST_F(FramesSlider, PicturesCarryTheirCellsTimesAndNames) {
  Build({1280, 720});
  const int n = player_->Frames_count();
  const float total = model_->Total_animation_time();
  // Ten pictures for each second, rounded down: 2.37 s would give 23.
  ASSERT_EQ(n, static_cast<int>(std::floor(total * 10.0f)));
  // More than nine pictures means that picture 8 exists and is not the last, whose time follows a
  // different rule.
  ASSERT_GT(n, 9);
  EXPECT_TRUE(player_->Has_frames_slider());
  CanvasAnimationButtonFrame* ninth = player_->Image_frames()[8].Get();
  EXPECT_EQ(ninth->Object().Name(), "Image [8]");
  EXPECT_EQ(ninth->Frame_type, FrameVisualizationType::Image);
  EXPECT_NEAR(ninth->Animation_real_time, 8.0f * total / float(n), 1e-5f);
  // Frame 8 of a 1024 × 1024 strip of 128-pixel cells starts the second row.
  const eui::RawImage* image = ninth->Frame_raw_image.Get();
  // Eight cells of 128 pixels fill a row of 1024, so picture 8 falls in column 0 of row 1. One
  // cell measures 128 / 1024 = 0.125, which is both the row's offset and the cell's width.
  EXPECT_FLOAT_EQ(image->uv_rect.x, 0.0f);
  EXPECT_FLOAT_EQ(image->uv_rect.y, 0.125f);
  EXPECT_FLOAT_EQ(image->uv_rect.z, 0.125f);
  // The last picture shows the very end of the animation, not the start of its own slice.
  EXPECT_EQ(player_->Image_frames().back().Get()->Animation_real_time, total);
  EXPECT_TRUE(strip_->Vertical()) << "up the bar beside the view in landscape";
  // Destroying the strip leaves the player without pictures.
  player_->DestroyFramesSlider(true);
  Frames(1);
  EXPECT_FALSE(player_->Has_frames_slider());
  EXPECT_EQ(player_->frames_content_transform.Get()->Transform().Children().size(), 0u);
}

TEST_F(FramesSlider, DragPausesAndTracesTheModelThenASlowReleaseSnapsExactly) {
  Build({1280, 720});
  player_->Play(nullptr);
  Frames(3);
  ASSERT_TRUE(model_->Is_playing());
  // Three and a half pictures down the bar, slowly: the later pictures come up.
  Drag(-3.4f, 60, false);
  const float travel = -3.4f * StepPixels();
  EXPECT_EQ(player_->Activity_state(), CanvasAnimations::ActivityState::Pause);
  EXPECT_TRUE(player_->Frames_strip_is_moving());
  EXPECT_EQ(model_->Current_animation_state(), ModelAnimationState::Tracing_by_frames_slider);
  EXPECT_EQ(marker_->Slider_frame_index(), ShownIndex());
  EXPECT_NEAR(model_->Real_animation_time(), marker_->Animation_real_time(), 1e-4f);
  // Held still for a moment, then let go: no coasting, straight to the snap.
  eui::PointerEventData event;
  // The same point at which Drag stopped, so the repeated events below hold the pointer still.
  event.position = StripCenter() + Vec2(0.0f, travel);
  // Half a second without movement lets the strip's speed fall below the aiming threshold, which
  // is checked after the release.
  for (int i = 0; i < 30; ++i) {
    strip_->OnDrag(event);
    Frames(1);
  }
  strip_->OnEndDrag(event);
  // Read before the snap starts and compared again after it: snapping must settle on the picture
  // already detected. From 0, a drag of 3.4 pictures is nearest to 3.
  const int detected = marker_->Slider_frame_index();
  EXPECT_EQ(detected, 3);
  Frames(1);
  EXPECT_LT(std::abs(strip_->Velocity().y), player_->slider_aim_velocity);
  Frames(60);
  ExpectSnappedAt(detected);
  EXPECT_EQ(marker_->Slider_frame_index(), detected);
}

TEST_F(FramesSlider, AFlingCoastsBeforeItSnaps) {
  Build({1280, 720});
  Drag(-1.5f, 3);
  const float released_at = strip_->Scroll_position();
  // Guards the rest of the test: a slower release would go straight to the snap and never coast.
  ASSERT_GT(std::abs(strip_->Velocity().y), player_->slider_aim_velocity) << "a fling";
  Frames(5);
  EXPECT_TRUE(strip_->Is_moving());
  EXPECT_GT(strip_->Scroll_position(), released_at + 10.0f) << "coasting on";
  // Bounded at 600 frames, ten seconds, so a strip that never settles fails the check below
  // instead of hanging the test.
  for (int i = 0; i < 600 && strip_->Is_moving(); ++i) Frames(1);
  ExpectSnappedAt(marker_->Slider_frame_index());
  // The drag alone covers 1.5 pictures and could reach picture 2 at most, so anything beyond it
  // comes from coasting.
  EXPECT_GT(marker_->Slider_frame_index(), 2);
}

TEST_F(FramesSlider, PlayStopsTheSnappingAtOnce) {
  Build({1280, 720});
  Drag(-2.5f, 3);
  Frames(2);
  ASSERT_TRUE(strip_->Is_moving());
  player_->Play(nullptr);
  // Checked before another frame runs, so Play itself has to stop the strip. The three frames
  // further down show that nothing starts the snapping again.
  EXPECT_FALSE(strip_->Is_moving());
  EXPECT_FALSE(strip_->Is_aiming());
  EXPECT_FALSE(marker_->Trigger_enabled());
  Frames(3);
  EXPECT_TRUE(model_->Is_playing());
  EXPECT_FALSE(strip_->Is_moving());
}

TEST_F(FramesSlider, WheelAndArrowKeysStepOnePicture) {
  Build({1280, 720});
  eui::PointerEventData wheel;
  wheel.scroll_delta = Vec2(0.0f, -1.0f);  // towards the user: the next picture
  strip_->OnScroll(wheel);
  // No frame runs between the wheel event and this check: a wheel step lands at once, without
  // easing.
  ExpectSnappedAt(1);
  strip_->OnScroll(wheel);
  ExpectSnappedAt(2);
  wheel.scroll_delta = Vec2(0.0f, 1.0f);
  strip_->OnScroll(wheel);
  ExpectSnappedAt(1);

  // One world frame sees the key down. The release follows without a world frame, and BeginFrame
  // separates the two changes, so pressing the same key again counts as a new press.
  auto press = [this](engine::Key key) {
    world_.Input().SetKey(key, true);
    Frames(1);
    world_.Input().BeginFrame();
    world_.Input().SetKey(key, false);
    world_.Input().BeginFrame();
  };
  player_->hooks.current_screen_mode = [] { return ScreenMode::Expanded_window; };
  press(engine::Key::Right);
  ExpectSnappedAt(2);
  press(engine::Key::Left);
  press(engine::Key::Left);
  // Two presses already lead from picture 2 to 0; this third one must change nothing.
  press(engine::Key::Left);
  ExpectSnappedAt(0);  // the first picture is the end
  const int last = player_->Frames_count() - 1;
  // Jumps to the end of the animation, so that the next press of Right has no later picture to go
  // to.
  player_->GoToAnimationTime(model_->Total_animation_time());
  press(engine::Key::Right);
  ExpectSnappedAt(last);
}

TEST_F(FramesSlider, PortraitStripRunsAlongTheBar) {
  Build({720, 1280});
  EXPECT_FALSE(strip_->Vertical());
  // Its pictures are as tall as the bar.
  eui::RectTransform* bar = player_->panel_bar_slider_frames_rect_transform.Get();
  EXPECT_FLOAT_EQ(strip_->Step(), bar->Size_delta().y);
  Drag(-2.3f, 40, false);
  eui::PointerEventData event;
  // Holds the pointer where the drag ended, now along x because the strip is horizontal. The 2.3
  // pictures travelled settle on picture 2.
  event.position = StripCenter() + Vec2(-2.3f * StepPixels(), 0.0f);
  for (int i = 0; i < 30; ++i) {
    strip_->OnDrag(event);
    Frames(1);
  }
  strip_->OnEndDrag(event);
  Frames(90);
  ExpectSnappedAt(2);
}

TEST_F(FramesSlider, TheMouseDragsThePicturesThroughTheEventSystem) {
  Build({1280, 720});
  engine::Input& input = world_.Input();
  input.mouse_present = true;
  // Input positions have their origin at the top left of the window.
  // From above the marker to below it, inside the window.
  const Vec2 center = StripCenter();
  // Canvas y grows upwards and mouse y downwards, hence the flip. With a centre at 360 and a step
  // of 100 pixels the press is at 270, 90 above the centre, and the drag of 1.8 pictures ends at
  // 450, 90 below it.
  const Vec2 press(center.x, 720.0f - center.y - 0.9f * StepPixels());
  input.mouse_position = press;
  input.SetMouseButton(engine::MouseButton::Left, true);
  // The press gets a frame of its own at the starting point before the pointer moves.
  Frames(1);
  const float pictures = 1.8f;
  for (int i = 1; i <= 40; ++i) {
    input.BeginFrame();
    // Down the window: the later pictures come up under the marker.
    input.mouse_position = press + Vec2(0.0f, pictures * StepPixels() * float(i) / 40.0f);
    Frames(1);
  }
  EXPECT_TRUE(player_->Frames_strip_is_moving());
  EXPECT_TRUE(player_->Pointer_is_over_menu()) << "the pointer is on the strip, not the view";
  // Holding the button with the pointer still lets the speed die down, so the release snaps to the
  // nearest picture, 2 for a drag of 1.8, instead of coasting past it.
  for (int i = 0; i < 30; ++i) {
    input.BeginFrame();
    Frames(1);
  }
  input.BeginFrame();
  input.SetMouseButton(engine::MouseButton::Left, false);
  Frames(1);
  input.BeginFrame();
  Frames(90);
  ExpectSnappedAt(2);
}

}  // namespace
}  // namespace orvant::velmora
