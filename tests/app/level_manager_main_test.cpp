#include "app/level_manager_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/main_level_links.h"
#include "app/main_level_parts.h"
#include "core/graphics_quality.h"
#include "core/settings_configuration.h"
#include "core/settings_control.h"
#include "core/settings_store.h"
#include "engine/core/scene_object.h"
#include "engine/core/state_animator.h"
#include "engine/core/world.h"
#include "engine/platform/audio.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "ui/canvas_fade.h"
#include "ui/overlay_builder.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;
using M = ScreenMode;
constexpr float kDt = 1.0f / 60.0f;

// Every layout it is given, and the player's icon updates.
class LayoutRecorder : public engine::Component,
                       public ScreenLayoutLink,
                       public ScreenLayoutMetricsLink,
                       public MainLevelPlayerLink {
 public:
  void ApplyScreenLayout(const ScreenLayout& layout) override { layouts.push_back(layout); }
  ScreenLayoutMetrics Screen_layout_metrics() const override { return metrics; }
  void UpdateUIScreenModeIcon() override { ++icon_updates; }
  void ActivatePlayer() override {}
  // Kept in the order of arrival: the last entry is the layout the player ended with, and earlier
  // ones show the steps of a transition.
  std::vector<ScreenLayout> layouts;
  // Handed to the manager whenever it asks, so a test turns the screen by changing this and then
  // calling one of the manager's layout methods.
  ScreenLayoutMetrics metrics;
  int icon_updates = 0;
};

GraphicsQuality Quality(GraphicsQualityLevel level, std::string profile, bool post, bool bloom) {
  GraphicsQuality record;
  record.Quality = level;
  // A minimum of zero means that no machine running the tests has too little memory for the level.
  record.Min_memory_in_megabytes = 0;
  record.Post_processing_profile = std::move(profile);
  record.Use_post_processing = post;
  record.Use_bloom_post_effect = bloom;
  return record;
}

// The three qualities differ on purpose: Low has no profile, Medium names one without using it,
// and High uses both post-processing and bloom. Bloom is allowed in the stadium alone, so a test
// can tell whether the quality or the environment turned it off.
SettingsConfiguration Levels() {
  SettingsConfiguration configuration;
  configuration.graphics_levels = {
      Quality(GraphicsQualityLevel::Low, "", false, false),
      Quality(GraphicsQualityLevel::Medium, "Medium Profile", false, false),
      Quality(GraphicsQualityLevel::High, "High Profile", true, true)};
  for (const EnvironmentLevel level :
       {EnvironmentLevel::Ice, EnvironmentLevel::Rink, EnvironmentLevel::Stadium}) {
    EnvironmentDetail detail;
    detail.Environment_level = level;
    detail.Min_memory_in_megabytes = 0;
    detail.Use_bloom = level == EnvironmentLevel::Stadium;
    configuration.environment_details.push_back(detail);
  }
  return configuration;
}

// The layouts come out of floating-point interpolation, so the values are compared with a small
// tolerance. The label in the trace tells the manager's layout from the player's when one loop
// checks both.
void ExpectLayout(const ScreenLayout& actual, const ScreenLayout& expected, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(actual.header, expected.header, 1e-5f);
  EXPECT_NEAR(actual.bars, expected.bars, 1e-5f);
  EXPECT_NEAR(actual.additional, expected.additional, 1e-5f);
  EXPECT_NEAR(actual.frames, expected.frames, 1e-5f);
  EXPECT_NEAR(actual.curtain, expected.curtain, 1e-5f);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual.viewport[i], expected.viewport[i], 1e-5f) << i;
}

