// A language file of assets/localization: texts and language features, read line by
// line; what is read must be found again by its id.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "presentation/localization_table.h"

namespace generic = ::orvant::velmora::modules::generic;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  generic::LocalizationTable table;
  const generic::LocalizationTable::ParseResult result =
      table.Parse(generic::SystemLanguage::English, velmora::fuzz::AsText(data, size));
  if (result.texts > 0 && !table.Has_language(generic::SystemLanguage::English))
    velmora::fuzz::Fail("texts read but the language is missing");
  table.Features();
  return 0;
}
