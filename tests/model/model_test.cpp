/*
 * Drives a Model through whole frames of a small engine world and checks its states, times,
 * looping, seeking, trails and error reports. The fixture builds a skater whose clip moves the
 * hips, activates it, and the tests then call Play, Pause or a seek and advance time with Frames.
 * Results are read from the model, from the player it controls and from the pose of the hips.
 * Fakes for the trail switches and the player screen are put in the same world before the skater
 * is activated, and recording emitters note what the model asks of them.
 */
#include "model/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/skeleton.h"
#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "model/anatomy_joint.h"
#include "model/model_links.h"
#include "model/model_trail_emitter.h"
#include "ui/debug_manager.h"

namespace orvant::velmora {
namespace {

namespace engine = ::velmora::engine;
namespace animation = ::velmora::engine::animation;

// Eight frames make one second of animation: every time below is exact in binary.
constexpr float kFrame = 0.125f;
// For results of a division or a rotation, which need not be exact: 1.9999 s of a 2 s clip should
// give 0.99995.
constexpr float kTolerance = 1e-5f;

// A skeleton of three joints; the clip carries the hips forward by one metre.
std::shared_ptr<const animation::Skeleton> MakeSkeleton() {
  // A parent is an index into this list; the hips keep the default because they are the root. The
  // names match the scene objects that MakeSkater builds.
  std::vector<animation::Skeleton::Joint> joints(3);
  joints[0].name = "Hips";
  joints[1].name = "Spine";
  joints[1].parent = 0;
  joints[2].name = "LWrist";
  joints[2].parent = 1;
  auto skeleton = animation::Skeleton::Create(std::move(joints));
  return std::make_shared<const animation::Skeleton>(*skeleton);
}

std::shared_ptr<const animation::AnimationClip> MakeClip(float duration) {
  auto clip = std::make_shared<animation::AnimationClip>();
  clip->name = "Axel";
  clip->duration = duration;
  clip->tracks.resize(1);
  clip->tracks[0].translations = {{0.0f, {0.0f, 1.0f, 0.0f}}, {duration, {0.0f, 1.0f, 1.0f}}};
  return clip;
}

// A trail emitter that records what its model asks of it.
class RecordingEmitter : public ModelTrailEmitter {
 public:
  void CreateTrailHolder(engine::Transform& parent, Model& model, BodyPart part) override {
    holder_parent = &parent;
    holder_model = &model;
    holder_part = part;
    engine::SceneObject* holder = World().CreateObject("Trail Holder", &parent.Object());
    // Registers the holder with the base class, where the trail test later fetches it to see that
    // disabling the model destroys it.
    Trail_holder_transform(&holder->Transform());
  }
  void InitializeTrail(bool is_visible) override {
    initialized_visible.push_back(is_visible);
    if (is_visible) {
      // Goes through the actions of the base class instead of setting the counters here. 3600 s
      // lies beyond every clip in these tests, the longest being 2 s.
      Action_show_trail(3600.0f);
    } else {
      Action_hide_trail();
    }
  }
  void UpdateTrailLocation() override { ++location_updates; }
  void ShowTrailWithArray(float time) override { shown.push_back(time); }
  void HideTrailWithArray() override { ++hidden; }

