#include "transport/tSpecifiedEstimator.h"

#include <cmath>

namespace drovelin {

namespace {

// The stencil cells of one layer offset, as bits of tResolvedFields::openNeighbours.
constexpr std::uint32_t kLayerCells = 0x1FF;

double squared(double aValue) {
  return aValue * aValue;
}

// Both ratios stay proportional to the arrivals, whatever the sign of the velocities. The model
// time is the particle's as its move will end: the milliseconds counted back so far.
tTouchdown arrivalOf(const tParticle& aParticle, std::int64_t aMillisecondsBack) {
  const platform::TDateTime time =
      aMillisecondsBack == 0
          ? aParticle.fTimeUntilHit
          : platform::incMilliSecond(aParticle.fTimeUntilHit, -aMillisecondsBack);
  return {-1,
          aParticle.fTargetPosGrid,
          aParticle.fTargetPosMeter,
          aParticle.fWEmitter,
          aParticle.fTravelDistance,
          time,
          std::abs(aParticle.fWDetector / aParticle.fWEmitter),
          1.0 / std::abs(aParticle.fWEmitter),
          aParticle.fReleaseNumber,
          true,
          false};
}

tFieldSample widened(const tCellRecord& aCell) {
  return {aCell.u, aCell.v, aCell.w, aCell.e, aCell.eps, aCell.gx, aCell.gy, aCell.gz};
}

}  // namespace

tSpecifiedEstimator::tSpecifiedEstimator(const tStepParameters& aParameters,
                                         const tEstimatorChoice& /*aChoice*/,
                                         const tResolvedFields& aFields,
                                         const tGridGeometry& aGeometry)
    : fParameters(aParameters),
      fFields(aFields),
      fGeometry(aGeometry),
      fLogLawDenominator(std::log((aGeometry.z().width(0) / 2.0) / aParameters.roughnessLength)) {
  int n = 0;
  for (std::ptrdiff_t dk = -1; dk <= 1; ++dk) {
    for (std::ptrdiff_t di = -1; di <= 1; ++di) {
      for (std::ptrdiff_t dj = -1; dj <= 1; ++dj, ++n) {
        fNeighbourOffset[n] = di * aFields.columnStride() + dj * aFields.rowStride() + dk;
      }
    }
  }
}

// Border cells take their own values; above the lowest layer the stencil spans three layers; in
// the upper half of the lowest layer two; below its mid-point the wind follows the logarithmic
// profile of the own cell and the rest comes from the lowest layer alone.
tFieldSample tSpecifiedEstimator::sample(const tPosGrid& aCell, const tPosMeter& aPosition) const {
  const bool border = aCell.i == 0 || aCell.i == fGeometry.gridsI() - 1 || aCell.j == 0 ||
                      aCell.j == fGeometry.gridsJ() - 1 || aCell.k == fGeometry.gridsK() - 1;
  if (border) return widened(fFields.record(aCell.i, aCell.j, aCell.k));
  if (aCell.k >= 1) return stencilMean(aCell, aPosition, -1, 1);
  if (aPosition.z >= fGeometry.z().width(0) / 2.0) return stencilMean(aCell, aPosition, 0, 1);
  tFieldSample sample = stencilMean(aCell, aPosition, 0, 0);
  const tCellRecord& own = fFields.record(aCell.i, aCell.j, aCell.k);
  const double profile = std::log(aPosition.z / fParameters.roughnessLength) / fLogLawDenominator;
  sample.u = own.u * profile;
  sample.v = own.v * profile;
  sample.w = own.w * profile;
  return sample;
}

tFieldSample tSpecifiedEstimator::stencilMean(const tPosGrid& aCell, const tPosMeter& aPosition,
                                              std::int32_t aLowestLayerOffset,
                                              std::int32_t aHighestLayerOffset) const {
  // A layer outside the case's range keeps a distance of 0 and takes no part.
  tStencilDistances distances{};
  for (std::int32_t d = -1; d <= 1; ++d) {
    distances.x[d + 1] =
        static_cast<float>(squared(aPosition.x - fGeometry.x().midPoint(aCell.i + d)));
    distances.y[d + 1] =
        static_cast<float>(squared(aPosition.y - fGeometry.y().midPoint(aCell.j + d)));
  }
  std::uint32_t layers = 0;
  for (std::int32_t d = aLowestLayerOffset; d <= aHighestLayerOffset; ++d) {
    distances.z[d + 1] =
        static_cast<float>(squared(aPosition.z - fGeometry.z().midPoint(aCell.k + d)));
    layers |= kLayerCells << (9 * (d + 1));
  }
  const std::size_t own = fFields.offset(aCell.i, aCell.j, aCell.k);
  return inverseDistanceMean(&fFields.record(own), fNeighbourOffset.data(),
                             fFields.openNeighbours(own) & layers, distances,
                             static_cast<float>(fParameters.distanceFloor));
}

// A particle that would go below the ground is put back just above it, its velocity unchanged;
// the path length is that of the move as it ended. The total vertical velocity is recorded at the
// detector once it is clearly non-zero; a particle in an emitter cell with such a velocity has
// reached its target, one in an obstacle is lost, and any other moving particle counts its
// sub-step back in model time. The arrival's sub-step is not counted back: the particle arrived
// where it started it.
void tSpecifiedEstimator::finishMove(tParticle& aParticle, const tPosMeter& aStart,
                                     const tFieldSample& aSample, std::int64_t& aMillisecondsBack,
                                     tStepRecords& aRecords) const {
  tPosMeter& position = aParticle.fPosMeter;
  if (position.z < 0.0) position.z = fParameters.minHeight;
  aParticle.fTravelDistance +=
      std::sqrt(squared(position.x - aStart.x) + squared(position.y - aStart.y) +
                squared(position.z - aStart.z));
  aParticle.fPosGrid = fGeometry.locateNear(position, aParticle.fPosGrid);
  if (aParticle.fPosGrid == kOutsideDomain) aParticle.fInModel = false;

  const double wTotal = aSample.w + aParticle.frVar3;
  const bool verticalEnough = std::abs(wTotal) > fParameters.verticalVelocityThreshold;
  if (isUnset(aParticle.fWDetector) && verticalEnough) aParticle.fWDetector = wTotal;
  if (!aParticle.fInModel || aParticle.fMetTarget) return;
  const tPosGrid& cell = aParticle.fPosGrid;
  const std::uint8_t reached = fFields.cellClass(cell.i, cell.j, cell.k);
  if (reached == kCellEmitter && verticalEnough) {
    aParticle.fWEmitter = wTotal;
    aParticle.fTargetPosMeter = aParticle.fPosMeter;
    aParticle.fTargetPosGrid = cell;
    aRecords.touchdowns.push_back(arrivalOf(aParticle, aMillisecondsBack));
    aParticle.fPosGrid = kStoppedInDomain;
    aParticle.fInModel = false;
    aParticle.fMetTarget = true;
  } else if (reached == kCellObstacle) {
    aParticle.fPosGrid = kStoppedInDomain;
    aParticle.fInModel = false;
  } else {
    // Halves to the even neighbour: the default rounding of the processor.
    aMillisecondsBack += std::llrint(aParticle.fdt * 1000.0);
  }
}

}  // namespace drovelin
