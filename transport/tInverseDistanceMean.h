#pragma once

#include <cstddef>
#include <cstdint>

#include "transport/tResolvedFields.h"

namespace drovelin {

// The eight quantities the step samples at a particle's position.
struct tFieldSample {
  double u = 0.0;  // resolved wind (m/s)
  double v = 0.0;
  double w = 0.0;
  double e = 0.0;    // turbulent kinetic energy (m²/s²)
  double eps = 0.0;  // its dissipation rate (m²/s³)
  double gx = 0.0;   // gradients of two thirds of the TKE (m/s²)
  double gy = 0.0;
  double gz = 0.0;
};

// The squared distances (m²) of a position from the mid-points of the columns, rows and layers
// i - 1, i, i + 1 (and j, k alike) around its cell.
struct tStencilDistances {
  float x[3];
  float y[3];
  float z[3];
};

// The inverse-distance weighted mean of the records of the 27 cells around a cell: cell n =
// 9 (dk + 1) + 3 (di + 1) + (dj + 1) lies at aOwn + aNeighbourOffsets[n] and takes part when
// bit n of aTakesPart is set; its weight is 1 / distance, or 1 / aDistanceFloor at distance 0.
// Every cell's record is read, those that take no part with a weight of 0, so all 27 must be
// readable and finite (tResolvedFields guarantees both for the cells whose stencil the step
// takes).
//
// Square roots and divisions are exactly rounded in IEEE arithmetic, and every sum runs in a
// fixed order written out in the code (never left to the compiler), so a processor with
// eight-lane vectors, one with four and a scalar one compute the same bits: a seeded run gives
// the same footprint on any machine and any number of threads.
tFieldSample inverseDistanceMean(const tCellRecord* aOwn, const std::ptrdiff_t* aNeighbourOffsets,
                                 std::uint32_t aTakesPart, const tStencilDistances& aDistances,
                                 float aDistanceFloor);

// The two builds inverseDistanceMean chooses between, the first on a processor with AVX2 and the
// second on any other, by name so that a test can hold them to the same bits; the program calls
// inverseDistanceMean. The first may only be called where __builtin_cpu_supports("avx2") holds.
tFieldSample inverseDistanceMeanAvx2(const tCellRecord* aOwn,
                                     const std::ptrdiff_t* aNeighbourOffsets,
                                     std::uint32_t aTakesPart, const tStencilDistances& aDistances,
                                     float aDistanceFloor);
tFieldSample inverseDistanceMeanPortable(const tCellRecord* aOwn,
                                         const std::ptrdiff_t* aNeighbourOffsets,
                                         std::uint32_t aTakesPart,
                                         const tStencilDistances& aDistances, float aDistanceFloor);

}  // namespace drovelin