// The process id and the test's name go into the directory name, so tests running side by side do
// not share a settings file. The store is created in the constructor, before Build adds the
// settings component, and a test may put cameras or canvases into the world between the two.
class LevelManagerMainTest : public ::testing::Test {
 protected:
  LevelManagerMainTest()
      : dir_(fs::temp_directory_path() /
             ("velmora_level_main_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    store_ = SettingsStore::Create(world_, dir_ / "settings.kv");
  }
  ~LevelManagerMainTest() override { fs::remove_all(dir_); }

  // The level as the main level makes it: the settings, the player's stand-in, then
  // the manager (inactive until `configure` has set its fields).
  void Build(const std::function<void(LevelManagerMain&)>& configure = {}) {
    settings_ = world_.CreateObject("Settings")->AddComponent<SettingsControl>(Levels());
    player_ = world_.CreateObject("Player")->AddComponent<LayoutRecorder>();
    player_->metrics.landscape = false;  // the player's portrait bars
    player_->metrics.frames_bar = 0.2f;
    engine::SceneObject* object = world_.CreateObject("Level Manager Main");
    object->SetActive(false);
    manager_ = object->AddComponent<LevelManagerMain>();
    if (configure) configure(*manager_);
    object->SetActive(true);
    // One frame lets the manager do its starting work, so a test finds the collapsed window's
    // layout in place right after Build.
    world_.Frame(kDt);
  }

  // Frames until no transition runs (at most a second).
  void Settle() {
    // The queue is watched along with the running animation, so the loop does not stop in a gap
    // between two queued changes. Sixty frames of a sixtieth of a second make up the limit.
    for (int i = 0;
         i < 60 && (manager_->Animation_in_progress() || manager_->Queued_screen_modes()); ++i) {
      world_.Frame(kDt);
    }
    ASSERT_FALSE(manager_->Animation_in_progress());
  }

  fs::path dir_;
  engine::World world_;
  SettingsStore* store_ = nullptr;
  SettingsControl* settings_ = nullptr;
  LayoutRecorder* player_ = nullptr;
  LevelManagerMain* manager_ = nullptr;
};

TEST(LevelManagerMainHashes, EveryListedPairHasItsOwnStateAndTheOthersNone) {
  using L = LevelManagerMain;
  struct Case {
    M from, to;
    std::string_view state;  // empty: no animation
  };
  // Fourteen pairs have a state. The half expanded and the expanded window share the collapsed
  // window's state on the way to the header, and the last five pairs have none.
  const Case cases[] = {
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
      {M::Half_expanded_window, M::Header, L::kCollapsedToHeader},
      {M::Expanded_window, M::Header, L::kCollapsedToHeader},
      {M::Half_expanded_window, M::Expanded_window, {}},
      {M::Expanded_window, M::Half_expanded_window, {}},
      {M::Collapsed_window, M::Collapsed_window, {}},
      {M::Header, M::Fullscreen, {}},
      {M::Fullscreen, M::Header, {}},
  };
  std::vector<int> distinct;
  for (const Case& c : cases) {
    const int hash = L::GetScreenAnimationHashCode(c.from, c.to);
    // Zero is the hash that stands for no animation, so a pair without a state must give exactly
    // that.
    EXPECT_EQ(hash, c.state.empty() ? 0 : L::StateNameHash(c.state))
        << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to);
    if (hash != 0 && std::find(distinct.begin(), distinct.end(), hash) == distinct.end())
      distinct.push_back(hash);
  }
  // Fourteen animated pairs, three of them sharing the state that leads to the header, leave
  // twelve different hashes.
  EXPECT_EQ(distinct.size(), 12u);
}

