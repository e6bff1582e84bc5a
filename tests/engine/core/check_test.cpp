#include "engine/core/check.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/diagnostics.h"

namespace velmora::engine {
namespace {

int halve_check_line = 0;

// Returns -1 where the contract fails, as a release build goes on past it.
int Halve(int even) {
  halve_check_line = __LINE__ + 1;
  VELMORA_CHECK_OR_RETURN(even % 2 == 0, -1);
  return even / 2;
}

bool plain_check_went_on = false;

void PlainCheck(bool holds) {
  VELMORA_CHECK(holds);
  plain_check_went_on = true;
}

#ifdef NDEBUG

TEST(Check, ReleaseReportsOnceWithFileAndLineAndGoesOn) {
  CaptureSink sink;
  EXPECT_EQ(Halve(4), 2);
  EXPECT_TRUE(sink.Records().empty());

  EXPECT_EQ(Halve(3), -1);
  EXPECT_EQ(Halve(5), -1);  // the same site: reported once only
  ASSERT_EQ(sink.Records().size(), 1u);
  const DiagnosticRecord& record = sink.Records().front();
  EXPECT_EQ(record.severity, Severity::Error);
  EXPECT_NE(record.text.find("VELMORA_CHECK failed: even % 2 == 0"), std::string::npos);
  EXPECT_NE(record.text.find("check_test.cpp:" + std::to_string(halve_check_line)),
            std::string::npos)
      << record.text;

  PlainCheck(false);  // another site reports on its own, and the code after it runs
  EXPECT_TRUE(plain_check_went_on);
  ASSERT_EQ(sink.Records().size(), 2u);
  EXPECT_NE(sink.Records()[1].text.find("VELMORA_CHECK failed: holds"), std::string::npos);
}

#else

TEST(CheckDeathTest, DebugTrapsWithTheContract) {
  EXPECT_EQ(Halve(4), 2);
  EXPECT_DEATH(Halve(3), "VELMORA_CHECK failed: even % 2 == 0 at .*check_test.cpp:" +
                             std::to_string(halve_check_line));
  EXPECT_DEATH(PlainCheck(false), "VELMORA_CHECK failed: holds");
}

#endif

}  // namespace
}  // namespace velmora::engine
