#pragma once

// Files of the build tree the tests run from: the programs and the tree's own
// records, found beside the test binary (<build>/tests/<folder>/<test>).

#include <filesystem>

namespace velmora::test {

// <build>/<path>; empty when the test binary cannot be found.
inline std::filesystem::path BuildTreeFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path().parent_path().parent_path() / path;
}

}  // namespace velmora::test
