// The Range field against a file length: input "<8 bytes of length><Range value>".
// Whatever the field says, the answer stays inside the file.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "tools/server/byte_range.h"

namespace server = ::velmora::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint64_t file_length = 0;
  // An input too short to hold the length says nothing about ranges.
  if (size < sizeof file_length) return 0;
  // Copied rather than cast, because the fuzzer's bytes need not be aligned for a 64-bit read.
  std::memcpy(&file_length, data, sizeof file_length);
  const server::ByteRange range = server::ParseByteRange(
      velmora::fuzz::AsText(data + sizeof file_length, size - sizeof file_length), file_length);
  switch (range.kind) {
    case server::RangeKind::Whole:
      if (range.first != 0 || range.length != file_length)
        velmora::fuzz::Fail("whole is not the file");
      break;
    case server::RangeKind::Partial:
      // The subtraction comes after first is known to be below file_length, so it cannot wrap,
      // while first + length could for a huge length. With a file of 10 bytes and first at 8, a
      // length of 2 passes and 3 fails.
      if (range.length == 0 || range.first >= file_length ||
          range.length > file_length - range.first) {
        velmora::fuzz::Fail("a partial range outside the file");
      }
      break;
    case server::RangeKind::Unsatisfiable:
      if (range.length != 0) velmora::fuzz::Fail("an unsatisfiable range with bytes");
      break;
  }
  return 0;
}
