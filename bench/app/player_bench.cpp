// The application in its player, in this process: the real levels (the ones
// `velmora FILE.glb` runs) on the studio's Man-Lutz-3 bundle, with the three
// avatars' reference models in a private content folder and the stored quality
// in a private data folder.
//
// BM_PlayerFrameNull: one World frame of the main level on the null renderer —
// the device input (a mouse moving over the view), the animation camera, the
// skater playing, its four trails (hands and feet switched on as the player's
// buttons do), the anatomy overlay (visibility Complex) and the UI. CPU time is
// the figure (target: at most 1 ms).
//
// BM_PlayerFrameGles/<graphics>: the same frame on the headless host, GLES at
// 1280×720, finished on the GPU (wall time); the argument is the stored graphics
// level (1 Medium: hard shadows 1024; 2 High: soft shadows 2048, trails take
// shadows). Target: at least 60 frames a second.
//
// BM_StartToFirstFrame: the headless host made (EGL context, renderer), the
// application built on it as `velmora` builds it (the levels registered, "Start"
// loaded) and its first frame run. Counters split the time into those steps.
// BM_ProcessStartToFirstFrame runs the binary itself for one frame.
//
// BM_OpenBundleToFirstPlayerFrame: the bundle file read and checked as the
// command line does, then, once the start level has run on the host, the main
// level built with it (its reference models, the environment, the camera, the
// player; the bundle's skater made current and the player started before the
// level's first frame) and that first frame run on GLES. Counters split the steps.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "apps/velmora/velmora_setup.h"
#include "core/enumerations.h"
#include "core/settings_changes.h"
#include "core/settings_store.h"
#include "engine/bundle/bundle_loader.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/host/headless_host.h"
#include "engine/platform/folders.h"
#include "engine/render/gles/gles_renderer.h"
#include "engine/render/light.h"
#include "engine/render/null_renderer.h"
#include "engine/render/render_system.h"
#include "model/model.h"
#include "model/models_control.h"
#include "model/skater_bundle.h"
#include "scenes/element_opening.h"
#include "scenes/velmora_levels.h"
#include "tools/studio/app_content.h"
#include "tools/studio/avatar.h"
#include "tools/studio/element.h"
#include "tools/studio/jump_bundle.h"
#include "tools/studio/jump_synthesis.h"
#include "viewer/canvas_animations.h"

