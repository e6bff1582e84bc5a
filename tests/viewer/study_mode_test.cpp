// Study mode: the study control's states and holds, the sequence file's reader,
// and the player entering and leaving study (what it saves, hides, routes and
// restores), on the null renderer at a fixed frame time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/assets_instantiate_control.h"
#include "content/assets_manager.h"
#include "core/model_figure_skater_details.h"
#include "engine/animation/sequencer.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/bundle/instantiate.h"
#include "engine/core/diagnostics.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "model/model_adaptive.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "tests/viewer/study_test_glb.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"
#include "tools/studio/study_bundle.h"
#include "tools/studio/study_sequence.h"
#include "ui/action_back_control.h"
#include "ui/multi_action.h"
#include "viewer/canvas_animations.h"
#include "viewer/player_screen_builder.h"
#include "viewer/player_time_slider.h"
#include "viewer/study_control.h"
#include "viewer/study_sequence.h"
#include "viewer/study_timeline.h"

namespace orvant::velmora {
namespace {

namespace bundle = ::velmora::engine::bundle;
namespace studio = ::velmora::studio;
namespace eui = ::velmora::engine::ui;
using modules::generic::SystemLanguage;
using study_test::Value;
using Speed = CanvasAnimations::SpeedState;
using Visibility = CanvasAnimations::VisibilityState;

// An exact binary fraction: times add up without rounding.
constexpr float kFrame = 1.0f / 64.0f;

// Owns a loaded file together with its default template. The template pointer is borrowed from the
// file, so the two travel as one value; moving the struct moves only the owning pointer and leaves
// the file at its address.
struct LoadedStudy {
  std::unique_ptr<bundle::BundleFile> file;
  const bundle::Template* source = nullptr;
};

// Loads bytes held in memory and reports a failure without ending the test, since a function that
// returns a value cannot use ASSERT. On failure both members stay null, so callers test `source`
// before they use it.
LoadedStudy Load(const std::vector<std::uint8_t>& bytes) {
  LoadedStudy loaded;
  bundle::BundleLoadResult result = bundle::BundleLoader::LoadBytes(bytes);
  EXPECT_TRUE(result.Ok()) << result.error;
  if (!result.Ok()) return loaded;
  loaded.file = std::move(result.file);
  loaded.source = loaded.file->Default_template();
  return loaded;
}

// A World with the render and UI systems and a study control, and a tiny
// sequence read under it.
class StudyWorld : public ::testing::Test {
 protected:
  // The base fixture has no StudyControl yet: tests that need one call MakeControl, so the file
  // reader can also be tested without it.
  StudyWorld() : scope_(world_) {
    world_.Input().window_size = engine::IVec2(1280, 720);
    engine::SceneObject* systems = world_.CreateObject("Systems");
    systems->AddComponent<engine::render::RenderSystem>(renderer_);
    systems->AddComponent<eui::UiSystem>();
  }

  StudyControl* MakeControl() {
    auto* control = world_.CreateObject("Study Control")->AddComponent<StudyControl>();
    // The control starts disabled. The test of a sequence without length relies on this when it
    // expects a refused sequence to leave the control disabled.
    control->SetEnabled(false);
    return control;
  }

  // The sequence instantiated under `parent` and read; null when refused.
  StudyTimeline* Read(std::map<std::string, Value> extras, engine::SceneObject* parent = nullptr,
                      double clip_length = 4.0, SystemLanguage language = SystemLanguage::English) {
    // Each call replaces the file, the root and the error of the call before, so a loop over cases
    // sees only its latest result. If the bytes do not load, the method returns before it touches
    // `root_` and `error_`, which then still hold older values.
    study_ = Load(study_test::TinyStudyGlb(std::move(extras), clip_length));
    if (study_.source == nullptr) return nullptr;
    root_ = bundle::Instantiate(*study_.source, world_, parent, renderer_);
    const StudySequenceResult result = BuildStudyTimeline(*root_, *study_.source, language);
    // Kept in the fixture because callers get only the timeline pointer; when that is null, the
    // tests print or search this text to learn the reason.
    error_ = result.error;
    return result.timeline;
  }

  // The tests expect about 1.0 here, so the fallback of -1 makes a missing "Hips" object fail the
  // comparison and not pass as a skater standing at the start.
  float HipsX() const {
    engine::SceneObject* hips = world_.FindObject("Hips", true);
    return hips ? hips->Transform().Local_position().x : -1.0f;
  }

  // Advances the world by count/64 seconds: 64 frames are one second, 16 are a quarter, 8 are
  // 0.125 s. The exact times expected in the tests are worked out from this.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world_.Frame(kFrame);
  }

