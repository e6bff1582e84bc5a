#pragma once

// Tests that need something outside the code — a GL context, a built program, a
// tool the bootstrap script installs — skip with the reason where a developer runs
// them without it, but fail in the test command and in CI, so a green run proves
// they ran. The test command sets VELMORA_REQUIRE_TEST_ENVIRONMENT=1; CI sets CI.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace velmora::test {

inline bool FlagSet(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return false;
  const std::string_view text(value);
  return !text.empty() && text != "0" && text != "false";
}

// True where a missing requirement must fail the test instead of skipping it.
inline bool TestEnvironmentRequired() {
  return FlagSet("VELMORA_REQUIRE_TEST_ENVIRONMENT") || FlagSet("CI");
}

}  // namespace velmora::test

// Ends the current test (or SetUp) for a missing requirement: a failure where the
// environment is required, a skip elsewhere. `reason` is streamed, so it may be
// `"no GL: " << error`.
#define VELMORA_REQUIREMENT_MISSING(reason)                                           \
  do {                                                                                \
    if (::velmora::test::TestEnvironmentRequired()) {                                 \
      GTEST_FAIL() << "required by the test command and CI, but missing: " << reason; \
    } else {                                                                          \
      GTEST_SKIP() << reason;                                                         \
    }                                                                                 \
  } while (false)
