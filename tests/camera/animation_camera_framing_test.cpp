// The animation camera's default framing of every element of the studio's
// catalogue: following the skater's best view in bound mode from the default
// preset and distance, the whole skater is in the view with a sensible size at
// take-off, in the air and at landing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "camera/animation_camera_control.h"
#include "model/anatomy_joint.h"
#include "tests/camera/camera_test_level.h"
#include "tests/support/build_kind.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_kind.h"
#include "tools/studio/jump_synthesis.h"

namespace orvant::velmora {
namespace {

namespace studio = ::velmora::studio;
using test::CameraTestLevel;
using test::kFrame;

// Share of the view's height the skater may take.
constexpr float kLeastHeight = 0.25f;
constexpr float kMostHeight = 0.80f;
// Reach of the head and the blades beyond their joints, metres.
constexpr float kBodyPadding = 0.15f;

struct Framing {
  engine::Vec2 min{std::numeric_limits<float>::infinity()};
  engine::Vec2 max{-std::numeric_limits<float>::infinity()};
  bool in_front = true;
  float Height() const { return max.y - min.y; }
  bool Inside() const {
    return in_front && min.x >= 0.0f && min.y >= 0.0f && max.x <= 1.0f && max.y <= 1.0f;
  }
};

Framing FrameOf(const engine::render::Camera& camera, const std::vector<AnatomyJoint*>& joints,
                engine::IVec2 screen) {
  Framing framing;
  for (const AnatomyJoint* joint : joints) {
    const engine::Vec3 p = joint->Transform().Position();
    for (const float dy : {-kBodyPadding, kBodyPadding}) {
      const engine::Vec3 v = camera.WorldToViewportPoint(p + engine::Vec3(0.0f, dy, 0.0f), screen);
      if (v.z <= camera.Near_clip_plane()) framing.in_front = false;
      framing.min = glm::min(framing.min, engine::Vec2(v.x, v.y));
      framing.max = glm::max(framing.max, engine::Vec2(v.x, v.y));
    }
  }
  return framing;
}

struct Moment {
  const char* name;
  float time;  // seconds
};

TEST(AnimationCameraFraming, EveryElementAndAvatarFillsTheViewAtTakeOffInTheAirAndAtLanding) {
  const engine::IVec2 screens[] = {{1280, 720}, {720, 1280}};
  // The sanitizer pass takes every fifth element of the catalogue.
  const int stride = ::velmora::test::kSanitizedBuild ? 5 : 1;
  int checked = 0;
  int expected = 0;
  int index = 0;
  float least = 1.0f;
  float most = 0.0f;
  for (const studio::AvatarType avatar : studio::DefaultAvatars()) {
    for (const studio::ElementId& element : studio::DefaultCatalogue(avatar)) {
      if (index++ % stride != 0) continue;
      expected += 3;
      const std::string key = studio::ElementKey(element);
      const studio::JumpTiming timing =
          studio::PlannedTiming(studio::JumpKindFor(element.action, element.feature));
      CameraTestLevel level;
      ModelAdaptive* model = level.AddStudioModel(key);
      ASSERT_NE(model, nullptr) << key;
      level.Frames(1);
      model->GoToAnimationRealTime(0.0f, ModelAnimationState::Paused);
      model->Play();
      level.Frames(1);
      level.StartBound(OutlookMode::Left);
      const std::vector<AnatomyJoint*> joints =
          model->Object().GetComponentsInChildren<AnatomyJoint>(true);
      ASSERT_GE(joints.size(), 10u) << key;

      const Moment moments[] = {{"take-off", timing.take_off},
                                {"mid-air", 0.5f * (timing.take_off + timing.landing)},
                                {"landing", timing.landing}};
      for (const Moment& moment : moments) {
        for (int frame = 0;
             frame < 1200 && model->Real_animation_time() + 0.5f * kFrame < moment.time; ++frame) {
          level.Frames(1);
        }
        ASSERT_NEAR(model->Real_animation_time(), moment.time, kFrame) << key << " " << moment.name;
        ASSERT_TRUE(model->Is_playing()) << key << " " << moment.name;
        for (const engine::IVec2 screen : screens) {
          const Framing framing = FrameOf(*level.camera->Camera(), joints, screen);
          const char* shape = screen.x > screen.y ? "landscape" : "portrait";
          EXPECT_TRUE(framing.Inside())
              << key << " " << moment.name << " " << shape << ": (" << framing.min.x << ", "
              << framing.min.y << ") - (" << framing.max.x << ", " << framing.max.y << ")";
          EXPECT_GE(framing.Height(), kLeastHeight) << key << " " << moment.name << " " << shape;
          EXPECT_LE(framing.Height(), kMostHeight) << key << " " << moment.name << " " << shape;
          least = std::min(least, framing.Height());
          most = std::max(most, framing.Height());
        }
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, expected);
  if (stride == 1) {
    EXPECT_EQ(checked, 3 * 75);
  }
  std::printf("skater height in the view: %.2f to %.2f\n", least, most);
}

// Every preset around one long jump of each avatar, in the air. From above and
// below the skater is seen end on, so only being in the view counts there.
TEST(AnimationCameraFraming, EveryPresetKeepsTheSkaterInTheAirInTheView) {
  const char* keys[] = {"Dummy-Axel-4", "Man-Lutz-4", "Woman-Salchow-3"};
  const engine::IVec2 screens[] = {{1280, 720}, {720, 1280}};
  // The sanitizer pass takes the one long jump of the man.
  const std::span<const char* const> chosen = ::velmora::test::kSanitizedBuild
                                                  ? std::span<const char* const>(keys + 1, 1)
                                                  : std::span<const char* const>(keys);
  for (const char* key : chosen) {
    const auto element = studio::ParseElementKey(key);
    ASSERT_TRUE(element) << key;
    const studio::JumpTiming timing =
        studio::PlannedTiming(studio::JumpKindFor(element->action, element->feature));
    for (int preset = 0; preset <= static_cast<int>(OutlookMode::Right_back); ++preset) {
      const auto mode = static_cast<OutlookMode>(preset);
      CameraTestLevel level;
      level.box.min.y = -20.0f;  // room under the ice for the view from below
      ModelAdaptive* model = level.AddStudioModel(key);
      ASSERT_NE(model, nullptr) << key;
      level.Frames(1);
      model->GoToAnimationRealTime(0.0f, ModelAnimationState::Paused);
      model->Play();
      level.Frames(1);
      level.StartBound(mode);
      const std::vector<AnatomyJoint*> joints =
          model->Object().GetComponentsInChildren<AnatomyJoint>(true);
      const float mid_air = 0.5f * (timing.take_off + timing.landing);
      for (int frame = 0; frame < 1200 && model->Real_animation_time() + 0.5f * kFrame < mid_air;
           ++frame) {
        level.Frames(1);
      }
      const bool end_on = mode == OutlookMode::Top || mode == OutlookMode::Bottom;
      for (const engine::IVec2 screen : screens) {
        const Framing framing = FrameOf(*level.camera->Camera(), joints, screen);
        EXPECT_TRUE(framing.Inside()) << key << " preset " << preset << " " << screen.x;
        if (end_on) continue;
        EXPECT_GE(framing.Height(), kLeastHeight) << key << " preset " << preset;
        EXPECT_LE(framing.Height(), kMostHeight) << key << " preset " << preset;
      }
    }
  }
}

}  // namespace
}  // namespace orvant::velmora
