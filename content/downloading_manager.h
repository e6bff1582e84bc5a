#pragma once

// DownloadingManager: downloads single files from the content server into files on the
// device. Each download is a DownloadingProcess on a child object of the manager's object.
// The manager polls the process's HTTP client once a frame (engine/platform/http_client.h),
// so progress and completion arrive on the main thread.
//
// A content server location keeps its address and credentials protected; they are
// unscrambled only inside DownloadFile(location, …), into holders wiped before it returns,
// and the copies handed on to the transfer engine are wiped by it.
//
//   DownloadingProcess* p = manager->DownloadFile(location, remote_path, path, sha256);
//   while (p->Is_downloading()) co_await engine::NextFrame();
//   ... p->Web_request_state() ...
//   manager->DestroyDownloadingProcess(p);

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "content/download_states.h"
#include "content/downloading_process.h"
#include "content/file_downloader.h"
#include "engine/core/instance_component.h"
#include "engine/core/task.h"
#include "engine/platform/reachability.h"
#include "services/protected_remote_location_data.h"

namespace orvant::velmora {

// True when the location's address is a loopback host (IsLoopbackUrl), unscrambled for the
// test and wiped again.
bool IsLoopbackLocation(const ProtectedRemoteLocationData& location);

class DownloadingManager : public engine::InstanceComponent<DownloadingManager> {
 public:
  // Recorded for each client as its request time-out, in seconds. Downloads run
  // asynchronously and are bounded by the stall check and the low-speed limit instead.
  float downloading_timeout = 2.0f;
  // Stall threshold, seconds: a frame longer than this with no progress ends the download.
  float ping_timeout = 0.5f;
  // Process-wide limit of simultaneous connections.
  int32_t connections_limit = 40;
  // The engine's dead-connection check, see WebClientSettings.
  long low_speed_limit_bytes = 1024;
  long low_speed_time_seconds = 10;
  bool resume_partial_files = true;
  // A content server on this machine (127.0.0.0/8, localhost, [::1]) needs no route to the
  // internet, so the reachability check is skipped for it.
  bool loopback_needs_no_internet = true;
  // Whether and how the internet is reachable; tests and the debug console override it.
  engine::platform::Reachability reachability;
  // The client every download uses; the process's own unless a test gives another.
  engine::platform::HttpClient* http_client = nullptr;

  std::vector<DownloadingProcess*> downloading_processes;

  // Starts the download of `remote_path` below the address of `location` (its segments
  // percent-encoded, AssetBundleRemotePath) into `destination_path` and returns its process
  // at once, with HTTP authentication when the location has a login and a password. The
  // address and credentials are unscrambled here and every clear copy is wiped; nothing of
  // them is logged. `expected_sha256` (hex, may be empty) is checked before the file
  // replaces anything.
  DownloadingProcess* DownloadFile(const ProtectedRemoteLocationData& location,
                                   std::string_view remote_path,
                                   const std::filesystem::path& destination_path,
                                   std::string expected_sha256 = {});
  // The same for an address in the clear; `source_path`, `login` and `password` are wiped
  // here.
  DownloadingProcess* DownloadFile(std::string source_path,
                                   const std::filesystem::path& destination_path, std::string login,
                                   std::string password, std::string expected_sha256 = {});
  // The internet is reachable in any way / through a local network (Wi-Fi).
  bool CheckForInternetConnection() const;
  bool CheckForWiFiAvailable() const;
  // Cancels (when running) and destroys a listed process; an unlisted one is left alone.
  void DestroyDownloadingProcess(DownloadingProcess* downloading_process);
  void StopDownloadingAllAssetBundles();

  engine::platform::HttpClient& Http();
  WebClientSettings Client_settings() const;

  void OnUpdate() override;

 private:
  engine::Task CancelAndDestroy(DownloadingProcess* process);
};

}  // namespace orvant::velmora
