// velmora-server: serves a content tree over HTTP(S). The first line on stdout is
// "listening on URL" once the socket is bound; requests are logged on stderr.

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "tools/server/basic_credentials.h"
#include "tools/server/content_server.h"
#include "tools/server/server_arguments.h"
#include "velmora_version.h"

int main(int argc, char** argv) {
  using namespace velmora::server;
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("velmora-server %s\n", velmora::kVersion);
    return 0;
  }
  const ServerArguments arguments = ParseServerArguments(argc, argv);
  if (arguments.show_help) {
    std::fputs(ServerUsage().c_str(), stdout);
    return 0;
  }
  if (!arguments.error.empty()) {
    std::fprintf(stderr, "velmora-server: %s\n%s", arguments.error.c_str(), ServerUsage().c_str());
    return 2;
  }
  if (!arguments.hash_password_user.empty()) {
    // The password comes from stdin so that it never shows in a process list or shell history.
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) {
      std::fprintf(stderr, "velmora-server: no password on stdin\n");
      return 2;
    }
    const std::string line = HashedAccountLine(arguments.hash_password_user, password);
    std::fill(password.begin(), password.end(), '\0');
    if (line.empty()) {
      std::fprintf(stderr, "velmora-server: no random salt available\n");
      return 1;
    }
    std::printf("%s\n", line.c_str());
    return 0;
  }

  // SIGINT and SIGTERM are taken by one thread with sigwait; every other thread, the server's
  // workers included, inherits the blocked mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  ContentServer::CreateResult created =
      ContentServer::Create(arguments.options, [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
      });
  if (!created.server) {
    std::fprintf(stderr, "velmora-server: %s\n", created.error.c_str());
    return 1;
  }
  if (!created.warning.empty())
    std::fprintf(stderr, "velmora-server: %s\n", created.warning.c_str());
  ContentServer& server = *created.server;
  std::printf("listening on %s\n", server.Url().c_str());
  std::fflush(stdout);

  std::thread waiter([&server, stop_signals] {
    int received = 0;
    sigwait(&stop_signals, &received);
    server.Stop();
  });
  const bool served = server.Run();
  if (!served) {
    std::fprintf(stderr, "velmora-server: listening failed\n");
    // Wake the signal thread so that it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
  }
  waiter.join();
  std::fprintf(stderr, "velmora-server: stopped\n");
  return served ? 0 : 1;
}
