// One frame of study mode with its sequence playing, as the player shows it:
// the player screen in the collapsed window with the studio's Dummy-Lutz-1 as
// the (hidden) current skater, and a 30 s study sequence made from that jump
// (the studio skater under "Study Skater", two camera keys, three illustration
// panels with texts and a decoded picture) driven by the study control every
// frame: the sequencer's animation, camera, panel and signal tracks, the
// control's time and the player's slider and time texts, the UI. On the null
// renderer (CPU work up to the draw lists) and on the headless GLES host at
// 1280×720, finished on the GPU. When the sequence reaches its end it is sent
// back to 0 outside the timing, so every timed frame plays.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/assets_manager.h"
#include "engine/bundle/bundle_file.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/bundle/instantiate.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/gles/gl_context.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/light.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_system.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "tests/viewer/study_test_glb.h"
#include "ui/multi_action.h"
#include "viewer/canvas_animations.h"
#include "viewer/player_screen_builder.h"
#include "viewer/study_control.h"
#include "viewer/study_sequence.h"
#include "viewer/study_timeline.h"

namespace {

namespace render = ::velmora::engine::render;
namespace bundle = ::velmora::engine::bundle;
namespace studio = ::velmora::studio;
namespace engine = ::velmora::engine;
using namespace orvant::velmora;
using study_test::Value;

// The fixed step given to every World::Frame here. The sequence moves on by the same amount
// however long a frame really takes; at normal speed its 30 s are 1800 frames.
constexpr float kFrame = 1.0f / 60.0f;

// Owns all that one run needs. Members are destroyed in reverse order of declaration, so the order
// matters: the scope and the world go first, then the bundles their objects were made from, then
// the renderer, and the GL context last.
struct StudyScene {
  std::unique_ptr<render::GlContext> context;
  std::unique_ptr<render::Renderer> renderer;
  // Borrowed from renderer, which owns it. It stays null on the null renderer, and Frame uses that
  // to tell whether there is a GPU to wait for.
  render::GlesRenderer* gles = nullptr;
  std::unique_ptr<bundle::BundleFile> skater;
  std::unique_ptr<bundle::BundleFile> sequence;
  std::unique_ptr<engine::World> world;
  std::unique_ptr<engine::World::Scope> scope;
  StudyControl* study = nullptr;

