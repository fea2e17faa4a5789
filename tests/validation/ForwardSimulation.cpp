#include "validation/ForwardSimulation.h"

#include <algorithm>
#include <cmath>

#include "transport/tNormalDeviates.h"

namespace drovelin::test {

ForwardSimulation::ForwardSimulation(const tParticleManager& aManager)
    : fStep(aManager.step()),
      fGeometry(aManager.geometry()),
      fParameters(aManager.step().parameters()),
      fSurfaces(fParameters, aManager.estimatorChoice(), aManager.fields(), aManager.geometry()) {}

std::vector<std::int64_t> ForwardSimulation::netCrossings(std::int64_t aCount,
                                                          const Source& aSource,
                                                          std::span<const double> aPlanes,
                                                          double aLongest, std::size_t aTallySize,
                                                          const Tally& aTally) const {
  std::vector<std::int64_t> net(aTallySize, 0);
#pragma omp parallel
  {
    std::vector<std::int64_t> mine(aTallySize, 0);
#pragma omp for schedule(dynamic, 64)
    for (std::int64_t n = 0; n < aCount; ++n) {
      const tPosMeter source = aSource(n);
      trace(source, static_cast<std::uint64_t>(n), aPlanes, aLongest,
            [&](std::size_t aPlane, const tPosMeter& aPoint, int aDirection) {
              const std::int64_t entry = aTally(aPlane, source, aPoint);
              if (entry >= 0) mine[static_cast<std::size_t>(entry)] += aDirection;
            });
    }
#pragma omp critical
    for (std::size_t entry = 0; entry < aTallySize; ++entry) net[entry] += mine[entry];
  }
  return net;
}

void ForwardSimulation::trace(const tPosMeter& aSource, std::uint64_t aStream,
                              std::span<const double> aPlanes, double aLongest,
                              const Crossing& aCrossing) const {
  tParticle particle(tDetector{aSource.x, aSource.x, aSource.y, aSource.y, aSource.z, aSource.z},
                     true, fGeometry, 0.0, tRandomStream(7, aStream));
  tRandomStream& random = particle.fRandom;
  const double reg = fParameters.regulariser;

  // The release: the air's own velocity distribution, a downward velocity mirrored at once.
  tFieldSample sample = fStep.sample(particle.fPosGrid, particle.fPosMeter);
  const double sigma = std::sqrt((2.0 / 3.0) * sample.e + reg);
  particle.frVar1 = sigma * tNormalDeviates::draw(random);
  particle.frVar2 = sigma * tNormalDeviates::draw(random);
  particle.frVar3 = std::abs(sample.w + sigma * tNormalDeviates::draw(random)) - sample.w;
  particle.fWDetector = 0.0;  // no detector velocity to record

  double age = 0.0;
  double previousDt = 0.0;
  double previousE = sample.e;
  tStepRecords ignored;
  std::int64_t ignoredMilliseconds = 0;
  while (particle.fInModel && age < aLongest) {
    sample = fStep.sample(particle.fPosGrid, particle.fPosMeter);
    const double fs = fStep.subgridFraction(particle.fPosGrid.k, particle.fPosMeter.z);
    // The estimator's own fraction: the step parameters' one belongs to the specified estimator.
    double dt = std::max(fStep.timeStepFraction() * fStep.lagrangianTimeScale(sample, fs),
                         fParameters.minimumSubStep);
    if (previousDt > 0.0) dt = std::min(dt, fParameters.growthLimit * previousDt);
    particle.fdt = dt;
    if (previousDt > 0.0) {
      const tLangevinFactors factors = tParticleStep::langevinFactors(
          dt, fs * fParameters.C0 * sample.eps, sample.e, (sample.e - previousE) / previousDt, reg);
      const auto update = [&](double c, double g) {
        return tParticleStep::langevin(c, g, tNormalDeviates::draw(random), factors, 1.0);
      };
      particle.frVar1 = update(particle.frVar1, sample.gx);
      particle.frVar2 = update(particle.frVar2, sample.gy);
      particle.frVar3 = update(particle.frVar3, sample.gz);
      previousE = factors.energy;
    }
    const tPosMeter start = particle.fPosMeter;
    particle.fPosMeter.x += (sample.u + particle.frVar1) * dt;
    particle.fPosMeter.y += (sample.v + particle.frVar2) * dt;
    particle.fPosMeter.z += (sample.w + particle.frVar3) * dt;
    fSurfaces.finishMove(particle, start, sample, ignoredMilliseconds, ignored);
    ignored.touchdowns.clear();
    for (std::size_t plane = 0; plane < aPlanes.size(); ++plane) {
      const double from = start.z - aPlanes[plane];
      const double to = particle.fPosMeter.z - aPlanes[plane];
      if ((from < 0.0) == (to < 0.0)) continue;
      const double fraction = from / (from - to);
      const tPosMeter& end = particle.fPosMeter;
      aCrossing(plane,
                {start.x + fraction * (end.x - start.x), start.y + fraction * (end.y - start.y),
                 aPlanes[plane]},
                to > from ? 1 : -1);
    }
    previousDt = dt;
    age += dt;
  }
}

}  // namespace drovelin::test
