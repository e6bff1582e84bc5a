// The velmora-server program as scripts run it: the chosen port on stdout's first line,
// requests logged on stderr, a clean exit on SIGTERM and SIGINT.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/server/server_test_support.h"

namespace velmora::server {
namespace {

struct Program {
  pid_t pid = 0;
  int stdout_fd = -1;
};

Program Launch(const std::vector<std::string>& arguments, const std::string& stderr_path) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> all = {VELMORA_SERVER_PROGRAM};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  Program program;
  if (::posix_spawn(&program.pid, VELMORA_SERVER_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
    program.pid = 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  program.stdout_fd = pipe_fds[0];
  return program;
}

// The first line the program prints, waiting five seconds at most.
std::string FirstLine(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline && line.find('\n') == std::string::npos) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char c = 0;
    if (::read(fd, &c, 1) != 1) break;
    line.push_back(c);
  }
  return line;
}

// Exit status after `signal`, or -1 when the program did not end within five seconds.
int StopWith(const Program& program, int signal) {
  ::kill(program.pid, signal);
  for (int i = 0; i < 500; ++i) {
    int status = 0;
    if (::waitpid(program.pid, &status, WNOHANG) == program.pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(program.pid, SIGKILL);
  ::waitpid(program.pid, nullptr, 0);
  return -1;
}

TEST(ServerProgram, PrintsItsPortServesAndStopsOnSignals) {
  testing::TempFolder tree;
  tree.Write("AppVersion_Linux.txt", "1.25\n");
  for (const int signal : {SIGTERM, SIGINT}) {
    const Program program =
        Launch({"--root", tree.Path(), "--port", "0"}, tree / "stderr.log");
    ASSERT_GT(program.pid, 0);
    const std::string line = FirstLine(program.stdout_fd);
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const std::string url = line.substr(std::string("listening on ").size(),
                                        line.size() - std::string("listening on ").size() - 1);
    const auto got = testing::Fetch(url + "/AppVersion_Linux.txt");
    EXPECT_EQ(got.status, 200) << url;
    EXPECT_EQ(got.body, "1.25\n");
    EXPECT_EQ(StopWith(program, signal), 0) << "signal " << signal;
    ::close(program.stdout_fd);
    std::ifstream stream(tree / "stderr.log");
    const std::string log{std::istreambuf_iterator<char>(stream), {}};
    EXPECT_NE(log.find("\"GET /AppVersion_Linux.txt\" 200 5"), std::string::npos) << log;
  }
}

TEST(ServerProgram, BadArgumentsExitWithUsage) {
  testing::TempFolder folder;
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
  };
  const Case cases[] = {
      {{}, 2},                                                       // --root missing
      {{"--root", folder.Path(), "--port", "70000"}, 2},
      {{"--root", folder.Path(), "--tls-cert", "c.pem"}, 2},
      {{"--root", folder.Path(), "--frobnicate"}, 2},
      {{"--root", folder / "missing", "--port", "0"}, 1},           // refused at start
      {{"--hash-password", "coach", "--root", folder.Path()}, 2},
  };
  for (const Case& c : cases) {
    const Program program = Launch(c.arguments, folder / "stderr.log");
    ASSERT_GT(program.pid, 0);
    int status = 0;
    for (int i = 0; i < 500 && ::waitpid(program.pid, &status, WNOHANG) != program.pid; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(program.stdout_fd);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << (c.arguments.empty() ? "" : c.arguments.back());
  }
}

}  // namespace
}  // namespace velmora::server
