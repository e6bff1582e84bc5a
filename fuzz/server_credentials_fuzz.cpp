// The server's credentials file and the Authorization field checked against it:
// input "<file text>\0<Authorization value>". A refused file names its reason.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "tools/server/basic_credentials.h"

namespace server = ::velmora::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [file, authorization] = velmora::fuzz::SplitAtNul(velmora::fuzz::AsText(data, size));
  server::DecodeBase64(authorization);
  const server::BasicCredentials::LoadResult loaded = server::BasicCredentials::Parse(file);
  if (!loaded.credentials) {
    if (loaded.error.empty()) velmora::fuzz::Fail("a refused credentials file without a reason");
    return 0;
  }
  loaded.credentials->Accepts(authorization);
  return 0;
}