  engine::Transform* holder_parent = nullptr;
  Model* holder_model = nullptr;
  BodyPart holder_part = BodyPart::Body;
  // One entry per InitializeTrail call, so comparing the whole vector also shows that a trail was
  // initialized exactly once.
  std::vector<bool> initialized_visible;
  int location_updates = 0;
  std::vector<float> shown;
  int hidden = 0;
};

// A model that has emitters for wrists and ankles only.
class ModelWithTrails : public Model {
 public:
  ModelTrailEmitter* CreateEmitter(BodyPart body_part) override {
    // Null means that this body part has no emitter; the model then leaves the slot of that joint
    // empty.
    if (body_part != BodyPart::LWrist && body_part != BodyPart::LAnkle) return nullptr;
    // Each emitter gets an object of its own, which is why destroying it may take the object along
    // without touching a bone.
    auto* emitter = World().CreateObject("Emitter")->AddComponent<RecordingEmitter>();
    emitter->body_part = body_part;
    return emitter;
  }
};

class TrailSwitches : public engine::Component, public ModelTrailsVisibilityLink {
 public:
  bool Show_hand_trails() const override { return hands; }
  bool Show_foot_trails() const override { return feet; }
  // The two defaults differ, so code that swapped hands and feet would not pass unnoticed.
  bool hands = true;
  bool feet = false;
};

class FakePlayerScreen : public engine::Component, public ModelPlayerScreenLink {
 public:
  bool Is_active() const override { return active; }
  void Pause() override {
    ++pauses;
    // Pausing the model is what ends a run in Once mode. With `model` left null the call is only
    // counted.
    if (model) model->Pause();
  }
  void ShowModelTrailsAndSpeed(bool hands, bool feet) override {
    shown_hands = hands;
    shown_feet = feet;
    ++trail_reports;
  }
  bool active = true;
  Model* model = nullptr;
  int pauses = 0;
  int trail_reports = 0;
  bool shown_hands = false;
  bool shown_feet = false;
};

// Has no members: its presence on the skater's object is what makes Is_avatar true.
class AvatarMarker : public engine::Component, public ModelAvatarLink {};

// The defaults give an animated one-second skater with a player and no joints. The tests use
// designated initializers, which must follow the order of declaration, so moving a field can break
// them.
struct SkaterOptions {
  float clip_length = 1.0f;
  bool with_animator = true;
  bool with_joints = false;
  bool avatar = false;
  ModelAnimationType animation_type = ModelAnimationType::Animated;
  animation::WrapMode wrap = animation::WrapMode::Clamp;
};

class ModelTest : public ::testing::Test {
 protected:
  // Skater / Base / Hips / Spine / LWrist, with the player on the root. The
  // model is configured on an inactive object and created when it is activated,
  // as a template copy is.
  template <class T = Model>
  T* MakeSkater(SkaterOptions options = {}) {
    skater = world.CreateObject("Skater");
    skater->SetActive(false);
    base = world.CreateObject("Base", skater);
    hips = world.CreateObject("Hips", base);
    spine = world.CreateObject("Spine", hips);
    wrist = world.CreateObject("LWrist", spine);
    // `player` is assigned only here. Without an animator it keeps its earlier value, which is
    // null in a fresh fixture.
    if (options.with_animator) {
      player = skater->AddComponent<animation::Animator>();
      player->SetSkeleton(MakeSkeleton());
      player->AddState({"Jump", MakeClip(options.clip_length), 1.0f, options.wrap});
    }
    if (options.avatar) skater->AddComponent<AvatarMarker>();
    if (options.with_joints) {
      // The skeleton has no ankle, so the hips carry that joint. The order of these calls fixes
      // the emitter slots: 0 for the ankle, 1 for the head, 2 for the wrist.
      AddJoint(hips, BodyPart::LAnkle);
      AddJoint(spine, BodyPart::Head);  // no emitter for it
      AddJoint(wrist, BodyPart::LWrist);
    }
    T* model = skater->AddComponent<T>();
    model->model_base_transform = base;
    model->model_center_transform = hips;
    model->animator = player;
    model->animation_trigger_name = "Jump";
    model->animation_type = options.animation_type;
    model->anatomy_joints = joints;
    // Has to come last: activation runs the setup of the model, which uses the fields above. The
    // tests read the total time and the trigger ID right after this, before any frame has passed.
    skater->SetActive(true);
    return model;
  }

  void AddJoint(engine::SceneObject* bone, BodyPart part) {
    auto* joint = bone->AddComponent<AnatomyJoint>();
    joint->body_part = part;
    joints.push_back(joint);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.Frame(kFrame);
  }

  engine::World world;
  engine::World::Scope scope{world};
  // Plain pointers into the world, set again by MakeSkater. Once the skater is destroyed and a
  // frame has passed, they must not be used until the next MakeSkater.
  engine::SceneObject* skater = nullptr;
  engine::SceneObject* base = nullptr;
  engine::SceneObject* hips = nullptr;
  engine::SceneObject* spine = nullptr;
  engine::SceneObject* wrist = nullptr;
  animation::Animator* player = nullptr;
  // Grows with each AddJoint and is not cleared by MakeSkater; the tests with joints build one
  // skater each, so the indexes match the slots.
  std::vector<engine::WeakRef<AnatomyJoint>> joints;
};

TEST_F(ModelTest, CreationLeavesTheModelPausedAtTheStart) {
  Model* model = MakeSkater({.clip_length = 2.0f});
  EXPECT_TRUE(model->Is_paused());
  EXPECT_FLOAT_EQ(model->Total_animation_time(), 2.0f);
  EXPECT_FLOAT_EQ(model->One_divided_by_total_animation_time(), 0.5f);
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.0f);
  EXPECT_EQ(model->Animation_trigger_ID(), 0);
  // Half a second passes: a running player would stand at 0.5 s, with the hips at z 0.25.
  Frames(4);
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.0f);  // still: the player is held
  EXPECT_FLOAT_EQ(hips->Transform().Local_position().z, 0.0f);
}

TEST_F(ModelTest, RepeatingPlayerStateHoldsItsEndPose) {
  Model* model = MakeSkater({.wrap = animation::WrapMode::Loop});
  // The model does not use the looping state itself but a held variant of it. A repeating state
  // would wrap to the first pose at normalized time 1, and the hips would read 0.
  EXPECT_EQ(player->State(model->Animation_trigger_ID()).name, "Jump (held)");
  model->Animation_wrap_mode(AnimationWrapMode::Once);
  model->Play();
  // Eight frames reach the end at 1 s; the two more show that neither the time nor the pose moves
  // past it.
  Frames(8 + 2);
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 1.0f);
  EXPECT_FLOAT_EQ(hips->Transform().Local_position().z, 1.0f);  // the end, not the first pose
  // In Once mode without a player screen the model is still Playing at its end, so it is paused
  // before the seek.
  model->Pause();
  model->GoToAnimationNormalizedTime(0.5f, ModelAnimationState::Paused);
  Frames(1);
  EXPECT_FLOAT_EQ(hips->Transform().Local_position().z, 0.5f);
}

