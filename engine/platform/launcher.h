#pragma once

// Starts a helper program (by default the desktop's opener) with one argument, directly,
// never through a shell: the argument reaches the program as one argv entry whatever it
// holds. Children are not waited for; finished ones are reaped on later calls.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmora::engine::platform {

class Launcher {
 public:
  // `program` is looked up in PATH unless it holds a "/".
  explicit Launcher(std::string program = "xdg-open");
  ~Launcher();
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // True when the program was started (not that it then succeeded); false when it cannot
  // be found or started.
  bool Launch(std::string_view argument);

  // Blocks until every started child has ended; true when all of them exited with 0.
  // For tests and orderly shutdown.
  bool WaitAll();

  const std::string& Program() const { return program_; }

 private:
  void ReapFinished();

  std::string program_;
  std::vector<pid_t> children_;
};

// The launcher used when the caller has none of its own; lives until the program ends.
Launcher& DefaultLauncher();

}  // namespace velmora::engine::platform
