#pragma once

// A stand-in for the desktop opener: a tiny script that appends each argument it receives,
// in brackets, one line per call, to a record file. Shows exactly what argv arrived.

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/engine/platform/test_folder.h"

namespace velmora::engine::platform::testing {

class RecordingLauncher {
 public:
  explicit RecordingLauncher(const std::filesystem::path& folder)
      : script_(folder / "fake-opener"), record_(folder / "record.txt") {
    WriteText(
        script_,
        "#!/bin/sh\n"
        "{ printf '%s' \"$#\"; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; echo; } >> '" +
            record_.string() + "'\n");
    chmod(script_.c_str(), 0700);
  }
  const std::filesystem::path& Script() const { return script_; }
  std::string Record() const { return ReadText(record_); }

 private:
  std::filesystem::path script_;
  std::filesystem::path record_;
};

}  // namespace velmora::engine::platform::testing
