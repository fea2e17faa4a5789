#include "transport/tRandomStream.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/StoredReference.h"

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

// The first numbers of a few streams, in every form a run draws them, kept in
// reference/random_stream_draws.txt: the seed 0, the largest seed and stream number, and the
// seed of the stored footprints with its first streams and a late one. Every particle's start
// position and every deviate of its sub-steps come from such streams, so a change here changes
// every footprint a seeded run makes. When the change is intended, refresh the file with
//   DROVELIN_REFRESH_REFERENCE=1 build/tests/tests_transport --gtest_filter='tRandomStream.Known*'
// and say in the commit why the numbers changed.
std::string drawsOfKnownStreams() {
  struct Stream {
    std::uint64_t seed;
    std::uint64_t number;
  };
  const Stream streams[] = {
      {0, 0}, {20260101, 0}, {20260101, 1}, {20260101, 999999}, {~0ULL, ~0ULL}};
  // A bound just above 2^63 rejects about half of the products, so the rejection loop shows.
  constexpr std::uint64_t kRejectingBound = (1ULL << 63) + 1;
  std::ostringstream text;
  text << std::setprecision(17);
  for (const Stream& s : streams) {
    tRandomStream stream(s.seed, s.number);
    const std::string name =
        "seed " + std::to_string(s.seed) + " stream " + std::to_string(s.number) + " ";
    for (int n = 0; n < 8; ++n) {
      text << name << "nextBits 0x" << std::hex << std::setw(16) << std::setfill('0')
           << stream.nextBits() << std::dec << '\n';
    }
    for (int n = 0; n < 2; ++n) text << name << "nextDouble " << stream.nextDouble() << '\n';
    for (int n = 0; n < 2; ++n) {
      text << name << "nextDoubleAboveZero " << stream.nextDoubleAboveZero() << '\n';
    }
    // The millimetre lattice of a release box, as a particle's start position draws it.
    for (int n = 0; n < 3; ++n) {
      text << name << "nextInRange(20000, 24000) " << stream.nextInRange(20000, 24000) << '\n';
    }
    for (int n = 0; n < 4; ++n) {
      text << name << "nextBelow(2^63 + 1) " << stream.nextBelow(kRejectingBound) << '\n';
    }
  }
  return text.str();
}

TEST(tRandomStream, KnownStreamsDrawTheStoredNumbers) {
  test::expectStoredReference("transport/reference/random_stream_draws.txt", drawsOfKnownStreams());
}

}  // namespace
}  // namespace drovelin
