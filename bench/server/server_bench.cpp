// A 1 MB element archive fetched over loopback, from velmora-server and from nginx serving
// the same folder (when nginx is installed). One libcurl handle per benchmark, so both hosts
// are measured over kept-alive connections; bytes/s is the body bytes received.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/server/server_test_support.h"

namespace {

using velmora::server::ServerOptions;
namespace testing = velmora::server::testing;

// The benchmark's argument picks the file: the 1 MB archive, or a 4 KB file the size of a
// catalogue, which shows the cost of answering a request apart from moving its bytes.
constexpr std::size_t kArchiveBytes = 1 << 20;
constexpr std::size_t kSmallBytes = 4096;
std::string PathFor(std::size_t bytes) {
  return bytes == kArchiveBytes ? "/AssetBundles/Linux/Woman%20AXEL%202%20Turns.zip"
                                : "/AssetBundles/Linux/AssetBundlesList_Linux.json";
}

struct Tree {
  testing::TempFolder folder;
  Tree() {
    ::chmod(folder.Path().c_str(), 0755);
    folder.Write("AssetBundles/Linux/Woman AXEL 2 Turns.zip", testing::PatternBytes(kArchiveBytes));
    folder.Write("AssetBundles/Linux/AssetBundlesList_Linux.json",
                 testing::PatternBytes(kSmallBytes));
    ::chmod((folder / "AssetBundles").c_str(), 0755);
    ::chmod((folder / "AssetBundles/Linux").c_str(), 0755);
  }
};

Tree& SharedTree() {
  static Tree tree;
  return tree;
}

size_t CountBytes(char*, size_t size, size_t count, void* total) {
  *static_cast<std::size_t*>(total) += size * count;
  return size * count;
}

void FetchRepeatedly(benchmark::State& state, const std::string& base_url) {
  const auto bytes = static_cast<std::size_t>(state.range(0));
  const std::string url = base_url + PathFor(bytes);
  CURL* curl = curl_easy_init();
  std::size_t received = 0;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CountBytes);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
  for (auto _ : state) {
    received = 0;
    long status = 0;
    if (curl_easy_perform(curl) != CURLE_OK) {
      state.SkipWithError("the request failed");
      break;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200 || received != bytes) {
      state.SkipWithError("wrong answer");
      break;
    }
  }
  curl_easy_cleanup(curl);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ArchiveFromVelmoraServer(benchmark::State& state) {
  ServerOptions options;
  options.root = SharedTree().folder.Path();
  testing::ServerThread server(options);
  if (!server.Running()) {
    state.SkipWithError("velmora-server did not start");
    return;
  }
  FetchRepeatedly(state, server.Url(""));
}
BENCHMARK(BM_ArchiveFromVelmoraServer)
    ->Arg(kArchiveBytes)
    ->Arg(kSmallBytes)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->UseRealTime();

void FromNginx(benchmark::State& state, bool sendfile) {
  if (testing::NginxProgram().empty()) {
    state.SkipWithError("nginx is not installed");
    return;
  }
  testing::NginxProcess nginx(SharedTree().folder.Path(), sendfile);
  if (!nginx.Running()) {
    state.SkipWithError("nginx did not start");
    return;
  }
  FetchRepeatedly(state, nginx.Url(""));
}

// nginx as Debian configures it: the kernel sends the file without copying it to user space.
void BM_ArchiveFromNginx(benchmark::State& state) { FromNginx(state, true); }
BENCHMARK(BM_ArchiveFromNginx)
    ->Arg(kArchiveBytes)
    ->Arg(kSmallBytes)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->UseRealTime();

// nginx with its built-in default: read into a buffer and written, as velmora-server does.
void BM_ArchiveFromNginxWithoutSendfile(benchmark::State& state) { FromNginx(state, false); }
BENCHMARK(BM_ArchiveFromNginxWithoutSendfile)
    ->Arg(kArchiveBytes)
    ->Arg(kSmallBytes)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->UseRealTime();

// The hosts fetched in turn, one 1 MB request each per iteration, so that a change of load on
// the machine hits all alike: velmora-server on a thread of this process and as its own
// program (as nginx runs), nginx with and without sendfile. Counters: the median microseconds
// of one fetch from each host, and the program's median over nginx's (below 1: velmora-server
// is faster). Medians, because one fetch delayed by another program on the machine would
// move a mean by more than the difference being measured. The argument is the client's
// receive buffer: libcurl's default 16 KB, and the 100 KB the curl program uses, with which
// the client drains the socket faster and the server's own time per request weighs more.
// VELMORA_BENCH_BASELINE_SERVER may name another velmora-server program (an earlier build):
// it is then fetched in turn as a fifth host, and ratio_baseline is this program's median
// over that one's.
void BM_AlternatingVelmoraAndNginx(benchmark::State& state) {
  if (testing::NginxProgram().empty()) {
    state.SkipWithError("nginx is not installed");
    return;
  }
  const std::string& root = SharedTree().folder.Path();
  ServerOptions options;
  options.root = root;
  testing::ServerThread server(options);
  testing::ServerProcess program(VELMORA_SERVER_PROGRAM,
                                 {"--root", root, "--bind", "127.0.0.1", "--port", "0"});
  testing::NginxProcess nginx(root, true);
  testing::NginxProcess nginx_buffered(root, false);
  const char* baseline_program = std::getenv("VELMORA_BENCH_BASELINE_SERVER");
  std::unique_ptr<testing::ServerProcess> baseline;
  if (baseline_program != nullptr && *baseline_program != '\0') {
    baseline = std::make_unique<testing::ServerProcess>(
        baseline_program,
        std::vector<std::string>{"--root", root, "--bind", "127.0.0.1", "--port", "0"});
  }
  const std::string path = PathFor(kArchiveBytes);
  std::vector<std::string> urls = {server.Url(path), program.Url(path), nginx.Url(path),
                                   nginx_buffered.Url(path)};
  if (baseline) urls.push_back(baseline->Url(path));
  if (!server.Running() || !nginx.Running() || !nginx_buffered.Running() ||
      std::any_of(urls.begin(), urls.end(), [](const std::string& url) { return url.empty(); })) {
    state.SkipWithError("a host did not start");
    return;
  }
  struct Host {
    CURL* curl = nullptr;
    std::size_t received = 0;
    std::vector<double> seconds;
  };
  std::vector<Host> hosts(urls.size());
  for (std::size_t i = 0; i < urls.size(); ++i) {
    hosts[i].curl = curl_easy_init();
    curl_easy_setopt(hosts[i].curl, CURLOPT_URL, urls[i].c_str());
    curl_easy_setopt(hosts[i].curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(hosts[i].curl, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(hosts[i].curl, CURLOPT_WRITEFUNCTION, &CountBytes);
    curl_easy_setopt(hosts[i].curl, CURLOPT_WRITEDATA, &hosts[i].received);
    curl_easy_setopt(hosts[i].curl, CURLOPT_BUFFERSIZE, static_cast<long>(state.range(0)));
  }
  bool failed = false;
  for (auto _ : state) {
    for (Host& host : hosts) {
      host.received = 0;
      const auto start = std::chrono::steady_clock::now();
      const bool ok = curl_easy_perform(host.curl) == CURLE_OK && host.received == kArchiveBytes;
      host.seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      failed = failed || !ok;
    }
    if (failed) {
      state.SkipWithError("a request failed");
      break;
    }
  }
  std::vector<double> medians(urls.size(), 0.0);
  for (std::size_t i = 0; i < urls.size(); ++i) {
    curl_easy_cleanup(hosts[i].curl);
    std::vector<double>& seconds = hosts[i].seconds;
    if (seconds.empty()) continue;
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    medians[i] = seconds[seconds.size() / 2];
  }
  state.counters["velmora_us"] = medians[0] * 1e6;
  state.counters["velmora_program_us"] = medians[1] * 1e6;
  state.counters["nginx_us"] = medians[2] * 1e6;
  state.counters["nginx_without_sendfile_us"] = medians[3] * 1e6;
  state.counters["ratio_sendfile"] = medians[2] > 0 ? medians[1] / medians[2] : 0;
  state.counters["ratio_without_sendfile"] = medians[3] > 0 ? medians[1] / medians[3] : 0;
  state.counters["ratio_in_process"] = medians[2] > 0 ? medians[0] / medians[2] : 0;
  if (baseline) {
    state.counters["baseline_program_us"] = medians[4] * 1e6;
    state.counters["ratio_baseline"] = medians[4] > 0 ? medians[1] / medians[4] : 0;
  }
}
BENCHMARK(BM_AlternatingVelmoraAndNginx)
    ->Arg(16 * 1024)
    ->Arg(100 * 1024)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  curl_global_cleanup();
  return 0;
}