// The twelve transitions in a chain that visits each once: every one plays, ends at
// its target's layout (from the player's metrics), runs its callbacks once and
// updates the player's icon; the previous mode is the source.
TEST_F(LevelManagerMainTest, EachTransitionEndsAtItsTargetsLayout) {
  Build();
  ExpectLayout(manager_->Current_screen_layout(),
               ScreenLayoutFor(M::Collapsed_window, player_->metrics), "start");
  // Thirteen entries give twelve neighbouring pairs. The chain begins with the collapsed window
  // because that is the mode the level starts in, and two neighbours must be a pair that has an
  // animation, or the checks inside the loop would fail.
  const M chain[] = {M::Collapsed_window,     M::Expanded_window,  M::Fullscreen,
                     M::Half_expanded_window, M::Collapsed_window, M::Header,
                     M::Collapsed_window,     M::Fullscreen,       M::Collapsed_window,
                     M::Half_expanded_window, M::Fullscreen,       M::Expanded_window,
                     M::Collapsed_window};
  for (std::size_t i = 0; i + 1 < std::size(chain); ++i) {
    const M from = chain[i];
    const M to = chain[i + 1];
    SCOPED_TRACE(std::to_string(static_cast<int>(from)) + " -> " +
                 std::to_string(static_cast<int>(to)));
    int pre = 0;
    int post = 0;
    const int icons = player_->icon_updates;
    manager_->SetScreenMode(
        from, to, 1.0f, [&] { ++pre; }, [&] { ++post; });
    // The pre-callback has already run when SetScreenMode returns, whereas the current mode stays
    // the source until the transition ends. The final mode names the target in the meantime.
    EXPECT_EQ(pre, 1);
    EXPECT_TRUE(manager_->Animation_in_progress());
    EXPECT_EQ(manager_->Current_screen_mode(), from);
    EXPECT_EQ(manager_->Final_screen_mode(), to);
    // The animator reports its state by name, so the name is hashed before it is compared with the
    // state expected for the pair.
    EXPECT_EQ(LevelManagerMain::StateNameHash(manager_->Animator()->Current_state()),
              LevelManagerMain::GetScreenAnimationHashCode(from, to));
    Settle();
    EXPECT_EQ(post, 1);
    EXPECT_EQ(player_->icon_updates, icons + 1);
    EXPECT_EQ(manager_->Current_screen_mode(), to);
    EXPECT_EQ(manager_->Previous_screen_mode(), from);
    // Once the transition is over the animator is switched off, so it no longer writes to the
    // layout.
    EXPECT_FALSE(manager_->Animator()->Enabled());
    ExpectLayout(manager_->Current_screen_layout(), ScreenLayoutFor(to, player_->metrics),
                 "manager");
    ExpectLayout(player_->layouts.back(), ScreenLayoutFor(to, player_->metrics), "player");
  }
}

// Between the ends the layout moves smoothly: slow at the start, half way at half
// time, every value moving one way.
TEST_F(LevelManagerMainTest, TransitionIsEasedBetweenItsEnds) {
  Build();
  const ScreenLayout from = ScreenLayoutFor(M::Collapsed_window, player_->metrics);
  const ScreenLayout to = ScreenLayoutFor(M::Fullscreen, player_->metrics);
  manager_->SetScreenMode(M::Collapsed_window, M::Fullscreen);
  engine::StateAnimator* animator = manager_->Animator();
  const float length = LevelManagerMain::kTransitionSeconds;
  const auto progress = [&] {
    // Scales the header's way from source to target to the range 0 to 1. A header shrinking from
    // 0.10 to 0 would read 0.25 at a height of 0.075. The two modes must have different header
    // heights, or this would divide by zero.
    return (manager_->Current_screen_layout().header - from.header) / (to.header - from.header);
  };
  // The animator is advanced directly, so the checks fall on exact quarters of the transition
  // instead of on multiples of the frame time.
  animator->Advance(0.25f * length);
  const float quarter = progress();
  // A linear motion would stand at 0.25 here. The lower bound shows that the layout has begun to
  // move, the upper one that it started slowly; a curve such as 3t² - 2t³ would give about 0.16.
  EXPECT_GT(quarter, 0.02f);
  EXPECT_LT(quarter, 0.25f);  // eased in
  const float bars_quarter = manager_->Current_screen_layout().bars;
  EXPECT_LT(bars_quarter, from.bars);
  EXPECT_GT(bars_quarter, to.bars);
  animator->Advance(0.25f * length);
  EXPECT_NEAR(progress(), 0.5f, 0.01f);
  animator->Advance(0.25f * length);
  EXPECT_GT(progress(), 0.75f);  // eased out
  EXPECT_LT(progress(), 0.98f);
  EXPECT_TRUE(manager_->Animation_in_progress());
  // The player saw each of these steps.
  ASSERT_GE(player_->layouts.size(), 3u);
  const auto n = player_->layouts.size();
  EXPECT_GT(player_->layouts[n - 3].header, player_->layouts[n - 2].header);
  EXPECT_GT(player_->layouts[n - 2].header, player_->layouts[n - 1].header);
  // The transition lasts about its length at speed 1.
  int frames = 0;
  for (; frames < 60 && manager_->Animation_in_progress(); ++frames) world_.Frame(kDt);
  // Three quarters have been played by hand, so a quarter of the length remains. The three extra
  // frames allow for rounding and for the frame in which the end is noticed.
  EXPECT_LE(frames, static_cast<int>(0.25f * length / kDt) + 3);
}

