#pragma once

// A file descriptor opened for one answer, closed when the last holder lets it go.

#include <unistd.h>

namespace velmora::server {

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int Fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace velmora::server