  // Members are built in this order and destroyed in reverse. The log and the renderer come before
  // the world, so both exist when the constructor adds the systems and both outlive the world that
  // was given the renderer.
  engine::CaptureSink log_;
  engine::render::NullRenderer renderer_;
  engine::World world_;
  // Must be declared after `world_`: it is built from the world and has to end before the world
  // does.
  engine::World::Scope scope_;
  LoadedStudy study_;
  engine::SceneObject* root_ = nullptr;
  std::string error_;
};

// --- the study control ---

TEST_F(StudyWorld, PausedSequenceHoldsWhileItsPlayerKeepsRunning) {
  StudyControl* control = MakeControl();
  StudyTimeline* timeline = Read(study_test::StudyExtras(), &control->Object());
  ASSERT_NE(timeline, nullptr) << error_;
  // The two null arguments are the start and end callbacks; a sequence may be played without
  // either.
  ASSERT_TRUE(control->InitializeTimeline(timeline, nullptr, nullptr));
  EXPECT_FLOAT_EQ(control->Total_time(), 4.0f);
  control->PlayTimeline();
  Frames(64);  // one second
  EXPECT_TRUE(control->Is_playing());
  EXPECT_NEAR(control->Real_time(), 1.0f, 1e-4f);
  control->PauseTimeline();
  // Something plays the sequence's player on: the control holds it all the same.
  timeline->Study_director()->Play();
  // Half a second passes with the director playing again. Without the hold its time would have
  // moved from 1.0 to about 1.5 s.
  Frames(32);
  EXPECT_TRUE(control->Is_paused());
  EXPECT_TRUE(timeline->Study_director()->Is_playing());
  EXPECT_NEAR(control->Real_time(), 1.0f, 1e-4f);
  EXPECT_NEAR(timeline->Study_director()->Time(), 1.0f, 1e-4f);
  // The file's +x is the scene's +x (only z is mirrored): one metre a second.
  EXPECT_NEAR(HipsX(), 1.0f, 1e-3f) << "the picture shows the paused time";
}

TEST_F(StudyWorld, PlayAfterTheEndRestartsFromTheStart) {
  StudyControl* control = MakeControl();
  StudyTimeline* timeline = Read(study_test::StudyExtras(1.0), &control->Object(), 1.0);
  ASSERT_NE(timeline, nullptr) << error_;
  int ends = 0;
  int starts = 0;
  ASSERT_TRUE(control->InitializeTimeline(
      timeline, [&starts] { ++starts; },
      [&ends, control] {
        ++ends;
        control->PauseTimeline();
      }));
  control->PlayTimeline();
  // 80 frames are 1.25 s for a sequence of 1 s, so 16 frames run after the end. They show that the
  // end callback does not repeat and that the time stays clamped at 1.0.
  Frames(80);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(ends, 1) << "the end is told once, not every held frame";
  EXPECT_TRUE(timeline->End_of_timeline_reached());
  EXPECT_FLOAT_EQ(control->Real_time(), 1.0f);
  EXPECT_NEAR(HipsX(), 1.0f, 1e-3f) << "the last frame holds, not the first";
  control->PlayTimeline();
  Frames(16);
  // 16 frames after the restart give 0.25 s, counted from zero. The restart also runs the start
  // callback a second time and clears the end flag, as the next two checks require.
  EXPECT_NEAR(control->Real_time(), 0.25f, 1e-4f);
  EXPECT_EQ(starts, 2);
  EXPECT_FALSE(timeline->End_of_timeline_reached());
}

TEST_F(StudyWorld, SeekingBackFromTheEndPlaysOnFromThere) {
  StudyControl* control = MakeControl();
  StudyTimeline* timeline = Read(study_test::StudyExtras(1.0), &control->Object(), 1.0);
  ASSERT_NE(timeline, nullptr) << error_;
  ASSERT_TRUE(
      control->InitializeTimeline(timeline, nullptr, [control] { control->PauseTimeline(); }));
  control->PlayTimeline();
  Frames(80);
  ASSERT_TRUE(timeline->End_of_timeline_reached());
  // The seek asks for the paused state, so the two frames that follow must not move the time away
  // from 0.5 s.
  control->GoToTimelineRealTime(0.5f, ModelAnimationState::Paused);
  Frames(2);
  control->PlayTimeline();
  Frames(8);
  // 0.5 s plus 8 frames of 1/64 s is 0.625 s. If the seek had left the end flag set, play would
  // restart from zero and the time would be 0.125 s.
  EXPECT_NEAR(control->Real_time(), 0.625f, 1e-4f);
}

// With no sequence initialized, seek, play and speed must be ignored altogether: the state stays
// at its initial value and the speed at 1.0, so nothing is stored up for a sequence that is opened
// later.
TEST_F(StudyWorld, OperationsWithoutASequenceChangeNothing) {
  StudyControl* control = MakeControl();
  control->GoToTimelineRealTime(2.0f, ModelAnimationState::Tracing_by_linear_slider);
  control->PlayTimeline();
  control->SetTimelineSpeed(0.5f);
  EXPECT_EQ(control->Current_timeline_state(), ModelAnimationState::Initialzing);
  EXPECT_FLOAT_EQ(control->Current_speed(), 1.0f);
  EXPECT_FALSE(control->Has_active_timeline());
}

TEST_F(StudyWorld, SequenceWithoutLengthIsRefusedNotDividedBy) {
  StudyControl* control = MakeControl();
  engine::SceneObject* object = world_.CreateObject("Empty Sequence", &control->Object());
  auto* timeline = object->AddComponent<StudyTimeline>();
  // A sequencer with nothing added to it has no length, which is the condition InitializeTimeline
  // has to refuse.
  timeline->study_director = object->AddComponent<::velmora::engine::animation::Sequencer>();
  EXPECT_FALSE(control->InitializeTimeline(timeline, nullptr, nullptr));
  EXPECT_FALSE(control->Has_active_timeline());
  EXPECT_FALSE(control->Enabled());
  EXPECT_TRUE(log_.Contains(engine::Severity::Error, StudyControl::kNoLengthText));
  // The normalized time is a position relative to the length; with a length of zero a plain
  // division would give NaN or infinity, which would spread to whatever reads it.
  EXPECT_TRUE(std::isfinite(control->Normalized_time()));
}

TEST_F(StudyWorld, FindsALevelSequenceByItsElementActiveOrNot) {
  StudyControl* control = MakeControl();
  StudyTimeline* timeline = Read(study_test::StudyExtras(), &control->Object());
  ASSERT_NE(timeline, nullptr) << error_;
  // Sequences of the level wait inactive until study is entered, so the search has to find
  // inactive objects too.
  timeline->Object().SetActive(false);
  ModelElement lutz;
  lutz.Avatar_type = AvatarType::Dummy;
  lutz.Action = FigureSkatingAction::Lutz;
  lutz.Feature = FigureSkatingFeature::Jump_1_Turn;
  lutz.Option = FigureSkatingOption::Study;
  EXPECT_EQ(control->GetStudyTimeline(lutz), timeline);
  ModelElement flip = lutz;
  // Only the action differs from the element that was found, so the null result shows that the
  // action takes part in the match.
  flip.Action = FigureSkatingAction::Flip;
  EXPECT_EQ(control->GetStudyTimeline(flip), nullptr);
}

// --- the sequence file ---

TEST_F(StudyWorld, ReaderRefusesABrokenFileWholeAndSaysWhy) {
  using Extras = std::map<std::string, Value>;
  // One broken variant of the extras. `edit` is a plain function pointer, so the lambdas in the
  // table may not capture; `why` is a fragment that the error text must contain, not the whole
  // message.
  struct Case {
    const char* name;
    void (*edit)(Extras&);
    const char* why;
  };
  const Case cases[] = {
      {"newer format", [](Extras& e) { e["format"] = study_test::Num(2); }, "newer"},
      {"no length", [](Extras& e) { e["duration"] = study_test::Num(0.0); }, "duration"},
      {"negative length", [](Extras& e) { e["duration"] = study_test::Num(-3.0); }, "duration"},
      {"length not a number", [](Extras& e) { e["duration"] = study_test::Str("long"); },
       "duration"},
      {"no camera key", [](Extras& e) { e["camera"] = study_test::Arr({}); }, "camera"},
      {"keys out of order",
       [](Extras& e) {
         // Each key has valid values of its own; only the order of their times, 2.0 before 1.0, is
         // wrong.
         e["camera"] = study_test::Arr(
             {study_test::CameraKey(2.0, study_test::Vec(0, 1, -6), study_test::Vec(0, 1, 0), 30),
              study_test::CameraKey(1.0, study_test::Vec(0, 1, -6), study_test::Vec(0, 1, 0), 30)});
       },
       "out of order"},
      {"key after the end",
       [](Extras& e) {
         // The default sequence lasts 4 s, so a key at 9 s lies after its end.
         e["camera"] = study_test::Arr(
             {study_test::CameraKey(9.0, study_test::Vec(0, 1, -6), study_test::Vec(0, 1, 0), 30)});
       },
       "outside"},
      {"panels overlapping",
       [](Extras& e) {
         // The second panel starts at 1.5 s while the first runs until 2.0 s. Both have picture
         // -1, meaning no picture, so the overlap is the only reason to refuse.
         e["panels"] = study_test::Arr({study_test::Panel(0.0, 2.0, "A", "a", -1),
                                        study_test::Panel(1.5, 3.0, "B", "b", -1)});
       },
       "overlapping"},
      {"picture not in the file",
       [](Extras& e) { e["panels"] = study_test::Arr({study_test::Panel(0.0, 2.0, "A", "a", 3)}); },
       "picture"},
      {"unknown element",
       [](Extras& e) {
         // The other three names are valid, so the refusal has to come from the action "Spin",
         // which is not a known one.
         e["element"] = study_test::Obj({{"avatar", study_test::Str("Dummy")},
                                         {"action", study_test::Str("Spin")},
                                         {"feature", study_test::Str("Jump_1_Turn")},
                                         {"option", study_test::Str("Study")}});
       },
       "element"},
  };
  // Each round starts from fresh valid extras and applies a single edit, so the reason found
  // belongs to that edit alone.
  for (const Case& c : cases) {
    Extras extras = study_test::StudyExtras();
    c.edit(extras);
    // Clearing the log keeps the error of the round before from satisfying this round's check.
    log_.Clear();
    EXPECT_EQ(Read(std::move(extras)), nullptr) << c.name;
    EXPECT_NE(error_.find(c.why), std::string::npos) << c.name << ": " << error_;
    EXPECT_TRUE(log_.Contains(engine::Severity::Error, "Study sequence refused")) << c.name;
    // Nothing was added to the refused instance.
    EXPECT_EQ(root_->GetComponent<StudyTimeline>(), nullptr) << c.name;
    EXPECT_EQ(root_->GetComponent<::velmora::engine::animation::Sequencer>(), nullptr) << c.name;
  }
}

TEST_F(StudyWorld, ReaderBuildsCameraPanelsAndPicturesInTheLanguage) {
  StudyTimeline* timeline = Read(study_test::StudyExtras(), nullptr, 4.0, SystemLanguage::German);
  ASSERT_NE(timeline, nullptr) << error_;
  EXPECT_FLOAT_EQ(timeline->Length(), 4.0f);
  ASSERT_EQ(timeline->illustration_panel_transforms.size(), 2u);
  ASSERT_EQ(timeline->pictures.size(), 1u) << "the first panel's picture, decoded";
  engine::render::Camera* camera = timeline->study_camera.Get();
  ASSERT_NE(camera, nullptr);

  // The expected angles follow a smooth step from 30 degrees at 0 s to 40 at 4 s. At 1 s the
  // fraction is 0.25, eased to 3*0.0625 - 2*0.015625 = 0.15625, which gives 31.5625; linear
  // blending would give 32.5. At 2 s both ways give 35. That moment also belongs to the second
  // panel, so a panel's end is exclusive when another one follows.
  struct Case {
    float time;
    bool first_shown;
    bool second_shown;
    float fov;
  };
  // The second panel ends with the sequence and stays while it holds there.
  const Case cases[] = {{0.0f, true, false, 30.0f},
                        {1.0f, true, false, 31.5625f},
                        {2.0f, false, true, 35.0f},
                        {4.0f, false, true, 40.0f}};
  // The director is never played here: the time is set by hand and one frame applies it to the
  // camera and the panels. The tolerance on the angle would show it if that frame also moved the
  // time on.
  for (const Case& c : cases) {
    timeline->Study_director()->Time(c.time);
    Frames(1);
    EXPECT_EQ(timeline->illustration_panel_transforms[0]->Object().Active_self(), c.first_shown)
        << c.time;
    EXPECT_EQ(timeline->illustration_panel_transforms[1]->Object().Active_self(), c.second_shown)
        << c.time;
    EXPECT_NEAR(camera->Field_of_view(), c.fov, 1e-3f) << c.time;
  }
  // At the end: the file's (6, 1.6, 0) looking at (0, 0.9, 0).
  const engine::Vec3 position = camera->Transform().Position();
  EXPECT_NEAR(position.x, 6.0f, 1e-4f);
  EXPECT_NEAR(position.y, 1.6f, 1e-4f);
  // From (6, 1.6, 0) to (0, 0.9, 0) the direction is (-6, -0.7, 0), whose normalized x is about
  // -0.99. The bound of -0.9 leaves room but rejects a camera that looks away.
  EXPECT_LT(camera->Transform().Forward().x, -0.9f);
  // German texts, the picture shown in the first panel.
  std::vector<std::string> texts;
  // Inactive objects are included because the last case left the time at 4 s, where the first
  // panel is hidden although its texts are still looked for. The search for images below needs the
  // same.
  for (eui::Text* text : timeline->Object().GetComponentsInChildren<eui::Text>(true))
    texts.push_back(text->Content());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "DE Approach"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "DE On the right back outside edge."),
            texts.end());
  const auto images = timeline->Object().GetComponentsInChildren<eui::RawImage>(true);
  // Two panels but one image: a panel without a picture gets no RawImage of its own.
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->texture, timeline->pictures[0].Get());
}

