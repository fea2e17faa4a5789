#include "transport/tFootprintSums.h"

#include <cmath>

namespace drovelin {

std::array<t3DArrayDouble*, 11> tFootprintSums::arrays() {
  return {&CurrPosIJK,         &SourceStrengthIJ, &SourceStrengthIJK, &ratioDetEmitterIJ,
          &ratioDetEmitterIJK, &ddw_EmitterIJ,    &ddw_EmitterIJK,    &FlxFootprintIJ,
          &FlxFootprintIJK,    &ConFootprintIJ,   &ConFootprintIJK};
}

tFootprintSums::tFootprintSums(std::int32_t aGridsI, std::int32_t aGridsJ, std::int32_t aGridsK) {
  for (t3DArrayDouble* array : arrays()) {
    array->setLength(aGridsI, aGridsJ, aGridsK);
  }
}

void tFootprintSums::clear() {
  for (t3DArrayDouble* array : arrays()) {
    array->clear();
  }
}

// Both ratios stay proportional to the arrivals, whatever the sign of the velocities.
void tFootprintSums::addArrival(const tParticle& aParticle) {
  add(aParticle.fTargetPosGrid, std::abs(aParticle.fWDetector / aParticle.fWEmitter),
      1.0 / std::abs(aParticle.fWEmitter));
}

void tFootprintSums::addTouchdown(const tTouchdown& aTouchdown, double aWDetector) {
  const double inverse = 1.0 / std::abs(aTouchdown.wTakeOff);
  add(aTouchdown.cell, aWDetector * inverse, inverse);
}

void tFootprintSums::add(const tPosGrid& aCell, double aFluxRatio, double aInverseTakeOff) {
  SourceStrengthIJ(aCell.i, aCell.j, 0) += 1.0;
  SourceStrengthIJK(aCell.i, aCell.j, aCell.k) += 1.0;
  ratioDetEmitterIJ(aCell.i, aCell.j, 0) += aFluxRatio;
  ratioDetEmitterIJK(aCell.i, aCell.j, aCell.k) += aFluxRatio;
  ddw_EmitterIJ(aCell.i, aCell.j, 0) += aInverseTakeOff;
  ddw_EmitterIJK(aCell.i, aCell.j, aCell.k) += aInverseTakeOff;
}

// Cells no particle has reached keep their footprint of 0 without being written: their counts
// only grow until they are cleared, so those cells never held anything else, and their pages of
// the arrays need not be touched.
void tFootprintSums::normalise(std::int64_t aParticlesReleased) {
  if (aParticlesReleased <= 0) return;
  const double factor = 2.0 / static_cast<double>(aParticlesReleased);
  const auto scale = [factor](const t3DArrayDouble& aCounts, const t3DArrayDouble& aSums,
                              t3DArrayDouble& aFootprint) {
    const double* counts = aCounts.data();
    const double* sums = aSums.data();
    double* footprint = aFootprint.data();
    for (std::size_t n = 0; n < aSums.size(); ++n) {
      if (counts[n] != 0.0) footprint[n] = factor * sums[n];
    }
  };
  scale(SourceStrengthIJ, ratioDetEmitterIJ, FlxFootprintIJ);
  scale(SourceStrengthIJ, ddw_EmitterIJ, ConFootprintIJ);
  scale(SourceStrengthIJK, ratioDetEmitterIJK, FlxFootprintIJK);
  scale(SourceStrengthIJK, ddw_EmitterIJK, ConFootprintIJK);
  CurrPosIJK.clear();
}

void tFootprintSums::countPositions(const tParticleList& aParticles) {
  const auto inGrid = [this](const tPosGrid& aCell) {
    return aCell.i >= 0 && aCell.i < CurrPosIJK.gridsI() && aCell.j >= 0 &&
           aCell.j < CurrPosIJK.gridsJ() && aCell.k >= 0 && aCell.k < CurrPosIJK.gridsK();
  };
  for (const tParticle& particle : aParticles) {
    if (particle.fInModel && inGrid(particle.fPosGrid)) {
      CurrPosIJK(particle.fPosGrid.i, particle.fPosGrid.j, particle.fPosGrid.k) += 1.0;
    }
  }
}

}  // namespace drovelin