// The three readings can differ: a target of -0.5 is stored and handed on as it is, and becomes 0
// only when the model reads the player back. A target above 1 is cut at once.
struct NormalizedSeekCase {
  float target;
  float normalized_at_once;  // right after the seek
  float player_normalized;   // what the player was given
  float normalized_later;    // after the model read the player back
};

TEST_F(ModelTest, SeekByNormalizedTimeTable) {
  const NormalizedSeekCase cases[] = {
      {-0.5f, -0.5f, -0.5f, 0.0f},  // the player gets it unchanged; reading holds it at 0
      {0.0f, 0.0f, 0.0f, 0.0f},
      {0.25f, 0.25f, 0.25f, 0.25f},
      {0.9999f, 0.9999f, 0.9999f, 0.9999f},
      {1.0f, 1.0f, 1.0f, 1.0f},
      {1.5f, 1.0f, 1.0f, 1.0f},
  };
  Model* model = MakeSkater({.clip_length = 2.0f});
  // One model serves all rows, since a seek that ends in Paused does not block the next one.
  for (const NormalizedSeekCase& c : cases) {
    SCOPED_TRACE(c.target);
    model->GoToAnimationNormalizedTime(c.target, ModelAnimationState::Paused);
    EXPECT_FLOAT_EQ(model->Normalized_animation_time(), c.normalized_at_once);
    // Real time is the normalized time multiplied by the 2 s length, below zero too: -0.5 gives -1
    // s until the read-back.
    EXPECT_FLOAT_EQ(model->Real_animation_time(), c.normalized_at_once * 2.0f);
    EXPECT_FLOAT_EQ(player->Normalized_time(), c.player_normalized);
    EXPECT_TRUE(model->Is_paused());
    model->CalculateAnimationTime();
    EXPECT_FLOAT_EQ(model->Normalized_animation_time(), c.normalized_later);
    EXPECT_GE(model->Real_animation_time(), 0.0f);
  }
}

// Unlike the normalized seek, this one limits both ends at once: -1 s gives 0 and 3 s gives 1, for
// the model and for the player alike.
TEST_F(ModelTest, SeekByRealTimeTable) {
  const struct {
    float seconds;
    float normalized;
  } cases[] = {{-1.0f, 0.0f},       {0.0f, 0.0f}, {0.5f, 0.25f},
               {1.9999f, 0.99995f}, {2.0f, 1.0f}, {3.0f, 1.0f}};
  Model* model = MakeSkater({.clip_length = 2.0f});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    model->GoToAnimationRealTime(c.seconds, ModelAnimationState::Tracing_by_frames_slider);
    EXPECT_NEAR(model->Normalized_animation_time(), c.normalized, kTolerance);
    EXPECT_NEAR(player->Normalized_time(), c.normalized, kTolerance);
    EXPECT_EQ(model->Current_animation_state(), ModelAnimationState::Tracing_by_frames_slider);
  }
}

TEST_F(ModelTest, SeeksAreIgnoredWhileTheLinearSliderTraces) {
  Model* model = MakeSkater({.clip_length = 2.0f});
  // Enters the state that locks out other seeks. The two calls below would otherwise move the time
  // to 1.6 s and then to 1.5 s, and change the state.
  model->GoToAnimationRealTime(0.5f, ModelAnimationState::Tracing_by_linear_slider);
  model->GoToAnimationNormalizedTime(0.8f, ModelAnimationState::Paused);
  model->GoToAnimationRealTime(1.5f, ModelAnimationState::Playing);
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.5f);
  EXPECT_EQ(model->Current_animation_state(), ModelAnimationState::Tracing_by_linear_slider);

  // Tracing holds the player even when it was running; the slider pauses before seeking.
  model->Play();
  Frames(2);
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.75f);
  model->GoToAnimationRealTime(1.0f, ModelAnimationState::Tracing_by_linear_slider);
  Frames(2);
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 1.0f);
  EXPECT_FLOAT_EQ(player->Speed(), 0.0f);
  // Leaves the tracing state, so that the next seek is taken.
  model->Pause();
  model->GoToAnimationRealTime(0.25f, ModelAnimationState::Tracing_by_linear_slider);
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.25f);
}

// The advance is the absolute speed times the 0.125 s frame: 0.25 gives 0.03125 s. A speed of 0
// has no reciprocal, and 0 is kept in its place.
struct SpeedCase {
  float speed;
  float stored_speed_after_play;
  float reciprocal_after_play;
  float advance_per_frame;  // seconds of animation per frame once playing
};

TEST_F(ModelTest, SpeedTable) {
  const SpeedCase cases[] = {
      {1.0f, 1.0f, 1.0f, 0.125f},   {0.5f, 0.5f, 2.0f, 0.0625f}, {0.25f, 0.25f, 4.0f, 0.03125f},
      {-0.5f, 0.5f, 2.0f, 0.0625f},  // plays forward at the absolute value
      {0.0f, 0.0f, 0.0f, 0.0f},      // no infinity: the model stays still
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.speed);
    Model* model = MakeSkater({.clip_length = 2.0f});
    // Set while the model is paused: the speed is noted but must not start the player.
    model->SetAnimationSpeed(c.speed);
    Frames(2);
    EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.0f);  // a paused model takes it at Play
    model->Play();
    EXPECT_FLOAT_EQ(model->Current_animation_speed(), c.stored_speed_after_play);
    EXPECT_FLOAT_EQ(model->One_divided_by_current_animation_speed(), c.reciprocal_after_play);
    Frames(2);
    EXPECT_FLOAT_EQ(model->Real_animation_time(), 2.0f * c.advance_per_frame);
    EXPECT_TRUE(model->Is_playing());
    world.Destroy(skater);
    // Gives the destruction a frame to take effect before the next row builds its skater.
    Frames(1);
  }
}