  // Builds the scene in the order its parts depend on each other: renderer, world and systems,
  // skater, player screen, study sequence, and last the switch into study mode. It stops with
  // false at the first step that fails, and the scene must not be used then.
  bool Make(bool on_gpu, std::string& error) {
    const engine::IVec2 size{1280, 720};
    if (on_gpu) {
      context = render::CreateHeadlessGlContext(&error);
      if (!context || !context->MakeCurrent()) return false;
      auto made = render::GlesRenderer::Create({.offscreen_window = true}, &error);
      if (!made) return false;
      // Taken before the move, which leaves made empty.
      gles = made.get();
      renderer = std::move(made);
    } else {
      renderer = std::make_unique<render::NullRenderer>();
    }
    world = std::make_unique<engine::World>();
    scope = std::make_unique<engine::World::Scope>(*world);
    world->Input().window_size = size;
    engine::SceneObject* systems = world->CreateObject("Systems");
    systems->AddComponent<render::RenderSystem>(*renderer)->Framebuffer_size(size);
    systems->AddComponent<engine::ui::UiSystem>()->SetRenderer(renderer.get());
    auto* light = world->CreateObject("Light")->AddComponent<render::Light>();
    light->Type(render::LightType::Directional);
    light->Transform().LookAt(engine::Vec3(1.0f, -1.0f, 0.5f), engine::Vec3(0.0f, 1.0f, 0.0f));
    auto* control = world->CreateObject("Models Control")->AddComponent<ModelsControl>();
    auto* assets = world->CreateObject("Assets Manager")->AddComponent<AssetsManager>();
    world->CreateObject("Back")->AddComponent<modules::generic::BackButtonActions>();

    const auto element = studio::ParseElementKey("Dummy-Lutz-1");
    const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
    bundle::BundleLoadResult loaded = bundle::BundleLoader::LoadBytes(
        studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
    // The comma expression stores the message and yields false, so failing takes one statement.
    // The later checks use the same form.
    if (!loaded.Ok()) return (error = loaded.error, false);
    // Moved into the member before its template is used, so the bundle lives as long as the model
    // made from it.
    skater = std::move(loaded.file);
    // Set before InstantiateModel, so that the handler is in place when the model is made.
    control->model_extras_handler = SkaterExtrasHandler(*skater->Default_template());
    if (control->InstantiateModel(skater->Default_template()) == nullptr)
      return (error = "no skater", false);

    PlayerScreen built = BuildPlayerScreen(*world);
    CanvasAnimations* player = built.player;
    player->hooks.current_screen_mode = [] { return ScreenMode::Collapsed_window; };
    // Gives the newly built screen a frame before its metrics are read for the layout and the
    // player is activated.
    world->Frame(kFrame);
    const ScreenLayout layout =
        ScreenLayoutFor(ScreenMode::Collapsed_window, player->Screen_layout_metrics());
    player->ApplyScreenLayout(layout);
    player->ActivatePlayer();

    std::map<std::string, Value> extras = study_test::StudyExtras(30.0);
    // Replaces the camera entry of the extras. The two keys lie at 0 s and 30 s and so span the
    // whole sequence, which leaves no stretch of it outside the camera track.
    extras["camera"] = study_test::Arr(
        {study_test::CameraKey(0.0, study_test::Vec(7.5, 1.4, 0.0), study_test::Vec(0, 0.9, 0), 30),
         study_test::CameraKey(30.0, study_test::Vec(0.0, 3.0, -7.5), study_test::Vec(0, 0.9, 0),
                               40)});
    // The three spans meet end to end (0 to 10, 10 to 20, 20 to 30), so panels cover the sequence
    // from start to end.
    extras["panels"] = study_test::Arr(
        {study_test::Panel(0.0, 10.0, "Approach", "Backward on the left outside edge.", 0),
         study_test::Panel(10.0, 20.0, "Take-off", "The right toe pick plants behind.", 0),
         study_test::Panel(20.0, 30.0, "Landing", "On the right back outside edge.", 0)});
    loaded = bundle::BundleLoader::LoadBytes(study_test::StudioStudyGlb(std::move(extras)));
    if (!loaded.Ok()) return (error = loaded.error, false);
    sequence = std::move(loaded.file);
    study = StudyControl::Instance(*world);
    // Placed under the study control's own object. BuildStudyTimeline then gets this root together
    // with the template it was made from, so both must come from the same bundle.
    engine::SceneObject* root =
        bundle::Instantiate(*sequence->Default_template(), *world, &study->Object(), *renderer);
    StudyTimeline* timeline = BuildStudyTimeline(*root, *sequence->Default_template(),
                                                 modules::generic::SystemLanguage::English)
                                  .timeline;
    if (timeline == nullptr) return (error = "the sequence was refused", false);
    timeline->study_camera.Get()->Clear_mode(render::ClearMode::Solid_color);
    root->SetActive(false);
    // The four values must name the jump loaded above, Dummy-Lutz-1, with Study as the option.
    ModelElement* entry =
        assets->GetModelElement(AvatarType::Dummy, FigureSkatingAction::Lutz,
                                FigureSkatingFeature::Jump_1_Turn, FigureSkatingOption::Study);
    if (entry == nullptr) return (error = "no study entry", false);
    entry->Is_asset_bundle = false;
    // Study mode is entered through the player's own click handler rather than by starting the
    // timeline directly. The Is_playing check below makes sure the switch took effect, as
    // otherwise the benchmark would time a still scene.
    player->OnClickStudy(nullptr);
    study->ApplyScreenLayout(layout);
    if (!study->Is_playing()) return (error = "study mode did not start", false);
    // Ten untimed frames, about 0.17 s of the sequence, keep the cost of the first frames in study
    // mode out of the figure.
    for (int i = 0; i < 10; ++i) world->Frame(kFrame);
    return true;
  }

  // One timed frame. The rewind is checked before the frame runs, so the frame that follows it is
  // timed like the others.
  void Frame(benchmark::State& state) {
    // With 30 s in total the limit is about 29.967 s. At normal speed a frame starting just below
    // it ends near 29.983 s, still short of the end.
    if (study->Real_time() >= study->Total_time() - 2.0f * kFrame) {
      state.PauseTiming();
      // The jump back leaves the timeline paused, so PlayTimeline has to follow or the remaining
      // frames would stand still.
      study->GoToTimelineRealTime(0.0f, ModelAnimationState::Paused);
      study->PlayTimeline();
      state.ResumeTiming();
    }
    world->Frame(kFrame);
    // Waits for the GPU, so the time covers the drawing and not just the handing over of commands.
    if (gles != nullptr) gles->Finish();
  }
};

// The library may call a benchmark several times while it looks for an iteration count. Each call
// builds its own scene before the loop and drops it on return, so nothing carries over between
// runs.
void RunStudyFrames(benchmark::State& state, bool on_gpu) {
  StudyScene scene;
  std::string error;
  if (!scene.Make(on_gpu, error)) {
    state.SkipWithError(("no study scene: " + error).c_str());
    return;
  }
  for (auto _ : state) scene.Frame(state);
  state.counters["sequence_s"] = scene.study->Total_time();
}

void BM_StudyFrameNull(benchmark::State& state) { RunStudyFrames(state, false); }
BENCHMARK(BM_StudyFrameNull)->Unit(benchmark::kMicrosecond);

void BM_StudyFrameGles(benchmark::State& state) {
  RunStudyFrames(state, true);
  // When the scene could not be made the loop never ran and the count is 0, so no rate is
  // reported.
  if (state.iterations() > 0)
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// Real time, because waiting for the GPU need not show up as CPU time. The null renderer's
// benchmark keeps the default CPU time.
BENCHMARK(BM_StudyFrameGles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
