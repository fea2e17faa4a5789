#pragma once

#include <cstdint>

namespace drovelin {

// One particle's own source of uniform random numbers: xoroshiro128++ (Blackman and Vigna 2021,
// "Scrambled linear pseudorandom number generators", ACM Trans. Math. Softw. 47(4)), 16 bytes
// of state with a period of 2^128 - 1, seeded through SplitMix64.
// Every particle carries its stream, derived from the run seed and the particle's release
// number, so a run with a given seed draws the same numbers for every particle however many
// threads trace it and in whichever order, and no draw ever waits for a lock.
class tRandomStream {
 public:
  // Uninitialised; a particle's stream is always assigned before it draws.
  tRandomStream() = default;
  tRandomStream(std::uint64_t aRunSeed, std::uint64_t aStreamNumber);

  // A run seed from the clock, so two runs without an explicit seed differ.
  static std::uint64_t seedFromClock();

  std::uint64_t nextBits() {
    const std::uint64_t s0 = fState[0];
    std::uint64_t s1 = fState[1];
    const std::uint64_t result = rotateLeft(s0 + s1, 17) + s0;
    s1 ^= s0;
    fState[0] = rotateLeft(s0, 49) ^ s1 ^ (s1 << 21);
    fState[1] = rotateLeft(s1, 28);
    return result;
  }

  // Uniform in [0, 1) on the 2^-53 lattice.
  double nextDouble() { return static_cast<double>(nextBits() >> 11) * 0x1.0p-53; }
  // Uniform in (0, 1] on the same lattice, for logarithms.
  double nextDoubleAboveZero() { return static_cast<double>((nextBits() >> 11) + 1) * 0x1.0p-53; }

  // Uniform whole number in [0, aBound), without modulo bias; 0 when aBound is 0. Lemire's
  // multiply-and-reject: the high word of a 128-bit product, rejecting the few low words that
  // would favour some results.
  std::uint64_t nextBelow(std::uint64_t aBound) {
    if (aBound == 0) return 0;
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

  // Uniform whole number from the smaller of the two (included) to the larger (excluded);
  // aFrom itself when both are equal.
  std::int64_t nextInRange(std::int64_t aFrom, std::int64_t aTo) {
    const std::int64_t lower = aFrom < aTo ? aFrom : aTo;
    const std::int64_t upper = aFrom < aTo ? aTo : aFrom;
    return lower + static_cast<std::int64_t>(nextBelow(static_cast<std::uint64_t>(upper - lower)));
  }

  friend bool operator==(const tRandomStream&, const tRandomStream&) = default;

 private:
  static std::uint64_t rotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  std::uint64_t fState[2];
};

}  // namespace drovelin
