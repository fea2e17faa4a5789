#include "transport/tReflectingEstimator.h"

#include <cmath>

namespace drovelin {

namespace {

// A move crosses a handful of faces at most; a bound keeps a degenerate one from looping.
constexpr int kMostCrossings = 64;

double& along(tPosMeter& aPoint, int aAxis) {
  return aAxis == 0 ? aPoint.x : aAxis == 1 ? aPoint.y : aPoint.z;
}

std::int32_t& along(tPosGrid& aCell, int aAxis) {
  return aAxis == 0 ? aCell.i : aAxis == 1 ? aCell.j : aCell.k;
}

double& subgridVelocity(tParticle& aParticle, int aAxis) {
  return aAxis == 0 ? aParticle.frVar1 : aAxis == 1 ? aParticle.frVar2 : aParticle.frVar3;
}

double squared(double aValue) {
  return aValue * aValue;
}

// The first face a move from aFrom to aTo crosses on its way out of aCell: its axis (or -1 when
// the move ends in the cell), the fraction of the move at which it is reached, and whether the
// move crosses it upward. A coordinate on a face belongs to the lower cell, and 0 to cell 0.
struct tExit {
  int axis = -1;
  double fraction = 2.0;
  bool upward = false;
};

tExit firstExit(const tGridGeometry& aGeometry, tPosGrid aCell, tPosMeter aFrom, tPosMeter aTo) {
  const tGridAxis* axes[3] = {&aGeometry.x(), &aGeometry.y(), &aGeometry.z()};
  tExit exit;
  for (int a = 0; a < 3; ++a) {
    const double from = along(aFrom, a);
    const double to = along(aTo, a);
    const std::int32_t index = along(aCell, a);
    double border;
    bool upward;
    if (to > from && to > axes[a]->upperBorder(index)) {
      border = axes[a]->upperBorder(index);
      upward = true;
    } else if (to < from && (index > 0 ? to <= axes[a]->lowerBorder(index) : to < 0.0)) {
      border = axes[a]->lowerBorder(index);
      upward = false;
    } else {
      continue;
    }
    const double fraction = (border - from) / (to - from);
    if (fraction < exit.fraction) exit = {a, fraction, upward};
  }
  return exit;
}

}  // namespace

tReflectingEstimator::tReflectingEstimator(const tStepParameters& aParameters,
                                           const tEstimatorChoice& aChoice,
                                           const tResolvedFields& aFields,
                                           const tGridGeometry& aGeometry)
    : fParameters(aParameters),
      fAgeLimit(aChoice.ageLimit),
      fSubStepFraction(aChoice.subStepFraction),
      fFields(aFields),
      fGeometry(aGeometry),
      fWind(aFields, aGeometry),
      fTurbulence(aFields, aGeometry) {}

tFieldSample tReflectingEstimator::sample(const tPosGrid& aCell, const tPosMeter& aPosition) const {
  const tStaggeredWind::tWind wind = fWind.at(aCell, aPosition);
  const tTurbulenceField::tTurbulence turbulence = fTurbulence.at(aCell, aPosition);
  return {wind.u,         wind.v,        wind.w,        turbulence.e,
          turbulence.eps, turbulence.gx, turbulence.gy, turbulence.gz};
}

// The detector's vertical velocity is that of the first sub-step, with its sign however small. A
// reflection folds the path without changing its length. A particle still in the domain counts
// its sub-step back in model time.
void tReflectingEstimator::finishMove(tParticle& aParticle, const tPosMeter& aStart,
                                      const tFieldSample& aSample, std::int64_t& aMillisecondsBack,
                                      tStepRecords& aRecords) const {
  if (isUnset(aParticle.fWDetector)) aParticle.fWDetector = aSample.w + aParticle.frVar3;
  const tPosMeter& end = aParticle.fPosMeter;
  aParticle.fTravelDistance +=
      std::sqrt(squared(end.x - aStart.x) + squared(end.y - aStart.y) + squared(end.z - aStart.z));
  aParticle.fPosGrid = reflect(aParticle, aStart, aSample.w, aMillisecondsBack, aRecords);
  if (aParticle.fPosGrid == kOutsideDomain) {
    aParticle.fInModel = false;
    return;
  }
  aMillisecondsBack += std::llrint(aParticle.fdt * 1000.0);
}

// The move walks from cell to cell along its straight line. At a face of an obstacle, or at the
// ground, the rest of the move is mirrored across the face and the velocity component normal to
// it reversed; a downward crossing of an emitter cell's bottom face is a touchdown. At any other
// outer face of the domain the particle leaves.
tPosGrid tReflectingEstimator::reflect(tParticle& aParticle, tPosMeter aStart, double aResolvedW,
                                       std::int64_t aMillisecondsBack,
                                       tStepRecords& aRecords) const {
  tPosMeter& end = aParticle.fPosMeter;
  tPosGrid cell = aParticle.fPosGrid;
  for (int crossing = 0; crossing < kMostCrossings; ++crossing) {
    const tExit exit = firstExit(fGeometry, cell, aStart, end);
    if (exit.axis < 0) return cell;
    const tPosMeter onFace{aStart.x + exit.fraction * (end.x - aStart.x),
                           aStart.y + exit.fraction * (end.y - aStart.y),
                           aStart.z + exit.fraction * (end.z - aStart.z)};
    tPosGrid next = cell;
    along(next, exit.axis) += exit.upward ? 1 : -1;
    const bool ground = exit.axis == 2 && !exit.upward && cell.k == 0;
    if (!ground && !fGeometry.isInGrid(next)) return kOutsideDomain;
    const bool solid = ground || fFields.isObstacle(fFields.offset(next.i, next.j, next.k));
    aStart = onFace;
    if (!solid) {
      cell = next;
      continue;
    }
    double& velocity = subgridVelocity(aParticle, exit.axis);
    const bool downward = exit.axis == 2 && !exit.upward;
    const double wTakeOff = aResolvedW + aParticle.frVar3;
    if (downward && std::abs(wTakeOff) > fParameters.verticalVelocityThreshold) {
      // The sign of the detector's velocity stays: an upward and a downward visit cancel.
      const double inverse = 1.0 / std::abs(wTakeOff);
      aRecords.touchdowns.push_back(
          {-1, cell, onFace, wTakeOff, aParticle.fTravelDistance,
           platform::incMilliSecond(aParticle.fTimeUntilHit,
                                    -(aMillisecondsBack + std::llrint(aParticle.fdt * 1000.0))),
           aParticle.fWDetector * inverse, inverse, aParticle.fReleaseNumber,
           fFields.isEmitter(cell.i, cell.j, cell.k), true});
    }
    const double face = along(aStart, exit.axis);
    double& coordinate = along(end, exit.axis);
    coordinate = 2.0 * face - coordinate;
    // A coordinate on a face belongs to the cell below it: one mirrored onto a floor stays above.
    if (!exit.upward && coordinate <= face) coordinate = std::nextafter(face, face + 1.0);
    velocity = -velocity;
  }
  // A move that never settles ends on the last face it reached, inside its cell.
  end = aStart;
  return cell;
}

}  // namespace drovelin
