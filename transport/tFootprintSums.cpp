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

void tFootprintSums::normalise(std::int64_t aParticlesReleased) {
  if (aParticlesReleased <= 0) return;
  const double factor = 2.0 / static_cast<double>(aParticlesReleased);
  for (std::int32_t i = 0; i < CurrPosIJK.gridsI(); ++i) {
    for (std::int32_t j = 0; j < CurrPosIJK.gridsJ(); ++j) {
      FlxFootprintIJ(i, j, 0) = factor * ratioDetEmitterIJ(i, j, 0);
      ConFootprintIJ(i, j, 0) = factor * ddw_EmitterIJ(i, j, 0);
      for (std::int32_t k = 0; k < CurrPosIJK.gridsK(); ++k) {
        FlxFootprintIJK(i, j, k) = factor * ratioDetEmitterIJK(i, j, k);
        ConFootprintIJK(i, j, k) = factor * ddw_EmitterIJK(i, j, k);
      }
    }
  }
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
