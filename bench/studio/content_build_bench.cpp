// Wall time of the whole content build, as `velmora-studio build --app-content` runs it:
// the 75 elements synthesised, written as bundles with their recorded trails, sealed in
// archives and published into the five platform folders with catalogues and version files,
// then the three reference models and the three idle avatars. One run per figure (a build
// takes seconds); the elements are built on as many threads as this process may use, so
// `taskset -c 0,1` measures two cores.

#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "tools/studio/app_content.h"
#include "tools/studio/content_build.h"

namespace {

namespace fs = std::filesystem;
namespace studio = velmora::studio;

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// A throw-away password for archives nobody opens, drawn anew each run.
std::string RandomPassword() {
  std::random_device random;
  std::string password;
  for (int i = 0; i < 24; ++i) password += static_cast<char>('a' + random() % 26);
  return password;
}

void BM_WholeContentBuild(benchmark::State& state) {
  const fs::path root =
      fs::temp_directory_path() / ("velmora_bench_studio_" + std::to_string(::getpid()));
  studio::ContentBuildOptions options;
  options.password = RandomPassword();
  options.app_version = "0.1.0";
  options.elements = studio::AllContentElements();
  options.threads = UsableCores();
  studio::ContentBuildResult result;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(root);
    options.out = root / "server";
    options.app_content = root / "app-content";
    state.ResumeTiming();
    result = studio::BuildContent(options);
    if (!result.ok) {
      state.SkipWithError(result.error.c_str());
      break;
    }
  }
  fs::remove_all(root);
  state.counters["threads"] = static_cast<double>(options.threads);
  state.counters["archives"] = static_cast<double>(result.catalogue.size());
  state.counters["app_bundles"] = static_cast<double>(result.app_content_files.size());
  state.counters["largest_archive_KB"] = static_cast<double>(result.largest_archive) / 1024.0;
}
BENCHMARK(BM_WholeContentBuild)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
