/*
 * Tests saturatingProduct, which multiplies a list of int64 factors and gives the int64 limit of
 * the product's sign when the exact product lies outside the range.
 */
#include "platform/SaturatingProduct.h"

#include <gtest/gtest.h>

#include <limits>

namespace drovelin::platform {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The factors 2097152, 2097152 and 4194304 are 2^21, 2^21 and 2^22, so their product is 2^64. kMin
// times -1 is 2^63, one beyond kMax, so it saturates there, while kMin times 1 stays exact.
TEST(SaturatingProduct, MultipliesExactlyInRangeAndStopsAtTheLimitsBeyondIt) {
  const struct {
    std::int64_t a, b, c;
    std::int64_t expected;
  } cases[] = {
      {2, 3, 4, 24},
      {2000000000, 2000000000, 2, 8000000000000000000},
      {-5, 3, 1, -15},
      // 2^64 wraps to 0 in plain 64-bit arithmetic.
      {2097152, 2097152, 4194304, kMax},
      {2147483647, 2147483647, 2147483647, kMax},
      {-2147483647, 2147483647, 2147483647, kMin},
      {-4294967296, -4294967296, 1, kMax},
      // Zero wins even after an overflow of the other factors.
      {4294967296, 4294967296, 0, 0},
      {kMin, 1, 1, kMin},
      {kMin, -1, 1, kMax},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(saturatingProduct({c.a, c.b, c.c}), c.expected)
        << c.a << " x " << c.b << " x " << c.c;
  }
}

}  // namespace
}  // namespace drovelin::platform
