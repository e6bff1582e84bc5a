#pragma once

// VelmoraWebClient: the HTTP client of one file download. Every client drives a request of
// the one HTTP client of the process (engine/platform/http_client.h), so the connection
// limit and the kept-alive connections are shared by every download of the program.
//
// The client keeps the source address (`Web_client_uri`) only to tell the host apart
// (loopback or not); it is never logged. Credentials are handed to the transfer engine and
// wiped here at once; the engine sends them only over TLS with peer and host verification.
// Events are delivered from the process client's Poll(), which the downloading manager calls
// once a frame, so they run on the main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/platform/http_client.h"

namespace orvant::velmora {

namespace engine = ::velmora::engine;

struct WebClientSettings {
  // Process-wide limit of simultaneous connections, set by every client.
  int connections_limit = 40;
  // A transfer slower than `low_speed_limit_bytes` a second for `low_speed_time_seconds`
  // is a dead connection and ends as a time-out (the engine's own check, which also works
  // while frames are short).
  long low_speed_limit_bytes = 1024;
  long low_speed_time_seconds = 10;
  // Continue an interrupted archive where it broke off when the server offers ranges.
  bool resume_partial_files = true;
};

// How a finished transfer ended, as the client reports it to its process.
struct WebClientCompletion {
  bool cancelled = false;
  engine::platform::HttpError error = engine::platform::HttpError::None;
  int status_code = 0;         // the last answer's HTTP status; 0 without one
  int64_t bytes_received = 0;  // before the transfer ended
  int system_error = 0;        // errno of a disk error (ENOSPC: the storage is full)
};

class VelmoraWebClient {
 public:
  struct Events {
    std::function<void(int percent)> on_progress;
    std::function<void(const WebClientCompletion&)> on_completed;
    std::function<void()> on_released;
  };

  // Sets the process-wide connection limit; switches off the expect-continue handshake and
  // any proxy (the engine's client always does).
  VelmoraWebClient(std::string uri, WebClientSettings settings,
                   engine::platform::HttpClient& http = engine::platform::ProcessHttpClient());
  ~VelmoraWebClient();
  VelmoraWebClient(const VelmoraWebClient&) = delete;
  VelmoraWebClient& operator=(const VelmoraWebClient&) = delete;

  const std::string& Web_client_uri() const { return uri_; }
  bool Is_loopback() const;

  // HTTP authentication with both texts when both are non-empty; the texts are wiped.
  void Credentials(std::string& login, std::string& password);
  // `expected_sha256` (hex, or empty) is checked before the file replaces anything.
  void DownloadFileAsync(const std::filesystem::path& destination, Events events,
                         const std::string& expected_sha256 = {});
  void CancelAsync();
  // Gives the request back to the process client (cancelling it if it still runs) and
  // reports `on_released` once. Safe to call more than once.
  void Dispose();
  bool Is_disposed() const { return disposed_; }

  engine::platform::HttpClient& Http() { return http_; }

 private:
  engine::platform::HttpClient& http_;
  std::string uri_;
  WebClientSettings settings_;
  std::string login_;
  std::string password_;
  engine::platform::HttpRequestId request_ = 0;
  Events events_;
  bool disposed_ = false;
};

// `text` with every byte outside the unreserved set (letters, digits, "-._~") written as
// %XX, for one segment of a remote path ("Woman AXEL 2 Turns.zip" →
// "Woman%20AXEL%202%20Turns.zip").
std::string PercentEncodePathSegment(std::string_view text);

// `base_url` without its trailing "/" and `remote_path` without its leading "/", joined with
// one "/". The result is allocated once at its final size, so that no copy of an address
// is left behind by a reallocation; the caller wipes it.
std::string JoinRemoteUrl(std::string_view base_url, std::string_view remote_path);

// True for an http(s) address whose host is 127.0.0.0/8, localhost or [::1].
bool IsLoopbackUrl(std::string_view url);

}  // namespace orvant::velmora
