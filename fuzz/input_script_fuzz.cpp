// A scripted input file (--script, docs/scripted-input.md): timed events one a line.

#include <cstddef>
#include <cstdint>

#include "engine/host/script_parser.h"
#include "fuzz/fuzz_input.h"

namespace host = ::velmora::engine::host;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const host::ScriptParseResult result = host::ParseInputScript(velmora::fuzz::AsText(data, size));
  if (!result.ok && result.error.empty()) velmora::fuzz::Fail("a refused script without a reason");
  return 0;
}
