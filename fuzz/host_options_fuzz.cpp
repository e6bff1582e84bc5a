// The command line of the programs that run on a host: input "arg\0arg\0...".

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/host/host_options.h"
#include "fuzz/fuzz_input.h"

namespace host = ::velmora::engine::host;

// The input is cut at its NULs into the argument list, and a refusal must carry an error text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> args;
  std::string_view rest = velmora::fuzz::AsText(data, size);
  // A final NUL adds no empty argument, but two NULs in a row do: "a\0\0b\0" gives "a", "" and
  // "b".
  while (!rest.empty() && args.size() < 64) {
    const auto [arg, after] = velmora::fuzz::SplitAtNul(rest);
    args.push_back(arg);
    // Without a NUL the rest was the last argument.
    if (after.data() == nullptr || arg.size() == rest.size()) break;
    rest = after;
  }
  const host::HostOptionsResult result = host::ParseHostOptions(args);
  if (!result.ok && result.error.empty()) velmora::fuzz::Fail("refused arguments without a reason");
  return 0;
}