// The studio's own sequence of each jump, made in process as the content build
// makes it: read whole, in Russian, and played to its end by the study control.
class StudioSequence : public StudyWorld,
                       public ::testing::WithParamInterface<FigureSkatingAction> {};

TEST_P(StudioSequence, ReadsAndPlaysToItsEnd) {
  const studio::Avatar avatar = studio::BuildAvatar(AvatarType::Dummy);
  const studio::StudySequence made = studio::BuildStudySequence(avatar, GetParam());
  study_ = Load(studio::WriteStudyGlb(avatar, made));
  ASSERT_NE(study_.source, nullptr);
  StudyControl* control = MakeControl();
  root_ = bundle::Instantiate(*study_.source, world_, &control->Object(), renderer_);
  const StudySequenceResult read =
      BuildStudyTimeline(*root_, *study_.source, SystemLanguage::Russian);
  ASSERT_TRUE(read) << read.error;
  StudyTimeline* timeline = read.timeline;
  EXPECT_NEAR(timeline->Length(), made.Duration(), 1e-3f);
  EXPECT_GE(timeline->Length(), 20.0f);
  EXPECT_LE(timeline->Length(), 40.0f);
  ASSERT_EQ(timeline->illustration_panel_transforms.size(), made.panels.size());
  std::size_t with_picture = 0;
  // A negative picture index marks a panel without a picture, so only indices from 0 up are
  // counted against the decoded textures.
  for (const studio::StudyPanel& panel : made.panels) with_picture += panel.picture >= 0 ? 1 : 0;
  EXPECT_EQ(timeline->pictures.size(), with_picture) << "every picture decoded";
  // The Russian title of the first panel is the one shown.
  std::vector<std::string> texts;
  for (eui::Text* text : root_->GetComponentsInChildren<eui::Text>(true))
    texts.push_back(text->Content());
  // Index 4 is the Russian entry among the titles the studio writes for a panel.
  EXPECT_NE(std::find(texts.begin(), texts.end(), made.panels[0].title[4]), texts.end());

  int ends = 0;
  ASSERT_TRUE(control->InitializeTimeline(timeline, nullptr, [&ends, control] {
    ++ends;
    control->PauseTimeline();
  }));
  // At 64 times the speed a frame of 1/64 s advances the sequence by one second. The length was
  // checked to be at most 40 s, so the 48 frames below pass the end with at least 8 to spare; a
  // longer sequence would need more frames.
  control->SetTimelineSpeed(64.0f);  // the whole sequence in about half a second
  control->PlayTimeline();
  engine::SceneObject* hips = world_.FindObject("Hips", true);
  ASSERT_NE(hips, nullptr);
  // Taken after play but before the first frame, so the distance measured later covers the whole
  // run.
  const engine::Vec3 start = hips->Transform().Position();
  Frames(48);
  EXPECT_EQ(ends, 1);
  EXPECT_FLOAT_EQ(control->Real_time(), timeline->Length());
  EXPECT_GT(glm::length(hips->Transform().Position() - start), 1.0f) << "the skater travelled";
  // The camera ends where the file's last key puts it (z mirrored into the scene).
  const studio::StudyCameraKey& last = made.camera.back();
  const engine::Vec3 camera = timeline->study_camera.Get()->Transform().Position();
  // Only the height is compared, as mirroring z does not change it.
  EXPECT_NEAR(camera.y, last.position.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(SixJumps, StudioSequence,
                         ::testing::Values(FigureSkatingAction::Axel, FigureSkatingAction::Flip,
                                           FigureSkatingAction::Loop, FigureSkatingAction::Lutz,
                                           FigureSkatingAction::Salchow,
                                           FigureSkatingAction::ToeLoop),
                         [](const ::testing::TestParamInfo<FigureSkatingAction>& info) {
                           // Names each case by the number of its enum value, because gtest
                           // accepts only letters, digits and underscores there and requires the
                           // names to be unique.
                           return std::to_string(static_cast<int>(info.param));
                         });

// Italian stands for the languages without texts of their own: they must get the English key and
// not a null or empty one.
TEST(StudyTextKey, FiveLanguagesAndEnglishForTheRest) {
  EXPECT_STREQ(StudyTextKey(SystemLanguage::Russian), "ru");
  EXPECT_STREQ(StudyTextKey(SystemLanguage::Spanish), "es");
  EXPECT_STREQ(StudyTextKey(SystemLanguage::French), "fr");
  EXPECT_STREQ(StudyTextKey(SystemLanguage::German), "de");
  EXPECT_STREQ(StudyTextKey(SystemLanguage::Italian), "en");
}

}  // namespace
}  // namespace orvant::velmora