TEST_F(LevelManagerMainTest, PairsWithoutAnimationPlayNothingAndRunNoCallback) {
  Build();
  int calls = 0;
  manager_->SetScreenMode(
      M::Collapsed_window, M::Collapsed_window, 1.0f, [&] { ++calls; }, [&] { ++calls; });
  EXPECT_FALSE(manager_->Animation_in_progress());
  // This pair names a source that the level is not in, to show what a change without an animation
  // leaves behind.
  manager_->SetScreenMode(
      M::Half_expanded_window, M::Expanded_window, 1.0f, [&] { ++calls; }, [&] { ++calls; });
  EXPECT_FALSE(manager_->Animation_in_progress());
  // The source named by the caller becomes the current mode even though nothing played; the layout
  // checked at the end is still that of the collapsed window.
  EXPECT_EQ(manager_->Current_screen_mode(), M::Half_expanded_window);
  // Half a second of frames, so a callback that was merely delayed would be caught too.
  for (int i = 0; i < 30; ++i) world_.Frame(kDt);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(player_->icon_updates, 0);
  ExpectLayout(manager_->Current_screen_layout(),
               ScreenLayoutFor(M::Collapsed_window, player_->metrics), "unchanged");
}

TEST_F(LevelManagerMainTest, LeavingTheExpandedWindowPlaysTheCollapsedWindowsStateToHeader) {
  Build();
  manager_->SetScreenMode(M::Collapsed_window, M::Expanded_window);
  Settle();
  manager_->SetScreenMode(M::Expanded_window, M::Header);
  // The pair has no state of its own. The borrowed state decides the animation, not the
  // bookkeeping: the previous mode checked below is still the expanded window.
  EXPECT_EQ(manager_->Animator()->Current_state(), LevelManagerMain::kCollapsedToHeader);
  Settle();
  EXPECT_EQ(manager_->Current_screen_mode(), M::Header);
  EXPECT_EQ(manager_->Previous_screen_mode(), M::Expanded_window);
  // From the expanded window's layout, not a jump to the collapsed one first.
  ExpectLayout(manager_->Current_screen_layout(), ScreenLayoutFor(M::Header, player_->metrics),
               "header");
}

TEST_F(LevelManagerMainTest, FullscreenRemembersTheWindowItCameFrom) {
  Build();
  manager_->SetScreenMode(M::Collapsed_window, M::Fullscreen);
  Settle();
  EXPECT_EQ(manager_->Current_screen_mode(), M::Fullscreen);
  // The collapsed window stays on record as the mode that was left, so the way back out of
  // fullscreen is known.
  EXPECT_EQ(manager_->Previous_screen_mode(), M::Collapsed_window);
}

