// The header lines of an answer from a content server, as the transfer engine hands
// them to the HTTP client one line at a time (status lines of redirects included).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/platform/http_client.h"
#include "fuzz/fuzz_input.h"

namespace platform = ::velmora::engine::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text = velmora::fuzz::AsText(data, size);
  int status_code = 0;
  std::vector<platform::HttpHeader> headers;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    const std::size_t length = feed == std::string_view::npos ? text.size() : feed + 1;
    platform::ReadResponseHeaderLine(text.substr(0, length), status_code, headers);
    text.remove_prefix(length);
  }
  for (const platform::HttpHeader& header : headers) {
    if (!header.value.empty() && (header.value.back() == '\n' || header.value.back() == '\r'))
      velmora::fuzz::Fail("a header value keeps its line end");
  }
  return 0;
}
