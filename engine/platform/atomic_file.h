#pragma once

// Whole-file reads and crash-safe whole-file writes. A write goes to a temporary file in
// the same folder, is flushed to the disk, renamed over the target and the folder entry is
// flushed too: after a power cut the target holds either the old or the new bytes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora::engine::platform {

struct FileWriteResult {
  bool ok = false;
  std::string error;  // fixed text naming the step that failed, plus the system's reason
  explicit operator bool() const { return ok; }
};

// The temporary file is `<target>.tmp-<pid>-<n>`, unique to this write, so concurrent
// writers (two running copies of the program) never write into each other's file; the
// last rename wins whole. On failure the target is untouched and the temporary file is
// removed. The new file gets `mode` (subject to the umask).
FileWriteResult WriteFileAtomically(const std::filesystem::path& target,
                                    std::span<const uint8_t> bytes, unsigned mode = 0600);

// Removes temporary files of `target` left by writers that were killed mid-write (their
// process no longer runs). Returns how many were removed.
int RemoveStaleTemporaries(const std::filesystem::path& target);

// nullopt when the file cannot be opened or read (missing, a folder, no permission).
// `error_code`, when given, receives errno of the failure (ENOENT for a missing file).
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  int* error_code = nullptr);

// Writes every byte to an open descriptor, retrying short writes and EINTR.
bool WriteAllToDescriptor(int fd, std::span<const uint8_t> bytes);

}  // namespace velmora::engine::platform