// Asked for while one runs, changes wait in order and start as the running one
// ends, each with its own callbacks; a queued change that named the mode the
// caller believed in starts from the mode actually reached.
TEST_F(LevelManagerMainTest, ChangesAskedForDuringATransitionAreQueuedInOrder) {
  Build();
  std::vector<std::string> calls;
  manager_->SetScreenMode(
      M::Collapsed_window, M::Fullscreen, 1.0f, [&] { calls.push_back("pre full"); },
      [&] { calls.push_back("post full"); });
  // Puts the first transition under way, so the two requests that follow have to wait.
  world_.Frame(kDt);
  manager_->SetScreenMode(
      M::Fullscreen, M::Collapsed_window, 1.0f, [&] { calls.push_back("pre back"); },
      [&] { calls.push_back("post back"); });
  // Names the expanded window as its source, but by the time its turn comes the change before it
  // has reached the collapsed window. It therefore starts from there, and that is the previous
  // mode expected at the end.
  manager_->SetScreenMode(
      M::Expanded_window, M::Header, 1.0f, [&] { calls.push_back("pre leave"); },
      [&] { calls.push_back("post leave"); });
  // Counts the waiting changes without the running one.
  EXPECT_EQ(manager_->Queued_screen_modes(), 2u);
  EXPECT_EQ(manager_->Final_screen_mode(), M::Fullscreen);  // the running one is untouched
  EXPECT_EQ(calls, std::vector<std::string>{"pre full"});
  Settle();
  // A queued change runs its pre-callback when it starts, not when it is asked for, and the
  // post-callback of the transition before it comes first.
  EXPECT_EQ(calls, (std::vector<std::string>{"pre full", "post full", "pre back", "post back",
                                             "pre leave", "post leave"}));
  EXPECT_EQ(manager_->Current_screen_mode(), M::Header);
  EXPECT_EQ(manager_->Previous_screen_mode(), M::Collapsed_window);
  EXPECT_EQ(player_->icon_updates, 3);
  ExpectLayout(manager_->Current_screen_layout(), ScreenLayoutFor(M::Header, player_->metrics),
               "left the player");
}

// A change asked for by a post-callback waits behind the changes queued before it.
TEST_F(LevelManagerMainTest, ChangeFromAPostCallbackKeepsItsTurn) {
  Build();
  // When this callback runs, the change to the collapsed window is already queued, so the one to
  // the header goes behind it. Had it been started first, the collapsed window would be the last
  // mode reached instead of the header.
  manager_->SetScreenMode(M::Collapsed_window, M::Expanded_window, 1.0f, {},
                          [this] { manager_->SetScreenMode(M::Collapsed_window, M::Header); });
  manager_->SetScreenMode(M::Expanded_window, M::Collapsed_window);
  Settle();
  EXPECT_EQ(manager_->Current_screen_mode(), M::Header);
  EXPECT_EQ(manager_->Previous_screen_mode(), M::Collapsed_window);
  // One update per finished transition: to the expanded window, back to the collapsed one, and on
  // to the header.
  EXPECT_EQ(player_->icon_updates, 3);
}

// A turned screen takes the layout of the same mode for the new bars.
TEST_F(LevelManagerMainTest, NewOrientationLaysTheCurrentModeOutAgain) {
  Build();
  manager_->SetScreenMode(M::Collapsed_window, M::Expanded_window);
  Settle();
  // The metrics change before the layout call, because the manager works the layout out from what
  // the player reports at that time.
  player_->metrics.landscape = true;
  manager_->ApplyHorizontalLayout(true, true);
  ExpectLayout(player_->layouts.back(), ScreenLayoutFor(M::Expanded_window, player_->metrics),
               "landscape");
  // During a transition it ends at the new orientation's target.
  manager_->SetScreenMode(M::Expanded_window, M::Fullscreen);
  world_.Frame(kDt);
  // The portrait bars arrive one frame into the transition, so a target worked out once at its
  // start would end in the landscape layout.
  player_->metrics.landscape = false;
  manager_->ApplyVerticalLayout(true, true);
  Settle();
  ExpectLayout(player_->layouts.back(), ScreenLayoutFor(M::Fullscreen, player_->metrics),
               "portrait");
}

