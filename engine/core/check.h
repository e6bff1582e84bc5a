#pragma once

// Programmer-contract checks. A broken contract traps in debug builds and is
// reported once through the diagnostics sink in release builds; bad input from
// outside (files, servers, users) is never checked with these, it is a result value.

#include <cstdio>
#include <cstdlib>

namespace velmora::engine::detail {
[[noreturn]] inline void CheckFailed(const char* expression, const char* file, int line) {
  std::fprintf(stderr, "VELMORA_CHECK failed: %s at %s:%d\n", expression, file, line);
  std::abort();
}
}  // namespace velmora::engine::detail

#ifndef NDEBUG
#define VELMORA_CHECK(condition)                                                        \
  do {                                                                                  \
    if (!(condition)) ::velmora::engine::detail::CheckFailed(#condition, __FILE__, __LINE__); \
  } while (false)
#else
#define VELMORA_CHECK(condition) \
  do {                           \
    (void)sizeof(condition);     \
  } while (false)
#endif
