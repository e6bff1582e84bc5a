/*
 * Checks when StateAnimator fires clip events and how it advances and applies its clips. The
 * fixture supplies a clip that writes `alpha` and logs its events in `fired`, so tests compare
 * these two after moving time. The event tests call Advance directly, while the playback tests run
 * whole world frames to cover speed, time scale and the order of stages.
 */
#include "engine/core/state_animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/diagnostics.h"
#include "engine/core/world.h"

namespace velmora::engine {
namespace {

// The members are initialized from top to bottom, each using the one before. Clips from Fade point
// at `alpha` and `fired`, so they are valid only as long as the fixture.
struct AnimatorFixture : ::testing::Test {
  World world;
  SceneObject* object = world.CreateObject("animated");
  StateAnimator* animator = object->AddComponent<StateAnimator>();
  // Starts outside the clip's range of 0 to 1, so a pose that was never applied can be told from
  // one at the start.
  float alpha = -1.0f;
  std::vector<std::string> fired;

  // One-second clip fading `alpha` 0 -> 1, with events at 0, 0.5 and 1.
  AnimatorClip Fade(const char* name, bool loop) {
    AnimatorClip clip;
    clip.name = name;
    clip.length = 1.0f;
    clip.loop = loop;
    clip.AnimateFloat(&alpha, Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f));
    for (float t : {0.0f, 0.5f, 1.0f}) {
      // Events are logged as ten times their time: 0.5 is "5" and 1 is "10".
      clip.AddEvent(t, [this, t] { fired.push_back(std::to_string(static_cast<int>(t * 10))); });
    }
    return clip;
  }
};

using StateAnimatorEvents = AnimatorFixture;

TEST_F(StateAnimatorEvents, FireOnlyWhenPlaybackCrossesThem) {
  animator->AddState(Fade("fade", false));
  // The rule behind the table: a step fires the events from its starting point up to, but not
  // including, the point it reaches. The clip's end is the exception and fires on arrival, since
  // playback cannot move past it.
  struct Case {
    float start;
    std::vector<float> steps;  // seconds per Advance
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {0.0f, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {"0", "5", "10"}},  // each once, end included
      {0.0f, {0.5f}, {"0"}},              // stops exactly on 0.5: not yet crossed
      {0.0f, {0.5f, 0.0f}, {"0"}},        // a step that does not move fires nothing
      {0.0f, {0.5f, 0.01f}, {"0", "5"}},  // ... one that moves on does
      {0.5f, {0.1f}, {"5"}},              // starting exactly at an event fires it
      {0.51f, {0.1f}, {}},                // starting just after skips it
      {0.6f, {5.0f}, {"10"}},             // seeking over 0 and 0.5 fires neither
      {1.0f, {0.5f}, {}},                 // already at the end
      {0.0f, {3.0f}, {"0", "5", "10"}},   // one long step: in order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", " << c.steps.size() << " steps");
    fired.clear();
    // Starts the same state again for each case, so no position carries over from the case before.
    ASSERT_TRUE(animator->Play("fade", c.start));
    for (float s : c.steps) animator->Advance(s);
    EXPECT_EQ(fired, c.expected);
  }
}

TEST_F(StateAnimatorEvents, LoopingClipsFireEveryPass) {
  animator->AddState(Fade("pulse", true));
  animator->Play("pulse", 0.0f);
  animator->Advance(0.75f);
  EXPECT_EQ(fired, (std::vector<std::string>{"0", "5"}));
  animator->Advance(0.5f);  // 0.75 -> 1.25 passes the end and the next start
  EXPECT_EQ(fired, (std::vector<std::string>{"0", "5", "10", "0"}));
  // The normalized time keeps counting across passes, while the curve is sampled at the fraction,
  // 0.25.
  EXPECT_NEAR(animator->Normalized_time(), 1.25f, 1e-6f);
  EXPECT_NEAR(alpha, 0.25f, 1e-5f);
  EXPECT_TRUE(animator->Is_playing());
}

TEST_F(StateAnimatorEvents, ACallbackPlayingAnotherStateDropsTheRest) {
  AnimatorClip first = Fade("first", false);
  // Inserted at index 1 to keep the events in order of time, between those at 0 and 0.5.
  first.events.insert(first.events.begin() + 1, {0.3f, [this] { animator->Play("second"); }});
  animator->AddState(std::move(first));
  AnimatorClip second;
  second.name = "second";
  animator->AddState(std::move(second));
  animator->Play("first");
  // One step long enough to cross all of the first clip's events. The callback at 0.3 switches
  // state, so those at 0.5 and 1 must not fire.
  animator->Advance(2.0f);
  EXPECT_EQ(fired, (std::vector<std::string>{"0"}));
  EXPECT_EQ(animator->Current_state(), "second");
  EXPECT_EQ(animator->Normalized_time(), 0.0f);
}

using StateAnimatorPlayback = AnimatorFixture;

TEST_F(StateAnimatorPlayback, PlaysOnTheAnimationStageWithSpeedAndTimeScale) {
  SceneObject* panel = world.CreateObject("panel");
  // Only the length and the curve are stretched to 2 s; the events stay at 0, 0.5 and 1 s.
  AnimatorClip show = Fade("show", false);
  show.length = 2.0f;
  show.floats[0].curve = Curve::Linear(0.0f, 0.0f, 2.0f, 1.0f);
  // Rises from 0 to 1 within the first second and holds 1 afterwards, so the panel starts inactive
  // and is active at 1.5 s.
  show.AnimateActive(panel, Curve({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}}));
  animator->AddState(std::move(show));