TEST_F(LevelManagerMainTest, SpeedHundredEndsAlmostAtOnce) {
  Build();
  manager_->SetScreenMode(M::Collapsed_window, M::Half_expanded_window, 100.0f);
  EXPECT_EQ(manager_->Animator()->Speed(), 100.0f);
  // Three frames are a twentieth of a second, which at speed 100 covers five seconds of animation,
  // far more than a transition takes.
  for (int i = 0; i < 3; ++i) world_.Frame(kDt);
  EXPECT_FALSE(manager_->Animation_in_progress());
  EXPECT_EQ(manager_->Current_screen_mode(), M::Half_expanded_window);
}

// The search is skipped when both levels are found in the store; one of them is not enough. The
// cases use worlds of their own, because the decision falls at the start of a level and depends on
// what was stored before it.
TEST_F(LevelManagerMainTest, AutomaticSearchRunsUnlessBothLevelsAreStored) {
  struct Case {
    bool graphics, environment, search;
  };
  for (const Case c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, true},
                       Case{true, true, false}}) {
    SCOPED_TRACE(std::to_string(c.graphics) + std::to_string(c.environment));
    engine::World world;
    SettingsStore* store = SettingsStore::Create(world, dir_ / "search.kv");
    // The cases share one file, so a level stored by an earlier case would otherwise still count
    // in the next.
    store->DeleteAll();
    // Zero is a real stored level, read back as Low below, and must not be taken for a missing
    // key. The 1 stored for the environment reads back as the rink.
    if (c.graphics) store->SetInt("VELMORA_Graphics", 0);
    if (c.environment) store->SetInt("VELMORA_Environment", 1);
    world.CreateObject("Settings")->AddComponent<SettingsControl>(Levels());
    auto* manager = world.CreateObject("Level Manager Main")->AddComponent<LevelManagerMain>();
    world.Frame(kDt);
    EXPECT_EQ(manager->Starting_visualization().Is_running(), c.search);
    // Stored levels stand; the search may change both.
    if (!c.search) {
      EXPECT_EQ(SettingsControl::Instance(world)->Graphics_quality(), GraphicsQualityLevel::Low);
      EXPECT_EQ(SettingsControl::Instance(world)->Environment_level(), EnvironmentLevel::Rink);
    }
  }
}

// A missing key and a stored 0 both mean that the tutorial is still to come, while a stored 1
// turns it off. When the level does not use the tutorial at start, the decision says so.
TEST_F(LevelManagerMainTest, TutorialDecisionFollowsTheStoredKey) {
  struct Case {
    bool use;
    std::optional<int> stored;
    TutorialStartDecision decision;
  };
  const Case cases[] = {
      {true, std::nullopt, TutorialStartDecision::Activated},
      {true, 0, TutorialStartDecision::Activated},
      {true, 1, TutorialStartDecision::Deactivated},
      {false, std::nullopt, TutorialStartDecision::Not_used},
  };
  for (const Case& c : cases) {
    engine::World world;
    SettingsStore* store = SettingsStore::Create(world, dir_ / "tutorial.kv");
    store->DeleteAll();
    // An empty optional leaves the key out of the store altogether, which is a different case from
    // storing 0.
    if (c.stored) store->SetInt(LevelManagerMain::kDefaultTutorialKey, *c.stored);
    engine::SceneObject* object = world.CreateObject("Level Manager Main");
    object->SetActive(false);
    auto* manager = object->AddComponent<LevelManagerMain>();
    manager->use_tutorial_on_start = c.use;
    object->SetActive(true);
    // Activation alone decides nothing; the decision falls in the frame that follows.
    EXPECT_EQ(manager->Tutorial_on_start(), TutorialStartDecision::Undecided);
    world.Frame(kDt);
    EXPECT_EQ(manager->Tutorial_on_start(), c.decision) << c.use << " " << c.stored.value_or(-1);
  }
}

