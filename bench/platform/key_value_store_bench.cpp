// Cost of saving the settings store. Flush200Keys changes one key per iteration so every
// flush really writes (serialise, checksum, write, fsync file, rename, fsync folder);
// Serialise200Keys is the same work without the disk, FlushUnchanged the no-change path.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/platform/key_value_store.h"

namespace velmora::engine::platform {
namespace {

class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

void Fill(KeyValueStore& store) {
  for (int i = 0; i < 200; ++i) {
    const std::string key = "VELMORA_Setting_" + std::to_string(i);
    if (i % 3 == 0) store.SetInt(key, i);
    if (i % 3 == 1) store.SetFloat(key, static_cast<float>(i) * 0.5f);
    if (i % 3 == 2) store.SetString(key, "value number " + std::to_string(i));
  }
}

void Flush200Keys(benchmark::State& state) {
  BenchFolder folder;
  KeyValueStore store(folder.path / "settings.kv");
  Fill(store);
  int32_t counter = 0;
  for (auto _ : state) {
    store.SetInt("VELMORA_Setting_0", ++counter);
    if (!store.Flush()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(Flush200Keys)->Unit(benchmark::kMillisecond);

void Serialise200Keys(benchmark::State& state) {
  key_value_format::Values values;
  for (int i = 0; i < 200; ++i) values.emplace("VELMORA_Setting_" + std::to_string(i), i);
  for (auto _ : state) benchmark::DoNotOptimize(key_value_format::Serialise(values));
}
BENCHMARK(Serialise200Keys)->Unit(benchmark::kMicrosecond);

void FlushUnchanged(benchmark::State& state) {
  BenchFolder folder;
  KeyValueStore store(folder.path / "settings.kv");
  Fill(store);
  store.Flush();
  for (auto _ : state) benchmark::DoNotOptimize(store.Flush());
}
BENCHMARK(FlushUnchanged);

}  // namespace
}  // namespace velmora::engine::platform

BENCHMARK_MAIN();
