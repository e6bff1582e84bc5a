#pragma once

// Helpers of the download tests: a World whose frames run until a condition holds (with
// the wall clock bounding every wait), the content server program and nginx serving one
// folder on loopback, and a tiny HTTP server on a socket of its own that misbehaves on
// purpose (stalls, drops, short bodies) or relays another host's answer cut short.
// All traffic stays on 127.0.0.1.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "engine/core/world.h"
#include "tests/support/test_environment.h"
#include "tests/tools/server/server_test_support.h"

namespace orvant::velmora::testing {

namespace fs = std::filesystem;
using ::velmora::server::testing::NginxProcess;
using ::velmora::server::testing::NginxProgram;
using ::velmora::server::testing::PatternBytes;
using ::velmora::server::testing::ServerProcess;
using ::velmora::server::testing::TempFolder;
using ::velmora::test::FreeLocalPort;

// Runs frames of 1/60 s until `done` or `seconds` of wall-clock time; true when done.
inline bool RunFramesUntil(::velmora::engine::World& world, const std::function<bool()>& done,
                           double seconds = 10.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    world.Frame(1.0f / 60.0f);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ServerProgram() {
#ifdef VELMORA_SERVER_PROGRAM
  return VELMORA_SERVER_PROGRAM;
#else
  return {};
#endif
}

// A one-connection-at-a-time HTTP server on its own thread: `handler` gets the request head
// and the connected socket, writes whatever it likes and returns; the socket is closed after.
class RawHttpServer {
 public:
  using Handler = std::function<void(const std::string& request, int fd)>;

  explicit RawHttpServer(Handler handler) : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listen_fd_, 16) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ::close(listen_fd_);
      listen_fd_ = -1;
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawHttpServer() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
  }
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  bool Running() const { return listen_fd_ >= 0; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Requests() const { return requests_; }
  const std::atomic<bool>& Stopping() const { return stopping_; }

  static void SendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }
  // The client has hung up (or the connection broke).
  static bool PeerClosed(int fd) {
    char byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }
  // Holds the connection open without sending, until the client leaves, the server stops
  // or `milliseconds` pass.
  void HoldOpen(int fd, int milliseconds) const {
    for (int waited = 0; waited < milliseconds && !stopping_ && !PeerClosed(fd); waited += 5)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Waits up to `milliseconds` unless the server is stopping.
  void Pause(int milliseconds) const {
    for (int waited = 0; waited < milliseconds && !stopping_; waited += 5)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

 private:
  void Serve() {
    while (!stopping_) {
      pollfd ready{listen_fd_, POLLIN, 0};
      if (::poll(&ready, 1, 20) <= 0) continue;
      const int fd = ::accept(listen_fd_, nullptr, nullptr);
      if (fd < 0) continue;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 2000) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      ++requests_;
      handler_(request, fd);
      ::close(fd);
    }
  }

  Handler handler_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> requests_{0};
};

// The value of a request header (first one, name compared without case); empty if absent.
inline std::string RequestHeader(const std::string& request, const std::string& name) {
  std::string lower = request;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string key = "\r\n" + name + ":";
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t at = lower.find(key);
  if (at == std::string::npos) return {};
  std::size_t start = at + key.size();
  const std::size_t end = request.find("\r\n", start);
  while (start < end && request[start] == ' ') ++start;
  return request.substr(start, end - start);
}

// The content server program serving `root`; skips or fails the test when it cannot run.
#define VELMORA_START_CONTENT_SERVER(variable, root)                                              \
  if (::orvant::velmora::testing::ServerProgram().empty())                                        \
    VELMORA_REQUIREMENT_MISSING("the velmora-server program was not built");                      \
  ::orvant::velmora::testing::ServerProcess variable(::orvant::velmora::testing::ServerProgram(), \
                                                     {"--root", (root), "--port", "0"},           \
                                                     (root) + ".log");                            \
  ASSERT_FALSE(variable.Url("").empty()) << "velmora-server did not start"

}  // namespace orvant::velmora::testing