// The quality's profile; on only when the quality uses post-processing and its
// camera is on; bloom when the quality uses it and the environment allows it.
TEST_F(LevelManagerMainTest, PostProcessingFollowsTheQualityAndItsCamera) {
  engine::SceneObject* camera_object = world_.CreateObject("Main Camera");
  auto* camera = camera_object->AddComponent<engine::render::Camera>();
  auto* post = camera_object->AddComponent<CameraPostProcessing>();
  // The component has to exist before Build, since the weak link to it is set while the manager is
  // still inactive.
  Build([post](LevelManagerMain& m) { m.post_processing = post->Weak<CameraPostProcessing>(); });
  struct Case {
    GraphicsQualityLevel quality;
    EnvironmentLevel environment;
    bool camera_on;
    bool enabled, bloom;
    const char* profile;
  };
  using Q = GraphicsQualityLevel;
  using E = EnvironmentLevel;
  const Case cases[] = {
      {Q::Low, E::Stadium, true, false, false, ""},                   // no profile
      {Q::Medium, E::Stadium, true, false, false, "Medium Profile"},  // profile, not used
      {Q::High, E::Rink, true, true, false, "High Profile"},          // the rink allows no bloom
      {Q::High, E::Stadium, true, true, true, "High Profile"},
      {Q::High, E::Stadium, false, false, true, "High Profile"},  // its camera is off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.profile) + " " + std::to_string(static_cast<int>(c.environment)));
    camera->SetEnabled(c.camera_on);
    // Starts from the opposite of the expected value, so a match shows that the manager really
    // wrote it.
    post->bloom_enabled = !c.bloom;
    // Set ahead of the quality, as the camera's state is, so that the visualization applied by the
    // next line already sees both.
    settings_->Environment_level(c.environment);
    settings_->Graphics_quality(c.quality);  // applies the visualization
    EXPECT_EQ(post->Enabled(), c.enabled);
    EXPECT_EQ(post->profile, c.profile);
    // Bloom is compared only where post-processing is on, so the value listed for the case with
    // its camera off is not checked.
    if (c.enabled) {
      EXPECT_EQ(post->bloom_enabled, c.bloom);
    }
  }
}

TEST_F(LevelManagerMainTest, FadeTakesTheThemeStyleColourKeepingItsOpacity) {
  modules::generic::CanvasFade* fade = BuildFadeCanvas(world_, false);
  engine::ui::Image* image = fade->Fade_image();
  ASSERT_NE(image, nullptr);
  // The opacity differs from the 1.0 of both styles, so copying a style's colour whole would show
  // up in the last check.
  image->Color(engine::Vec4(0.0f, 0.0f, 0.0f, 0.4f));
  Build([](LevelManagerMain& m) {
    // The background style is deliberately not the first entry: a fade that simply took the first
    // would turn red, with 1.0 where 0.1 is expected.
    m.theme_styles = {{"Accent", engine::Vec4(1.0f, 0.0f, 0.0f, 1.0f)},
                      {"Background", engine::Vec4(0.1f, 0.2f, 0.3f, 1.0f)}};
  });
  for (int i = 0; i < 3; ++i) world_.Frame(kDt);
  EXPECT_NEAR(image->Color().r, 0.1f, 1e-6f);
  EXPECT_NEAR(image->Color().b, 0.3f, 1e-6f);
  EXPECT_NEAR(image->Color().a, 0.4f, 1e-6f);
}

