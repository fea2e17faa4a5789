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

// Both ratios stay proportional to the touchdowns, whatever the sign of the velocities.
void tFootprintSums::addArrival(const tParticle& aParticle) {
  const tPosGrid& cell = aParticle.fTargetPosGrid;
  const double ratio = std::abs(aParticle.fWDetector / aParticle.fWEmitter);
  const double inverse = 1.0 / std::abs(aParticle.fWEmitter);
  SourceStrengthIJ(cell.i, cell.j, 0) += 1.0;
  SourceStrengthIJK(cell.i, cell.j, cell.k) += 1.0;
  ratioDetEmitterIJ(cell.i, cell.j, 0) += ratio;
  ratioDetEmitterIJK(cell.i, cell.j, cell.k) += ratio;
  ddw_EmitterIJ(cell.i, cell.j, 0) += inverse;
  ddw_EmitterIJK(cell.i, cell.j, cell.k) += inverse;
}

// Cells whose sums are 0 keep their footprint of 0 without being written: the sums only grow
// until they are cleared, so those cells never held anything else, and their pages of the
// arrays need not be touched.
void tFootprintSums::normalise(std::int64_t aParticlesReleased) {
  if (aParticlesReleased <= 0) return;
  const double factor = 2.0 / static_cast<double>(aParticlesReleased);
  const auto scale = [factor](const t3DArrayDouble& aSums, t3DArrayDouble& aFootprint) {
    const double* sums = aSums.data();
    double* footprint = aFootprint.data();
    for (std::size_t n = 0; n < aSums.size(); ++n) {
      if (sums[n] != 0.0) footprint[n] = factor * sums[n];
    }
  };
  scale(ratioDetEmitterIJ, FlxFootprintIJ);
  scale(ddw_EmitterIJ, ConFootprintIJ);
  scale(ratioDetEmitterIJK, FlxFootprintIJK);
  scale(ddw_EmitterIJK, ConFootprintIJK);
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
