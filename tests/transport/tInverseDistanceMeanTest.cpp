#include "transport/tInverseDistanceMean.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "transport/tRandomStream.h"

namespace drovelin {
namespace {

// A finite value of random sign and magnitude, from 2^-20 to 2^20.
float anyValue(tRandomStream& aRandom) {
  const double mantissa = 2.0 * aRandom.nextDouble() - 1.0;
  return static_cast<float>(std::ldexp(mantissa, static_cast<int>(aRandom.nextInRange(-20, 21))));
}

// A squared distance from a mid-point: 0 a quarter of the time (a particle on a mid-point, or a
// layer left out of the stencil), else up to a thousand square metres.
float anySquaredDistance(tRandomStream& aRandom) {
  if (aRandom.nextBelow(4) == 0) return 0.0f;
  const double distance = std::ldexp(aRandom.nextDouble(), static_cast<int>(aRandom.nextBelow(6)));
  return static_cast<float>(distance * distance);
}

std::array<std::uint64_t, 8> bitsOf(const tFieldSample& aSample) {
  return {std::bit_cast<std::uint64_t>(aSample.u),   std::bit_cast<std::uint64_t>(aSample.v),
          std::bit_cast<std::uint64_t>(aSample.w),   std::bit_cast<std::uint64_t>(aSample.e),
          std::bit_cast<std::uint64_t>(aSample.eps), std::bit_cast<std::uint64_t>(aSample.gx),
          std::bit_cast<std::uint64_t>(aSample.gy),  std::bit_cast<std::uint64_t>(aSample.gz)};
}

// A seeded run gives the same footprint on any machine only if the build for processors with
// AVX2 and the one for any other compute the same bits. Random stencils: records anywhere in a
// small store (the same record may serve several cells), distances with zeros among them, and
// participation masks that always hold the own cell.
TEST(tInverseDistanceMean, TheAvx2AndThePortableBuildGiveTheSameBits) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "this processor has no AVX2";
  constexpr int kStencils = 5000;
  constexpr std::int64_t kStoreRecords = 40;
  constexpr float kDistanceFloor = 1e-5f;
  tRandomStream random(20260101, 13);
  std::vector<tCellRecord> store(kStoreRecords);
  const tCellRecord* own = &store[kStoreRecords / 2];
  for (int n = 0; n < kStencils; ++n) {
    for (tCellRecord& record : store) {
      record = {anyValue(random), anyValue(random), anyValue(random), anyValue(random),
                anyValue(random), anyValue(random), anyValue(random), anyValue(random)};
    }
    std::ptrdiff_t offsets[tResolvedFields::kStencilCells];
    for (std::ptrdiff_t& offset : offsets) {
      offset = random.nextInRange(-kStoreRecords / 2, kStoreRecords / 2);
    }
    tStencilDistances distances;
    for (int d = 0; d < 3; ++d) {
      distances.x[d] = anySquaredDistance(random);
      distances.y[d] = anySquaredDistance(random);
      distances.z[d] = anySquaredDistance(random);
    }
    const auto takesPart =
        static_cast<std::uint32_t>(random.nextBelow(1u << 27)) | (1u << tResolvedFields::kOwnCell);
    const tFieldSample avx2 =
        inverseDistanceMeanAvx2(own, offsets, takesPart, distances, kDistanceFloor);
    const tFieldSample portable =
        inverseDistanceMeanPortable(own, offsets, takesPart, distances, kDistanceFloor);
    ASSERT_EQ(bitsOf(avx2), bitsOf(portable)) << "stencil " << n;
  }
}

}  // namespace
}  // namespace drovelin
