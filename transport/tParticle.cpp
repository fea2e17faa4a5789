/*
 * Creates particles in a detector box or in a grid cell and converts their positions between
 * metres and cells through tGridGeometry. Every constructor first calls setCreationState, which
 * resets all fields and stores the particle's own random stream. Only after that does it draw a
 * start position from that stream. The TZDXFile overloads build a geometry for each call and
 * delegate to the geometry forms.
 */
#include "transport/tParticle.h"

#include "platform/Numbers.h"

namespace drovelin {

namespace {

// A coordinate on the 1 mm lattice from aLower (included) to aUpper (excluded), the bounds
// taken in either order.
double drawMillimetre(double aLower, double aUpper, tRandomStream& aRandom) {
  // Bounds of 10.2 m and 12 m become 10200 and 12000, so the coordinate is one of 1800 values from
  // 10.200 m to 11.999 m; dividing by 1000 turns the integer back into metres.
  const std::int64_t from = platform::roundHalfEven(1000.0 * aLower);
  const std::int64_t to = platform::roundHalfEven(1000.0 * aUpper);
  return static_cast<double>(aRandom.nextInRange(from, to)) / 1000.0;
}

// The cell's lower and upper borders along the axis bound the draw.
double drawInCell(const tGridAxis& aAxis, std::int32_t aIndex, tRandomStream& aRandom) {
  return drawMillimetre(aAxis.lowerBorder(aIndex), aAxis.upperBorder(aIndex), aRandom);
}

}  // namespace

void tParticle::setCreationState(platform::TDateTime aDateTime, const tRandomStream& aRandom,
                                 std::int64_t aLoopIdx) {
  *this = tParticle{};
  fInModel = true;
  fdt = -1.0;
  // kUnsetValue marks the age, subgrid velocities, deviates and weights that are not yet computed;
  // isUnset tests for it.
  fAge = kUnsetValue;
  frVar1 = frVar2 = frVar3 = kUnsetValue;
  fe_m = kUnsetValue;
  fRG_u = fRG_v = fRG_w = static_cast<float>(kUnsetValue);
  // The start-position draws in the constructors advance this member, not the caller's stream.
  fRandom = aRandom;
  fTimeUntilHit = aDateTime;
  fWDetector = kUnsetValue;
  fWEmitter = kUnsetValue;
  fStartTime = aDateTime;
  fTargetPosGrid = kStoppedInDomain;
  fTargetPosMeter = {-1.0, -1.0, -1.0};
  // -1 for a release in the detector box and 0 for a release in a cell, as the two constructors
  // pass it.
  fLoopIdx = aLoopIdx;
  fReleaseNumber = 0;
}

tParticle::tParticle(const tDetector& aDetector, bool midPoint, const tGridGeometry& aGeometry,
                     platform::TDateTime aDateTime, const tRandomStream& aRandom) {
  setCreationState(aDateTime, aRandom, -1);
  if (midPoint) {
    fPosMeter = {aDetector.xMin + (aDetector.xMax - aDetector.xMin) / 2.0,
                 aDetector.yMin + (aDetector.yMax - aDetector.yMin) / 2.0,
                 aDetector.zMin + (aDetector.zMax - aDetector.zMin) / 2.0};
  } else {
    fPosMeter.x = drawMillimetre(aDetector.xMin, aDetector.xMax, fRandom);
    fPosMeter.y = drawMillimetre(aDetector.yMin, aDetector.yMax, fRandom);
    fPosMeter.z = drawMillimetre(aDetector.zMin, aDetector.zMax, fRandom);
  }
  calcGridFromMeters(aGeometry);
  fOriginPosGrid = fPosGrid;
  fOriginPosMeter = fPosMeter;
  // Restores fInModel after calcGridFromMeters may have cleared it, so a start outside the domain
  // is marked only by fPosGrid == kOutsideDomain.
  fInModel = true;
}

tParticle::tParticle(std::int32_t i, std::int32_t j, std::int32_t k, bool midPoint,
                     const tGridGeometry& aGeometry, platform::TDateTime aDateTime,
                     const tRandomStream& aRandom) {
  setCreationState(aDateTime, aRandom, 0);
  // The cell must lie in the grid, because cellCentre and the border draws index the axes with it.
  fPosGrid = fOriginPosGrid = {i, j, k};
  if (midPoint) {
    calcMeterFromGrid(aGeometry);
  } else {
    fPosMeter.x = drawInCell(aGeometry.x(), i, fRandom);
    fPosMeter.y = drawInCell(aGeometry.y(), j, fRandom);
    fPosMeter.z = drawInCell(aGeometry.z(), k, fRandom);
  }
  fOriginPosMeter = fPosMeter;
}

// Builds a temporary geometry from the header for this one call and delegates.
tParticle::tParticle(const tDetector& aDetector, bool midPoint, const TZDXFile& aZDXFile,
                     platform::TDateTime aDateTime, const tRandomStream& aRandom)
    : tParticle(aDetector, midPoint, tGridGeometry(aZDXFile), aDateTime, aRandom) {}

tParticle::tParticle(std::int32_t i, std::int32_t j, std::int32_t k, bool midPoint,
                     const TZDXFile& aZDXFile, platform::TDateTime aDateTime,
                     const tRandomStream& aRandom)
    : tParticle(i, j, k, midPoint, tGridGeometry(aZDXFile), aDateTime, aRandom) {}

void tParticle::calcGridFromMeters(const tGridGeometry& aGeometry) {
  fPosGrid = aGeometry.locate(fPosMeter);
  // Only the outside case changes fInModel; a position inside the domain leaves it as it was.
  if (fPosGrid == kOutsideDomain) fInModel = false;
}

void tParticle::calcGridFromMeters(const TZDXFile& aZDXFile) {
  calcGridFromMeters(tGridGeometry(aZDXFile));
}

void tParticle::calcMeterFromGrid(const tGridGeometry& aGeometry) {
  fPosMeter = aGeometry.cellCentre(fPosGrid);
}

void tParticle::calcMeterFromGrid(const TZDXFile& aZDXFile) {
  calcMeterFromGrid(tGridGeometry(aZDXFile));
}

double tParticle::getMeanVelocity() const {
  // 120 m travelled over 60 s gives 2 m/s; a count of seconds that is zero or negative gives 0
  // instead of a division by zero or a negative speed.
  const std::int64_t seconds = platform::secondsBetween(fStartTime, fTimeUntilHit);
  return seconds <= 0 ? 0.0 : fTravelDistance / static_cast<double>(seconds);
}

}  // namespace drovelin
