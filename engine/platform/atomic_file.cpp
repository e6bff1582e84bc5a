/*
 * Reads and replaces whole files through raw POSIX descriptors. A write goes through a temporary
 * sibling of the target, and each step (create, write, fsync, close, rename, fsync of the folder)
 * runs only once the one before it has succeeded. The temporary name carries the writer's process
 * id, which RemoveStaleTemporaries later parses to tell an abandoned file from one still in use,
 * so the two functions must agree on that format. Failures come back as values, not exceptions.
 */
#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace velmora::engine::platform {

namespace {

FileWriteResult Failure(const char* step, int error) {
  return {false, std::string(step) + ": " + std::strerror(error)};
}

}  // namespace

bool WriteAllToDescriptor(int fd, std::span<const uint8_t> bytes) {
  const uint8_t* data = bytes.data();
  std::size_t size = bytes.size();
  // write() may take fewer bytes than asked. With 10 bytes of which the first call takes 4, the
  // next call starts at byte 4 with 6 left. An empty span succeeds without a call.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno still holds the reason here; callers read it straight after the return.
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

FileWriteResult WriteFileAtomically(const std::filesystem::path& target,
                                    std::span<const uint8_t> bytes, unsigned mode) {
  // Shared by the whole process and atomic, so two threads writing the same target get different
  // names; the pid separates processes.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temporary = target;
  temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // O_EXCL makes an existing file of that name an error instead of writing into it.
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return Failure("cannot create temporary file", errno);
  if (!WriteAllToDescriptor(fd, bytes)) {
    // Saved first, because close and unlink may overwrite errno.
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return Failure("cannot write temporary file", error);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return Failure("cannot flush temporary file", error);
  }
  // close can still report a delayed write error, so it is checked before the rename exposes the
  // file.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Failure("cannot close temporary file", error);
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Failure("cannot replace file", error);
  }
  // The rename is durable only once the folder itself is flushed.
  std::filesystem::path folder = target.parent_path();
  // A bare file name has no parent path; it lives in the working folder.
  if (folder.empty()) folder = ".";
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return Failure("cannot open folder to flush it", errno);
  const int sync_result = ::fsync(dir_fd);
  const int sync_error = errno;
  ::close(dir_fd);
  // EINVAL means the file system does not support flushing a folder, which is not counted as a
  // failure.
  if (sync_result != 0 && sync_error != EINVAL) return Failure("cannot flush folder", sync_error);
  return {true, {}};
}

int RemoveStaleTemporaries(const std::filesystem::path& target) {
  const std::string prefix = target.filename().string() + ".tmp-";
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return 0;
  int removed = 0;
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    // "<pid>-<n>": the writer is gone when no process has that id any more.
    const std::string rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0) continue;
    long pid = 0;
    const auto [end, parse_error] = std::from_chars(rest.data(), rest.data() + dash, pid);
    // The digits must reach exactly to the dash: "12x-0" stops at the x and is left alone.
    if (parse_error != std::errc() || end != rest.data() + dash || pid <= 0) continue;
    // Signal 0 delivers nothing and only tests for existence. Only ESRCH proves the writer gone;
    // EPERM means it runs under another user. Our own pid is skipped, since another thread may be
    // writing now.
    if (pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
  }
  return removed;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                  int* error_code) {
  auto fail = [&](int error) -> std::optional<std::vector<uint8_t>> {
    if (error_code != nullptr) *error_code = error;
    return std::nullopt;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return fail(error);
  }
  // A folder can be opened read-only without error, so the type is checked here.
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  }
  std::vector<uint8_t> bytes;
  // The size only saves reallocations. The loop reads until end of file, so a file that has grown
  // since fstat is still read on.
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail(error);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  if (error_code != nullptr) *error_code = 0;
  return bytes;
}

}  // namespace velmora::engine::platform
