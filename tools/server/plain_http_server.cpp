#include "tools/server/plain_http_server.h"

#include <netdb.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::server {
namespace {

// Request bytes read from the socket at a time; the library reads request lines byte by byte.
constexpr std::size_t kReadBufferBytes = 8 * 1024;
// The most one sendfile call is asked for, so that a stopping server is noticed between calls
// of a large body.
constexpr std::uint64_t kSendfileBytes = 16 * 1024 * 1024;
// How often an idle kept-alive connection checks whether the server is stopping.
constexpr std::chrono::milliseconds kIdleCheck{50};

int Milliseconds(time_t seconds, time_t microseconds) {
  return static_cast<int>(seconds * 1000 + microseconds / 1000);
}

// Waits up to `timeout_ms` for `events` on `fd`; true when the socket is ready (or has failed,
// which the next read or write reports).
bool Ready(int fd, short events, int timeout_ms) {
  pollfd wanted{fd, events, 0};
  for (;;) {
    const int ready = ::poll(&wanted, 1, timeout_ms);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return false;
  }
}

void NumericAddress(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  if ((peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length)) != 0) return;
  std::array<char, NI_MAXHOST> host{};
  std::array<char, NI_MAXSERV> service{};
  if (::getnameinfo(raw, length, host.data(), host.size(), service.data(), service.size(),
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return;
  }
  ip = host.data();
  port = std::atoi(service.data());
}

// One accepted connection: the library's view of it (a Stream) and the handlers' (an Answer).
// Read and write time-outs are the socket's own (SO_RCVTIMEO, SO_SNDTIMEO), so that send and
// sendfile give up alike when a client stops reading. sendfile takes no MSG_NOSIGNAL: a send
// to a client that has gone raises SIGPIPE, which the library ignores for the whole process
// as soon as a server is made.
class Connection final : public httplib::Stream, public PlainHttpServer::Answer {
 public:
  Connection(int fd, int read_timeout_ms, int write_timeout_ms)
      : fd_(fd), read_timeout_ms_(read_timeout_ms), write_timeout_ms_(write_timeout_ms) {
    const timeval read_timeout{read_timeout_ms / 1000, (read_timeout_ms % 1000) * 1000};
    const timeval write_timeout{write_timeout_ms / 1000, (write_timeout_ms % 1000) * 1000};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &read_timeout, sizeof(read_timeout));
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &write_timeout, sizeof(write_timeout));
    NumericAddress(fd_, true, remote_ip_, remote_port_);
    NumericAddress(fd_, false, local_ip_, local_port_);
  }

  // True when a request has arrived (or the client has closed, which reading then shows)
  // within `keep_alive_ms`; false when the time ran out or the server is stopping.
  bool WaitForRequest(int keep_alive_ms, const std::atomic<socket_t>& listening) const {
    if (buffered_ > 0) return true;  // the next request came with the previous one
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(keep_alive_ms);
    while (listening != INVALID_SOCKET) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      if (Ready(fd_, POLLIN, static_cast<int>(std::min(left, kIdleCheck).count()))) return true;
    }
    return false;
  }

  // Sends the body a handler queued, if any, and runs the actions waiting for the answer.
  // `headers_written` is false when the library could not answer; the body is then dropped.
  // False when the connection cannot or must not carry another answer.
  bool Complete(bool headers_written, const std::atomic<socket_t>& listening) {
    // The library does not check the write of its headers; this connection does.
    bool sent = headers_written && !write_failed_;
    if (body_ && sent) sent = SendBody(listening);
    body_.reset();
    std::vector<std::function<void()>> actions;
    actions.swap(when_sent_);
    for (const auto& action : actions) action();
    return sent && !close_after_answer_;
  }

  // httplib::Stream
  bool is_readable() const override {
    return buffered_ > 0 || Ready(fd_, POLLIN, read_timeout_ms_);
  }
  bool is_writable() const override { return Ready(fd_, POLLOUT, write_timeout_ms_); }

  ssize_t read(char* ptr, size_t size) override {
    if (buffered_ == 0) {
      if (size >= buffer_.size()) return Receive(ptr, size);
      const ssize_t got = Receive(buffer_.data(), buffer_.size());
      if (got <= 0) return got;
      start_ = 0;
      buffered_ = static_cast<std::size_t>(got);
    }
    const std::size_t count = std::min(size, buffered_);
    std::memcpy(ptr, buffer_.data() + start_, count);
    start_ += count;
    buffered_ -= count;
    return static_cast<ssize_t>(count);
  }

  // Everything or -1: the library does not retry short writes of its headers.
  ssize_t write(const char* ptr, size_t size) override {
    // With a file body queued these are the headers: held back until the body's first bytes
    // join them, so that a small answer leaves in one segment despite TCP_NODELAY.
    const int flags = MSG_NOSIGNAL | (body_ ? MSG_MORE : 0);
    std::size_t sent = 0;
    while (sent < size) {
      const ssize_t count = ::send(fd_, ptr + sent, size - sent, flags);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) {
        write_failed_ = true;
        return -1;
      }
      sent += static_cast<std::size_t>(count);
    }
    return static_cast<ssize_t>(sent);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = remote_ip_;
    port = remote_port_;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = local_ip_;
    port = local_port_;
  }
  socket_t socket() const override { return fd_; }

  // PlainHttpServer::Answer
  void SendFileAfterHeaders(std::shared_ptr<const OpenFile> file, std::uint64_t offset,
                            std::uint64_t length) override {
    body_ = Body{std::move(file), offset, length};
  }
  void WhenSent(std::function<void()> action) override {
    when_sent_.push_back(std::move(action));
  }
  void CloseAfterAnswer() override { close_after_answer_ = true; }

 private:
  struct Body {
    std::shared_ptr<const OpenFile> file;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };

  ssize_t Receive(char* into, std::size_t size) const {
    for (;;) {
      const ssize_t got = ::recv(fd_, into, size, 0);
      if (got >= 0 || errno != EINTR) return got;
    }
  }

  bool SendBody(const std::atomic<socket_t>& listening) const {
    auto position = static_cast<off_t>(body_->offset);
    std::uint64_t left = body_->length;
    while (left > 0) {
      if (listening == INVALID_SOCKET) return false;
      const ssize_t sent = ::sendfile(fd_, body_->file->Fd(), &position,
                                      static_cast<std::size_t>(std::min(left, kSendfileBytes)));
      if (sent > 0) {
        left -= static_cast<std::uint64_t>(sent);
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      // 0: the file ended before the promised length. -1: the client has gone or stopped
      // reading for longer than the write time-out.
      return false;
    }
    return true;
  }

  int fd_;
  int read_timeout_ms_;
  int write_timeout_ms_;
  std::string remote_ip_;
  int remote_port_ = -1;
  std::string local_ip_;
  int local_port_ = -1;
  std::array<char, kReadBufferBytes> buffer_{};
  std::size_t start_ = 0;
  std::size_t buffered_ = 0;
  std::optional<Body> body_;
  bool write_failed_ = false;  // the connection cannot carry another byte
  bool close_after_answer_ = false;
  std::vector<std::function<void()>> when_sent_;
};

thread_local Connection* answering = nullptr;

}  // namespace

PlainHttpServer::Answer* PlainHttpServer::Answering() { return answering; }

bool PlainHttpServer::process_and_close_socket(socket_t sock) {
  bool served = false;
  {
    Connection connection(sock, Milliseconds(read_timeout_sec_, read_timeout_usec_),
                          Milliseconds(write_timeout_sec_, write_timeout_usec_));
    const int keep_alive_ms = static_cast<int>(keep_alive_timeout_sec_ * 1000);
    for (std::size_t left = keep_alive_max_count_;
         left > 0 && connection.WaitForRequest(keep_alive_ms, svr_sock_); --left) {
      bool client_closes = false;
      answering = &connection;
      const bool answered = process_request(connection, left == 1, client_closes, nullptr);
      answering = nullptr;
      served = connection.Complete(answered, svr_sock_);
      if (!served || client_closes) break;
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace velmora::server
