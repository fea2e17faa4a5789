#include "transport/tInverseDistanceMean.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace drovelin {

namespace {

// The 27 cells fill four vectors of eight lanes; the last five lanes are padding that never
// takes part.
constexpr int kLanes = 8;
constexpr int kVectors = 4;

using tFloat8 = float __attribute__((vector_size(32)));
using tInt8 = std::int32_t __attribute__((vector_size(32)));

// The mean loads a cell's record as one vector of eight floats and hands its eight lanes back as
// the sample's quantities, both by position: the two must list the same quantities in the same
// order, and a record must hold nothing else.
static_assert(sizeof(tCellRecord) == sizeof(tFloat8));
static_assert(offsetof(tCellRecord, u) == 0 * sizeof(float) &&
              offsetof(tCellRecord, v) == 1 * sizeof(float) &&
              offsetof(tCellRecord, w) == 2 * sizeof(float) &&
              offsetof(tCellRecord, e) == 3 * sizeof(float) &&
              offsetof(tCellRecord, eps) == 4 * sizeof(float) &&
              offsetof(tCellRecord, gx) == 5 * sizeof(float) &&
              offsetof(tCellRecord, gy) == 6 * sizeof(float) &&
              offsetof(tCellRecord, gz) == 7 * sizeof(float));
static_assert(sizeof(tFieldSample) == 8 * sizeof(double));
static_assert(offsetof(tFieldSample, u) == 0 * sizeof(double) &&
              offsetof(tFieldSample, v) == 1 * sizeof(double) &&
              offsetof(tFieldSample, w) == 2 * sizeof(double) &&
              offsetof(tFieldSample, e) == 3 * sizeof(double) &&
              offsetof(tFieldSample, eps) == 4 * sizeof(double) &&
              offsetof(tFieldSample, gx) == 5 * sizeof(double) &&
              offsetof(tFieldSample, gy) == 6 * sizeof(double) &&
              offsetof(tFieldSample, gz) == 7 * sizeof(double));

// For stencil cell n = 9 dk + 3 di + dj (offsets counted from 0), in lane n % 8 of vector n / 8:
// which column, row and layer distance it takes, and its bit of the participation mask. The
// padding lanes take the first distances and no bit.
struct tLaneTables {
  std::int32_t column[kVectors * kLanes];
  std::int32_t row[kVectors * kLanes];
  std::int32_t layer[kVectors * kLanes];
  std::int32_t bit[kVectors * kLanes];
};

constexpr tLaneTables laneTables() {
  tLaneTables tables{};
  for (int n = 0; n < tResolvedFields::kStencilCells; ++n) {
    tables.column[n] = n / 3 % 3;
    tables.row[n] = n % 3;
    tables.layer[n] = n / 9;
    tables.bit[n] = 1 << n;
  }
  return tables;
}

alignas(32) constexpr tLaneTables kLaneTables = laneTables();

// Adds lane aIndex[l] of aValues to lane l of aSum. GCC turns this into one permute; clang, which
// builds the fuzzing runs, has no run-time shuffle builtin and takes the lanes one by one. The
// vectors go by reference: by value they would change the calling convention between the
// instruction sets the caller is cloned for.
[[gnu::always_inline]] inline void addPermuted(tFloat8& aSum, const tFloat8& aValues,
                                               const tInt8& aIndex) {
#if defined(__clang__)
  for (int l = 0; l < kLanes; ++l) aSum[l] += aValues[aIndex[l]];
#else
  aSum += __builtin_shuffle(aValues, aIndex);
#endif
}

// The weights of four vectors of cells at once, then one partial sum of the records per layer
// offset, advanced side by side so that the adder's latency stays off the critical path. Inlined
// into each build below, so that each compiles it for its own instruction set.
[[gnu::always_inline]] inline tFieldSample weightedMean(const tCellRecord* aOwn,
                                                        const std::ptrdiff_t* aNeighbourOffsets,
                                                        std::uint32_t aTakesPart,
                                                        const tStencilDistances& aDistances,
                                                        float aDistanceFloor) {
  const tFloat8 x{aDistances.x[0], aDistances.x[1], aDistances.x[2]};
  const tFloat8 y{aDistances.y[0], aDistances.y[1], aDistances.y[2]};
  const tFloat8 z{aDistances.z[0], aDistances.z[1], aDistances.z[2]};
  const tInt8 takesPart = tInt8{} + static_cast<std::int32_t>(aTakesPart);
  alignas(32) float weight[kVectors * kLanes];
  for (int v = 0; v < kVectors; ++v) {
    tInt8 column, row, layer, bit;
    std::memcpy(&column, kLaneTables.column + kLanes * v, sizeof column);
    std::memcpy(&row, kLaneTables.row + kLanes * v, sizeof row);
    std::memcpy(&layer, kLaneTables.layer + kLanes * v, sizeof layer);
    std::memcpy(&bit, kLaneTables.bit + kLanes * v, sizeof bit);
    tFloat8 squared{};
    addPermuted(squared, x, column);
    addPermuted(squared, y, row);
    addPermuted(squared, z, layer);
    tFloat8 distance;
    for (int l = 0; l < kLanes; ++l) {
      distance[l] = squared[l] == 0.0f ? aDistanceFloor : std::sqrt(squared[l]);
    }
    const tFloat8 inverse = 1.0f / distance;
    const tFloat8 taken = (takesPart & bit) != 0 ? inverse : tFloat8{};
    std::memcpy(weight + kLanes * v, &taken, sizeof taken);
  }
  float lane[kLanes];
  for (int l = 0; l < kLanes; ++l) {
    lane[l] = (weight[l] + weight[l + 8]) + (weight[l + 16] + weight[l + 24]);
  }
  const float weightSum =
      ((lane[0] + lane[4]) + (lane[2] + lane[6])) + ((lane[1] + lane[5]) + (lane[3] + lane[7]));

  tFloat8 layer[3] = {};
  for (int n = 0; n < 9; ++n) {
    for (int l = 0; l < 3; ++l) {
      const int cell = 9 * l + n;
      tFloat8 values;
      std::memcpy(&values, aOwn + aNeighbourOffsets[cell], sizeof values);
      const float w = weight[cell];
      layer[l] += tFloat8{w, w, w, w, w, w, w, w} * values;
    }
  }
  const tFloat8 mean = ((layer[0] + layer[1]) + layer[2]) / weightSum;
  return {mean[0], mean[1], mean[2], mean[3], mean[4], mean[5], mean[6], mean[7]};
}

}  // namespace

