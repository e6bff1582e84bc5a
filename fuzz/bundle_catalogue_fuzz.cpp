// The content server's catalogue of element archives (AssetBundlesList_<Platform>.json),
// and the device's copy of it: any bytes parse to a list or leave the old one.

#include <cstddef>
#include <cstdint>

#include "content/bundle_catalogue.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  orvant::velmora::AssetBundlesInfoCollector catalogue;
  catalogue.DeserializeAssetBundlesFromText(velmora::fuzz::AsText(data, size));
  return 0;
}
