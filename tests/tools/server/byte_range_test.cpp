#include "tools/server/byte_range.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora::server {
namespace {

struct RangeCase {
  std::string header;
  std::uint64_t file_length;
  RangeKind kind;
  std::uint64_t first;
  std::uint64_t length;
};

TEST(ByteRange, SingleRangesAgainstTheFileLength) {
  using K = RangeKind;
  const RangeCase cases[] = {
      {"", 100, K::Whole, 0, 100},
      {"bytes=0-9", 100, K::Partial, 0, 10},
      {"bytes=0-0", 100, K::Partial, 0, 1},
      {"bytes=99-99", 100, K::Partial, 99, 1},
      {"bytes=90-", 100, K::Partial, 90, 10},
      {"bytes=90-1000", 100, K::Partial, 90, 10},  // cut at the end of the file
      {"bytes=-10", 100, K::Partial, 90, 10},
      {"bytes=-1000", 100, K::Partial, 0, 100},  // suffix longer than the file
      {"bytes= 5 - 6 ", 100, K::Partial, 5, 2},
      {"bytes=100-", 100, K::Unsatisfiable, 0, 0},  // first byte past the end
      {"bytes=100-200", 100, K::Unsatisfiable, 0, 0},
      {"bytes=-0", 100, K::Unsatisfiable, 0, 0},
      {"bytes=0-", 0, K::Unsatisfiable, 0, 0},  // nothing to send from an empty file
      {"bytes=-5", 0, K::Unsatisfiable, 0, 0},
      {"", 0, K::Whole, 0, 0},
      {"bytes=5-2", 100, K::Whole, 0, 100},  // unreadable ranges are ignored
      {"bytes=a-b", 100, K::Whole, 0, 100},
      {"bytes=0-1,5-6", 100, K::Whole, 0, 100},  // several ranges: the whole file
      {"items=0-1", 100, K::Whole, 0, 100},
      {"bytes=-", 100, K::Whole, 0, 100},
      {"bytes=18446744073709551616-", 100, K::Whole, 0, 100},  // does not fit 64 bits
  };
  for (const RangeCase& c : cases) {
    const ByteRange range = ParseByteRange(c.header, c.file_length);
    EXPECT_EQ(range.kind, c.kind) << c.header << " of " << c.file_length;
    EXPECT_EQ(range.first, c.first) << c.header << " of " << c.file_length;
    EXPECT_EQ(range.length, c.length) << c.header << " of " << c.file_length;
  }
}

}  // namespace
}  // namespace velmora::server
