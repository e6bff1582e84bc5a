#include "tools/server/content_root.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace velmora::server {
namespace {

std::optional<std::string> RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// Opens `relative` under `folder` with the kernel refusing any step of the lookup that leaves
// the folder: a ".." above it, a symbolic link pointing out of it, any absolute link, links
// into /proc. -1 with errno set otherwise; EXDEV when the lookup would have left the folder.
int OpenBeneath(int folder, const std::string& relative, int flags) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    const long fd = ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof(how));
    if (fd >= 0 || errno != EINTR) return static_cast<int>(fd);
  }
}

// Reading a regular file is all that is ever done; O_NONBLOCK keeps a FIFO swapped in after the
// type check from holding the thread, and O_NOCTTY a terminal from becoming ours.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

}  // namespace

std::optional<ContentRoot> ContentRoot::Open(const std::string& folder) {
  std::optional<std::string> real = RealPath(folder);
  struct stat status {};
  if (!real || ::stat(real->c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return std::nullopt;
  }
  while (real->size() > 1 && real->back() == '/') real->pop_back();
  const int fd = ::open(real->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return ContentRoot(std::move(*real), fd);
}

ContentRoot::~ContentRoot() {
  if (fd_ >= 0) ::close(fd_);
}

ContentRoot::ContentRoot(ContentRoot&& other) noexcept
    : real_path_(std::move(other.real_path_)), fd_(other.fd_) {
  other.fd_ = -1;
}

std::optional<ContentRoot::File> ContentRoot::OpenRegularFile(std::string_view relative) const {
  if (relative.empty() || relative.front() == '/') return std::nullopt;
  for (std::size_t start = 0; start < relative.size();) {
    if (relative[start] == '.') return std::nullopt;
    const std::size_t slash = relative.find('/', start);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (relative.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string name(relative);

  // Only regular files are opened. The type is looked up first (a lookup that may follow a
  // link out of the root, but only learns "not a file here"), then the kernel opens the name
  // without leaving the root.
  struct stat status {};
  if (::fstatat(fd_, name.c_str(), &status, 0) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  int fd = OpenBeneath(fd_, name, kReadFlags);
  if (fd < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == E2BIG)) {
    // An absolute link may still end inside the root; its real path decides.
    const std::optional<std::string> real = RealPathInside(name);
    if (!real) return std::nullopt;
    fd = ::open(real->c_str(), kReadFlags | O_NOFOLLOW);
  }
  if (fd < 0) return std::nullopt;
  File file{std::make_shared<OpenFile>(fd), {}};
  if (::fstat(fd, &file.status) != 0 || !S_ISREG(file.status.st_mode)) return std::nullopt;
  return file;
}

std::optional<std::string> ContentRoot::RealPathInside(const std::string& relative) const {
  const std::optional<std::string> real = RealPath(real_path_ + "/" + relative);
  if (!real) return std::nullopt;
  const std::string prefix = real_path_ == "/" ? real_path_ : real_path_ + "/";
  if (real->compare(0, prefix.size(), prefix) != 0 || real->size() == prefix.size()) {
    return std::nullopt;
  }
  struct stat status {};
  if (::stat(real->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return real;
}

}  // namespace velmora::server