  float late_alpha = -1.0f;
  class LateReader : public Component {
   public:
    float* source = nullptr;
    float* seen = nullptr;
    void OnLateUpdate() override { *seen = *source; }
  };
  // Copies `alpha` during OnLateUpdate; had the animator run later in the frame, the copy would
  // lag behind.
  auto* reader = object->AddComponent<LateReader>();
  reader->source = &alpha;
  reader->seen = &late_alpha;

  EXPECT_TRUE(animator->Play("show"));
  EXPECT_EQ(alpha, 0.0f);  // the pose at the start applies at once
  EXPECT_FALSE(panel->Active_self());
  world.Frame(0.5f);
  EXPECT_NEAR(alpha, 0.25f, 1e-5f);
  EXPECT_EQ(late_alpha, alpha);  // evaluated before OnLateUpdate
  EXPECT_NEAR(animator->Normalized_time(), 0.25f, 1e-6f);
  // From 0.5 s, half a second at double speed leads to 1.5 s of 2, hence 0.75.
  animator->Speed(2.0f);
  world.Frame(0.5f);
  EXPECT_NEAR(alpha, 0.75f, 1e-5f);
  EXPECT_TRUE(panel->Active_self());  // active curve passed 0.5 at 1 s

  world.Time().Time_scale(0.0f);
  world.Frame(0.5f);
  EXPECT_NEAR(alpha, 0.75f, 1e-5f);  // scaled clock stopped
  animator->Unscaled_time(true);
  // The real clock still runs, so the step goes from 1.5 s towards 2.5 s and stops at the clip's
  // end.
  world.Frame(0.5f);
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_FALSE(animator->Is_playing());
  EXPECT_EQ(fired, (std::vector<std::string>{"0", "5", "10"}));
}

TEST_F(StateAnimatorPlayback, UnknownStatesAreWarningsAndChangeNothing) {
  CaptureSink sink;
  animator->AddState(Fade("fade", false));
  // Play applies the pose at its start time, so `alpha` is 0.5 from here on.
  animator->Play("fade", 0.5f);
  EXPECT_FALSE(animator->Play("missing"));
  EXPECT_TRUE(sink.Contains(Severity::Warning, "missing"));
  EXPECT_EQ(animator->Current_state(), "fade");
  EXPECT_EQ(animator->Normalized_time(), 0.5f);
  animator->Stop();
  EXPECT_EQ(animator->Current_state(), "");
  // A full second would carry a running clip to its end, so an unchanged `alpha` shows that Stop
  // took effect.
  world.Frame(1.0f);
  EXPECT_EQ(alpha, 0.5f);  // stopped: the pose stays
}

}  // namespace
}  // namespace velmora::engine
