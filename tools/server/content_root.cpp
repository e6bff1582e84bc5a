#include "tools/server/content_root.h"

#include <sys/stat.h>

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

}  // namespace

std::optional<ContentRoot> ContentRoot::Open(const std::string& folder) {
  std::optional<std::string> real = RealPath(folder);
  struct stat status {};
  if (!real || ::stat(real->c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
    return std::nullopt;
  }
  while (real->size() > 1 && real->back() == '/') real->pop_back();
  return ContentRoot(std::move(*real));
}

std::optional<std::string> ContentRoot::Resolve(std::string_view relative) const {
  if (relative.empty() || relative.front() == '/') return std::nullopt;
  for (std::size_t start = 0; start < relative.size();) {
    if (relative[start] == '.') return std::nullopt;
    const std::size_t slash = relative.find('/', start);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (relative.find('\0') != std::string_view::npos) return std::nullopt;

  const std::optional<std::string> real = RealPath(real_path_ + "/" + std::string(relative));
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
