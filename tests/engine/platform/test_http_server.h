#pragma once

// An in-process HTTP(S) server on 127.0.0.1 with an ephemeral port, run on a thread of its
// own for the length of one test. Handlers are registered on `Server()` before `Start()`.
// Slow handlers wait through `SleepUnlessStopping` so that the destructor never waits long.

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/free_local_port.h"

namespace velmora::engine::platform::testing {

class TestHttpServer {
 public:
  TestHttpServer() : server_(std::make_unique<httplib::Server>()), scheme_("http") {}
  TestHttpServer(std::unique_ptr<httplib::Server> server, std::string scheme)
      : server_(std::move(server)), scheme_(std::move(scheme)) {}
  ~TestHttpServer() {
    stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  httplib::Server& Server() { return *server_; }

  // False when no port could be bound.
  bool Start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return server_->is_running();
  }

  int Port() const { return port_; }
  std::string Url(const std::string& path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Sleeps up to `milliseconds`; false as soon as the server is shutting down.
  bool SleepUnlessStopping(int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 5) {
      if (stopping_) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return !stopping_;
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  int port_ = 0;
};

using ::velmora::test::FreeLocalPort;

}  // namespace velmora::engine::platform::testing
