#include "validation/ForwardSimulation.h"

#include <algorithm>
#include <cmath>

#include "transport/tNormalDeviates.h"

namespace drovelin::test {

ForwardSimulation::ForwardSimulation(const tParticleManager& aManager)
    : fStep(aManager.step()),
      fGeometry(aManager.geometry()),
      fParameters(aManager.step().parameters()),
      fSurfaces(fParameters, aManager.fields(), aManager.geometry()) {}

void ForwardSimulation::trace(const tPosMeter& aSource, std::uint64_t aStream, double aPlaneZ,
                              double aLongest, const Crossing& aCrossing) const {
  tParticle particle(tDetector{aSource.x, aSource.x, aSource.y, aSource.y, aSource.z, aSource.z},
                     true, fGeometry, 0.0, tRandomStream(7, aStream));
  tRandomStream& random = particle.fRandom;
  const double reg = fParameters.regulariser;

  // The release: Gaussian horizontal velocities and the flux-weighted upward one.
  tFieldSample sample = fStep.sample(particle.fPosGrid, particle.fPosMeter);
  const double sigma = std::sqrt((2.0 / 3.0) * sample.e + reg);
  particle.frVar1 = sigma * tNormalDeviates::draw(random);
  particle.frVar2 = sigma * tNormalDeviates::draw(random);
  particle.frVar3 = sigma * std::sqrt(-2.0 * std::log(random.nextDoubleAboveZero())) - sample.w;
  particle.fWDetector = 0.0;  // no detector velocity to record

  double age = 0.0;
  double previousDt = 0.0;
  double previousE = sample.e;
  tStepRecords ignored;
  std::int64_t ignoredMilliseconds = 0;
  while (particle.fInModel && age < aLongest) {
    sample = fStep.sample(particle.fPosGrid, particle.fPosMeter);
    const double fs = fStep.subgridFraction(particle.fPosGrid.k, particle.fPosMeter.z);
    double dt = std::max(fParameters.timeStepFraction * fStep.lagrangianTimeScale(sample, fs),
                         fParameters.minimumSubStep);
    if (previousDt > 0.0) dt = std::min(dt, fParameters.growthLimit * previousDt);
    particle.fdt = dt;
    if (previousDt > 0.0) {
      double e = sample.e;
      double dedt = (e - previousE) / previousDt;
      if (dedt < -e / dt) dedt = -e / dt;
      if (!(e > reg)) e = reg;
      const double a = fs * fParameters.C0 * sample.eps;
      const auto update = [&](double c, double g) {
        return tParticleStep::langevin(c, g, tNormalDeviates::draw(random), dt, a, e, dedt, 1.0,
                                       reg);
      };
      particle.frVar1 = update(particle.frVar1, sample.gx);
      particle.frVar2 = update(particle.frVar2, sample.gy);
      particle.frVar3 = update(particle.frVar3, sample.gz);
      previousE = e;
    }
    const tPosMeter start = particle.fPosMeter;
    particle.fPosMeter.x += (sample.u + particle.frVar1) * dt;
    particle.fPosMeter.y += (sample.v + particle.frVar2) * dt;
    particle.fPosMeter.z += (sample.w + particle.frVar3) * dt;
    fSurfaces.finishMove(particle, start, sample, ignoredMilliseconds, ignored);
    ignored.touchdowns.clear();
    const double from = start.z - aPlaneZ;
    const double to = particle.fPosMeter.z - aPlaneZ;
    if ((from < 0.0) != (to < 0.0)) {
      const double fraction = from / (from - to);
      const tPosMeter& end = particle.fPosMeter;
      aCrossing({start.x + fraction * (end.x - start.x), start.y + fraction * (end.y - start.y),
                 aPlaneZ},
                to > from ? 1 : -1);
    }
    previousDt = dt;
    age += dt;
  }
}

}  // namespace drovelin::test