TEST_F(ModelTest, RunningModelTakesANewSpeedAtOnce) {
  Model* model = MakeSkater({.clip_length = 2.0f});
  model->Play();
  Frames(2);
  model->SetAnimationSpeed(0.5f);
  Frames(2);
  // Two frames at full speed give 0.25 s and two at half speed 0.125 s; the time already played is
  // not rescaled.
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.25f + 0.125f);
}

TEST_F(ModelTest, LoopWithoutPauseStartsOverInTheFrameOfTheEnd) {
  Model* model = MakeSkater();
  // Zero leaves out the pause at the loop's end; the default would hold the start, as the next
  // test shows.
  model->Pause_after_animation_finish(0.0f);
  model->Play();
  Frames(7);
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.875f);
  Frames(1);  // reaches 1.0
  EXPECT_TRUE(model->Is_playing());
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.0f);
  EXPECT_FALSE(model->Is_pausing_after_finish());
  // The start lasts just one frame: the next one already advances by a full step.
  Frames(1);
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.125f);
}

// Frame 8 reaches the end and goes back to the start. Two frames follow, 9 and 10, then the player
// is disabled and the default pause of 1 s takes eight more, so frame 18 plays on and stands at
// 0.125 s.
TEST_F(ModelTest, LoopHoldsTheFirstFrameForThePauseAndTwoFrames) {
  Model* model = MakeSkater();
  int checks = 0;
  // Counts the calls to show that the trail check comes once per loop, at the end, and not again
  // during the pause or at the restart.
  model->Action_check_trails = [&checks] { ++checks; };
  model->Play();
  Frames(8);  // the end
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(model->Is_pausing_after_finish());
  for (int frame = 9; frame <= 17; ++frame) {
    Frames(1);
    SCOPED_TRACE(frame);
    EXPECT_TRUE(model->Is_paused());
    EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.0f);
    EXPECT_FLOAT_EQ(hips->Transform().Local_position().z, 0.0f);  // the first frame's pose
  }
  // A disabled player poses nothing, so the first frame's pose checked above must have been
  // applied before it was switched off.
  EXPECT_FALSE(player->Enabled());
  Frames(1);  // 1 s after the two frames: plays on from the start
  EXPECT_TRUE(model->Is_playing());
  EXPECT_TRUE(player->Enabled());
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.125f);
  EXPECT_FALSE(model->Is_pausing_after_finish());
  EXPECT_EQ(checks, 1);
}

struct CancelCase {
  const char* name;
  std::function<void(Model&)> act;
  ModelAnimationState state;
  float real_time;  // seconds, once the cancelled pause would have ended
};

TEST_F(ModelTest, PlayPauseOrSeekEndsThePauseAfterTheEnd) {
  // Each action comes after frame 11. The two that play on from 0 get frames 12 to 18, which is 7
  // x 0.125 = 0.875 s and just short of the end, where a new pause would begin.
  const CancelCase cases[] = {
      {"play", [](Model& m) { m.Play(); }, ModelAnimationState::Playing, 0.875f},
      {"pause", [](Model& m) { m.Pause(); }, ModelAnimationState::Paused, 0.0f},
      {"seek normalized",
       [](Model& m) { m.GoToAnimationNormalizedTime(0.5f, ModelAnimationState::Paused); },
       ModelAnimationState::Paused, 0.5f},
      {"seek real",
       [](Model& m) {
         m.GoToAnimationRealTime(0.25f, ModelAnimationState::Tracing_by_frames_slider);
       },
       ModelAnimationState::Tracing_by_frames_slider, 0.25f},
      {"seek playing",
       [](Model& m) { m.GoToAnimationRealTime(0.0f, ModelAnimationState::Playing); },
       ModelAnimationState::Playing, 0.875f},
  };
  for (const CancelCase& c : cases) {
    SCOPED_TRACE(c.name);
    Model* model = MakeSkater();
    model->Play();
    Frames(11);  // the end at frame 8, the player disabled at frame 10
    ASSERT_TRUE(model->Is_pausing_after_finish());
    ASSERT_FALSE(player->Enabled());
    c.act(*model);
    EXPECT_FALSE(model->Is_pausing_after_finish());
    // The pause had disabled the player, so each of these calls has to enable it again; otherwise
    // a played or sought time would not reach the pose.
    EXPECT_TRUE(player->Enabled());
    // Up to frame 17, one before the old pause would have run out, so the state is checked on both
    // sides of that moment.
    Frames(6);
    EXPECT_EQ(model->Current_animation_state(), c.state);
    Frames(1);  // frame 18: where the pause would have given its state back
    EXPECT_EQ(model->Current_animation_state(), c.state);
    EXPECT_FLOAT_EQ(model->Real_animation_time(), c.real_time);
    world.Destroy(skater);
    Frames(1);
  }
}

