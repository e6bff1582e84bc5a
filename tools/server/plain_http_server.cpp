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
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/server/request_reader.h"

namespace velmora::server {
namespace {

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

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 414:
      return "URI Too Long";
    case 416:
      return "Range Not Satisfiable";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Status";
  }
}

int StatusFor(ReadOutcome outcome) {
  switch (outcome) {
    case ReadOutcome::Timed_out:
      return 408;
    case ReadOutcome::Uri_too_long:
      return 414;
    case ReadOutcome::Headers_too_large:
      return 431;
    case ReadOutcome::Version_not_supported:
      return 505;
    default:
      return 400;
  }
}

// One accepted connection: the request reader's source of bytes and the handlers' Answer.
// Write time-outs are the socket's own (SO_SNDTIMEO), so that send and sendfile give up alike
// when a client stops reading; reads wait with poll, within the reader's time limit for a
// request head. sendfile takes no MSG_NOSIGNAL: a send to a client that has gone raises
// SIGPIPE, which the library ignores for the whole process as soon as a server is made.
class Connection final : public ByteSource, public PlainHttpServer::Answer {
 public:
  explicit Connection(int fd, int write_timeout_ms) : fd_(fd) {
    const timeval write_timeout{write_timeout_ms / 1000, (write_timeout_ms % 1000) * 1000};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &write_timeout, sizeof(write_timeout));
    NumericAddress(fd_, true, remote_ip_, remote_port_);
    NumericAddress(fd_, false, local_ip_, local_port_);
  }

  // True when a request has arrived (or the client has closed, which reading then shows)
  // within `keep_alive_ms`; false when the time ran out or the server is stopping.
  bool WaitForRequest(int keep_alive_ms, const std::atomic<socket_t>& listening) const {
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

  // The addresses a handler sees in the request.
  void Describe(httplib::Request& request) const {
    request.remote_addr = remote_ip_;
    request.remote_port = remote_port_;
    request.local_addr = local_ip_;
    request.local_port = local_port_;
  }

  // Writes the status line, the headers and, unless the answer is to a HEAD or its body is a
  // queued file, the response's body: one send, held back for the file's first bytes when a
  // file follows. Content-Length comes from the body when the handler did not set it, and is
  // left in the response for the log. False when the client cannot be written to.
  bool WriteHead(httplib::Response& response, bool head_request, int minor_version) {
    if (!response.has_header("Content-Length")) {
      response.set_header("Content-Length", std::to_string(response.body.size()));
    }
    std::string out;
    out.reserve(512 + (head_request || body_ ? 0 : response.body.size()));
    out += "HTTP/1.1 ";
    out += std::to_string(response.status);
    out += ' ';
    out += ReasonPhrase(response.status);
    out += "\r\n";
    for (const auto& [name, value] : response.headers) {
      if (name == "Connection") continue;  // the connection's own decision below
      out += name;
      out += ": ";
      out += value;
      out += "\r\n";
    }
    if (close_after_answer_) {
      out += "Connection: close\r\n";
    } else if (minor_version == 0) {
      out += "Connection: keep-alive\r\n";
    }
    out += "\r\n";
    if (!head_request && !body_) out += response.body;
    return SendAll(out.data(), out.size());
  }

  // Sends the body a handler queued, if any, and runs the actions waiting for the answer.
  // `headers_written` is false when the headers could not be sent; the body is then dropped.
  // False when the connection cannot or must not carry another answer.
  bool Complete(bool headers_written, const std::atomic<socket_t>& listening) {
    bool sent = headers_written;
    if (body_ && sent) sent = SendBody(listening);
    body_.reset();
    std::vector<std::function<void()>> actions;
    actions.swap(when_sent_);
    for (const auto& action : actions) action();
    return sent && !close_after_answer_;
  }

  // ByteSource. A kept-alive client's request is usually there already: the first attempt
  // does not wait.
  ssize_t Receive(char* into, std::size_t size, int timeout_ms) override {
    for (bool waited = false;;) {
      const ssize_t got = ::recv(fd_, into, size, MSG_DONTWAIT);
      if (got >= 0) return got;
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
      if (waited || !Ready(fd_, POLLIN, timeout_ms)) return kTimedOut;
      waited = true;
    }
  }

  // PlainHttpServer::Answer
  void SendFileAfterHeaders(std::shared_ptr<const OpenFile> file, std::uint64_t offset,
                            std::uint64_t length) override {
    body_ = Body{std::move(file), offset, length};
  }
  void WhenSent(std::function<void()> action) override { when_sent_.push_back(std::move(action)); }
  void CloseAfterAnswer() override { close_after_answer_ = true; }

  // Forgets a file body a failed handler queued.
  void DropFileBody() { body_.reset(); }

 private:
  struct Body {
    std::shared_ptr<const OpenFile> file;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
  };

  // Everything or false.
  bool SendAll(const char* data, std::size_t size) {
    const int flags = MSG_NOSIGNAL | (body_ ? MSG_MORE : 0);
    std::size_t sent = 0;
    while (sent < size) {
      const ssize_t count = ::send(fd_, data + sent, size - sent, flags);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return false;
      sent += static_cast<std::size_t>(count);
    }
    return true;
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
  std::string remote_ip_;
  int remote_port_ = -1;
  std::string local_ip_;
  int local_port_ = -1;
  std::optional<Body> body_;
  bool close_after_answer_ = false;
  std::vector<std::function<void()>> when_sent_;
};

thread_local Connection* answering = nullptr;

}  // namespace

