#include "transport/tRandomStream.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace drovelin {
namespace {

std::vector<std::uint64_t> firstDraws(tRandomStream aStream, int aCount) {
  std::vector<std::uint64_t> draws;
  for (int n = 0; n < aCount; ++n) draws.push_back(aStream.nextBits());
  return draws;
}

TEST(tRandomStream, SameSeedAndStreamGiveTheSameNumbers) {
  EXPECT_EQ(firstDraws(tRandomStream(7, 3), 16), firstDraws(tRandomStream(7, 3), 16));
}

TEST(tRandomStream, NeighbouringSeedsAndStreamsDiffer) {
  const auto reference = firstDraws(tRandomStream(7, 3), 4);
  for (const tRandomStream& other :
       {tRandomStream(7, 4), tRandomStream(8, 3), tRandomStream(6, 3), tRandomStream(7, 2)}) {
    EXPECT_NE(firstDraws(other, 4), reference);
  }
}

// Each of the 64 bits of a draw is set in half of the draws, and a bit agrees with the same bit
// of the next draw half of the time: a slip in the generator's shifts and rotations shows here
// long before it shows in a footprint.
TEST(tRandomStream, EveryBitIsSetHalfTheTimeAndIndependentOfTheNextDraw) {
  tRandomStream stream(2026, 1);
  constexpr int kDraws = 100000;
  std::vector<int> set(64, 0), same(64, 0);
  std::uint64_t previous = stream.nextBits();
  for (int n = 0; n < kDraws; ++n) {
    const std::uint64_t draw = stream.nextBits();
    for (int bit = 0; bit < 64; ++bit) {
      set[bit] += (draw >> bit) & 1u;
      same[bit] += ((draw ^ previous) >> bit & 1u) == 0;
    }
    previous = draw;
  }
  // Five standard deviations of a binomial count of 100000 draws: 790.
  for (int bit = 0; bit < 64; ++bit) {
    EXPECT_NEAR(set[bit], kDraws / 2, 790) << "bit " << bit;
    EXPECT_NEAR(same[bit], kDraws / 2, 790) << "bit " << bit;
  }
}

TEST(tRandomStream, DoublesLieInTheHalfOpenUnitInterval) {
  tRandomStream stream(1, 0);
  double sum = 0.0;
  constexpr int kDraws = 20000;
  for (int n = 0; n < kDraws; ++n) {
    const double value = stream.nextDouble();
    ASSERT_GE(value, 0.0);
    ASSERT_LT(value, 1.0);
    sum += value;
  }
  EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

TEST(tRandomStream, RangesCoverBothOrdersAndExcludeTheUpperEnd) {
  struct Case {
    std::int64_t from, to;
    std::set<std::int64_t> expected;
  };
  const Case cases[] = {
      {10, 13, {10, 11, 12}},
      {13, 10, {10, 11, 12}},
      {-2, 1, {-2, -1, 0}},
      {5, 5, {5}},
  };
  for (const Case& c : cases) {
    tRandomStream stream(99, 1);
    std::set<std::int64_t> seen;
    for (int n = 0; n < 300; ++n) seen.insert(stream.nextInRange(c.from, c.to));
    EXPECT_EQ(seen, c.expected) << c.from << " to " << c.to;
  }
}

TEST(tRandomStream, BelowABoundHitsEveryValueEvenly) {
  tRandomStream stream(3, 9);
  std::vector<int> counts(6, 0);
  constexpr int kDraws = 60000;
  for (int n = 0; n < kDraws; ++n) ++counts[stream.nextBelow(6)];
  for (int count : counts) EXPECT_NEAR(count, kDraws / 6, 400);
  EXPECT_EQ(stream.nextBelow(0), 0u);
}

}  // namespace
}  // namespace drovelin