TEST_F(ModelTest, DisablingDuringThePauseGivesThePlayerBackHeld) {
  Model* model = MakeSkater();
  model->Play();
  Frames(11);
  ASSERT_FALSE(player->Enabled());
  // The model must not leave behind a player that it had disabled itself.
  skater->SetActive(false);
  EXPECT_TRUE(player->Enabled());
  skater->SetActive(true);
  // The pause had seven frames left. If it had survived the disabling, the model would be playing
  // by now.
  Frames(12);
  EXPECT_TRUE(model->Is_paused());
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.0f);
}

struct OnceCase {
  const char* name;
  bool with_screen;
  bool screen_active;
  int screen_pauses;
  ModelAnimationState state;
  int end_reports;  // after the end frame and three more
};

// While the model stays Playing at its end, the end is reported in every frame: 8, 9, 10 and 11
// make 4. A shown screen pauses the model at the first report, so there is just 1.
TEST_F(ModelTest, OnceEndsThroughThePlayerScreenOnly) {
  const OnceCase cases[] = {
      {"no screen", false, false, 0, ModelAnimationState::Playing, 4},
      {"hidden screen", true, false, 0, ModelAnimationState::Playing, 4},
      {"shown screen", true, true, 1, ModelAnimationState::Paused, 1},
  };
  for (const OnceCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlayerScreen* screen = nullptr;
    if (c.with_screen) {
      screen = world.CreateObject("Screen")->AddComponent<FakePlayerScreen>();
      screen->active = c.screen_active;
    }
    Model* model = MakeSkater();
    // Closes the circle from model to screen and back. Without it the screen would count its
    // pauses but the model would go on reporting.
    if (screen) screen->model = model;
    model->Animation_wrap_mode(AnimationWrapMode::Once);
    int reports = 0;
    // Counts, then passes on to the method that asks the screen to pause. It refers to a local of
    // this row, so the model has to be destroyed before the row ends.
    model->Action_on_end_of_animation = [&reports, model] {
      ++reports;
      model->ActionOnEndOfModelAnimation();
    };
    model->Play();
    Frames(8 + 3);
    EXPECT_EQ(reports, c.end_reports);
    EXPECT_EQ(model->Current_animation_state(), c.state);
    EXPECT_FLOAT_EQ(model->Real_animation_time(), 1.0f);
    EXPECT_FALSE(model->Is_pausing_after_finish());
    if (screen) {
      EXPECT_EQ(screen->pauses, c.screen_pauses);
    }
    world.Destroy(skater);
    // The screen goes too, or the next row could find the one of this row in the world.
    if (screen) world.Destroy(&screen->Object());
    Frames(1);
  }
}

TEST_F(ModelTest, ZeroLengthClipStaysStillWithFiniteTimes) {
  Model* model = MakeSkater({.clip_length = 0.0f});
  EXPECT_FLOAT_EQ(model->Total_animation_time(), 0.0f);
  EXPECT_FLOAT_EQ(model->One_divided_by_total_animation_time(), 0.0f);
  // With a reciprocal of 0 instead of infinity, 5 s becomes 5 x 0 = 0.
  model->GoToAnimationRealTime(5.0f, ModelAnimationState::Paused);
  EXPECT_FLOAT_EQ(model->Normalized_animation_time(), 0.0f);
  model->Play();
  // At normalized time 0 the end is not reached, even though a clip of no length starts and ends
  // at the same moment, so the model just keeps playing.
  Frames(20);
  EXPECT_TRUE(model->Is_playing());
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.0f);
  EXPECT_TRUE(std::isfinite(model->Normalized_animation_time()));

  // Put at its end, it loops in place: paused at the start, then playing, still.
  model->GoToAnimationNormalizedTime(1.0f, ModelAnimationState::Playing);
  Frames(1);
  EXPECT_TRUE(model->Is_paused());
  // The pause takes two frames and then eight, so twelve are enough for playback to have resumed.
  Frames(12);
  EXPECT_TRUE(model->Is_playing());
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.0f);
  EXPECT_FLOAT_EQ(model->Normalized_animation_time(), 0.0f);
}

TEST_F(ModelTest, CallbacksFollowTheStateAndAreDroppedOnDisable) {
  Model* model = MakeSkater({.clip_length = 2.0f});
  std::vector<std::string> calls;
  auto record = [&calls](const char* name) {
    return [&calls, name] {
      // Repeats in a row are folded into one, so the list shows the order of the states and not
      // how often a callback ran.
      if (calls.empty() || calls.back() != name) calls.push_back(name);
    };
  };
  model->OnModelInitialized.Add(record("initialized"));
  model->OnModelPaused.Add(record("paused"));
  model->OnModelPlaying.Add(record("playing"));
  model->OnModelTracing.Add(record("tracing"));
  // The callbacks were added after activation and still hear "initialized", so that call comes
  // with the frames and not during the setup.
  Frames(2);
  model->Play();
  Frames(2);
  model->GoToAnimationRealTime(1.0f, ModelAnimationState::Tracing_by_frames_slider);
  Frames(2);
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 1.0f);  // tracing holds the player
  model->Pause();
  Frames(1);
  const std::vector<std::string> expected = {"initialized", "paused", "playing", "tracing",
                                             "paused"};
  EXPECT_EQ(calls, expected);

  // Disabling drops the subscribers of all four lists; whoever needs them after enabling the model
  // again has to add them anew.
  skater->SetActive(false);
  EXPECT_TRUE(model->OnModelInitialized.Empty());
  EXPECT_TRUE(model->OnModelPaused.Empty());
  EXPECT_TRUE(model->OnModelPlaying.Empty());
  EXPECT_TRUE(model->OnModelTracing.Empty());
}

