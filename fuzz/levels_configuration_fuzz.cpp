// The levels' configuration file (assets/start/levels.txt): "name = value" lines over
// the code defaults; unreadable lines are skipped and reported.

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "scenes/levels_configuration.h"

namespace scenes = ::orvant::velmora::scenes;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  scenes::LevelsConfiguration configuration;
  scenes::ReadLevelsConfiguration(velmora::fuzz::AsText(data, size), configuration);
  return 0;
}