namespace orvant::velmora {
namespace {

namespace fs = std::filesystem;
namespace engine = ::velmora::engine;
namespace host = ::velmora::engine::host;
namespace studio = ::velmora::studio;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kElement = "Man-Lutz-3";
// Frames the main level is given to open: its fade and the layout's change to the
// collapsed window are over well before.
constexpr int kOpeningFrames = 180;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The application's content folder (the reference models) and the element's
// bundle beside it, as velmora-studio writes them; made once for the program.
struct Content {
  fs::path root;
  fs::path app_content;
  fs::path bundle;
  bool ok = false;
};

const Content& TheContent() {
  static const Content content = [] {
    Content c;
    c.root = fs::temp_directory_path() / ("velmora-bench-app-" + std::to_string(::getpid()));
    c.app_content = c.root / "app-content";
    c.bundle = c.root / (std::string(kElement) + ".glb");
    fs::remove_all(c.root);
    fs::create_directories(c.app_content);
    for (const studio::AppContentBundle& item : studio::AllAppContentBundles()) {
      if (item.kind != studio::BundleKind::Standard) continue;
      WriteFile(c.app_content / studio::AppContentFilename(item),
                studio::WriteAppContentGlb(studio::BuildAvatar(item.avatar), item.kind));
    }
    const auto element = studio::ParseElementKey(kElement);
    if (!element) return c;
    const studio::Avatar avatar = studio::BuildAvatar(element->avatar);
    WriteFile(c.bundle, studio::WriteJumpGlb(avatar, studio::SynthesizeJump(avatar, *element)));
    c.ok = true;
    std::atexit([] { fs::remove_all(TheContent().root); });
    return c;
  }();
  return content;
}

// A fresh data folder for one run.
fs::path FreshDataFolder(const std::string& name) {
  const fs::path folder = TheContent().root / ("data-" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// The settings store of `world` on `data_dir` holding the quality a previous run's
// automatic search would have stored, so the level starts at it without a search.
void StoreQuality(engine::World& world, const fs::path& data_dir, GraphicsQualityLevel graphics) {
  engine::platform::Folders folders(data_dir);
  SettingsStore* store = SettingsStore::Create(world, folders);
  store->Store().SetInt(SettingsKeyName(SettingsChanges::VELMORA_Graphics),
                        static_cast<int32_t>(graphics));
  store->Store().SetInt(SettingsKeyName(SettingsChanges::VELMORA_Environment),
                        static_cast<int32_t>(EnvironmentLevel::Rink));
}

// The bundle read and checked as the command line does; empty with `error` set.
std::shared_ptr<engine::bundle::BundleFile> ReadBundle(std::string* error) {
  engine::bundle::BundleLoadResult loaded =
      engine::bundle::BundleLoader::LoadFile(TheContent().bundle.string());
  if (loaded.file == nullptr) {
    *error = "bundle: " + loaded.error;
    return nullptr;
  }
  if (const std::string problem = CheckSkaterBundle(*loaded.file); !problem.empty()) {
    *error = "not a skater bundle: " + problem;
    return nullptr;
  }
  return std::move(loaded.file);
}

scenes::LevelsConfiguration Configuration(const fs::path& data_dir) {
  scenes::LevelsConfiguration configuration;
  scenes::LoadLevelsConfiguration(scenes::DefaultLevelsConfigurationFile(), configuration);
  configuration.data_dir = data_dir;
  configuration.app_content_dir = TheContent().app_content;
  return configuration;
}

// The player as a user sets it up: both trail buttons pressed, the anatomy over
// the skin, playing. Empty, or why the player is not in that state.
std::string SetUpPlayer(engine::World& world) {
  CanvasAnimations* player = CanvasAnimations::Instance(world);
  ModelsControl* models = ModelsControl::Instance(world);
  if (player == nullptr || models == nullptr || models->Current_model() == nullptr)
    return "the player has no model";
  if (!player->Is_active()) return "the player did not come up";
  player->OnClickHands(nullptr);
  player->OnClickFeet(nullptr);
  player->SetVisibilityState(CanvasAnimations::VisibilityState::Complex);
  player->Play(nullptr);
  if (player->Hands_state() != CanvasAnimations::HandsState::Visible ||
      player->Feet_state() != CanvasAnimations::FeetState::Visible)
    return "the trails did not switch on";
  if (!models->Current_model()->Is_playing()) return "the model does not play";
  return {};
}

// Whether the current model plays (or holds its first frame between two loops).
bool Playing(engine::World& world) {
  const ModelsControl* models = ModelsControl::Instance(world);
  const Model* model = models != nullptr ? models->Current_model() : nullptr;
  return model != nullptr && (model->Is_playing() || model->Is_pausing_after_finish());
}

// Checks the timed frames played the model: `playing` of `frames` frames did.
std::string CheckPlaying(benchmark::State& state, int64_t playing, int64_t frames) {
  state.counters["playing_share"] = frames > 0 ? static_cast<double>(playing) / frames : 0.0;
  if (playing < frames) return "the model stopped playing";
  return {};
}

int CountShadowingLights(engine::World& world) {
  int shadowing = 0;
  for (const engine::render::Light* light : world.FindObjectsOfType<engine::render::Light>())
    shadowing += light->Shadows() ? 1 : 0;
  return shadowing;
}

// --- one frame on the null renderer ---

void BM_PlayerFrameNull(benchmark::State& state) {
  if (!TheContent().ok) {
    state.SkipWithError("the studio did not make the content");
    return;
  }
  std::string error;
  std::shared_ptr<engine::bundle::BundleFile> file = ReadBundle(&error);
  if (file == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::render::NullRenderer renderer;
  auto world = std::make_unique<engine::World>();
  {
    engine::World::Scope scope(*world);
    engine::SceneObject* render = world->CreateObject("Render System");
    render->AddComponent<engine::render::RenderSystem>(renderer);
    world->KeepAcrossLevels(render);
  }
  const fs::path data_dir = FreshDataFolder("null");
  StoreQuality(*world, data_dir, GraphicsQualityLevel::High);
  scenes::LevelsConfiguration configuration = Configuration(data_dir);
  configuration.renderer = &renderer;
  configuration.opening_bundle = std::move(file);
  configuration.opening_bundle_name = kElement;
  scenes::RegisterVelmoraLevels(*world, configuration);

  engine::Input& input = world->Input();
  input.window_size = {1280, 720};
  input.mouse_present = true;
  input.mouse_position = {640.0f, 400.0f};
  if (!world->LoadLevelNow(scenes::kMainLevel)) {
    state.SkipWithError("the main level did not load");
    return;
  }
  for (int i = 0; i < kOpeningFrames; ++i) {
    input.BeginFrame();
    world->Frame(kFrame);
  }
  if (const std::string problem = SetUpPlayer(*world); !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  int frame = 0;
  const auto step = [&] {
    input.BeginFrame();
    // The pointer circles over the view, as a hand resting on the mouse does.
    const float angle = 0.05f * static_cast<float>(frame++);
    input.mouse_position = {640.0f + 120.0f * std::cos(angle), 400.0f + 80.0f * std::sin(angle)};
    world->Frame(kFrame);
  };
  for (int i = 0; i < 60; ++i) step();
  int64_t playing = 0;
  for (auto _ : state) {
    step();
    playing += Playing(*world) ? 1 : 0;
  }
  if (const std::string problem = CheckPlaying(state, playing, state.iterations());
      !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  state.counters["shadowing_lights"] = CountShadowingLights(*world);
  // What the last frame drew: views (main camera, anatomy camera, shadow), mesh
  // draws, and the lines (trail strips, anatomy) summed over its views.
  const engine::render::FrameStats stats = renderer.Last_frame_stats();
  state.counters["views"] = stats.views;
  state.counters["draw_calls"] = stats.draw_calls;
  std::size_t lines = 0;
  for (const auto& view : renderer.Views()) lines += view.lines;
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["ui_lists"] = static_cast<double>(renderer.Ui_lists_drawn());
}
BENCHMARK(BM_PlayerFrameNull)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// --- the headless host ---

host::HostOptions HeadlessOptions(const fs::path& data_dir) {
  host::HostOptions options;
  options.headless = true;
  options.size = {1280, 720};
  options.fixed_dt = kFrame;
  options.data_dir = data_dir.string();
  return options;
}

// The application as `velmora` builds it, with the quality stored before.
host::LevelSetup VelmoraSetup(scenes::LevelsConfiguration configuration,
                              GraphicsQualityLevel graphics) {
  return [configuration, graphics](host::Host& h, std::string* error) {
    StoreQuality(h.Running_world(), configuration.data_dir, graphics);
    return scenes::BuildVelmora(h, configuration, error);
  };
}

void FinishGpu(host::HeadlessHost& headless) {
  if (auto* gles = dynamic_cast<engine::render::GlesRenderer*>(&headless.Renderer()))
    gles->Finish();
}

void BM_PlayerFrameGles(benchmark::State& state) {
  if (!TheContent().ok) {
    state.SkipWithError("the studio did not make the content");
    return;
  }
  std::string error;
  std::shared_ptr<engine::bundle::BundleFile> file = ReadBundle(&error);
  if (file == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto graphics = static_cast<GraphicsQualityLevel>(state.range(0));
  const fs::path data_dir = FreshDataFolder("gles");
  std::unique_ptr<host::HeadlessHost> headless =
      host::HeadlessHost::Create(HeadlessOptions(data_dir), &error);
  if (headless == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  scenes::LevelsConfiguration configuration = Configuration(data_dir);
  configuration.renderer = &headless->Renderer();
  configuration.opening_bundle = std::move(file);
  configuration.opening_bundle_name = kElement;
  // The logos are not what is measured here.
  configuration.logo_company_showing_time = 0.1f;
  configuration.logo_application_showing_time = 0.1f;
  if (!headless->Load(VelmoraSetup(configuration, graphics), &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::World& world = headless->Running_world();
  int frames = 0;
  while (frames < 2000 && (world.Loaded_level() != scenes::kMainLevel ||
                           CanvasAnimations::Instance(world) == nullptr ||
                           !CanvasAnimations::Instance(world)->Is_active())) {
    headless->RunFrame();
    ++frames;
  }
  for (int i = 0; i < kOpeningFrames; ++i) headless->RunFrame();
  if (const std::string problem = SetUpPlayer(world); !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  for (int i = 0; i < 60; ++i) headless->RunFrame();
  FinishGpu(*headless);
  int64_t playing = 0;
  for (auto _ : state) {
    headless->RunFrame();
    FinishGpu(*headless);
    playing += Playing(world) ? 1 : 0;
  }
  if (const std::string problem = CheckPlaying(state, playing, state.iterations());
      !problem.empty()) {
    state.SkipWithError(problem.c_str());
    return;
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["shadowing_lights"] = CountShadowingLights(world);
  const engine::render::FrameStats stats = headless->Renderer().Last_frame_stats();
  state.counters["views"] = stats.views;
  state.counters["draw_calls"] = stats.draw_calls;
  state.counters["shadow_draws"] = stats.shadow_draw_calls;
  state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_PlayerFrameGles)
    ->Arg(static_cast<int>(GraphicsQualityLevel::Medium))
    ->Arg(static_cast<int>(GraphicsQualityLevel::High))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// --- start and opening ---

void BM_StartToFirstFrame(benchmark::State& state) {
  double host_seconds = 0.0;
  double build_seconds = 0.0;
  double frame_seconds = 0.0;
  int run = 0;
  for (auto _ : state) {
    const fs::path data_dir = FreshDataFolder("start-" + std::to_string(run++));
    std::string error;
    const Clock::time_point start = Clock::now();
    std::unique_ptr<host::HeadlessHost> headless =
        host::HeadlessHost::Create(HeadlessOptions(data_dir), &error);
    if (headless == nullptr) {
      state.SkipWithError(error.c_str());
      return;
    }
    const Clock::time_point made = Clock::now();
    scenes::LevelsConfiguration configuration = Configuration(data_dir);
    configuration.renderer = &headless->Renderer();
    const bool loaded = headless->Load(
        [configuration](host::Host& h, std::string* e) {
          return scenes::BuildVelmora(h, configuration, e);
        },
        &error);
    const Clock::time_point built = Clock::now();
    if (!loaded) {
      state.SkipWithError(error.c_str());
      return;
    }
    headless->RunFrame();
    FinishGpu(*headless);
    const Clock::time_point first = Clock::now();
    if (headless->Running_world().Loaded_level() != scenes::kStartLevel) {
      state.SkipWithError("the first frame is not the start level's");
      return;
    }
    state.SetIterationTime(Seconds(start, first));
    host_seconds += Seconds(start, made);
    build_seconds += Seconds(made, built);
    frame_seconds += Seconds(built, first);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["host_ms"] = 1e3 * host_seconds / n;
  state.counters["build_start_ms"] = 1e3 * build_seconds / n;
  state.counters["first_frame_ms"] = 1e3 * frame_seconds / n;
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The velmora binary of this build tree: <build>/bench/app/<program> → <build>/apps/velmora.
fs::path VelmoraBinary() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().parent_path().parent_path() / "apps" / "velmora" / "velmora";
}

// The program started headless for one frame: the time from the spawn to its state
// dump, which the host writes right after the last frame (before the world and the
// GL context are torn down); the counter gives the time to the exit.
void BM_ProcessStartToFirstFrame(benchmark::State& state) {
  const fs::path velmora = VelmoraBinary();
  if (!fs::exists(velmora)) {
    state.SkipWithError("velmora is not built");
    return;
  }
  double exit_seconds = 0.0;
  int run = 0;
  for (auto _ : state) {
    const fs::path data_dir = FreshDataFolder("process-" + std::to_string(run++));
    const std::string dump = (data_dir / "state.json").string();
    const std::string program = velmora.string();
    const std::string data = data_dir.string();
    std::vector<std::string> args = {program, "--headless", "--size", "1280x720",     "--frames",
                                     "1",     "--data-dir", data,     "--dump-state", dump};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto spawned = std::chrono::system_clock::now();
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("velmora failed");
      return;
    }
    const Clock::time_point exited = Clock::now();
    std::error_code error;
    const auto written = fs::last_write_time(dump, error);
    if (error) {
      state.SkipWithError("velmora wrote no state dump");
      return;
    }
    const auto written_system = std::chrono::file_clock::to_sys(written);
    state.SetIterationTime(std::chrono::duration<double>(written_system - spawned).count());
    exit_seconds += Seconds(start, exited);
  }
  state.counters["to_exit_ms"] = 1e3 * exit_seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ProcessStartToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

void BM_OpenBundleToFirstPlayerFrame(benchmark::State& state) {
  if (!TheContent().ok) {
    state.SkipWithError("the studio did not make the content");
    return;
  }
  double read_seconds = 0.0;
  double build_seconds = 0.0;
  double frame_seconds = 0.0;
  int run = 0;
  for (auto _ : state) {
    // The command line reads and checks the file before the host starts.
    std::string error;
    const Clock::time_point start = Clock::now();
    std::shared_ptr<engine::bundle::BundleFile> file = ReadBundle(&error);
    const Clock::time_point read = Clock::now();
    if (file == nullptr) {
      state.SkipWithError(error.c_str());
      return;
    }
    // Then the start level runs on the host (not timed) until it hands over to
    // the main level, which here is asked for at once in place of after the logos.
    const fs::path data_dir = FreshDataFolder("open-" + std::to_string(run++));
    std::unique_ptr<host::HeadlessHost> headless =
        host::HeadlessHost::Create(HeadlessOptions(data_dir), &error);
    if (headless == nullptr) {
      state.SkipWithError(error.c_str());
      return;
    }
    scenes::LevelsConfiguration configuration = Configuration(data_dir);
    configuration.renderer = &headless->Renderer();
    configuration.opening_bundle = std::move(file);
    configuration.opening_bundle_name = kElement;
    if (!headless->Load(VelmoraSetup(configuration, GraphicsQualityLevel::High), &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int i = 0; i < 10; ++i) headless->RunFrame();
    FinishGpu(*headless);
    engine::World& world = headless->Running_world();

    const Clock::time_point switching = Clock::now();
    const bool loaded = world.LoadLevelNow(scenes::kMainLevel);
    const Clock::time_point built = Clock::now();
    if (!loaded) {
      state.SkipWithError("the main level did not load");
      return;
    }
    headless->RunFrame();
    FinishGpu(*headless);
    const Clock::time_point first = Clock::now();
    const engine::SceneObject* opening = world.FindObject("Bundle Opening", true);
    const auto* component =
        opening != nullptr ? opening->GetComponent<scenes::BundleOpening>() : nullptr;
    if (component == nullptr || !component->Opened()) {
      state.SkipWithError("the bundle did not open");
      return;
    }
    state.SetIterationTime(Seconds(start, read) + Seconds(switching, first));
    read_seconds += Seconds(start, read);
    build_seconds += Seconds(switching, built);
    frame_seconds += Seconds(built, first);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["read_ms"] = 1e3 * read_seconds / n;
  state.counters["build_main_ms"] = 1e3 * build_seconds / n;
  state.counters["first_frame_ms"] = 1e3 * frame_seconds / n;
}
BENCHMARK(BM_OpenBundleToFirstPlayerFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace
}  // namespace orvant::velmora

BENCHMARK_MAIN();