TEST_F(ModelTest, AvatarOnlyLoopsAndCallsNothingBack) {
  Model* model = MakeSkater({.avatar = true});
  EXPECT_TRUE(model->Is_avatar());
  model->Pause_after_animation_finish(0.0f);
  int playing = 0;
  model->OnModelPlaying.Add([&playing] { ++playing; });
  model->Play();
  // Eight frames to the end and one after the restart. The state does change to Playing; only the
  // callback is left out for an avatar.
  Frames(9);
  EXPECT_EQ(playing, 0);
  EXPECT_TRUE(model->Is_playing());
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.125f);  // started over at frame 8
}

TEST_F(ModelTest, MissingPlayerIsReportedByEveryOperationThatNeedsIt) {
  // Set up before the skater, because the first report already comes while the model is activated.
  engine::CaptureSink capture;
  Model* model = MakeSkater({.with_animator = false});
  EXPECT_TRUE(capture.Contains(engine::Severity::Error, Model::kAnimatorMissingText));
  const std::function<void(Model&)> operations[] = {
      [](Model& m) { m.Play(); },
      [](Model& m) { m.Pause(); },
      [](Model& m) { m.SetAnimationSpeed(0.5f); },
      [](Model& m) { m.GoToAnimationNormalizedTime(0.5f, ModelAnimationState::Playing); },
      [](Model& m) { m.GoToAnimationRealTime(0.5f, ModelAnimationState::Playing); },
      [](Model& m) { m.CalculateAnimationTime(); },
  };
  for (const auto& operation : operations) {
    // Emptied before each operation, so a size of 1 means one report per call, neither none nor
    // several.
    capture.Clear();
    operation(*model);
    // An assertion that stops the test, since the next line reads the first record.
    ASSERT_EQ(capture.Records().size(), 1u);
    EXPECT_EQ(capture.Records()[0].text, "Animator component does not found!");
    // The operation has to return before it changes the state, so the model stays where its
    // creation left it.
    EXPECT_EQ(model->Current_animation_state(), ModelAnimationState::Initialzing);
  }
  Frames(3);  // a still figure keeps working
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.0f);
  ASSERT_NE(model->Model_vertical_axle_transform(), nullptr);
}

// The model logs through the engine's diagnostics; the debug console above it hears
// the report with the same text and level.
TEST_F(ModelTest, MissingPlayerReachesTheDebugConsole) {
  auto* console = world.CreateObject("Debug")->AddComponent<DebugManager>();
  // The switch is static and would outlast this test, which is why it is turned off again below.
  DebugManager::EnablePrinting(true);
  ::testing::internal::CaptureStderr();
  MakeSkater({.with_animator = false});
  const std::string printed = ::testing::internal::GetCapturedStderr();
  DebugManager::EnablePrinting(false);
  // The printed line is made of the level, a colon and a blank, the text and a line end.
  EXPECT_NE(printed.find("error: Animator component does not found!\n"), std::string::npos);
  ASSERT_EQ(console->Kept_reports().size(), 1u);  // the console overwrites by default
  EXPECT_EQ(console->Kept_reports()[0].severity, engine::Severity::Error);
  EXPECT_EQ(console->GetMessage(), Model::kAnimatorMissingText);
}

TEST_F(ModelTest, StillModelWithoutPlayerStaysQuiet) {
  Model* model = MakeSkater({.with_animator = false, .animation_type = ModelAnimationType::None});
  // Set up after the activation, so it hears only what the frames report. A model with animation
  // type None needs no player, and its missing one is no error.
  engine::CaptureSink capture;
  Frames(3);
  EXPECT_TRUE(capture.Records().empty());
  EXPECT_EQ(model->Animation_trigger_ID(), 0);
}

TEST_F(ModelTest, UnknownStateLeavesTheModelStill) {
  // Built by hand, because MakeSkater always asks for "Jump", a state its player has.
  skater = world.CreateObject("Skater");
  skater->SetActive(false);
  player = skater->AddComponent<animation::Animator>();
  player->SetSkeleton(MakeSkeleton());
  player->AddState({"Jump", MakeClip(1.0f), 1.0f, animation::WrapMode::Clamp});
  Model* model = skater->AddComponent<Model>();
  model->animator = player;
  // The player knows only "Jump", so the lookup fails at activation and a warning is logged
  // instead of the error for a missing player.
  model->animation_trigger_name = "Lutz";
  engine::CaptureSink capture;
  skater->SetActive(true);
  EXPECT_TRUE(capture.Contains(engine::Severity::Warning, Model::kAnimationStateMissingText));
  // Neither playing nor seeking may pick up the 1 s clip of the other state: the total time stays
  // 0, and with it every time derived from it.
  model->Play();
  model->GoToAnimationNormalizedTime(0.5f, ModelAnimationState::Playing);
  Frames(3);
  EXPECT_FLOAT_EQ(model->Real_animation_time(), 0.0f);
  EXPECT_FLOAT_EQ(model->Total_animation_time(), 0.0f);
}

