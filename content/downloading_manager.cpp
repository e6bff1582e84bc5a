/*
 * Runs file downloads as components on child objects of the manager and turns their results into
 * the two state values that callers poll. DownloadFile creates and lists a process, and its Begin
 * builds the web client, connects the callbacks and starts a task that watches the transfer frame
 * by frame. The client's callbacks and that task write the same state fields, so the task stops
 * watching as soon as the pair is no longer (Success, Processing). Release happens in two steps:
 * Dispose asks for it, and the on_released callback later sets is_disposed. An object may be
 * destroyed only after that second step, because the callbacks hold a pointer to its process.
 */
#include "content/downloading_manager.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "engine/core/diagnostics.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/crypto.h"

namespace orvant::velmora {

namespace platform = ::velmora::engine::platform;
using engine::Severity;

// The switch has no default, so a compiler can warn when a new member lacks a case. The views
// point at string literals and stay valid for the whole run.
std::string_view WebRequestStateName(WebRequestState state) {
  switch (state) {
    case WebRequestState::Error:
      return "Error";
    case WebRequestState::Success:
      return "Success";
    case WebRequestState::Internet_error:
      return "Internet_error";
    case WebRequestState::Timeout_error:
      return "Timeout_error";
    case WebRequestState::Server_access_error:
      return "Server_access_error";
    case WebRequestState::Out_of_space_error:
      return "Out_of_space_error";
    case WebRequestState::Input_output_error:
      return "Input_output_error";
    case WebRequestState::Canceled:
      return "Canceled";
  }
  // Reached for a number outside the enumeration, such as 8 cast to the type, which an enum with a
  // fixed underlying type may hold.
  return "Unknown";
}

// --- DownloadingProcess ---

void DownloadingProcess::OnEnabled() {
  web_request_state = WebRequestState::Success;
  file_downloading_state = FileDownloadingState::Processing;
}

// Releases the client when the component is switched off, under the same two conditions as
// Dispose: a client exists and its release has not been reported yet.
void DownloadingProcess::OnDisabled() {
  if (web_client && !is_disposed) web_client->Dispose();
}

// Does not ask whether the download is still running: called on a finished one, it would replace
// Complete by Canceled, which is why CancelAndDestroy tests Is_downloading first. The states are
// set before CancelAsync so that a completion arriving afterwards finds Canceled and keeps it.
void DownloadingProcess::Cancel() {
  if (!web_client) return;
  web_request_state = WebRequestState::Canceled;
  file_downloading_state = FileDownloadingState::Canceled;
  web_client->CancelAsync();
}

// Requests the release without waiting for it; is_disposed turns true in the on_released callback.
// Until then a second call reaches the client again, which can happen because both DownloadTask
// and CancelAndDestroy call this.
void DownloadingProcess::Dispose() {
  if (is_disposed || !web_client) return;
  web_client->Dispose();
}

void DownloadingProcess::Begin(DownloadingManager& manager, std::string source_path,
                               std::filesystem::path destination_path, std::string login,
                               std::string password, std::string expected_sha256) {
  // Set first because DownloadTask reads the manager's limits and reachability through this
  // pointer.
  manager_ = &manager;
  // The error code overload keeps a failure to create the folder from throwing; nothing is
  // reported at this point.
  std::error_code ignored;
  if (destination_path.has_parent_path())
    std::filesystem::create_directories(destination_path.parent_path(), ignored);
  web_client = std::make_unique<VelmoraWebClient>(std::move(source_path), manager.Client_settings(),
                                                  manager.Http());
  platform::SecureWipe(source_path);
  web_client->Credentials(login, password);
  // The callbacks capture this, so the process has to outlive the client's last call into it. They
  // are handed over together with the start of the transfer, so no event can come before they are
  // in place.
  VelmoraWebClient::Events events;
  events.on_released = [this] { is_disposed = true; };
  // Shifts the old percentage back so that the two fields differ until the task's next pass. Going
  // from 40 to 41 leaves previous 40 and current 41, which the stall check reads as progress; the
  // task then sets both to 41. A repeated report of 41 makes them equal and does not count as
  // progress.
  events.on_progress = [this](int percent) {
    previous_progress = current_progress;
    current_progress = percent;
  };
  events.on_completed = [this](const WebClientCompletion& completion) { OnCompleted(completion); };
  web_client->DownloadFileAsync(destination_path, std::move(events), expected_sha256);
  // Started last, since the task uses web_client from its first pass. The path is moved only here
  // because DownloadFileAsync still needed it on the line before.
  StartTask(DownloadTask(std::move(destination_path)));
}

// Watches the transfer once a frame until the states leave (Success, Processing), whether a
// callback, Cancel or one of its own checks changed them. It then asks for the release if needed
// and stays alive until on_released has reported it.
engine::Task DownloadingProcess::DownloadTask(std::filesystem::path destination_path) {
  // A loopback host needs no route to the internet (a content server on this machine).
  const bool needs_internet = !(manager_->loopback_needs_no_internet && web_client->Is_loopback());
  while (Is_downloading()) {
    if (needs_internet && !manager_->CheckForInternetConnection()) {
      engine::Log(Severity::Warning, "Internet connection error!");
      web_request_state = WebRequestState::Internet_error;
      file_downloading_state = FileDownloadingState::Canceled;
      break;
    }
    // Both conditions are needed: a long frame during which the percentage moved is no stall. On
    // the first pass ping_time is still 0, so a new download cannot fail here with the default
    // limit.
    if (current_progress == previous_progress && ping_time > manager_->ping_timeout) {
      engine::Log(Severity::Warning, "Out of ping time!");
      file_downloading_state = FileDownloadingState::Canceled;
      if (web_request_state != WebRequestState::Canceled)
        web_request_state = WebRequestState::Timeout_error;
      break;
    }
    previous_progress = current_progress;
    // This is the length of one frame, assigned and not added up. With a limit of 0.5, a hundred
    // frames of 0.016 s without progress pass the check, while a single one of 0.6 s ends the
    // download.
    ping_time = World().Time().Unscaled_delta_time();
    co_await engine::NextFrame();
  }
  // Releasing the client ends a transfer still running; the transfer engine removes its
  // partial file (or keeps it to be resumed after a broken connection) and never touches
  // `destination_path` unless the download succeeded.
  if (!is_disposed) Dispose();
  while (!is_disposed) co_await engine::NextFrame();
  (void)destination_path;
}

// Translates the client's final report into the state pair. A cancellation wins over other
// results: a success or an error that arrives after Cancel still ends as Canceled.
void DownloadingProcess::OnCompleted(const WebClientCompletion& completion) {
  using platform::HttpError;
  is_checked = true;
  if (completion.cancelled) {
    web_request_state = WebRequestState::Canceled;
    file_downloading_state = FileDownloadingState::Canceled;
    return;
  }
  if (completion.error == HttpError::None) {
    if (web_request_state != WebRequestState::Canceled) {
      web_request_state = WebRequestState::Success;
      file_downloading_state = FileDownloadingState::Complete;
    }
    return;
  }
  failure = completion.error;
  // Remembered here because the next lines overwrite the state; the last line of the method puts
  // Canceled back after the reason has been logged.
  const bool was_cancelled = web_request_state == WebRequestState::Canceled;
  // Error is the default result, which the cases below replace where a more exact state exists.
  web_request_state = WebRequestState::Error;
  file_downloading_state = FileDownloadingState::Canceled;
  const std::string reason = platform::HttpErrorText(completion.error, completion.status_code);
  switch (completion.error) {
    case HttpError::Http_status:
    case HttpError::Connection_refused:
    case HttpError::Host_not_found:
    case HttpError::Tls_error:
    case HttpError::Too_many_redirects:
    case HttpError::Incomplete:
    case HttpError::Network_error:
    case HttpError::Too_large:
    case HttpError::Bad_address:
      web_request_state = WebRequestState::Server_access_error;
      engine::Log(Severity::Warning, "Web error: " + reason);
      break;
    case HttpError::Timed_out:
      // No answer at all is a connection problem; an answer that stopped flowing is a
      // time-out of the transfer.
      web_request_state = completion.bytes_received > 0 ? WebRequestState::Timeout_error
                                                        : WebRequestState::Internet_error;
      engine::Log(Severity::Warning, "Connection error: " + reason);
      break;
    // The operating system's error number separates a full disk (ENOSPC) from the other read and
    // write failures.
    case HttpError::Disk_error:
      web_request_state = completion.system_error == ENOSPC ? WebRequestState::Out_of_space_error
                                                            : WebRequestState::Input_output_error;
      engine::Log(Severity::Error, "IO exception!");
      break;
    // These keep the general Error state, so a caller that wants to tell a damaged file from
    // refused credentials has to ask Failure().
    case HttpError::Checksum_mismatch:
    case HttpError::Insecure_credentials:
      engine::Log(Severity::Error, "Web error: " + reason);
      break;
    // None has already returned above. Cancelled without the completion's cancelled flag keeps
    // Error and logs nothing.
    case HttpError::Cancelled:
    case HttpError::None:
      break;
  }
  if (was_cancelled) web_request_state = WebRequestState::Canceled;
}

// --- DownloadingManager ---

platform::HttpClient& DownloadingManager::Http() {
  return http_client != nullptr ? *http_client : platform::ProcessHttpClient();
}

// Builds a new value at each call, and Begin calls it once per download, so a changed limit takes
// effect with the next download started.
WebClientSettings DownloadingManager::Client_settings() const {
  WebClientSettings settings;
  settings.connections_limit = connections_limit;
  settings.low_speed_limit_bytes = low_speed_limit_bytes;
  settings.low_speed_time_seconds = low_speed_time_seconds;
  settings.resume_partial_files = resume_partial_files;
  return settings;
}

DownloadingProcess* DownloadingManager::DownloadFile(const ProtectedRemoteLocationData& location,
                                                     std::string_view remote_path,
                                                     const std::filesystem::path& destination_path,
                                                     std::string expected_sha256) {
  // Clear only from here to the hand-over; the holders wipe themselves on the way out.
  const PlainText base_url = location.URL.GetDecryptedString();
  std::string url = JoinRemoteUrl(base_url.View(), remote_path);
  std::string login;
  std::string password;
  // Without credentials both strings stay empty and are passed on that way.
  if (location.Has_credentials()) {
    const PlainText clear_login = location.Login.GetDecryptedString();
    const PlainText clear_password = location.Password.GetDecryptedString();
    login.assign(clear_login.View());
    password.assign(clear_password.View());
  }
  DownloadingProcess* process = DownloadFile(std::move(url), destination_path, std::move(login),
                                             std::move(password), std::move(expected_sha256));
  platform::SecureWipe(url);
  platform::SecureWipe(login);
  platform::SecureWipe(password);
  return process;
}

DownloadingProcess* DownloadingManager::DownloadFile(std::string source_path,
                                                     const std::filesystem::path& destination_path,
                                                     std::string login, std::string password,
                                                     std::string expected_sha256) {
  // The object is named after the destination's file name and hangs below the manager's own
  // object.
  engine::SceneObject* object =
      World().CreateObject(destination_path.filename().string(), &Object());
  auto* process = object->AddComponent<DownloadingProcess>();
  downloading_processes.push_back(process);
  process->Begin(*this, std::move(source_path), destination_path, std::move(login),
                 std::move(password), std::move(expected_sha256));
  // Moved from, but a short text stays in a string's own buffer.
  platform::SecureWipe(source_path);
  platform::SecureWipe(login);
  platform::SecureWipe(password);
  return process;
}

bool IsLoopbackLocation(const ProtectedRemoteLocationData& location) {
  const PlainText url = location.URL.GetDecryptedString();
  return IsLoopbackUrl(url.View());
}

// Anything except Not_reachable counts, so a mobile connection is enough here, unlike in
// CheckForWiFiAvailable.
bool DownloadingManager::CheckForInternetConnection() const {
  return reachability.Internet_reachability() != platform::NetworkReachability::Not_reachable;
}

bool DownloadingManager::CheckForWiFiAvailable() const {
  return reachability.Internet_reachability() ==
         platform::NetworkReachability::Via_local_area_network;
}

// The pointer is looked up by address before it is used, so a process already taken off the list
// returns here and is not destroyed twice.
void DownloadingManager::DestroyDownloadingProcess(DownloadingProcess* downloading_process) {
  if (std::find(downloading_processes.begin(), downloading_processes.end(), downloading_process) ==
      downloading_processes.end())
    return;
  StartTask(CancelAndDestroy(downloading_process));
}

void DownloadingManager::StopDownloadingAllAssetBundles() {
  // Works on a copy because CancelAndDestroy erases from downloading_processes, which would
  // invalidate iterators into it. The newest download is stopped first, and finished processes
  // stay listed until they are destroyed one by one.
  const std::vector<DownloadingProcess*> processes = downloading_processes;
  for (auto it = processes.rbegin(); it != processes.rend(); ++it) {
    if ((*it)->Is_downloading()) StartTask(CancelAndDestroy(*it));
  }
}

engine::Task DownloadingManager::CancelAndDestroy(DownloadingProcess* process) {
  // A finished process skips Cancel and so keeps its result until the object goes.
  if (process->Is_downloading() && process->web_client) process->Cancel();
  if (!process->Is_disposed()) process->Dispose();
  // Taken off the list before the wait, so that a second request during those frames no longer
  // finds it.
  std::erase(downloading_processes, process);
  while (!process->Is_disposed()) co_await engine::NextFrame();
  // Destroys the whole scene object with the process on it; pointers returned by DownloadFile are
  // dangling from here on.
  World().Destroy(&process->Object());
}

// One poll serves the downloads that share this client. Http() is evaluated each frame, so
// replacing http_client during a transfer means the earlier client is no longer polled here.
void DownloadingManager::OnUpdate() { Http().Poll(); }

}  // namespace orvant::velmora
