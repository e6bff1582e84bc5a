// Downloading a 1 MB archive from the content server program over loopback with the
// engine's client (as the download engine uses it: partial file, flush to the disk, rename,
// and with or without the SHA-256 check) against libcurl alone on the same file and
// connection reuse; and the catalogue of the whole content (75 archives) parsed and planned.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "content/bundle_catalogue.h"
#include "engine/platform/crypto.h"
#include "engine/platform/http_client.h"
#include "tests/tools/server/server_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace platform = ::velmora::engine::platform;
namespace server_testing = ::velmora::server::testing;
using orvant::velmora::AssetBundleDownloadingData;
using orvant::velmora::AssetBundleFileInfo;
using orvant::velmora::AssetBundlesGeneration;
using orvant::velmora::AssetBundlesInfoCollector;
using orvant::velmora::DeviceArchiveFile;

constexpr std::size_t kArchiveBytes = 1000 * 1000;
const char* kArchivePath = "/AssetBundles/Linux/1.00/Man%20AXEL%201%20Turn.zip";

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

// One libcurl fetch into `path` as the curl program writes a file (-o); with `durable`, also
// what the engine's client does before it reports success: flush, fsync, rename.
bool CurlToFile(CURL* curl, const fs::path& path, bool durable) {
  const fs::path part = path.string() + ".part";
  std::FILE* file = std::fopen(part.c_str(), "wb");
  if (file == nullptr) return false;
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
  const bool ok = curl_easy_perform(curl) == CURLE_OK;
  std::fflush(file);
  if (durable) ::fsync(::fileno(file));
  std::fclose(file);
  std::error_code ec;
  fs::rename(part, path, ec);
  if (durable) {
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(folder);
    ::close(folder);
  }
  return ok && !ec && fs::file_size(path) == kArchiveBytes;
}

bool ClientToFile(platform::HttpClient& client, const std::string& url, const fs::path& path,
                  const std::string& sha256) {
  platform::HttpRequestOptions options;
  options.resume_partial_file = true;
  options.expected_sha256 = sha256;
  const auto id = client.GetToFile(url, path, options);
  while (!client.Is_finished(id)) client.Poll();  // a frame loop without frames in between
  const bool ok = client.State(id) == platform::HttpRequestState::Succeeded;
  client.Release(id);
  return ok;
}

