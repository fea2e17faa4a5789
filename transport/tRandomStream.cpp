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
  // Each stream takes its own two consecutive SplitMix64 outputs, so no two streams of a run
  // start from the same state; the seed itself is mixed first so that neighbouring seeds do not
  // give shifted copies of each other's streams.
  std::uint64_t seedState = aRunSeed;
  std::uint64_t state = splitMix64(seedState) + aStreamNumber * 2 * kGoldenGamma;
  for (std::uint64_t& word : fState) word = splitMix64(state);
}

std::uint64_t tRandomStream::seedFromClock() {
  std::uint64_t state =
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return splitMix64(state);
}

}  // namespace drovelin
