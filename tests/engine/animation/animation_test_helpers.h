/*
 * Gives tests tolerance checks for vectors, rotations and matrices that print both values, or the
 * first differing matrix cell, on failure. The macros at the end pass the source text of their
 * arguments along with the values, so a message names the expressions compared.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/core/math.h"

namespace velmora::engine::animation::testing {

// The tolerance bounds the distance between the points, not each component: offsets of 0.08 in
// both x and y are about 0.113 apart and fail a tolerance of 0.1.
inline ::testing::AssertionResult Vec3Near(const char* a_expr, const char* b_expr, const char*,
                                           Vec3 a, Vec3 b, float tolerance) {
  if (glm::length(a - b) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << a_expr << " = (" << a.x << ", " << a.y << ", " << a.z << ") differs from " << b_expr
         << " = (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// Same rotation: q and -q count as equal.
inline ::testing::AssertionResult QuatNear(const char* a_expr, const char* b_expr, const char*,
                                           Quat a, Quat b, float tolerance) {
  // Both quaternions need unit length, as the dot product is then the cosine of half the angle
  // between the rotations. A tolerance of 1e-4 therefore lets through about 1.6 degrees.
  if (1.0f - std::abs(glm::dot(a, b)) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << a_expr << " = (" << a.w << ", " << a.x << ", " << a.y << ", " << a.z
         << ") is not the rotation " << b_expr << " = (" << b.w << ", " << b.x << ", " << b.y
         << ", " << b.z << ")";
}

// Compares cell by cell, column first as glm indexes, and stops at the first cell beyond the
// tolerance.
inline ::testing::AssertionResult Mat4Near(const char* a_expr, const char* b_expr, const char*,
                                           const Mat4& a, const Mat4& b, float tolerance) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      if (std::abs(a[c][r] - b[c][r]) > tolerance) {
        return ::testing::AssertionFailure()
               << a_expr << " differs from " << b_expr << " at column " << c << " row " << r << ": "
               << a[c][r] << " vs " << b[c][r];
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace velmora::engine::animation::testing

#define EXPECT_VEC3_NEAR(a, b, tol) \
  EXPECT_PRED_FORMAT3(::velmora::engine::animation::testing::Vec3Near, a, b, tol)
#define EXPECT_QUAT_NEAR(a, b, tol) \
  EXPECT_PRED_FORMAT3(::velmora::engine::animation::testing::QuatNear, a, b, tol)
#define EXPECT_MAT4_NEAR(a, b, tol) \
  EXPECT_PRED_FORMAT3(::velmora::engine::animation::testing::Mat4Near, a, b, tol)