namespace orvant::velmora {
namespace {

// --- the player in study mode ---

struct FakeLevel {
  // Stands in for the main level behind the player's hooks. It keeps the current and previous
  // window modes and records each requested change with its speed, so a test can also prove that
  // no change was asked for.
  ScreenMode current = ScreenMode::Collapsed_window;
  ScreenMode previous = ScreenMode::Collapsed_window;
  std::vector<std::pair<ScreenMode, ScreenMode>> transitions;
  std::vector<float> speeds;
};

// Looks at the button's parent, the cell that is switched on and off, and not at the button
// itself. The cell's own flag is read, so a hidden bar above it does not matter. A button that was
// never built counts as not shown.
bool CellShown(const modules::generic::AdaptiveButton& button) {
  const eui::Button* b = button.Button.Get();
  return b != nullptr && b->Object().Transform().Parent()->Object().Active_self();
}

class PlayerStudy : public StudyWorld {
 protected:
  // The base constructor has already run, so the "Systems" object can be found and extended here.
  // The managers are created before the player screen is built and before any frame runs.
  PlayerStudy() {
    engine::SceneObject* systems = world_.FindObject("Systems");
    systems->AddComponent<eui::EventSystem>();
    control_ = world_.CreateObject("Models Control")->AddComponent<ModelsControl>();
    assets_ = world_.CreateObject("Assets Manager")->AddComponent<AssetsManager>();
    world_.CreateObject("Assets Instantiate Control")->AddComponent<AssetsInstantiateControl>();
    back_list_ =
        world_.CreateObject("Header Back")->AddComponent<modules::generic::BackButtonActions>();
    built_ = BuildPlayerScreen(world_);
    player_ = built_.player;
    // This is the world's own control as Instance gives it, so these tests must not call
    // MakeControl and add a second one.
    study_ = StudyControl::Instance(world_);
    PlayerHooks& hooks = player_->hooks;
    // Makes the change at once, without animation: `pre` still sees the old mode and `post`
    // already sees the new one. Code that waits for `post` therefore finishes within the same
    // call.
    hooks.set_screen_mode = [this](ScreenMode from, ScreenMode to, float speed,
                                   std::function<void()> pre, std::function<void()> post) {
      level_.transitions.emplace_back(from, to);
      level_.speeds.push_back(speed);
      if (pre) pre();
      level_.previous = level_.current;
      level_.current = to;
      if (post) post();
    };
    hooks.current_screen_mode = [this] { return level_.current; };
    hooks.previous_screen_mode = [this] { return level_.previous; };
    // The movement and outlook hooks only count their calls, so a test can show that clicks on
    // those buttons do not reach the camera while study is on.
    hooks.set_movement_mode = [this](MovementMode, engine::Transform*, engine::Transform*,
                                     engine::Transform*, engine::Transform*,
                                     bool) { ++camera_calls_; };
    hooks.set_outlook_mode = [this](OutlookMode) { ++camera_calls_; };
    Frames(1);
  }

