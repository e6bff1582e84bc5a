#pragma once

// The single byte range a client asks for in its Range header, checked against a file length.

#include <cstdint>
#include <string_view>

namespace velmora::server {

enum class RangeKind {
  Whole,          // no range asked, one the server ignores (several ranges, not "bytes"), or
                  // a header it cannot read: answer 200 with the whole file
  Partial,        // answer 206 with `first` .. `first + length - 1`
  Unsatisfiable,  // the range starts at or after the end of the file: answer 416
};

struct ByteRange {
  RangeKind kind = RangeKind::Whole;
  std::uint64_t first = 0;   // offset of the first byte sent
  std::uint64_t length = 0;  // bytes sent; the file length for Whole, 0 for Unsatisfiable
};

// `header` is the Range header's value, empty when there is none. "bytes=A-B" is cut to the
// file's end; "bytes=A-" runs to the end; "bytes=-N" is the last N bytes (all of a shorter
// file). A suffix of 0 bytes, or any range of an empty file, cannot be satisfied.
ByteRange ParseByteRange(std::string_view header, std::uint64_t file_length);

}  // namespace velmora::server
