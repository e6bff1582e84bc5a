// What a client sends the content server: request heads, read off a connection in
// pieces whose sizes the first input byte picks (pipelined heads included), and what
// the server takes from each — the path, the Range and the Authorization fields.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "tools/server/basic_credentials.h"
#include "tools/server/byte_range.h"
#include "tools/server/request_path.h"
#include "tools/server/request_reader.h"

namespace server = ::velmora::server;

namespace {

// The connection: the input's bytes, `piece` at a time, then the peer closes.
class InputSource final : public server::ByteSource {
 public:
  InputSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  ssize_t Receive(char* into, std::size_t size, int) override {
    const std::size_t n = std::min({size, piece_, bytes_.size()});
    std::memcpy(into, bytes_.data(), n);
    bytes_.remove_prefix(n);
    return static_cast<ssize_t>(n);
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
};

const server::BasicCredentials& Accounts() {
  static const server::BasicCredentials accounts =
      *server::BasicCredentials::Parse(
           "ann:secret\nbob:$sha256$salt$"
           "bede90386d450cea8b77b822f8887065e4e5abf132c2f9dccfcc7fbd4cba5e35\n")
           .credentials;
  return accounts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  InputSource source(velmora::fuzz::AsText(data + 1, size - 1), 1 + data[0] % 64);
  // Small limits, so that inputs of a few kilobytes reach every one of them.
  server::RequestReader reader(server::RequestLimits{256, 256, 1024, 16});
  server::RequestHead head;
  for (int request = 0; request < 16; ++request) {
    const server::ReadOutcome outcome = reader.Read(source, 60000, head);
    if (outcome != server::ReadOutcome::Request) break;
    if (head.method.empty() || head.target.empty())
      velmora::fuzz::Fail("a request without method or target");
    server::DecodeRequestPath(head.target);
    const server::ByteRange range = server::ParseByteRange(head.Header("Range"), 1000);
    if (range.first + range.length > 1000) velmora::fuzz::Fail("a range past the end of the file");
    Accounts().Accepts(head.Header("Authorization"));
  }
  return 0;
}
