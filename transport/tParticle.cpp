#include "transport/tParticle.h"

#include <vector>

#include "modeldata/u_ZDXFile.h"
#include "platform/Numbers.h"

namespace drovelin {

namespace {

// A coordinate on the 1 mm lattice from aLower (included) to aUpper (excluded), the bounds
// taken in either order.
double drawMillimetre(double aLower, double aUpper, tRandomStream& aRandom) {
  const std::int64_t from = platform::roundHalfEven(1000.0 * aLower);
  const std::int64_t to = platform::roundHalfEven(1000.0 * aUpper);
  return static_cast<double>(aRandom.nextInRange(from, to)) / 1000.0;
}

double sumOfWidthsBefore(const std::vector<float>& aWidths, std::int32_t aIndex) {
  double sum = 0.0;
  for (std::int32_t n = 0; n < aIndex; ++n) sum += static_cast<double>(aWidths[n]);
  return sum;
}

double drawInCell(const std::vector<float>& aWidths, std::int32_t aIndex, tRandomStream& aRandom) {
  const double lower = sumOfWidthsBefore(aWidths, aIndex);
  return drawMillimetre(lower, lower + static_cast<double>(aWidths[aIndex]), aRandom);
}

double cellCentre(const std::vector<float>& aWidths, std::int32_t aIndex) {
  return sumOfWidthsBefore(aWidths, aIndex) + static_cast<double>(aWidths[aIndex]) / 2.0;
}

}  // namespace

tParticle::tParticle(const tDetector& aDetector, bool midPoint, const TZDXFile& aZDXFile,
                     platform::TDateTime aDateTime, const tRandomStream& aRandom)
    : fStartTime(aDateTime), fTimeUntilHit(aDateTime), fLoopIdx(-1), fRandom(aRandom) {
  if (midPoint) {
    fPosMeter = {aDetector.xMin + (aDetector.xMax - aDetector.xMin) / 2.0,
                 aDetector.yMin + (aDetector.yMax - aDetector.yMin) / 2.0,
                 aDetector.zMin + (aDetector.zMax - aDetector.zMin) / 2.0};
  } else {
    fPosMeter.x = drawMillimetre(aDetector.xMin, aDetector.xMax, fRandom);
    fPosMeter.y = drawMillimetre(aDetector.yMin, aDetector.yMax, fRandom);
    fPosMeter.z = drawMillimetre(aDetector.zMin, aDetector.zMax, fRandom);
  }
  calcGridFromMeters(aZDXFile);
  fOriginPosGrid = fPosGrid;
  fOriginPosMeter = fPosMeter;
  fInModel = true;
}

tParticle::tParticle(std::int32_t i, std::int32_t j, std::int32_t k, bool midPoint,
                     const TZDXFile& aZDXFile, platform::TDateTime aDateTime,
                     const tRandomStream& aRandom)
    : fStartTime(aDateTime),
      fOriginPosGrid{i, j, k},
      fPosGrid{i, j, k},
      fTimeUntilHit(aDateTime),
      fRandom(aRandom) {
  if (midPoint) {
    calcMeterFromGrid(aZDXFile);
  } else {
    fPosMeter.x = drawInCell(aZDXFile.sizedx, i, fRandom);
    fPosMeter.y = drawInCell(aZDXFile.sizedy, j, fRandom);
    fPosMeter.z = drawInCell(aZDXFile.sizedz, k, fRandom);
  }
  fOriginPosMeter = fPosMeter;
}

void tParticle::calcGridFromMeters(const TZDXFile& aZDXFile) {
  calcGridFromMeters(tGridLocator(aZDXFile));
}

void tParticle::calcGridFromMeters(const tGridLocator& aLocator) {
  fPosGrid = aLocator.locate(fPosMeter);
  if (fPosGrid == kOutsideDomain) fInModel = false;
}

void tParticle::calcMeterFromGrid(const TZDXFile& aZDXFile) {
  fPosMeter = {cellCentre(aZDXFile.sizedx, fPosGrid.i), cellCentre(aZDXFile.sizedy, fPosGrid.j),
               cellCentre(aZDXFile.sizedz, fPosGrid.k)};
}

double tParticle::getMeanVelocity() const {
  const std::int64_t seconds = platform::secondsBetween(fStartTime, fTimeUntilHit);
  return seconds <= 0 ? 0.0 : fTravelDistance / static_cast<double>(seconds);
}

}  // namespace drovelin
