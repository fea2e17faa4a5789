/*
 * Gathers a run's touchdowns into one-layer column arrays, sparse emitter-cell sums and per-group
 * column sums, and turns them into footprints. The constructor sizes the column arrays to one
 * layer, the group arrays to (group, i, j) and the position counts to the whole grid. add routes
 * each contribution by its onEmitter and onSurface flags. normalise scales the sums by 2 / Ne into
 * the footprint fields and restarts the position counts. clear returns everything to zeros as
 * fresh pages.
 */
#include "transport/tFootprintSums.h"

#include <cmath>

namespace drovelin {

// The constructor, clear and bytesHeld all rely on this list holding exactly kColumnArrays arrays
// of one equal size.
std::array<t3DArrayDouble*, tFootprintSums::kColumnArrays> tFootprintSums::columnArrays() {
  return {&SourceStrengthIJ, &ratioDetEmitterIJ, &ddw_EmitterIJ,  &FlxFootprintIJ,
          &ConFootprintIJ,   &SurfaceSourceIJ,   &surfaceRatioIJ, &SurfaceFlxFootprintIJ};
}

std::int64_t tFootprintSums::particlesInGroup(int aGroup, std::int64_t aParticlesReleased) {
  // Counts release numbers 0 to aParticlesReleased - 1. With 45 released and kGroups 20, group 4
  // holds (45 - 1 - 4) / 20 + 1 = 3 particles (4, 24, 44), and group 5 holds 2 (5, 25).
  return aParticlesReleased <= aGroup ? 0 : (aParticlesReleased - 1 - aGroup) / kGroups + 1;
}

tFootprintSums::tFootprintSums(std::int32_t aGridsI, std::int32_t aGridsJ, std::int32_t aGridsK)
    : CurrPosIJK(aGridsI, aGridsJ, aGridsK), emitterCells(aGridsI, aGridsJ, aGridsK) {
  for (t3DArrayDouble* array : columnArrays()) array->setLength(aGridsI, aGridsJ, 1);
  groupRatioIJ.setLength(kGroups, aGridsI, aGridsJ);
  groupSurfaceRatioIJ.setLength(kGroups, aGridsI, aGridsJ);
}

void tFootprintSums::clear() {
  CurrPosIJK.clear();
  for (t3DArrayDouble* array : columnArrays()) array->clear();
  emitterCells.clear();
  groupRatioIJ.clear();
  groupSurfaceRatioIJ.clear();
}

void tFootprintSums::add(const tContribution& aContribution) {
  const tPosGrid& cell = aContribution.cell;
  const int group = groupOf(aContribution.release);
  const auto flux = static_cast<float>(aContribution.fluxRatio);
  // One touchdown may add to the emitter sums, the surface sums, both or neither, as its two flags
  // say.
  if (aContribution.onEmitter) {
    SourceStrengthIJ(cell.i, cell.j, 0) += 1.0;
    ratioDetEmitterIJ(cell.i, cell.j, 0) += aContribution.fluxRatio;
    ddw_EmitterIJ(cell.i, cell.j, 0) += aContribution.inverseTakeOff;
    tEmitterCellSums::tCell& sums = emitterCells.at(cell.i, cell.j, cell.k);
    sums.sources += 1.0;
    sums.fluxRatio += aContribution.fluxRatio;
    sums.inverseTakeOff += aContribution.inverseTakeOff;
    groupRatioIJ(group, cell.i, cell.j) += flux;
  }
  if (aContribution.onSurface) {
    SurfaceSourceIJ(cell.i, cell.j, 0) += 1.0;
    surfaceRatioIJ(cell.i, cell.j, 0) += aContribution.fluxRatio;
    groupSurfaceRatioIJ(group, cell.i, cell.j) += flux;
  }
}

// Columns no particle has reached keep their footprint of 0 without being written: their counts
// only grow until they are cleared, so those columns never held anything else, and their pages
// of the arrays need not be touched. Every reached emitter cell holds a touchdown.
void tFootprintSums::normalise(std::int64_t aParticlesReleased) {
  if (aParticlesReleased <= 0) return;
  // With 1000 particles released the factor is 0.002, so a column whose ratios sum to 50 gets a
  // flux footprint of 0.1.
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
  for (tEmitterCellSums::tCell& cell : emitterCells.reachedCells()) {
    cell.fluxFootprint = factor * cell.fluxRatio;
    cell.concentrationFootprint = factor * cell.inverseTakeOff;
  }
  scale(SurfaceSourceIJ, surfaceRatioIJ, SurfaceFlxFootprintIJ);
  // Only the position counts restart here. The touchdown sums keep growing across intervals until
  // clear.
  CurrPosIJK.clear();
}

std::size_t tFootprintSums::bytesHeld() const {
  return CurrPosIJK.size() * sizeof(std::int32_t) +
         kColumnArrays * SourceStrengthIJ.size() * sizeof(double) + emitterCells.bytesHeld() +
         (groupRatioIJ.size() + groupSurfaceRatioIJ.size()) * sizeof(float);
}

void tFootprintSums::countPositions(const tParticleList& aParticles) {
  const auto inGrid = [this](const tPosGrid& aCell) {
    return aCell.i >= 0 && aCell.i < CurrPosIJK.gridsI() && aCell.j >= 0 &&
           aCell.j < CurrPosIJK.gridsJ() && aCell.k >= 0 && aCell.k < CurrPosIJK.gridsK();
  };
  for (const tParticle& particle : aParticles) {
    if (particle.fInModel && inGrid(particle.fPosGrid)) {
      ++CurrPosIJK(particle.fPosGrid.i, particle.fPosGrid.j, particle.fPosGrid.k);
    }
  }
}

}  // namespace drovelin