TEST_F(ModelTest, AxlesAndBestViewStandAtTheCentreOnTheWorldAxes) {
  skater = world.CreateObject("Skater");
  skater->SetActive(false);
  engine::SceneObject* center = world.CreateObject("Center", skater);
  center->Transform().Local_position({0.0f, 1.0f, 0.0f});
  // The tilt is what gives the test its point: children of the centre would inherit it, so an
  // upright result shows that they were aligned to the world.
  center->Transform().Local_euler_angles({0.0f, 30.0f, 10.0f});
  Model* model = skater->AddComponent<Model>();
  model->model_center_transform = center;
  skater->SetActive(true);

  engine::Transform* vertical = model->Model_vertical_axle_transform();
  engine::Transform* horizontal = model->Model_horizontal_axle_transform();
  engine::Transform* best_view = model->Camera_best_view_transform();
  ASSERT_TRUE(vertical && horizontal && best_view);
  EXPECT_EQ(vertical->Object().Name(), "Model Vertical Axle");
  EXPECT_EQ(horizontal->Object().Name(), "Model Horizontal Axle");
  EXPECT_EQ(best_view->Object().Name(), "Camera Best View");
  EXPECT_EQ(vertical->Parent(), &center->Transform());
  EXPECT_EQ(horizontal->Parent(), &center->Transform());
  // As a child of the vertical axle, the camera's place is carried along when that axle turns.
  EXPECT_EQ(best_view->Parent(), vertical);
  EXPECT_EQ(vertical->Object().Layer(), 8);    // "Model"
  EXPECT_EQ(best_view->Object().Layer(), 12);  // "Camera"
  for (engine::Transform* t : {vertical, horizontal, best_view}) {
    EXPECT_NEAR(t->Position().y, 1.0f, kTolerance);
    const engine::Quat r = t->Rotation();
    // For a unit quaternion |w| = 1 means no rotation; the absolute value is taken because q and
    // -q describe the same one.
    EXPECT_NEAR(std::abs(r.w), 1.0f, kTolerance);
  }
  EXPECT_EQ(model->Model_base_transform(), &skater->Transform());  // unset: the model's own
}

TEST_F(ModelTest, TrailEmittersFillTheirSlotsAndFollowTheUserSwitches) {
  auto* switches = world.CreateObject("Models Control")->AddComponent<TrailSwitches>();
  switches->hands = true;
  switches->feet = false;
  auto* screen = world.CreateObject("Screen")->AddComponent<FakePlayerScreen>();
  auto* model = MakeSkater<ModelWithTrails>({.with_joints = true});

  // One slot per joint in the order of the joints, whether or not an emitter was made for it.
  ASSERT_EQ(model->trail_emitters.size(), 3u);
  EXPECT_FALSE(model->trail_emitters[1]);  // the head has no emitter: its slot stays empty
  auto* hand = dynamic_cast<RecordingEmitter*>(model->Hand_left_trail_emitter());
  auto* foot = dynamic_cast<RecordingEmitter*>(model->Foot_left_trail_emitter());
  ASSERT_TRUE(hand && foot);
  // No joint of the skater carries this body part, so the lookup gives null.
  EXPECT_EQ(model->Hand_right_trail_emitter(), nullptr);
  EXPECT_TRUE(hand->Enabled());
  EXPECT_FALSE(foot->Enabled());
  EXPECT_EQ(hand->Transform().Parent(), &wrist->Transform());
  // The hips carry the ankle joint in this fixture, so the foot emitter hangs there.
  EXPECT_EQ(foot->Transform().Parent(), &hips->Transform());
  EXPECT_EQ(hand->Parent_model(), model);
  EXPECT_EQ(hand->Anatomy_joint(), joints[2].Get());
  EXPECT_EQ(model->Hand_left_trail_transform(), &hand->Transform());
  // The holder stands under the base and not under the wrist, so the drawn trail does not move
  // with the hand.
  EXPECT_EQ(hand->holder_parent, &base->Transform());
  EXPECT_EQ(hand->holder_part, BodyPart::LWrist);
  EXPECT_EQ(hand->initialized_visible, std::vector<bool>{true});
  EXPECT_EQ(foot->initialized_visible, std::vector<bool>{false});
  EXPECT_EQ(screen->trail_reports, 1);
  EXPECT_TRUE(screen->shown_hands);
  EXPECT_FALSE(screen->shown_feet);
  EXPECT_EQ(model->GetTrackingTransform(BodyPart::LWrist), &wrist->Transform());
  EXPECT_EQ(model->GetTrackingTransform(BodyPart::RKnee), nullptr);

  // Every frame the enabled trails are drawn up to the animation time.
  hand->shown.clear();
  // The list was cleared first, so it holds just the times of the three frames that follow.
  model->Play();
  Frames(3);
  EXPECT_EQ(hand->shown, (std::vector<float>{0.125f, 0.25f, 0.375f}));
  EXPECT_TRUE(foot->shown.empty());

  // The end of the loop hides the enabled trails.
  const int hidden_before = hand->hidden;
  // Three frames and these five make eight, the end of the 1 s clip.
  Frames(5);
  EXPECT_EQ(hand->hidden, hidden_before + 1);
  EXPECT_EQ(foot->hidden, 1);  // only its initial hiding
  // After the return to the start the trail is drawn for time 0, so nothing of the finished loop
  // is left in it.
  EXPECT_FLOAT_EQ(hand->shown.back(), 0.0f);

  // Trails are re-placed only when the base moved.
  const int located = hand->location_updates;
  Frames(2);
  EXPECT_EQ(hand->location_updates, located);
  base->Transform().Position({1.0f, 0.0f, 0.0f});
  // Two frames but a single update: the new position becomes the one to compare with. The disabled
  // foot trail is placed again as well, so it is right when it is switched on.
  Frames(2);
  EXPECT_EQ(hand->location_updates, located + 1);
  EXPECT_EQ(foot->location_updates, located + 1);

  // Disabling the model destroys the trail holders.
  engine::WeakRef<engine::SceneObject> holder = &hand->Trail_holder_transform()->Object();
  skater->SetActive(false);
  // Destroyed objects are gone after a frame; the weak reference then turns false.
  Frames(1);
  EXPECT_FALSE(holder);
}

