#include "viewer/player_texts.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvant::velmora {
namespace {

TEST(PlayerTexts, SpeedLabelsOfTheFourSteps) {
  EXPECT_EQ(PlayerSpeedLabel(1.0f), "x1.0");
  EXPECT_EQ(PlayerSpeedLabel(0.75f), "x0.75");
  EXPECT_EQ(PlayerSpeedLabel(0.5f), "x0.5");
  EXPECT_EQ(PlayerSpeedLabel(0.25f), "x0.25");
  EXPECT_EQ(PlayerSpeedLabel(2.0f), "x2.0");
}

// Seconds on two digits and cut hundredths below a minute; from a minute on the
// minutes lead and the seconds are kept, never dropped.
TEST(PlayerTexts, TimeTextsKeepSecondsHundredthsAndMinutes) {
  struct Case {
    float seconds;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0.0f, "00:00"},      {3.456f, "03:45"},     {9.99f, "09:99"},   {10.0f, "10:00"},
      {12.5f, "12:50"},     {59.99f, "59:99"},     {60.0f, "1:00:00"}, {65.5f, "1:05:50"},
      {125.07f, "2:05:07"}, {600.25f, "10:00:25"}, {-0.5f, "00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlayerTimeText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace orvant::velmora
