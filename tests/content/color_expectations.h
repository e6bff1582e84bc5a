#pragma once

// Colours of the palettes' tables, written as 0-255 components, and their comparison.

#include <gtest/gtest.h>

#include "engine/core/math.h"

namespace orvant::velmora::testing_colors {

inline ::velmora::engine::Vec4 Rgb(int red, int green, int blue) {
  return ::velmora::engine::Vec4(red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f);
}

inline void ExpectColor(::velmora::engine::Vec4 actual, ::velmora::engine::Vec4 expected) {
  EXPECT_NEAR(actual.r, expected.r, 1e-6f);
  EXPECT_NEAR(actual.g, expected.g, 1e-6f);
  EXPECT_NEAR(actual.b, expected.b, 1e-6f);
  EXPECT_NEAR(actual.a, expected.a, 1e-6f);
}

}  // namespace orvant::velmora::testing_colors