TEST_F(ModelTest, EnablingImmediatelySwitchesOnEveryTrackedEmitter) {
  auto* model = MakeSkater<ModelWithTrails>({.with_joints = true});  // no models control: all off
  EXPECT_FALSE(model->Hand_left_trail_emitter()->Enabled());
  EXPECT_FALSE(model->Foot_left_trail_emitter()->Enabled());
  // A second call on a model that already has its emitters: it makes no new ones but enables those
  // in the slots, whatever the user switches say.
  model->CreateAllTrailEmitters(true);
  EXPECT_TRUE(model->Hand_left_trail_emitter()->Enabled());
  EXPECT_TRUE(model->Foot_left_trail_emitter()->Enabled());
  EXPECT_EQ(model->trail_emitters.size(), 3u);  // existing slots are kept

  auto* hand = dynamic_cast<RecordingEmitter*>(model->Hand_left_trail_emitter());
  model->ShowAllTrails(3600.0f);
  EXPECT_FLOAT_EQ(hand->shown.back(), 3600.0f);
  // The list is empty at once, while the emitters themselves last until the next frame; so a weak
  // reference can still be taken from `hand` below.
  model->DestroyAllTrailEmitters();
  EXPECT_TRUE(model->trail_emitters.empty());
  engine::WeakRef<RecordingEmitter> gone = hand;
  Frames(1);
  EXPECT_FALSE(gone);
}

// Destroying the emitters keeps the skeleton: an emitter configured on a bone
// above its joint goes alone, an emitter made for the model goes with its object.
TEST_F(ModelTest, DestroyingEmittersKeepsTheBonesTheyWereConfiguredOn) {
  auto* model = MakeSkater<ModelWithTrails>({.with_joints = true});
  engine::WeakRef<engine::SceneObject> made_object = &model->Hand_left_trail_emitter()->Object();
  model->DestroyAllTrailEmitters();
  Frames(1);
  EXPECT_FALSE(made_object);

  // On the base, which carries no joint of its own but every bone.
  auto* configured = base->AddComponent<RecordingEmitter>();
  configured->body_part = BodyPart::LWrist;
  // The joint sits on the wrist and the emitter on the base, two bones above the wrist's parent
  // chain end, so its object is not the joint's own.
  configured->Anatomy_joint(wrist->GetComponent<AnatomyJoint>());
  model->trail_emitters = {configured};
  engine::WeakRef<RecordingEmitter> emitter = configured;
  engine::WeakRef<engine::SceneObject> base_object = base;
  engine::WeakRef<engine::SceneObject> wrist_bone = wrist;
  // Only the component may go. Destroying its object would take the base with all bones below it,
  // the wrist included.
  model->DestroyAllTrailEmitters();
  Frames(1);
  EXPECT_FALSE(emitter);
  EXPECT_TRUE(base_object);
  EXPECT_TRUE(wrist_bone);
}

TEST_F(ModelTest, SliderFrameIndexCountsOnlyWhileRecording) {
  Model* model = MakeSkater();
  // Not counted: the model is paused and the state passed in is not Recording. The two calls after
  // StartRecording bring the index from 0 to 2.
  model->IncreaseCurrentSliderFrameIndex(ModelAnimationState::Playing);
  EXPECT_EQ(model->Current_slider_frame_index(), 0);
  model->StartRecording(ModelAnimationState::Recording);
  EXPECT_TRUE(model->Is_recording());
  model->IncreaseCurrentSliderFrameIndex(ModelAnimationState::Recording);
  model->IncreaseCurrentSliderFrameIndex(ModelAnimationState::Recording);
  EXPECT_EQ(model->Current_slider_frame_index(), 2);
}

}  // namespace
}  // namespace orvant::velmora
