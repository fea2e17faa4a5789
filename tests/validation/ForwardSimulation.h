#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "transport/tParticleStep.h"
#include "transport/tReflectingEstimator.h"
#include "transport/u_tParticleManager.h"

namespace drovelin::test {

// A forward Lagrangian stochastic simulation of the same model as the backward step: the same
// sampling of the wind and the turbulence, the same time scale, sub-step rule and Langevin
// equation (with the gradient drift's forward sign), and the same reflection at the ground,
// walls and roofs. Crossings of a few horizontal planes are counted with their direction, so that
// net crossings give the vertical flux through a plane per particle released.
//
// Particles leave a surface as from a thin emitting layer on it: with the air's own velocity
// distribution, the downward ones mirrored at once, so the upward velocity is |N(0, sigma_w)|.
// The backward estimator's touchdown sum, 2/|w0| per touchdown (Flesch, Wilson & Yee 1995), is
// the exact adjoint of that source. A release weighted by the upward flux (w = sigma_w
// sqrt(-2 ln U)) is another surface source: it carries the same flux, but within about
// sigma_w T_L of the surface, where a particle still remembers its release velocity, it places
// the footprint otherwise. Above the street canyon's roofs, whose T_L is 5 s, it gave the roofs
// an eighth less than the backward estimate; over flat ground, where T_L vanishes at the
// surface, the two differ by a few per cent at most.
class ForwardSimulation {
 public:
  // aManager's fields must be loaded with the reflecting estimator.
  explicit ForwardSimulation(const tParticleManager& aManager);

  // Where particle n starts: just above an emitting surface.
  using Source = std::function<tPosMeter(std::int64_t aParticle)>;
  // The tally entry a crossing of plane aPlane at aPoint by a particle released at aSource
  // counts in, or -1 where it counts in none.
  using Tally = std::function<std::int64_t(std::size_t aPlane, const tPosMeter& aSource,
                                           const tPosMeter& aPoint)>;

  // The net crossings (upward minus downward) of aCount particles per tally entry. Each particle
  // has its own random stream and is traced until it leaves the domain or aLongest seconds have
  // passed; the particles are traced in parallel and their counts summed as integers, so the
  // result does not depend on the number of threads.
  std::vector<std::int64_t> netCrossings(std::int64_t aCount, const Source& aSource,
                                         std::span<const double> aPlanes, double aLongest,
                                         std::size_t aTallySize, const Tally& aTally) const;

 private:
  using Crossing = std::function<void(std::size_t aPlane, const tPosMeter& aPoint, int aDirection)>;
  void trace(const tPosMeter& aSource, std::uint64_t aStream, std::span<const double> aPlanes,
             double aLongest, const Crossing& aCrossing) const;

  const tParticleStep& fStep;
  const tGridGeometry& fGeometry;
  tStepParameters fParameters;
  tReflectingEstimator fSurfaces;
};

}  // namespace drovelin::test
