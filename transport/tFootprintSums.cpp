#include "transport/tFootprintSums.h"

#include <cmath>

namespace drovelin {

std::array<t3DArrayDouble*, 11> tFootprintSums::gridArrays() {
  return {&CurrPosIJK,         &SourceStrengthIJ, &SourceStrengthIJK, &ratioDetEmitterIJ,
          &ratioDetEmitterIJK, &ddw_EmitterIJ,    &ddw_EmitterIJK,    &FlxFootprintIJ,
          &FlxFootprintIJK,    &ConFootprintIJ,   &ConFootprintIJK};
}

std::array<t3DArrayDouble*, 3> tFootprintSums::columnArrays() {
  return {&SurfaceSourceIJ, &surfaceRatioIJ, &SurfaceFlxFootprintIJ};
}

std::int64_t tFootprintSums::particlesInGroup(int aGroup, std::int64_t aParticlesReleased) {
  return aParticlesReleased <= aGroup ? 0 : (aParticlesReleased - 1 - aGroup) / kGroups + 1;
}

tFootprintSums::tFootprintSums(std::int32_t aGridsI, std::int32_t aGridsJ, std::int32_t aGridsK) {
  for (t3DArrayDouble* array : gridArrays()) array->setLength(aGridsI, aGridsJ, aGridsK);
  for (t3DArrayDouble* array : columnArrays()) array->setLength(aGridsI, aGridsJ, 1);
  groupRatioIJ.setLength(kGroups, aGridsI, aGridsJ);
  groupSurfaceRatioIJ.setLength(kGroups, aGridsI, aGridsJ);
}

void tFootprintSums::clear() {
  for (t3DArrayDouble* array : gridArrays()) array->clear();
  for (t3DArrayDouble* array : columnArrays()) array->clear();
  groupRatioIJ.clear();
  groupSurfaceRatioIJ.clear();
}

void tFootprintSums::add(const tContribution& aContribution) {
  const tPosGrid& cell = aContribution.cell;
  const int group = groupOf(aContribution.release);
  const auto flux = static_cast<float>(aContribution.fluxRatio);
  if (aContribution.onEmitter) {
    SourceStrengthIJ(cell.i, cell.j, 0) += 1.0;
    SourceStrengthIJK(cell.i, cell.j, cell.k) += 1.0;
    ratioDetEmitterIJ(cell.i, cell.j, 0) += aContribution.fluxRatio;
    ratioDetEmitterIJK(cell.i, cell.j, cell.k) += aContribution.fluxRatio;
    ddw_EmitterIJ(cell.i, cell.j, 0) += aContribution.inverseTakeOff;
    ddw_EmitterIJK(cell.i, cell.j, cell.k) += aContribution.inverseTakeOff;
    groupRatioIJ(group, cell.i, cell.j) += flux;
  }
  if (aContribution.onSurface) {
    SurfaceSourceIJ(cell.i, cell.j, 0) += 1.0;
    surfaceRatioIJ(cell.i, cell.j, 0) += aContribution.fluxRatio;
    groupSurfaceRatioIJ(group, cell.i, cell.j) += flux;
  }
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
  scale(SurfaceSourceIJ, surfaceRatioIJ, SurfaceFlxFootprintIJ);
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