  // The Dummy's Lutz playing in the player, and its study sequence part of the
  // level (so no archive is needed).
  Model* LoadSkaterAndSequence(std::map<std::string, Value> extras = study_test::StudyExtras()) {
    // Returns null when the skater or its study entry cannot be set up. A refused sequence still
    // returns the model and leaves `sequence_` null, which is why tests check the two separately.
    const auto element = studio::ParseElementKey("Dummy-Lutz-1");
    const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
    skater_ = Load(studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
    if (skater_.source == nullptr) return nullptr;
    // Set before InstantiateModel, so that the handler is already in place when the model is made
    // from this template.
    control_->model_extras_handler = SkaterExtrasHandler(*skater_.source);
    if (control_->InstantiateModel(skater_.source) == nullptr) return nullptr;
    Frames(2);
    player_->ActivatePlayer();
    entry_ =
        assets_->GetModelElement(AvatarType::Dummy, FigureSkatingAction::Lutz,
                                 FigureSkatingFeature::Jump_1_Turn, FigureSkatingOption::Study);
    if (entry_ == nullptr) return nullptr;
    entry_->Is_asset_bundle = false;
    sequence_ = Read(std::move(extras), &study_->Object());
    // Hidden as a sequence of the level would be before study opens it; leaving study must bring
    // it back to this state.
    if (sequence_ != nullptr) sequence_->Object().SetActive(false);
    return control_->Current_model();
  }

  FakeLevel level_;
  int camera_calls_ = 0;
  ModelsControl* control_ = nullptr;
  AssetsManager* assets_ = nullptr;
  modules::generic::BackButtonActions* back_list_ = nullptr;
  orvant::velmora::PlayerScreen built_;
  CanvasAnimations* player_ = nullptr;
  // Hides the base fixture's `study_`, which holds the loaded sequence file. In this class the
  // name means the control, while Read, a method of the base, goes on using the file.
  StudyControl* study_ = nullptr;
  LoadedStudy skater_;
  ModelElement* entry_ = nullptr;
  StudyTimeline* sequence_ = nullptr;
};

TEST_F(PlayerStudy, EnteringHidesTheSkaterAndTheRestingControlsAndRoutesThePlayer) {
  Model* model = LoadSkaterAndSequence();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(sequence_, nullptr) << error_;
  ASSERT_TRUE(CellShown(player_->study_button)) << "the element has a study sequence";
  player_->OnClickStudy(nullptr);
  ASSERT_TRUE(player_->Study_is_active());
  auto* adaptive = dynamic_cast<ModelAdaptive*>(model);
  EXPECT_FALSE(model->Object().Active_self());
  EXPECT_TRUE(adaptive->Stealth_mode());
  EXPECT_TRUE(study_->Is_playing());
  for (const auto* button : {&player_->study_button, &player_->camera_button,
                             &player_->outlook_button, &player_->screen_button})
    EXPECT_FALSE(CellShown(*button));
  // One action leaves the player and the other leaves study. The last one added runs first, so
  // back ends study before it can close the player.
  EXPECT_EQ(back_list_->Actions_count(), 2) << "the player's and the study's";

  // Play, pause, speed and the slider drive the sequence, never the hidden skater.
  Frames(32);
  // 32 frames of 1/64 s are 0.5 s of the sequence at normal speed.
  EXPECT_NEAR(study_->Real_time(), 0.5f, 1e-4f);
  player_->OnClickPlayOrPause(nullptr);
  EXPECT_TRUE(study_->Is_paused());
  player_->OnClickSpeed(nullptr);
  EXPECT_FLOAT_EQ(study_->Current_speed(), 0.75f);
  EXPECT_FLOAT_EQ(sequence_->Study_director()->Speed(), 0.75f);
  PlayerTimeSlider* slider = player_->linear_usual_slider.Get();
  // The slider's range is now the length of the sequence, 4 s, and not that of the skater's jump.
  EXPECT_FLOAT_EQ(slider->Max_value(), 4.0f);
  // Writing the slider's value takes the path of a user's drag: the player passes it on as a seek,
  // here to 3 s of the sequence.
  slider->Value(3.0f);
  Frames(2);
  EXPECT_NEAR(study_->Real_time(), 3.0f, 1e-4f);
  EXPECT_TRUE(study_->Is_paused()) << "a seek by the slider ends paused";
  EXPECT_FALSE(model->Is_playing());

  // Camera, outlook and study clicks rest; entering again saves nothing anew.
  player_->OnClickCamera(nullptr);
  player_->OnClickOutlook(nullptr);
  player_->OnClickStudy(nullptr);
  player_->EnterStudy();
  EXPECT_EQ(camera_calls_, 0);
  // A repeated entry must not add another back action, or one press of back would no longer be
  // enough to leave study.
  EXPECT_EQ(back_list_->Actions_count(), 2) << "the back action is subscribed once";
}

TEST_F(PlayerStudy, BackLeavesStudyAndRestoresWhatThePlayerHad) {
  Model* model = LoadSkaterAndSequence();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(sequence_, nullptr) << error_;
  // The time, the pause, the speed and the visibility are all set away from their defaults, so
  // that a mere reset on leaving could not pass for a restore.
  model->GoToAnimationRealTime(0.75f, ModelAnimationState::Paused);
  player_->OnClickSpeed(nullptr);
  player_->OnClickSpeed(nullptr);  // x0.5
  player_->SetVisibilityState(Visibility::Anatomy);
  player_->OnClickStudy(nullptr);
  ASSERT_TRUE(player_->Study_is_active());
  EXPECT_EQ(player_->Visibility_state(), Visibility::Model);
  player_->EnterStudy();  // a second start must not save the study's state as the player's
  // The sequence moves to about 0.16 s in these frames, so the 0.75 s expected below can only come
  // from the skater's saved state.
  Frames(10);
  back_list_->InvokeLastAction();

  EXPECT_FALSE(player_->Study_is_active());
  EXPECT_FALSE(sequence_->Object().Active_self()) << "a sequence of the level is hidden";
  EXPECT_EQ(entry_->Active_model.Get(), nullptr);
  EXPECT_TRUE(model->Object().Active_self());
  EXPECT_FALSE(dynamic_cast<ModelAdaptive*>(model)->Stealth_mode());
  EXPECT_TRUE(model->Is_paused());
  EXPECT_NEAR(model->Real_animation_time(), 0.75f, 1e-4f);
  EXPECT_FLOAT_EQ(model->Current_animation_speed(), 0.5f);
  EXPECT_EQ(player_->Speed_state(), Speed::Play_0_50);
  EXPECT_EQ(player_->Visibility_state(), Visibility::Anatomy);
  // The slider must follow the skater again, showing its time and not the last time of the
  // sequence.
  EXPECT_NEAR(player_->linear_usual_slider.Get()->Value(), 0.75f, 1e-4f);
  for (const auto* button : {&player_->study_button, &player_->camera_button,
                             &player_->outlook_button, &player_->screen_button})
    EXPECT_TRUE(CellShown(*button));
  EXPECT_EQ(back_list_->Actions_count(), 1) << "back now leaves the player";
  EXPECT_TRUE(level_.transitions.empty()) << "entered from the window, back in the window";
}

TEST_F(PlayerStudy, FromFullScreenStudyPlaysInTheWindowAndBackReturnsToFullScreen) {
  Model* model = LoadSkaterAndSequence();
  ASSERT_NE(model, nullptr);
  ASSERT_NE(sequence_, nullptr) << error_;
  // The mode is written straight into the fake level, so it adds nothing to the recorded
  // transitions and the one counted below is the player's own.
  level_.current = ScreenMode::Fullscreen;
  level_.previous = ScreenMode::Collapsed_window;
  model->GoToAnimationRealTime(1.0f, ModelAnimationState::Paused);
  player_->OnClickStudy(nullptr);
  ASSERT_TRUE(player_->Study_is_active());
  ASSERT_EQ(level_.transitions.size(), 1u);
  EXPECT_EQ(level_.transitions[0],
            std::make_pair(ScreenMode::Fullscreen, ScreenMode::Collapsed_window));
  // The speed given for the change into the window; it is far above normal, so the window is in
  // place almost at once.
  EXPECT_FLOAT_EQ(level_.speeds[0], 100.0f);
  // The full-screen branch hides them too.
  for (const auto* button :
       {&player_->study_button, &player_->camera_button, &player_->outlook_button})
    EXPECT_FALSE(CellShown(*button));
  EXPECT_FALSE(player_->button_make_windowed_screen.Get()->Object().Active_self());
  player_->OnClickMakeFullScreen(nullptr);
  EXPECT_EQ(level_.transitions.size(), 1u) << "full screen rests while study is on";

  back_list_->InvokeLastAction();
  // Leaving adds exactly one change, the reverse of the first, because study was entered from full
  // screen. Entered from the window it adds none, as the test before this one checks.
  ASSERT_EQ(level_.transitions.size(), 2u);
  EXPECT_EQ(level_.transitions[1],
            std::make_pair(ScreenMode::Collapsed_window, ScreenMode::Fullscreen));
  EXPECT_TRUE(model->Is_paused());
  EXPECT_NEAR(model->Real_animation_time(), 1.0f, 1e-4f);
  EXPECT_EQ(player_->Speed_state(), Speed::Play);
}

TEST_F(PlayerStudy, AFailedOpeningLeavesThePlayerAsItWas) {
  Model* model = LoadSkaterAndSequence();
  ASSERT_NE(model, nullptr);
  level_.current = ScreenMode::Fullscreen;
  player_->SetVisibilityState(Visibility::Complex);
  // The failure callback without an entered study, and a sequence of no length.
  player_->ExitStudy();
  engine::SceneObject* object = world_.CreateObject("Empty Sequence", &study_->Object());
  auto* empty = object->AddComponent<StudyTimeline>();
  empty->study_director = object->AddComponent<::velmora::engine::animation::Sequencer>();
  auto* details = object->AddComponent<ModelFigureSkaterDetails>();
  // These fields make the empty sequence match the study entry, so that the click finds it and
  // reaches the length check.
  details->action = FigureSkatingAction::Lutz;
  details->feature = FigureSkatingFeature::Jump_1_Turn;
  details->option = FigureSkatingOption::Study;
  // Moves the good sequence out from under the control, which leaves the empty one as the match;
  // the ASSERT below confirms this before the click.
  sequence_->Object().Transform().SetParent(nullptr);
  ASSERT_EQ(study_->GetStudyTimeline(*entry_), empty);
  player_->OnClickStudy(nullptr);

  EXPECT_FALSE(player_->Study_is_active());
  EXPECT_TRUE(log_.Contains(engine::Severity::Error, StudyControl::kNoLengthText));
  // The level was in full screen, where a successful entry would ask for the window. An empty list
  // shows that the sequence is refused before the window is touched.
  EXPECT_TRUE(level_.transitions.empty());
  EXPECT_EQ(player_->Visibility_state(), Visibility::Complex);
  EXPECT_TRUE(model->Object().Active_self());
  EXPECT_FALSE(dynamic_cast<ModelAdaptive*>(model)->Stealth_mode());
  EXPECT_EQ(back_list_->Actions_count(), 1);
  EXPECT_TRUE(CellShown(player_->camera_button));
}

TEST_F(PlayerStudy, NoStudyButtonWithoutAStudySequence) {
  Model* model = LoadSkaterAndSequence();
  ASSERT_NE(model, nullptr);
  for (AvatarGroup& group : assets_->avatar_groups) {
    // Removes the study entries of every avatar, so the lookup for the current element finds
    // nothing. The repaint is then needed for the button's cell to follow the changed list.
    std::erase_if(group.Model_elements,
                  [](const ModelElement& e) { return e.Option == FigureSkatingOption::Study; });
  }
  player_->RepaintItems();
  EXPECT_FALSE(CellShown(player_->study_button));
  // The handler is called directly, past the hidden button, so it has to check for a sequence
  // itself and not rely on the button being out of reach.
  player_->OnClickStudy(nullptr);
  EXPECT_FALSE(player_->Study_is_active());
}

}  // namespace
}  // namespace orvant::velmora