// One build for processors with AVX2 and one for any other, the loader choosing between them once.
__attribute__((target_clones("avx2", "default"))) tFieldSample inverseDistanceMean(
    const tCellRecord* aOwn, const std::ptrdiff_t* aNeighbourOffsets, std::uint32_t aTakesPart,
    const tStencilDistances& aDistances, float aDistanceFloor) {
  return weightedMean(aOwn, aNeighbourOffsets, aTakesPart, aDistances, aDistanceFloor);
}

// The clones above cannot be called by name; these are the same two builds for the test that
// holds them to the same bits.
__attribute__((target("avx2"))) tFieldSample inverseDistanceMeanAvx2(
    const tCellRecord* aOwn, const std::ptrdiff_t* aNeighbourOffsets, std::uint32_t aTakesPart,
    const tStencilDistances& aDistances, float aDistanceFloor) {
  return weightedMean(aOwn, aNeighbourOffsets, aTakesPart, aDistances, aDistanceFloor);
}

tFieldSample inverseDistanceMeanPortable(const tCellRecord* aOwn,
                                         const std::ptrdiff_t* aNeighbourOffsets,
                                         std::uint32_t aTakesPart,
                                         const tStencilDistances& aDistances,
                                         float aDistanceFloor) {
  return weightedMean(aOwn, aNeighbourOffsets, aTakesPart, aDistances, aDistanceFloor);
}

}  // namespace drovelin