// Each iteration fetches the archive once in each way, in turn, so that the machine's load
// hits all alike; counters are the median microseconds of one fetch and the ratios of the
// engine's client over libcurl alone.
void BM_ArchiveClientVersusCurl(benchmark::State& state) {
  server_testing::TempFolder folder;
  const std::string payload = server_testing::PatternBytes(kArchiveBytes);
  folder.Write("tree/AssetBundles/Linux/1.00/Man AXEL 1 Turn.zip", payload);
  server_testing::ServerProcess server(VELMORA_SERVER_PROGRAM,
                                       {"--root", folder / "tree", "--port", "0"});
  const std::string url = server.Url(kArchivePath);
  if (url.empty()) {
    state.SkipWithError("velmora-server did not start");
    return;
  }
  const std::string sha256 = platform::Sha256Hex(payload);
  const fs::path device = folder / "device";
  fs::create_directories(device);
  platform::HttpClient client;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteToFile);
  std::vector<double> client_plain, client_checked, curl_plain, curl_durable;
  auto time = [](auto&& fetch, std::vector<double>& into) {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = fetch();
    into.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return ok;
  };
  for (auto _ : state) {
    bool ok =
        time([&] { return ClientToFile(client, url, device / "client.zip", {}); }, client_plain);
    ok = time([&] { return CurlToFile(curl, device / "curl.zip", false); }, curl_plain) && ok;
    ok = time([&] { return ClientToFile(client, url, device / "checked.zip", sha256); },
              client_checked) &&
         ok;
    ok = time([&] { return CurlToFile(curl, device / "durable.zip", true); }, curl_durable) && ok;
    if (!ok) {
      state.SkipWithError("a download failed");
      break;
    }
  }
  curl_easy_cleanup(curl);
  const double client_us = Median(client_plain) * 1e6;
  const double checked_us = Median(client_checked) * 1e6;
  const double curl_us = Median(curl_plain) * 1e6;
  const double durable_us = Median(curl_durable) * 1e6;
  state.counters["client_us"] = client_us;
  state.counters["client_sha256_us"] = checked_us;
  state.counters["curl_us"] = curl_us;
  state.counters["curl_fsync_us"] = durable_us;
  state.counters["ratio_client_curl"] = curl_us > 0 ? client_us / curl_us : 0;
  state.counters["ratio_client_curl_fsync"] = durable_us > 0 ? client_us / durable_us : 0;
  state.counters["ratio_sha256_curl_fsync"] = durable_us > 0 ? checked_us / durable_us : 0;
}
BENCHMARK(BM_ArchiveClientVersusCurl)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// The studio's catalogue of the whole content (75 archives, as velmora-studio writes it) and
// a device holding every archive, a third of them of another size: parse, then plan.
void BM_CatalogueParseAndPlan75(benchmark::State& state) {
  AssetBundlesGeneration generation;
  generation.generation = "1.00";
  generation.generation_remote_folder = "1.00";
  AssetBundlesInfoCollector built;
  std::vector<DeviceArchiveFile> device;
  using orvant::velmora::AvatarType;
  using orvant::velmora::FigureSkatingAction;
  using orvant::velmora::FigureSkatingFeature;
  using orvant::velmora::FigureSkatingOption;
  const FigureSkatingAction actions[] = {
      FigureSkatingAction::Axel, FigureSkatingAction::Flip,    FigureSkatingAction::Loop,
      FigureSkatingAction::Lutz, FigureSkatingAction::Salchow, FigureSkatingAction::ToeLoop};
  int index = 0;
  for (const AvatarType avatar : {AvatarType::Dummy, AvatarType::Man, AvatarType::Woman}) {
    for (const FigureSkatingAction action : actions) {
      for (int turns = 1; turns <= (action == FigureSkatingAction::Axel ? 5 : 4); ++turns) {
        AssetBundleFileInfo info;
        info.Avatar_type = avatar;
        info.Action = action;
        info.Feature = static_cast<FigureSkatingFeature>(turns);
        info.Filename = generation.GetAssetBundleZipFilename(avatar, action, info.Feature,
                                                             FigureSkatingOption::None);
        info.Time = "2020-01-01T00:00:00Z";
        info.Length = 220000 + index;
        info.Spin = orvant::velmora::FigureSkatingSpin::Counterclockwise;
        info.Sha256 = platform::Sha256Hex(info.Filename);
        device.push_back({info.Filename, index % 3 == 0 ? info.Length + 1 : info.Length});
        built.Asset_bundle_files_list.push_back(info);
        ++index;
      }
    }
  }
  server_testing::TempFolder folder;
  const std::string json_path = folder / "AssetBundlesList_Linux.json";
  built.SerializeAssetBundlesToJson(json_path);
  const std::string json = [&] {
    std::FILE* file = std::fopen(json_path.c_str(), "rb");
    std::string text(1 << 20, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return text;
  }();
  std::size_t planned = 0;
  for (auto _ : state) {
    AssetBundlesInfoCollector catalogue;
    catalogue.DeserializeAssetBundlesFromText(json);
    const std::vector<AssetBundleDownloadingData> plan = orvant::velmora::PlanAssetBundlesToUpdate(
        catalogue.Asset_bundle_files(), generation, device);
    planned = plan.size();
    benchmark::DoNotOptimize(planned);
  }
  state.counters["entries"] = static_cast<double>(built.Asset_bundle_files_list.size());
  state.counters["to_update"] = static_cast<double>(planned);
  state.counters["json_bytes"] = static_cast<double>(json.size());
}
BENCHMARK(BM_CatalogueParseAndPlan75)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
