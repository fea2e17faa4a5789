#include "transport/tRandomStream.h"

#include <chrono>

namespace drovelin {

namespace {

constexpr std::uint64_t kGoldenGamma = 0x9E3779B97F4A7C15ULL;

std::uint64_t splitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += kGoldenGamma);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

tRandomStream::tRandomStream(std::uint64_t aRunSeed, std::uint64_t aStreamNumber) {
  // Each stream takes its own four consecutive SplitMix64 outputs, so no two streams of a run
  // start from the same state; the seed itself is mixed first so that neighbouring seeds do not
  // give shifted copies of each other's streams.
  std::uint64_t seedState = aRunSeed;
  std::uint64_t state = splitMix64(seedState) + aStreamNumber * 4 * kGoldenGamma;
  for (std::uint64_t& word : fState) word = splitMix64(state);
}

std::uint64_t tRandomStream::seedFromClock() {
  std::uint64_t state =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return splitMix64(state);
}

std::uint64_t tRandomStream::nextBelow(std::uint64_t aBound) {
  if (aBound == 0) return 0;
  // Lemire's multiply-and-reject: the high word of a 128-bit product, rejecting the few low
  // words that would favour some results.
  unsigned __int128 product = static_cast<unsigned __int128>(nextBits()) * aBound;
  auto low = static_cast<std::uint64_t>(product);
  if (low < aBound) {
    const std::uint64_t threshold = (0 - aBound) % aBound;
    while (low < threshold) {
      product = static_cast<unsigned __int128>(nextBits()) * aBound;
      low = static_cast<std::uint64_t>(product);
    }
  }
  return static_cast<std::uint64_t>(product >> 64);
}

std::int64_t tRandomStream::nextInRange(std::int64_t aFrom, std::int64_t aTo) {
  const std::int64_t lower = aFrom < aTo ? aFrom : aTo;
  const std::int64_t upper = aFrom < aTo ? aTo : aFrom;
  return lower + static_cast<std::int64_t>(nextBelow(static_cast<std::uint64_t>(upper - lower)));
}

}  // namespace drovelin
