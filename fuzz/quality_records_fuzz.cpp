// The quality files of assets/quality (or of $VELMORA_ASSETS_DIR): every one of the four
// readers on the same text. A reader either accepts or names the line it refused.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/quality_records_file.h"
#include "fuzz/fuzz_input.h"

using orvant::velmora::QualityRecordsFile;

namespace {

template <class Result>
void Check(const Result& result) {
  if (!result && result.error.empty())
    velmora::fuzz::Fail("a refused quality file without a reason");
  if (result && !result.error.empty())
    velmora::fuzz::Fail("an accepted quality file with an error");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = velmora::fuzz::AsText(data, size);
  Check(QualityRecordsFile::ParseGraphicsLevels(text));
  Check(QualityRecordsFile::ParseEnvironmentDetails(text));
  Check(QualityRecordsFile::ParseQualityLevels(text));
  Check(QualityRecordsFile::ParseMemoryChecks(text));
  return 0;
}
