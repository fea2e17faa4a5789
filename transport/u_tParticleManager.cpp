#include "transport/u_tParticleManager.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "modeldata/u_ZDXFile.h"

namespace drovelin {

tParticleManager::tParticleManager(const tDetector& aDetectorPos, const TZDXFile& aZDXFile,
                                   std::string aOutputDir, double aMinHeight,
                                   std::int64_t partCntPerInterval)
    : fCurrZDXFile(aZDXFile),
      fDetector(aDetectorPos),
      fOutputDir(std::move(aOutputDir)),
      fMinHeight(aMinHeight),
      fPartToTrace(partCntPerInterval),
      fLocator(aZDXFile),
      fRandomSeed(tRandomStream::seedFromClock()) {
  for (t3DArrayDouble* footprint :
       {&CurrPosIJK, &SourceStrengthIJ, &SourceStrengthIJK, &ratioDetEmitterIJ, &ratioDetEmitterIJK,
        &ddw_EmitterIJ, &ddw_EmitterIJK, &FlxFootprintIJ, &FlxFootprintIJK, &ConFootprintIJ,
        &ConFootprintIJK}) {
    footprint->setLength(aZDXFile.GridsI, aZDXFile.GridsJ, aZDXFile.GridsK);
  }
}

std::int64_t tParticleManager::getNumberOfParticlesInModel() const {
  return std::count_if(fParticleList.begin(), fParticleList.end(),
                       [](const tParticle& particle) { return particle.fInModel; });
}

tPosMeter tParticleManager::getSmallestCellSize(const TZDXFile& aZDXFile) {
  const auto smallest = [](const std::vector<float>& aWidths) {
    double result = 999.0;
    for (float width : aWidths) {
      if (result > width) result = width;
    }
    return result;
  };
  return {smallest(aZDXFile.sizedx), smallest(aZDXFile.sizedy), smallest(aZDXFile.sizedz)};
}

double tParticleManager::calc_dt_3d(double vMax_u, double vMax_v, double vMax_w,
                                    const TZDXFile& aZDXFile) const {
  const tPosMeter smallest = getSmallestCellSize(aZDXFile);
  // The time to cross the smallest cell, or the detector box when that is quicker.
  const auto crossingTime = [](double aCellSize, double aBoxWidth, double aSpeed) {
    const double cellTime = aCellSize / std::abs(aSpeed);
    const double boxTime = aBoxWidth / std::abs(aSpeed);
    return cellTime > boxTime ? boxTime : cellTime;
  };
  const double tx = crossingTime(smallest.x, fDetector.xMax - fDetector.xMin, vMax_u);
  const double ty = crossingTime(smallest.y, fDetector.yMax - fDetector.yMin, vMax_v);
  const double tz = crossingTime(smallest.z, fDetector.zMax - fDetector.zMin, vMax_w);
  if (ty > tx) return tz > tx ? tx : tz;
  return tz > ty ? ty : tz;
}

tRandomStream tParticleManager::particleRandomStream(std::int64_t aReleaseNumber) const {
  return tRandomStream(fRandomSeed, static_cast<std::uint64_t>(aReleaseNumber));
}

void tParticleManager::setThreadCount(int aThreads) {
  if (aThreads < 0) throw std::invalid_argument("The thread count cannot be negative");
  fThreadCount = aThreads;
}

}  // namespace drovelin
