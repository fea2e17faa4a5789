#include "transport/tNormalDeviates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace drovelin {
namespace {

double normalCdf(double x) {
  return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// A million deviates against the standard normal distribution: the share in each of 40 bins of
// equal probability with a chi-square test, which catches a wrong layer table or a biased wedge
// test; the tail beyond the layers (3.65 sigma) holds too few draws for the bins, so the fourth
// moment and the count beyond 4 sigma check it.
TEST(tNormalDeviates, FollowTheStandardNormalDistribution) {
  constexpr int kDraws = 1000000;
  constexpr int kBins = 40;
  tRandomStream random(2024, 7);
  std::vector<double> edges;
  for (int b = 1; b < kBins; ++b) {
    // Bisection for the bin edges of equal probability.
    double low = -10.0, high = 10.0;
    for (int n = 0; n < 100; ++n) {
      const double mid = 0.5 * (low + high);
      (normalCdf(mid) < static_cast<double>(b) / kBins ? low : high) = mid;
    }
    edges.push_back(low);
  }
  std::vector<int> counts(kBins, 0);
  double sum = 0.0, squares = 0.0, cubes = 0.0, fourths = 0.0;
  int beyondFour = 0;
  for (int n = 0; n < kDraws; ++n) {
    const double x = tNormalDeviates::draw(random);
    sum += x;
    squares += x * x;
    cubes += x * x * x;
    fourths += x * x * x * x;
    if (std::abs(x) > 4.0) ++beyondFour;
    ++counts[std::upper_bound(edges.begin(), edges.end(), x) - edges.begin()];
  }
  EXPECT_NEAR(sum / kDraws, 0.0, 0.005);
  EXPECT_NEAR(squares / kDraws, 1.0, 0.006);
  EXPECT_NEAR(cubes / kDraws, 0.0, 0.015);
  EXPECT_NEAR(fourths / kDraws, 3.0, 0.05);
  // 2 P(|x| > 4) = 6.3e-5: about 63 of a million.
  EXPECT_GT(beyondFour, 30);
  EXPECT_LT(beyondFour, 100);
  double chiSquare = 0.0;
  const double expected = static_cast<double>(kDraws) / kBins;
  for (int count : counts) chiSquare += (count - expected) * (count - expected) / expected;
  // 39 degrees of freedom: the 99.9th percentile is 72.1.
  EXPECT_LT(chiSquare, 72.1);
}

}  // namespace
}  // namespace drovelin
