#pragma once

#include <cstdint>

namespace drovelin {

// One particle's own source of uniform random numbers (xoshiro256**, seeded through SplitMix64).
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
    const std::uint64_t result = rotateLeft(fState[1] * 5, 7) * 9;
    const std::uint64_t shifted = fState[1] << 17;
    fState[2] ^= fState[0];
    fState[3] ^= fState[1];
    fState[1] ^= fState[2];
    fState[0] ^= fState[3];
    fState[2] ^= shifted;
    fState[3] = rotateLeft(fState[3], 45);
    return result;
  }

  // Uniform in [0, 1) on the 2^-53 lattice.
  double nextDouble() { return static_cast<double>(nextBits() >> 11) * 0x1.0p-53; }
  // Uniform in (0, 1] on the same lattice, for logarithms.
  double nextDoubleAboveZero() { return static_cast<double>((nextBits() >> 11) + 1) * 0x1.0p-53; }

  // Uniform whole number in [0, aBound), without modulo bias; 0 when aBound is 0.
  std::uint64_t nextBelow(std::uint64_t aBound);

  // Uniform whole number from the smaller of the two (included) to the larger (excluded);
  // aFrom itself when both are equal.
  std::int64_t nextInRange(std::int64_t aFrom, std::int64_t aTo);

  friend bool operator==(const tRandomStream&, const tRandomStream&) = default;

 private:
  static std::uint64_t rotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  std::uint64_t fState[4];
};

}  // namespace drovelin
