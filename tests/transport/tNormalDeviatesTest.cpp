#include "transport/tNormalDeviates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/StoredReference.h"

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

// How many numbers of the stream a draw took, from the stream before it and after it.
int drawsTaken(tRandomStream aBefore, const tRandomStream& aAfter) {
  int draws = 0;
  for (; !(aBefore == aAfter); ++draws) aBefore.nextBits();
  return draws;
}

// Deviates of known streams, kept in reference/normal_deviates.txt: the first of two streams,
// then along one long stream the first deviates that took more than one number (a wedge, or a
// rejection) and the first from the tail beyond the layers, which the first deviates of a
// stream seldom reach. Every sub-step of every particle draws its deviates here, so a change
// here changes every footprint a seeded run makes. When the change is intended, refresh the file
// with
//   DROVELIN_REFRESH_REFERENCE=1 build/tests/tests_transport
//   --gtest_filter='tNormalDeviates.Known*'
// and say in the commit why the deviates changed.
std::string deviatesOfKnownStreams() {
  std::ostringstream text;
  text << std::setprecision(17);
  for (const auto& [seed, number] :
       {std::pair<std::uint64_t, std::uint64_t>{2024, 7}, {20260101, 0}}) {
    tRandomStream stream(seed, number);
    for (int n = 0; n < 16; ++n) {
      text << "seed " << seed << " stream " << number << " deviate " << n << " "
           << tNormalDeviates::draw(stream) << '\n';
    }
  }
  // Beyond the bottom layer's edge every deviate comes from the tail.
  constexpr double kTailStart = 3.6541528853610088;
  tRandomStream stream(20260101, 1);
  int longer = 0, tails = 0;
  for (int n = 0; longer < 8 || tails < 3; ++n) {
    const tRandomStream before = stream;
    const double deviate = tNormalDeviates::draw(stream);
    const int draws = drawsTaken(before, stream);
    const bool tail = std::abs(deviate) > kTailStart;
    const bool tookLonger = draws > 1 && !tail;
    if ((tookLonger && longer < 8) || (tail && tails < 3)) {
      text << "seed 20260101 stream 1 deviate " << n << (tail ? " tail" : "") << " draws " << draws
           << " " << deviate << '\n';
    }
    longer += tookLonger;
    tails += tail;
  }
  return text.str();
}

TEST(tNormalDeviates, KnownStreamsGiveTheStoredDeviates) {
  test::expectStoredReference("transport/reference/normal_deviates.txt", deviatesOfKnownStreams());
}

}  // namespace
}  // namespace drovelin
