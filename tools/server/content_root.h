#pragma once

// The folder a content server publishes, and the only files it may hand out.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::server {

class ContentRoot {
 public:
  // None when `folder` is not an existing directory.
  static std::optional<ContentRoot> Open(const std::string& folder);

  // The real path of the regular file that `relative` (from DecodeRequestPath) names, or none:
  // missing files, folders, hidden names (a segment starting with "."), and anything whose
  // real path, symbolic links resolved, lies outside the root's real path.
  std::optional<std::string> Resolve(std::string_view relative) const;

  const std::string& Real_path() const { return real_path_; }

 private:
  explicit ContentRoot(std::string real_path) : real_path_(std::move(real_path)) {}
  std::string real_path_;  // absolute, symbolic links resolved, no trailing "/"
};

}  // namespace velmora::server
