// The settings file (a key-value store file on disk, possibly damaged or edited). Read
// once as it is, where the checksum stops nearly everything, and once with the
// checksum line made right, so the lines themselves are read. Whatever reads must
// write back to a file that reads as the same values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/crypto.h"
#include "engine/platform/key_value_store.h"
#include "fuzz/fuzz_input.h"

namespace platform = ::velmora::engine::platform;
namespace format = ::velmora::engine::platform::key_value_format;

namespace {

void CheckRoundTrip(const format::Values& values) {
  const std::string written = format::Serialise(values);
  format::Values again;
  if (!format::Parse(written, again)) velmora::fuzz::Fail("a serialised store does not read");
  if (format::Serialise(again) != written) velmora::fuzz::Fail("a store reads back different");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = velmora::fuzz::AsText(data, size);
  format::Values values;
  if (format::Parse(text, values)) CheckRoundTrip(values);

  // The lines before the last checksum line, with the checksum they should have.
  const std::size_t seal = text.rfind("\nsha256 ");
  std::string body(seal == std::string_view::npos ? text : text.substr(0, seal + 1));
  if (body.empty() || body.back() != '\n') body += '\n';
  const std::string sealed = body + "sha256 " + platform::Sha256Hex(std::string_view(body)) + "\n";
  if (format::Parse(sealed, values)) CheckRoundTrip(values);
  return 0;
}
