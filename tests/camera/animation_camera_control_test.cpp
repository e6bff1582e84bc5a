/*
 * Drives the animation camera with made-up gestures and checks its pose, zoom, presets, pausing,
 * teleport, inertia and limits. Most tests build a camera level, add a model, start the camera in
 * bound mode, around the skater, or in free mode, and then call Step with one frame of gestures.
 * Step advances the camera alone; Frames runs the whole world, which is needed wherever objects
 * are destroyed, colliders meet or components update. Small fake components stand in for the
 * player and the recording camera, and the camera works without either of them.
 */
#include "camera/animation_camera_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "camera/camera_links.h"
#include "camera/camera_targeting_object.h"
#include "camera/follow_target.h"
#include "camera/recording_camera_link.h"
#include "engine/core/diagnostics.h"
#include "engine/physics/collider.h"
#include "model/marked_area.h"
#include "tests/camera/camera_test_level.h"

namespace orvant::velmora {
namespace {

using test::CameraTestLevel;
using test::kFrame;

// Being a component in the world is enough for the camera to find it; no test hands it over. The
// mode updates are recorded in order, so tests can check both the value and that nothing is sent
// twice.
class FakePlayer : public engine::Component, public CameraPlayerLink {
 public:
  bool Is_active() const override { return active; }
  bool Sliders_are_moving() const override { return sliders_moving; }
  void UpdateUIOutlookMode(OutlookMode mode) override { shown_modes.push_back(mode); }
  bool active = true;
  bool sliders_moving = false;
  std::vector<OutlookMode> shown_modes;
};

// Enabled from the start, so merely creating it already stops the camera.
class FakeRecordingCamera : public engine::Component, public CameraRecordingLink {
 public:
  bool Recording_camera_is_enabled() const override { return recording_enabled; }
  bool recording_enabled = true;
};

CameraGestures RotationDrag(engine::Vec2 drag) {
  CameraGestures gestures;
  gestures.rotation_drag = drag;
  return gestures;
}

// The pointer counts as down even for a zero drag, which lets a test hold two fingers still on the
// screen.
CameraGestures MovementDrag(engine::Vec2 drag) {
  CameraGestures gestures;
  gestures.movement_drag = drag;
  gestures.movement_pointer_pressed_down = true;
  return gestures;
}

// Yaw of the horizontal direction from the axle to `p`, in degrees.
float BearingFrom(engine::Vec3 axle, engine::Vec3 p) {
  // With x before z the angle is 0 along +z and grows towards +x: from an axle at the origin, (5,
  // 0, 0) gives 90 and (-5, 0, 0) gives -90. Height plays no part.
  return std::atan2(p.x - axle.x, p.z - axle.z) * engine::kRadToDeg;
}

// --- zoom ---

TEST(AnimationCameraZoom, PinchBeyondTheLimitsStopsExactlyThereAndReportsFalse) {
  // Each case starts at 35 degrees, between the limits 7 and 77. -27.9 leaves 7.1 and reports
  // true; -28 lands exactly on 7 and already reports false, though the view did change.
  struct Case {
    float delta;
    float field_of_view;
    bool changed;
  };
  const Case cases[] = {
      {-27.9f, 7.1f, true}, {-28.0f, 7.0f, false}, {-40.0f, 7.0f, false},
      {41.9f, 76.9f, true}, {42.0f, 77.0f, false}, {300.0f, 77.0f, false},
  };
  CameraTestLevel level;
  level.AddStillModel();
  level.StartBound();
  for (const Case& c : cases) {
    // Reset for each case, as the result of the one before would shift the next.
    level.camera->Camera()->Field_of_view(35.0f);
    EXPECT_EQ(level.camera->ChangeZoom(c.delta), c.changed) << c.delta;
    EXPECT_NEAR(level.camera->Field_of_view(), c.field_of_view, 1e-4f) << c.delta;
  }
  // At a limit the value is exact, and pinching on leaves it there.
  level.camera->Camera()->Field_of_view(35.0f);
  // Forty pinches of 3 add up to 120, far more than the 28 down to the lower limit or the 70 from
  // there to the upper one.
  for (int i = 0; i < 40; ++i) {
    CameraGestures pinch;
    pinch.delta_zoom = -3.0f;
    level.camera->Step(pinch, kFrame);
  }
  // Compared without tolerance, because the limit value itself must be stored and not one that
  // creeps towards it.
  EXPECT_EQ(level.camera->Field_of_view(), 7.0f);
  for (int i = 0; i < 40; ++i) {
    CameraGestures pinch;
    pinch.delta_zoom = 3.0f;
    level.camera->Step(pinch, kFrame);
  }
  EXPECT_EQ(level.camera->Field_of_view(), 77.0f);
}

// --- presets and the player's icon ---

TEST(AnimationCameraOutlook, DragAfterThePresetSwitchesToRandomAndHidesTheIcon) {
  CameraTestLevel level;
  level.AddStillModel();
  auto* player = level.world.CreateObject("Player")->AddComponent<FakePlayer>();
  level.StartBound(OutlookMode::Right);
  ASSERT_EQ(level.camera->Current_outlook_mode(), OutlookMode::Right);
  // The preset put the camera on the skater's right at the bound distance, level.
  const engine::Vec3 axle = level.camera->Camera_vertical_axle();
  EXPECT_NEAR(BearingFrom(axle, level.camera->Camera_transform()->Position()), 90.0f, 0.5f);
  EXPECT_NEAR(level.camera->Distance(), 5.0f, 0.05f);
  EXPECT_NEAR(level.camera->Pitch(), 0.0f, 0.5f);
  // Choosing a preset is not reported back to the player; only leaving one by a gesture is.
  EXPECT_TRUE(player->shown_modes.empty());

  level.camera->Step(RotationDrag({4.0f, 0.0f}), kFrame);
  EXPECT_EQ(level.camera->Current_outlook_mode(), OutlookMode::Random);
  // ASSERT, because back() on an empty vector would be undefined.
  ASSERT_EQ(player->shown_modes.size(), 1u);
  EXPECT_EQ(player->shown_modes.back(), OutlookMode::Random);
  // Further drags change nothing more on the icon.
  level.camera->Step(RotationDrag({4.0f, 0.0f}), kFrame);
  EXPECT_EQ(player->shown_modes.size(), 1u);

  // A hidden player is not told; without a player the camera works on its own.
  player->active = false;
  // A preset is chosen again so that the next drag has one to leave; the mode still turns to
  // Random while the icon hears nothing.
  level.camera->SetOutlookMode(OutlookMode::Left);
  level.camera->Step(RotationDrag({4.0f, 0.0f}), kFrame);
  EXPECT_EQ(level.camera->Current_outlook_mode(), OutlookMode::Random);
  EXPECT_EQ(player->shown_modes.size(), 1u);
}

TEST(AnimationCameraOutlook, EveryPresetPlacesTheCameraAtItsAngleAndUnknownOnesAreIgnored) {
  struct Case {
    OutlookMode mode;
    float bearing;  // about the skater's forward (+z here)
    float pitch;
  };
  // A positive pitch means looking down from above, so Top is near +90 and Bottom near -90. Both
  // stop just short of the vertical. Random has a record of its own, with the same angles as Left.
  const Case cases[] = {
      {OutlookMode::Left, -90.0f, 0.0f},       {OutlookMode::Right, 90.0f, 0.0f},
      {OutlookMode::Front, 0.0f, 0.0f},        {OutlookMode::Back, 180.0f, 0.0f},
      {OutlookMode::Left_front, -45.0f, 0.0f}, {OutlookMode::Left_back, -135.0f, 0.0f},
      {OutlookMode::Right_front, 45.0f, 0.0f}, {OutlookMode::Right_back, 135.0f, 0.0f},
      {OutlookMode::Top, 0.0f, 89.4f},         {OutlookMode::Bottom, 180.0f, -89.9f},
      {OutlookMode::Random, -90.0f, 0.0f},
  };
  CameraTestLevel level;
  level.box.min.y = -20.0f;  // room for the views from below
  level.AddStillModel();
  level.StartBound();
  for (const Case& c : cases) {
    level.camera->SetOutlookMode(c.mode);
    ASSERT_EQ(level.camera->Current_outlook_mode(), c.mode);
    // Puts the camera in place at once, so the pose can be measured without running frames.
    level.camera->FastLookAtTarget(nullptr);
    const engine::Vec3 axle = level.camera->Camera_vertical_axle();
    const engine::Vec3 position = level.camera->Camera_transform()->Position();
    // The full distance in space is compared with the record of the current preset, so presets may
    // have different distances.
    EXPECT_NEAR(glm::distance(position, axle),
                level.camera->Current_outlook_feature()->Camera_bound_distance, 0.05f)
        << static_cast<int>(c.mode);
    // Seen from almost straight above or below, the camera has hardly any horizontal offset from
    // the axle: at a distance of 5 and a pitch of 89.4 it is about 0.05. A bearing taken from that
    // would be mostly noise.
    if (c.mode != OutlookMode::Top && c.mode != OutlookMode::Bottom) {
      // Folds the difference into -180 to 180. Back may be measured as -179.9 instead of 180; the
      // raw difference of -359.9 becomes 0.1.
      float difference = std::remainder(BearingFrom(axle, position) - c.bearing, 360.0f);
      EXPECT_NEAR(difference, 0.0f, 0.5f) << static_cast<int>(c.mode);
    }
    EXPECT_NEAR(level.camera->Pitch(), c.pitch, 0.5f) << static_cast<int>(c.mode);
    // The best view took the pose: the next frame does not move the camera.
    level.camera->Step(CameraGestures{}, kFrame);
    EXPECT_NEAR(glm::distance(level.camera->Camera_transform()->Position(), position), 0.0f, 1e-3f);
  }
  // A preset without a record changes nothing.
  level.camera->outlook_features.erase(level.camera->outlook_features.begin() + 3);  // Top
  // The loop ended on Random, so choosing Left first makes sure that staying on Left is a result
  // of the ignored request.
  level.camera->SetOutlookMode(OutlookMode::Left);
  level.camera->SetOutlookMode(OutlookMode::Top);
  EXPECT_EQ(level.camera->Current_outlook_mode(), OutlookMode::Left);
}

// --- pause while dragging ---

TEST(AnimationCameraPause, TwoFingerDragPausesThePlayingElementAndReleaseResumesIt) {
  CameraTestLevel level;
  ModelAdaptive* model = level.AddStudioModel("Woman-Flip-2");
  ASSERT_NE(model, nullptr);
  level.StartBound();
  model->Play();
  level.Frames(2);
  ASSERT_TRUE(model->Is_playing());

  level.camera->Step(MovementDrag({0.0f, 20.0f}), kFrame);
  EXPECT_FALSE(model->Is_playing());
  EXPECT_TRUE(level.camera->Pause_task_is_running());
  // The fingers still rest on the screen: a drag of zero must keep the pause and not count as a
  // release.
  level.camera->Step(MovementDrag({0.0f, 0.0f}), kFrame);
  EXPECT_FALSE(model->Is_playing());

  CameraGestures release;
  release.movement_pointer_pressed_up = true;
  level.camera->Step(release, kFrame);
  EXPECT_TRUE(model->Is_playing());
  EXPECT_FALSE(level.camera->Pause_task_is_running());

  // Over a menu the drag does not pause.
  level.pointer_over_menu = true;
  // The pointer flag is the only thing that differs from the first drag above, which did pause.
  level.camera->Step(MovementDrag({0.0f, 20.0f}), kFrame);
  EXPECT_TRUE(model->Is_playing());
}

TEST(AnimationCameraPause, TheTaskLetsGoOfAReplacedOrDestroyedModel) {
  CameraTestLevel level;
  ModelAdaptive* first = level.AddStudioModel("Dummy-Axel-1");
  ASSERT_NE(first, nullptr);
  level.StartBound();
  first->Play();
  level.Frames(1);
  level.camera->Step(MovementDrag({0.0f, 5.0f}), kFrame);
  ASSERT_TRUE(level.camera->Pause_task_is_running());

  // The element changes while the fingers are down and they lift in that frame:
  // the old model (going away) is not resumed, nor is the new one, which the user
  // has paused.
  engine::WeakRef<ModelAdaptive> old_model = first;
  ModelAdaptive* second = level.AddStudioModel("Dummy-Loop-1");
  ASSERT_NE(second, nullptr);
  // Paused by hand, so if the release resumed the current model instead of the one it had paused,
  // the check below would see it playing.
  second->Pause();
  CameraGestures release;
  release.movement_pointer_pressed_up = true;
  level.camera->Step(release, kFrame);
  EXPECT_FALSE(level.camera->Pause_task_is_running());
  EXPECT_FALSE(second->Is_playing());
  // Step does not run the world's end of frame, so the replaced model still exists here and may be
  // looked at through the weak reference.
  ASSERT_TRUE(old_model);  // destroyed at the end of the frame
  EXPECT_FALSE(old_model->Is_playing());
  // Running the world lets the destruction happen; the weak reference then reads as empty.
  level.Frames(2);
  EXPECT_FALSE(old_model);

  // A model destroyed under the task: nothing is touched, the task ends.
  second->Play();
  level.camera->Step(MovementDrag({0.0f, 5.0f}), kFrame);
  ASSERT_TRUE(level.camera->Pause_task_is_running());
  // The model has to be gone before the fingers lift, hence the whole frame before the release is
  // sent.
  level.models->SetCurrentModel(nullptr);
  level.Frames(1);
  level.camera->Step(release, kFrame);
  EXPECT_FALSE(level.camera->Pause_task_is_running());
}

// --- teleport ---

struct TeleportLevel : CameraTestLevel {
  // Prepares a free camera at (0, 3, -8) that looks down at the origin, over a thin trigger box on
  // the teleport layer which taps can hit. The last Step without gestures lets the control run
  // once from the pose set by hand before a test measures anything.
  TeleportLevel() {
    model = AddStillModel();
    engine::SceneObject* ice = world.CreateObject("Teleport Collider");
    ice->Layer(test::kTeleportLayer);
    auto* box_collider = ice->AddComponent<engine::physics::BoxCollider>();
    // Wide enough for the points tapped in these tests, and only 0.02 thick, so a hit on its top
    // lies within 0.01 of its middle height.
    box_collider->Size(engine::Vec3(60.0f, 0.02f, 30.0f));
    box_collider->Is_trigger(true);
    StartFree();
    engine::Transform* transform = camera->Camera_transform();
    transform->Position(engine::Vec3(0.0f, 3.0f, -8.0f));
    transform->LookAt(engine::Vec3(0.0f, 0.0f, 0.0f));
    camera->Step(CameraGestures{}, kFrame);
  }
  // The pixel (origin bottom left) at which the ice point `p` is seen.
  engine::Vec2 PixelOf(engine::Vec3 p) const {
    // The viewport position is a fraction of the screen, so multiplying by the screen size gives
    // pixels: 0.5 becomes half the width or height.
    const engine::Vec3 viewport = camera->Camera()->WorldToViewportPoint(p, test::kScreen);
    return {viewport.x * test::kScreen.x, viewport.y * test::kScreen.y};
  }
  CameraGestures TapAt(engine::Vec3 p) const {
    CameraGestures tap;
    tap.tap_screen_position = PixelOf(p);
    return tap;
  }
  // This initializer runs before the constructor's body, so it does not wipe the model assigned
  // there.
  ModelAdaptive* model = nullptr;
};

TEST(AnimationCameraTeleport, TapCloserThanTheRadiusOnlyFlashesTheForbiddenArea) {
  TeleportLevel level;
  MarkedArea* forbidden = level.models->Model_forbidden_area();
  MarkedArea* teleport = level.models->User_teleport_area();
  ASSERT_NE(forbidden, nullptr);
  ASSERT_NE(teleport, nullptr);
  // One world frame passes before the area is expected to be hidden.
  level.Frames(1);
  ASSERT_FALSE(forbidden->Object().Active_self());
  const engine::Vec3 before = level.camera->Camera_transform()->Position();
  ASSERT_NEAR(level.camera->Camera_to_target_min_distance(), 0.51f, 1e-4f);

  // The point is sqrt(0.3² + 0.3²), about 0.42, away from the skater and so inside the minimum of
  // 0.51.
  level.camera->Step(level.TapAt({0.3f, 0.0f, 0.3f}), kFrame);
  EXPECT_TRUE(forbidden->Object().Active_self());
  EXPECT_FALSE(teleport->Object().Active_self());
  const engine::Vec3 mark = forbidden->Area_transform()->Position();
  // The mark lies around the skater, at 0, and not at the tapped 0.3.
  EXPECT_NEAR(mark.x, 0.0f, 1e-3f);
  EXPECT_NEAR(mark.z, 0.0f, 1e-3f);
  EXPECT_FALSE(level.camera->Teleport_is_pending());
  // One second of idle frames would bring out a move that was only delayed.
  for (int i = 0; i < 60; ++i) level.camera->Step(CameraGestures{}, kFrame);
  EXPECT_NEAR(glm::distance(level.camera->Camera_transform()->Position(), before), 0.0f, 1e-4f);
}

TEST(AnimationCameraTeleport, TapFartherAwayMarksThePlaceAndMovesThereAfterTheFade) {
  TeleportLevel level;
  MarkedArea* teleport = level.models->User_teleport_area();
  ASSERT_NE(teleport, nullptr);
  // About 3.6 from the skater, well outside the forbidden radius of 0.51.
  const engine::Vec3 target{2.0f, 0.0f, -3.0f};
  level.camera->Step(level.TapAt(target), kFrame);
  EXPECT_TRUE(teleport->Object().Active_self());
  EXPECT_NEAR(teleport->Area_transform()->Position().x, target.x, 0.02f);
  // The ray falls 3 over 5 units of z, so meeting a surface 0.01 higher moves the hit by about
  // 0.017. The tolerance of 0.02 leaves room for that.
  EXPECT_NEAR(teleport->Area_transform()->Position().z, target.z, 0.02f);
  ASSERT_TRUE(level.camera->Teleport_is_pending());
  // Not before the area's fade is over; the height stays.
  const int fade_frames = static_cast<int>(std::ceil(teleport->Fade_time() / kFrame));
  // With the frame of the tap itself this makes one frame less than the fade, so the camera must
  // still be at its old z. The three frames after the check carry it past the end.
  for (int i = 0; i < fade_frames - 2; ++i) level.camera->Step(CameraGestures{}, kFrame);
  EXPECT_NEAR(level.camera->Camera_transform()->Position().z, -8.0f, 1e-3f);
  for (int i = 0; i < 3; ++i) level.camera->Step(CameraGestures{}, kFrame);
  const engine::Vec3 after = level.camera->Camera_transform()->Position();
  EXPECT_NEAR(after.x, target.x, 0.02f);
  EXPECT_NEAR(after.y, 3.0f, 1e-3f);
  EXPECT_NEAR(after.z, target.z, 0.02f);
}

TEST(AnimationCameraTeleport, APendingTeleportEndsWithAModeChangeOrTheDisabledCamera) {
  // A new level for each way of ending the teleport, so that the second run does not start from
  // the state left by the first.
  for (const bool by_mode_change : {true, false}) {
    TeleportLevel level;
    level.camera->Step(level.TapAt({2.0f, 0.0f, -3.0f}), kFrame);
    ASSERT_TRUE(level.camera->Teleport_is_pending());
    if (by_mode_change) {
      Model* model = level.models->Current_model();
      level.camera->SetMovementMode(
          MovementMode::Bound, model->Camera_best_view_transform(), model->Model_base_transform(),
          model->Model_vertical_axle_transform(), model->Model_horizontal_axle_transform(), false);
    } else {
      // Switching off and on again shows that the pending move is dropped and not merely put on
      // hold.
      level.camera->SetEnabled(false);
      level.camera->SetEnabled(true);
    }
    EXPECT_FALSE(level.camera->Teleport_is_pending());
    engine::Transform* best = level.camera->Best_view_transform();
    ASSERT_NE(best, nullptr);
    const engine::Vec3 best_before = best->Position();
    for (int i = 0; i < 60; ++i) level.camera->Step(CameraGestures{}, kFrame);
    // The place compared is the tapped point at the camera's height of 3, where the teleport would
    // have ended. After a mode change the best view belongs to the new mode, so the test only asks
    // that it is not there.
    EXPECT_GT(glm::distance(best->Position(), engine::Vec3(2.0f, 3.0f, -3.0f)), 0.5f)
        << (by_mode_change ? "mode change" : "disabled");
    if (!by_mode_change) {
      // Disabling changes no mode, so here the best view must not have moved at all.
      EXPECT_NEAR(glm::distance(best->Position(), best_before), 0.0f, 1e-4f);
    }
  }
}

// --- inertia ---

TEST(AnimationCameraInertia, AStaleFlingStopsDeadAndAFreshOneCoastsWithFallingSteps) {
  CameraTestLevel level;
  level.AddStillModel();
  level.StartBound();
  engine::Transform* best = level.camera->Best_view_transform();
  ASSERT_NE(best, nullptr);
  const engine::Vec3 axle = level.camera->Camera_vertical_axle();

  // Stale: the finger rests 0.15 s before it lifts.
  for (int i = 0; i < 5; ++i) level.camera->Step(RotationDrag({3.0f, 0.0f}), kFrame);
  // Nine idle frames of 1/60 s make the 0.15 s of rest. They age the last drag before the release
  // arrives.
  for (int i = 0; i < 9; ++i) level.camera->Step(CameraGestures{}, kFrame);
  // Measured after the rest and before the release, so any difference later would come from the
  // coast alone.
  const float bearing_at_release = BearingFrom(axle, best->Position());
  CameraGestures release;
  release.rotation_pointer_pressed_up = true;
  level.camera->Step(release, kFrame);
  EXPECT_FALSE(level.camera->Rotation_inertia_is_running());
  for (int i = 0; i < 20; ++i) level.camera->Step(CameraGestures{}, kFrame);
  EXPECT_NEAR(BearingFrom(axle, best->Position()), bearing_at_release, 1e-3f);
  EXPECT_EQ(level.camera->Total_rotation_drag(), engine::Vec2(0.0f));

  // Fresh: the last step (6 units) is this frame's; the coast is clamped to 2 and
  // falls linearly to nothing over 0.2 s.
  for (int i = 0; i < 5; ++i) level.camera->Step(RotationDrag({6.0f, 0.0f}), kFrame);
  // Drag and release arrive in the same frame, so the last movement has no age when the finger
  // lifts.
  CameraGestures fling = RotationDrag({6.0f, 0.0f});
  fling.rotation_pointer_pressed_up = true;
  level.camera->Step(fling, kFrame);
  ASSERT_TRUE(level.camera->Rotation_inertia_is_running());
  std::vector<float> steps{level.camera->Last_rotation_drag().x};
  float coast_time = 0.0f;
  // The time limit ends the loop even if the coast never does; the check after it then fails.
  while (level.camera->Rotation_inertia_is_running() && coast_time < 1.0f) {
    level.camera->Step(CameraGestures{}, kFrame);
    coast_time += kFrame;
    // When the coast ends, the last drag is set to zero. Leaving that value out keeps the list to
    // real coasting steps, whose differences are all compared below.
    if (level.camera->Rotation_inertia_is_running()) {
      steps.push_back(level.camera->Last_rotation_drag().x);
    }
  }
  EXPECT_FALSE(level.camera->Rotation_inertia_is_running());
  EXPECT_NEAR(coast_time, 0.2f, 2.5f * kFrame);
  // 0.2 s is 12 frames, so ten steps allow for a frame or two lost at the ends.
  ASSERT_GE(steps.size(), 10u);
  EXPECT_FLOAT_EQ(steps.front(), 2.0f);
  for (std::size_t i = 1; i < steps.size(); ++i) {
    EXPECT_LE(steps[i], 2.0f);
    // The clamped 2 falls by 2 / 12, about 0.167, in each frame: 2, 1.833, 1.667 and so on.
    EXPECT_NEAR(steps[i - 1] - steps[i], 2.0f * kFrame / 0.2f, 1e-3f) << i;
  }
  EXPECT_EQ(level.camera->Last_rotation_drag(), engine::Vec2(0.0f));
}

// --- pitch limits ---

TEST(AnimationCameraPitch, LargeDragsStopAtTheLimitsAndNeverCrossThePole) {
  for (const MovementMode mode : {MovementMode::Bound, MovementMode::Free}) {
    CameraTestLevel level;
    // A box this tall keeps its floor and ceiling away from the orbit, so only the pitch limits
    // can stop the camera.
    level.box.min.y = -50.0f;
    level.box.max.y = 50.0f;
    level.AddStillModel();
    level.StartBound();
    if (mode == MovementMode::Free) level.StartFree();
    // Free flight stops 20 degrees earlier than the orbit, at 69.9 instead of 89.9.
    const float low = mode == MovementMode::Bound ? -89.9f : -69.9f;
    const float high = mode == MovementMode::Bound ? 89.9f : 69.9f;
    const engine::Vec3 axle = level.camera->Camera_vertical_axle();
    const float bearing = BearingFrom(axle, level.camera->Camera_transform()->Position());
    // The signs alternate and the sizes vary, so the camera is thrown from one limit to the other,
    // also by single drags far larger than the range.
    for (const float drag : {-30.0f, 30.0f, -200.0f, 200.0f, -7.0f, 7.0f}) {
      for (int i = 0; i < 40; ++i) {
        level.camera->Step(RotationDrag({0.0f, drag}), kFrame);
        engine::Transform* best = level.camera->Best_view_transform();
        const float pitch = level.camera->Pitch();
        // The 0.001 degrees of slack only cover rounding; a step past the limit would be far
        // larger. ASSERT stops at the first bad frame, and the message names drag and mode.
        ASSERT_GE(pitch, low - 1e-3f) << drag << (mode == MovementMode::Bound ? " bound" : " free");
        ASSERT_LE(pitch, high + 1e-3f)
            << drag << (mode == MovementMode::Bound ? " bound" : " free");
        if (mode == MovementMode::Bound) {
          // The best view stays on the same side of the skater: no flip over the top.
          const engine::Vec3 p = best->Position();
          // Close to the pole the bearing means little. At a distance of 5 an offset of 0.05 is
          // reached at a pitch of about 89.4, so only the last half degree is skipped.
          if (std::hypot(p.x - axle.x, p.z - axle.z) > 0.05f) {
            // A flip over the top would show as a difference near 180 degrees, so a tolerance of 1
            // is plenty.
            EXPECT_NEAR(std::remainder(BearingFrom(axle, p) - bearing, 360.0f), 0.0f, 1.0f);
          }
        }
      }
    }
    // Small drags still reach near the limits: the pitch moves in both directions.
    for (int i = 0; i < 200; ++i) level.camera->Step(RotationDrag({0.0f, -2.0f}), kFrame);
    // A negative vertical drag raises the pitch. The camera must get within 3.5 degrees of the
    // limit, above 86.4 when bound and above 66.4 when free.
    EXPECT_GT(level.camera->Pitch(), high - 3.5f);
    // Twice as many drags as before, because the way now leads through the whole range instead of
    // starting somewhere inside it.
    for (int i = 0; i < 400; ++i) level.camera->Step(RotationDrag({0.0f, 2.0f}), kFrame);
    EXPECT_LT(level.camera->Pitch(), low + 3.5f);
  }
}

// --- recording camera ---

TEST(AnimationCameraRecording, OnlyAnEnabledRecordingCameraStopsTheFrames) {
  CameraTestLevel level;
  level.AddStillModel();
  level.StartBound();
  const float yaw = level.camera->Yaw();
  level.camera->Step(RotationDrag({10.0f, 0.0f}), kFrame);  // no recording camera: runs
  const float turned = level.camera->Yaw();
  // The remainder guards against a yaw that wraps: from 359 to 1 is a turn of 2 degrees and not of
  // 358.
  EXPECT_GT(std::abs(std::remainder(turned - yaw, 360.0f)), 0.5f);

  auto* recording = level.world.CreateObject("Recording")->AddComponent<FakeRecordingCamera>();
  // Ten drags as large as the one that just turned the camera must all be without effect.
  for (int i = 0; i < 10; ++i) level.camera->Step(RotationDrag({10.0f, 0.0f}), kFrame);
  EXPECT_NEAR(level.camera->Yaw(), turned, 1e-4f);
  // The component stays in the world, so what counts is its flag and not its presence.
  recording->recording_enabled = false;
  level.camera->Step(RotationDrag({10.0f, 0.0f}), kFrame);
  EXPECT_GT(std::abs(std::remainder(level.camera->Yaw() - turned, 360.0f)), 0.5f);
}

// --- world box ---

TEST(AnimationCameraWorldBox, NoGesturesTakeTheCameraOutOfTheBox) {
  for (const MovementMode mode : {MovementMode::Bound, MovementMode::Free}) {
    CameraTestLevel level;
    // The walls lie at 4 and 3 from the middle, closer than the bound distance of 5, so the
    // ordinary orbit already runs into them without any extreme gesture.
    level.box = {engine::Vec3(-4.0f, 0.2f, -3.0f), engine::Vec3(4.0f, 3.0f, 3.0f)};
    level.AddStillModel();
    level.StartBound();
    if (mode == MovementMode::Free) level.StartFree();
    level.camera->Smooth_rotation_finish(true);
    level.camera->Smooth_movement_finish(true);
    // Fixed seeds repeat the same gestures on each run, so a failing frame number can be reached
    // again. The two modes get different sequences.
    std::mt19937 random(mode == MovementMode::Bound ? 7u : 11u);
    std::uniform_real_distribution<float> drag(-400.0f, 400.0f);
    std::uniform_int_distribution<int> kind(0, 5);
    for (int frame = 0; frame < 1500; ++frame) {
      CameraGestures gestures;
      // One gesture kind per frame, mixing drags, zoom and releases in any order. The value 5
      // falls to the default and gives an idle frame, in which a running motion goes on alone.
      switch (kind(random)) {
        case 0:
          gestures.rotation_drag = {drag(random), drag(random) * 0.1f};
          break;
        case 1:
          gestures = MovementDrag({drag(random), drag(random)});
          break;
        case 2:
          gestures.delta_zoom = drag(random) * 0.05f;
          break;
        case 3:
          gestures.rotation_pointer_pressed_up = true;
          break;
        case 4:
          gestures.movement_pointer_pressed_up = true;
          break;
        default:
          break;
      }
      level.camera->Step(gestures, kFrame);
      const engine::Vec3 p = level.camera->Camera_transform()->Position();
      // The bounds are checked without tolerance, so the position must be clamped exactly and not
      // merely pulled back towards the box.
      ASSERT_TRUE(p.x >= -4.0f && p.x <= 4.0f && p.y >= 0.2f && p.y <= 3.0f && p.z >= -3.0f &&
                  p.z <= 3.0f)
          << frame << ": " << p.x << " " << p.y << " " << p.z;
    }
  }
}

TEST(AnimationCameraWorldBox, EdgesCountByTheirPositionsWhateverTheirColliders) {
  engine::World world;
  engine::World::Scope scope(world);
  // Each edge also gets coordinates on the two axes it does not stand for, so a value read from
  // the wrong axis would show in the result.
  auto edge = [&](engine::Vec3 position, bool collider_enabled, bool active) {
    engine::SceneObject* object = world.CreateObject("Edge");
    object->Transform().Position(position);
    auto* collider = object->AddComponent<engine::physics::BoxCollider>();
    collider->SetEnabled(collider_enabled);
    object->SetActive(active);
    return object;
  };
  // The edges are given as minimum and maximum for x, y and z in turn. Each supplies one number:
  // the first lies at (-12, 5, 1) and contributes only -12. Disabled colliders and the inactive
  // object for minimum y count like the others.
  const CameraWorldBox box = WorldBoxFromEdges(
      edge({-12.0f, 5.0f, 1.0f}, false, true), edge({14.0f, -3.0f, 2.0f}, true, true),
      edge({3.0f, 0.25f, 4.0f}, false, false), nullptr, edge({1.0f, 2.0f, -9.0f}, false, true),
      edge({1.0f, 2.0f, 8.0f}, true, false));
  EXPECT_EQ(box.min, engine::Vec3(-12.0f, 0.25f, -9.0f));
  EXPECT_EQ(box.max.x, 14.0f);
  EXPECT_TRUE(std::isinf(box.max.y));  // no maximum-y edge: unbounded upwards
  EXPECT_EQ(box.max.z, 8.0f);
}

// --- builder and state ---

TEST(AnimationCameraBuilder, MakesADisabledControlOverADrawingCameraWithEveryPreset) {
  CameraTestLevel level;
  AnimationCameraControl* camera = level.camera;
  EXPECT_EQ(AnimationCameraControl::Instance(level.world), camera);
  EXPECT_TRUE(camera->Is_instance());
  // The control starts disabled while the camera component under it is already active, so the
  // scene is drawn before anyone steers the view.
  EXPECT_FALSE(camera->Camera_is_enabled());
  ASSERT_NE(camera->Camera(), nullptr);
  EXPECT_TRUE(camera->Camera()->Is_active_and_enabled());
  EXPECT_EQ(camera->Camera()->Clear_mode(), engine::render::ClearMode::Sky);
  EXPECT_LT(camera->Camera()->Near_clip_plane(), 0.2f);
  EXPECT_GE(camera->Camera()->Far_clip_plane(), 100.0f);
  // Walks the modes by number, from 0 up to Right_back. A mode added after Right_back would not be
  // covered unless this bound moves.
  for (int mode = 0; mode <= static_cast<int>(OutlookMode::Right_back); ++mode) {
    EXPECT_NE(camera->GetOutlookFeature(static_cast<OutlookMode>(mode)), nullptr) << mode;
  }
  EXPECT_EQ(camera->Current_outlook_mode(), OutlookMode::Left);

  level.AddStillModel();
  camera->Camera()->Field_of_view(60.0f);
  level.StartBound();
  EXPECT_TRUE(camera->Camera_is_enabled());
  // The 60 set before the start is replaced by the default of 35.
  EXPECT_EQ(camera->Field_of_view(), 35.0f);
  EXPECT_NE(camera->Camera_collider(), nullptr);
  EXPECT_EQ(camera->Current_movement_mode(), MovementMode::Bound);
  EXPECT_NEAR(camera->Distance(), 5.0f, 0.05f);
  EXPECT_NEAR(camera->Pitch(), 0.0f, 0.5f);
  // Left of a skater facing +z: the camera stands at -x looking along +x.
  EXPECT_NEAR(camera->Yaw(), 90.0f, 0.5f);
  camera->SetEnabled(false);
  // Disabling brings the rotation damping to its full value of 1, even if it was still easing in.
  EXPECT_FLOAT_EQ(camera->Rotation_lerp_damping(), 1.0f);
}

TEST(AnimationCameraFollow, ScrubbingHoldsTheFollowAtItsEndValue) {
  CameraTestLevel level;
  level.AddStillModel();
  auto* player = level.world.CreateObject("Player")->AddComponent<FakePlayer>();
  level.StartBound();
  level.camera->GainLerpDampingSmoothly();
  level.camera->Step(CameraGestures{}, kFrame);
  EXPECT_LT(level.camera->Movement_lerp_damping(), 0.05f);  // eases in after a change
  // With the sliders moving, the easing is cut short: one frame later the damping is at 0.3 and no
  // longer climbing from below 0.05.
  player->sliders_moving = true;
  level.camera->Step(CameraGestures{}, kFrame);
  EXPECT_NEAR(level.camera->Movement_lerp_damping(), 0.3f, 1e-4f);
}

// --- pan and height ---

TEST(AnimationCameraMovement, BoundPanRaisesTheAxlesOnceAndKeepsTheOrbit) {
  CameraTestLevel level;
  ModelAdaptive* model = level.AddStillModel();
  level.StartBound();
  const float offset_before = model->Model_center_offset().y;
  const float speed = level.camera->Movement_speed();
  ASSERT_FLOAT_EQ(speed, 0.0015f);
  level.camera->Step(MovementDrag({0.0f, 100.0f}), kFrame);
  // Both axles share the centre offset: it rises by the drag once, not twice.
  EXPECT_NEAR(model->Model_center_offset().y - offset_before, 100.0f * speed, 1e-5f);
  // The camera stays at the bound distance from the vertical axle, across the ice.
  const engine::Vec3 axle = level.camera->Camera_vertical_axle();
  const engine::Vec3 p = level.camera->Camera_transform()->Position();
  // Only the distance across the ice is measured, so a height difference between camera and axle
  // does not disturb the check.
  EXPECT_NEAR(std::hypot(p.x - axle.x, p.z - axle.z), 5.0f, 1e-3f);
  // Over the altitude limit the axles stop at it.
  for (int i = 0; i < 200; ++i) level.camera->Step(MovementDrag({0.0f, 100.0f}), kFrame);
  // 200 drags of 0.15 would add 30, so the offset is surely held by the limit here.
  EXPECT_NEAR(model->Model_center_offset().y, model->max_axles_altitude, 1e-4f);
  // Panning in bound mode keeps the preset, unlike a rotation drag or a pan in free mode.
  EXPECT_EQ(level.camera->Current_outlook_mode(), OutlookMode::Left);
}

TEST(AnimationCameraMovement, FreePanFliesTheCameraAndLeavesThePreset) {
  CameraTestLevel level;
  level.AddStillModel();
  auto* player = level.world.CreateObject("Player")->AddComponent<FakePlayer>();
  level.StartBound();
  level.StartFree();
  engine::Transform* camera = level.camera->Camera_transform();
  const engine::Vec3 before = camera->Position();
  level.camera->Step(MovementDrag({200.0f, 100.0f}), kFrame);
  const engine::Vec3 moved = camera->Position() - before;
  EXPECT_NEAR(moved.y, 100.0f * 0.0015f, 1e-4f);
  // The sideways 200 units make 0.3 across the ice and the vertical 100 make 0.15 upwards. Taking
  // the length leaves open which way the camera faces.
  EXPECT_NEAR(glm::length(engine::Vec2(moved.x, moved.z)), 200.0f * 0.0015f, 1e-4f);
  EXPECT_EQ(level.camera->Current_outlook_mode(), OutlookMode::Random);
  // The whole list is compared, so the player must have been told exactly once.
  EXPECT_EQ(player->shown_modes, std::vector<OutlookMode>{OutlookMode::Random});
}

// --- small components ---

TEST(CameraSmallComponents, FollowTargetCopiesThePositionOnlyAndTheMarkerLogsOnce) {
  CameraTestLevel level;
  engine::SceneObject* target = level.world.CreateObject("Target");
  target->Transform().Position(engine::Vec3(1.0f, 2.0f, 3.0f));
  engine::SceneObject* follower = level.world.CreateObject("Follower");
  follower->Transform().Euler_angles(engine::Vec3(0.0f, 30.0f, 0.0f));
  auto* follow = follower->AddComponent<FollowTarget>();
  follow->target_transform = target;
  follow->offset = engine::Vec3(0.0f, 5.0f, 0.0f);
  struct Sink : engine::DiagnosticSink {
    // The text arrives as a view, so it is copied into a string that can be kept until the check.
    void Write(engine::Severity, std::string_view text) override { texts.emplace_back(text); }
    std::vector<std::string> texts;
  } sink;
  level.world.CreateObject("Marker")->AddComponent<utilites::CameraTargetingObject>();
  level.Frames(1);
  // Moved after the first frame, so the follower has to keep following and not just take the
  // starting position.
  target->Transform().Position(engine::Vec3(-4.0f, 0.5f, 7.0f));
  level.Frames(1);
  EXPECT_EQ(follower->Transform().Position(), engine::Vec3(-4.0f, 0.5f, 7.0f));
  // The follower keeps its own turn of 30 degrees, as the target's rotation is not taken over.
  EXPECT_NEAR(follower->Transform().Euler_angles().y, 30.0f, 1e-3f);
  // Counted after two world frames, so a marker that logged in each frame would give 2.
  EXPECT_EQ(std::count(sink.texts.begin(), sink.texts.end(),
                       std::string(utilites::CameraTargetingObject::kUsingText)),
            1);
}

// --- camera collider ---

TEST(AnimationCameraCollider, TheSphereNotesTheSkatersColliderWhileInsideIt) {
  CameraTestLevel level;
  level.AddStillModel();
  engine::SceneObject* body = level.world.CreateObject("Skater Bound");
  // The tag is what sets this collider apart; the other box below has none and must be ignored.
  body->Tag("Model");
  body->Transform().Position(engine::Vec3(0.0f, 1.0f, 0.0f));
  auto* collider = body->AddComponent<engine::physics::BoxCollider>();
  collider->Size(engine::Vec3(0.6f, 2.0f, 0.6f));
  engine::SceneObject* other = level.world.CreateObject("Other");
  other->Transform().Position(engine::Vec3(0.0f, 1.0f, -3.0f));
  other->AddComponent<engine::physics::BoxCollider>()->Size(engine::Vec3(1.0f));
  level.StartBound();
  level.StartFree();
  ASSERT_NE(level.camera->Camera_collider(), nullptr);
  EXPECT_TRUE(level.camera->Camera_collider()->Is_trigger());
  EXPECT_FLOAT_EQ(level.camera->Camera_collider()->Radius(), 0.01f);

  engine::Transform* camera = level.camera->Camera_transform();
  camera->Position(engine::Vec3(0.0f, 1.0f, -3.0f));  // inside an untagged collider
  // Whole world frames are run here, because the overlap of the two colliders is noticed by the
  // world and not by Step.
  level.Frames(1);
  EXPECT_EQ(level.camera->Model_collider(), nullptr);
  // Inside the tagged box, which reaches 0.3 to each side of the middle and from 0 to 2 in height.
  camera->Position(engine::Vec3(0.1f, 1.2f, 0.0f));
  level.Frames(1);
  EXPECT_EQ(level.camera->Model_collider(), collider);
  camera->Position(engine::Vec3(0.0f, 1.0f, -6.0f));
  level.Frames(1);
  // Position z = -6 lies outside both boxes, so the noted collider must be forgotten on leaving
  // and not kept until the next one is met.
  EXPECT_EQ(level.camera->Model_collider(), nullptr);
}

}  // namespace
}  // namespace orvant::velmora
