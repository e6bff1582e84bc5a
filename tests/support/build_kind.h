#pragma once

// What kind of build the tests run in. Under the sanitizers every step is several
// times slower: tests that sweep a large table may take a sample of it there (the
// plain pass of the test command runs the whole table).

namespace velmora::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

}  // namespace velmora::test
