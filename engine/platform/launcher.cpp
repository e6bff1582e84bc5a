/*
 * Starts a helper program without waiting for it and remembers its process id in children_. Launch
 * and the destructor sweep that list without blocking, while WaitAll blocks on each entry and then
 * empties it.
 */
#include "engine/platform/launcher.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace velmora::engine::platform {

Launcher::Launcher(std::string program) : program_(std::move(program)) {}

Launcher::~Launcher() { ReapFinished(); }

void Launcher::ReapFinished() {
  std::erase_if(children_, [](pid_t child) {
    int status = 0;
    const pid_t result = ::waitpid(child, &status, WNOHANG);
    // With WNOHANG a running child gives 0 and stays listed. ECHILD means there is nothing left to
    // wait for, so that entry goes too.
    return result == child || (result < 0 && errno == ECHILD);
  });
}

bool Launcher::Launch(std::string_view argument) {
  ReapFinished();
  if (program_.empty()) return false;
  // argv needs writable, zero-terminated strings, which a string_view does not promise, hence the
  // local copies.
  std::string program = program_;
  std::string value(argument);
  char* argv[] = {program.data(), value.data(), nullptr};

  // The helper must not read our terminal.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int result = ::posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return false;
  children_.push_back(child);
  return true;
}

bool Launcher::WaitAll() {
  bool all_succeeded = true;
  for (const pid_t child : children_) {
    int status = 0;
    pid_t result;
    do {
      // A signal can interrupt the wait while the child still runs, so EINTR means try again.
      result = ::waitpid(child, &status, 0);
    } while (result < 0 && errno == EINTR);
    if (result != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) all_succeeded = false;
  }
  children_.clear();
  return all_succeeded;
}

Launcher& DefaultLauncher() {
  static Launcher launcher;
  return launcher;
}

}  // namespace velmora::engine::platform
