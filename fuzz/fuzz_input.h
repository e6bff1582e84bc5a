#pragma once

// Helpers shared by the fuzz targets: the fuzzer's bytes as text, and a cut of them
// into pieces chosen by the bytes themselves.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace velmora::fuzz {

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Splits `text` at the first NUL: the part before and the part after it. Targets that
// take two inputs (a header and a file length, a file and a password) read them so.
inline std::pair<std::string_view, std::string_view> SplitAtNul(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return {text, {}};
  return {text.substr(0, nul), text.substr(nul + 1)};
}

// A broken expectation of a target (not of the code under test): reported as a crash.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace velmora::fuzz