PlainHttpServer::Answer* PlainHttpServer::Answering() { return answering; }

void PlainHttpServer::SetHandlers(Handler handle, Handler log) {
  handle_ = std::move(handle);
  log_ = std::move(log);
}

bool PlainHttpServer::process_and_close_socket(socket_t sock) {
  bool served = false;
  {
    Connection connection(sock, Milliseconds(write_timeout_sec_, write_timeout_usec_));
    RequestReader reader;
    const int read_timeout_ms = Milliseconds(read_timeout_sec_, read_timeout_usec_);
    const int keep_alive_ms = static_cast<int>(keep_alive_timeout_sec_ * 1000);
    for (std::size_t left = keep_alive_max_count_;
         left > 0 && (reader.HasBuffered() || connection.WaitForRequest(keep_alive_ms, svr_sock_));
         --left) {
      RequestHead head;
      const ReadOutcome outcome = reader.Read(connection, read_timeout_ms, head);
      // A client that closes or stays silent between requests is not answered.
      if (outcome == ReadOutcome::Closed) break;
      if (outcome == ReadOutcome::Timed_out && !reader.StartedHead()) break;

      httplib::Request request;
      httplib::Response response;
      connection.Describe(request);
      answering = &connection;
      if (outcome != ReadOutcome::Request) {
        // The rest of a malformed head cannot be told from the next request.
        connection.CloseAfterAnswer();
        response.status = StatusFor(outcome);
        response.set_content(std::to_string(response.status) + "\n", "text/plain; charset=utf-8");
      } else {
        request.method = std::move(head.method);
        request.target = std::move(head.target);
        request.path = request.target.substr(0, request.target.find('?'));
        request.version = head.minor_version == 0 ? "HTTP/1.0" : "HTTP/1.1";
        for (auto& [name, value] : head.headers) {
          request.headers.emplace(std::move(name), std::move(value));
        }
        // Request bodies are never read: the connection ends after answering one.
        if (!head.keep_alive || head.carries_body || left == 1) connection.CloseAfterAnswer();
        try {
          if (handle_) handle_(request, response);
        } catch (...) {
          connection.DropFileBody();
          response = httplib::Response();
          response.status = 500;
          response.set_content("500\n", "text/plain; charset=utf-8");
          connection.CloseAfterAnswer();
        }
      }
      const bool written =
          connection.WriteHead(response, request.method == "HEAD", head.minor_version);
      if (log_) log_(request, response);
      answering = nullptr;
      served = connection.Complete(written, svr_sock_);
      if (!served) break;
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace velmora::server
