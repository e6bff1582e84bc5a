#pragma once

// Programmer-contract checks. A broken contract traps in debug builds; in release
// builds it is reported once per check site through the diagnostics channel, as an
// error with the expression, file and line, and the program goes on. The code after
// a check must therefore stay defined when the check fails:
//  - VELMORA_CHECK(condition) where the code after it is safe either way (the
//    contract guards a result, not memory);
//  - VELMORA_CHECK_OR_RETURN(condition[, value]) where it is not: a failed check
//    returns `value` (nothing, in a void function) after reporting.
// Bad input from outside (files, servers, users) is never checked with these; it is
// a result value.

#include <atomic>

namespace velmora::engine::detail {

// Debug builds: prints the failed contract to standard error and aborts.
[[noreturn]] void CheckTrap(const char* expression, const char* file, int line);

// Release builds: the first failure at a site sends "VELMORA_CHECK failed: <expression>
// at <file>:<line>" to the diagnostics sinks; later failures there stay silent.
void CheckReport(const char* expression, const char* file, int line, std::atomic<bool>& reported);

}  // namespace velmora::engine::detail

#ifndef NDEBUG
#define VELMORA_CHECK_FAILED_(expression) \
  ::velmora::engine::detail::CheckTrap(expression, __FILE__, __LINE__)
#else
#define VELMORA_CHECK_FAILED_(expression)                                  \
  do {                                                                     \
    static std::atomic<bool> velmora_check_reported_{false};               \
    ::velmora::engine::detail::CheckReport(expression, __FILE__, __LINE__, \
                                           velmora_check_reported_);       \
  } while (false)
#endif

#define VELMORA_CHECK(condition)                         \
  do {                                                   \
    if (!(condition)) VELMORA_CHECK_FAILED_(#condition); \
  } while (false)

#define VELMORA_CHECK_OR_RETURN(condition, ...) \
  do {                                          \
    if (!(condition)) {                         \
      VELMORA_CHECK_FAILED_(#condition);        \
      return __VA_ARGS__;                       \
    }                                           \
  } while (false)
