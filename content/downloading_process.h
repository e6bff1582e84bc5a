#pragma once

// DownloadingProcess: one file download, a component on a scene object of its own under
// the downloading manager. Its task drives a VelmoraWebClient, follows the progress every
// frame, ends a lost connection or a stalled transfer, maps the outcome to a
// WebRequestState and removes a partial file. Callers poll Is_downloading once a frame and
// release the process through DownloadingManager::DestroyDownloadingProcess.
//
// The file goes to `<destination>.part` and is renamed over the destination only when it is
// complete (and its checksum, when one was given, matches): a failed or cancelled download
// leaves the old file as it was. A break of the connection may keep the partial file (with
// `.part.meta` beside it) so that the next download of the same file resumes
// (docs/content-delivery.md).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "content/download_states.h"
#include "content/file_downloader.h"
#include "engine/core/component.h"
#include "engine/core/task.h"

namespace orvant::velmora {

class DownloadingManager;

class DownloadingProcess : public engine::Component {
 public:
  int Progress() const { return current_progress; }
  bool Is_checked() const { return is_checked; }
  bool Is_disposed() const { return is_disposed; }
  void Is_disposed(bool value) { is_disposed = value; }
  WebRequestState Web_request_state() const { return web_request_state; }
  FileDownloadingState File_downloading_state() const { return file_downloading_state; }
  bool Is_downloading() const {
    return web_request_state == WebRequestState::Success &&
           file_downloading_state == FileDownloadingState::Processing;
  }
  // The transfer engine's reason of the last failure (None after success or while running):
  // lets callers tell a damaged file (Checksum_mismatch) from other errors.
  engine::platform::HttpError Failure() const { return failure; }

  void Cancel();
  void Dispose();

  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class DownloadingManager;

  // Called by the manager right after the component is added.
  void Begin(DownloadingManager& manager, std::string source_path,
             std::filesystem::path destination_path, std::string login, std::string password,
             std::string expected_sha256);
  engine::Task DownloadTask(std::filesystem::path destination_path);
  void OnCompleted(const WebClientCompletion& completion);

  DownloadingManager* manager_ = nullptr;
  bool is_checked = false;
  bool is_disposed = false;
  WebRequestState web_request_state = WebRequestState::Success;
  FileDownloadingState file_downloading_state = FileDownloadingState::Processing;
  int current_progress = 0;
  int previous_progress = 0;
  float ping_time = 0.0f;
  engine::platform::HttpError failure = engine::platform::HttpError::None;
  std::unique_ptr<VelmoraWebClient> web_client;
};

}  // namespace orvant::velmora
