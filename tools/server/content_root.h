#pragma once

// The folder a content server publishes, and the only files it may hand out.

#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/server/open_file.h"

namespace velmora::server {

class ContentRoot {
 public:
  // None when `folder` is not an existing directory.
  static std::optional<ContentRoot> Open(const std::string& folder);

  ~ContentRoot();
  ContentRoot(ContentRoot&& other) noexcept;
  ContentRoot& operator=(ContentRoot&&) = delete;
  ContentRoot(const ContentRoot&) = delete;
  ContentRoot& operator=(const ContentRoot&) = delete;

  struct File {
    std::shared_ptr<OpenFile> file;  // open for reading
    struct stat status;              // of the open file: a regular file
  };

  // The regular file that `relative` (from DecodeRequestPath) names, opened for reading, or
  // none: missing files, folders and other non-regular files, hidden names (a segment
  // starting with "."), and anything whose real path, symbolic links resolved, lies outside
  // the root's real path. Nothing but a regular file is ever opened.
  std::optional<File> OpenRegularFile(std::string_view relative) const;

  const std::string& Real_path() const { return real_path_; }

 private:
  ContentRoot(std::string real_path, int fd) : real_path_(std::move(real_path)), fd_(fd) {}
  // The slow path, for names the kernel will not resolve beneath the root by itself (an
  // absolute symbolic link, or a kernel without that lookup): the real path of `relative`
  // when it is a regular file inside the root.
  std::optional<std::string> RealPathInside(const std::string& relative) const;

  std::string real_path_;  // absolute, symbolic links resolved, no trailing "/"
  int fd_;                 // the root folder, opened for lookups only
};

}  // namespace velmora::server
