#pragma once

#include <cstdint>
#include <functional>

#include "transport/tParticleStep.h"
#include "transport/tReflectingEstimator.h"
#include "transport/u_tParticleManager.h"

namespace drovelin::test {

// A forward Lagrangian stochastic simulation of the same model as the backward step: the same
// sampling of the wind and the turbulence, the same time scale, sub-step rule and Langevin
// equation (with the gradient drift's forward sign), and the same reflection at the ground,
// walls and roofs. Particles leave a surface with the velocity distribution of a surface flux
// (upward velocities weighted by w: w = sigma_w sqrt(-2 ln U)); every crossing of a horizontal
// plane is reported with its direction, so that net crossings give the vertical flux through the
// plane per particle released.
class ForwardSimulation {
 public:
  // aManager's fields must be loaded with the reflecting estimator.
  explicit ForwardSimulation(const tParticleManager& aManager);

  // Called for every crossing of the plane: where, and +1 upward or -1 downward.
  using Crossing = std::function<void(const tPosMeter& aPoint, int aDirection)>;

  // Traces the particle released at aSource (just above a surface) with the random stream
  // aStream until it leaves the domain or aLongest seconds have passed.
  void trace(const tPosMeter& aSource, std::uint64_t aStream, double aPlaneZ, double aLongest,
             const Crossing& aCrossing) const;

 private:
  const tParticleStep& fStep;
  const tGridGeometry& fGeometry;
  tStepParameters fParameters;
  tReflectingEstimator fSurfaces;
};

}  // namespace drovelin::test