// Both cameras draw the same rectangle all through a transition.
TEST_F(LevelManagerMainTest, CamerasFollowTheViewportTogether) {
  engine::SceneObject* object = world_.CreateObject("Main Camera");
  auto* main_camera = object->AddComponent<engine::render::Camera>();
  engine::SceneObject* anatomy_object = world_.CreateObject("Anatomy Camera", object);
  auto* anatomy_camera = anatomy_object->AddComponent<engine::render::Camera>();
  anatomy_object->SetActive(false);  // the anatomy is hidden, its viewport still follows
  auto* follower = object->AddComponent<CameraViewportFollower>();
  // The follower holds weak links to both cameras, so they are set here before the first frame
  // runs.
  follower->main_camera = main_camera->Weak<engine::render::Camera>();
  follower->anatomy_camera = anatomy_camera->Weak<engine::render::Camera>();
  Build();
  manager_->SetScreenMode(M::Collapsed_window, M::Expanded_window);
  for (int i = 0; i < 6; ++i) {
    world_.Frame(kDt);
    // Compared exactly, without a tolerance: the cameras must hold the very rectangle of the
    // current layout, not one worked out separately.
    EXPECT_EQ(main_camera->Viewport_rect(), manager_->Current_screen_layout().viewport);
    EXPECT_EQ(anatomy_camera->Viewport_rect(), main_camera->Viewport_rect());
  }
  Settle();
  EXPECT_EQ(anatomy_camera->Viewport_rect(),
            ScreenLayoutFor(M::Expanded_window, player_->metrics).viewport);
}

TEST(ScreenLayout, ViewportShrinksAsTheWindowGrowsAndFillsTheScreenInFullscreen) {
  for (const bool landscape : {true, false}) {
    ScreenLayoutMetrics metrics;
    metrics.landscape = landscape;
    // Takes the viewport as x, y, width and height in fractions of the screen, and checks on the
    // way that it stays on the screen. The small slack applies to the two sums, which may round
    // slightly above 1.
    const auto area = [&](M mode) {
      const engine::Vec4 v = ScreenLayoutFor(mode, metrics).viewport;
      EXPECT_GE(v.x, 0.0f);
      EXPECT_GE(v.y, 0.0f);
      EXPECT_LE(v.x + v.z, 1.0f + 1e-6f);
      EXPECT_LE(v.y + v.w, 1.0f + 1e-6f);
      return v.z * v.w;
    };
    EXPECT_FLOAT_EQ(area(M::Fullscreen), 1.0f);
    // Together these checks give a strict order of view sizes from the header mode down to the
    // expanded window, in both orientations.
    EXPECT_GT(area(M::Header), area(M::Collapsed_window));
    EXPECT_GT(area(M::Collapsed_window), area(M::Half_expanded_window));
    EXPECT_GT(area(M::Half_expanded_window), area(M::Expanded_window));
    // The view stays under the header.
    const engine::Vec4 v = ScreenLayoutFor(M::Expanded_window, metrics).viewport;
    // The top edge of the view is its lower edge plus its height. A header of 0.1 would put it at
    // 0.9, so the view touches the header without running under it.
    EXPECT_NEAR(v.y + v.w, 1.0f - metrics.header, 1e-6f);
  }
}

TEST_F(LevelManagerMainTest, AudioClipPlaysOnceAndAnEmptyClipNotAtAll) {
  Build([this](LevelManagerMain& m) {
    // The source is created while the manager is still inactive, so the link is already there when
    // the level starts.
    auto* source = world_.CreateObject("Audio")->AddComponent<LevelAudioSource>();
    source->driver = "dummy";
    m.audio_source = source->Weak<LevelAudioSource>();
  });
  manager_->PlayAudioClip(engine::platform::AudioClip{});
  EXPECT_EQ(manager_->Audio_source()->Clips_played(), 0);
  // A clip with 960 samples counts as one playback, while the empty clip before it left the
  // counter at zero.
  manager_->PlayAudioClip(engine::platform::AudioClip::FromSamples(std::vector<float>(960, 0.1f)));
  EXPECT_EQ(manager_->Audio_source()->Clips_played(), 1);
}

}  // namespace
}  // namespace orvant::velmora
