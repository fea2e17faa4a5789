#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "transport/tEstimator.h"
#include "transport/tGridGeometry.h"
#include "transport/tInverseDistanceMean.h"
#include "transport/tParticle.h"
#include "transport/tResolvedFields.h"
#include "transport/tStepParameters.h"
#include "transport/tTouchdown.h"

namespace drovelin {

// The parts of the step that belong to the specified estimator: the fields sampled by
// inverse-distance weighting of the neighbouring cells (with the logarithmic wind profile in the
// lower half of the lowest layer), a start velocity of a tenth of the local sigma, the gradient
// drift with its forward sign, the step's own sub-step fraction, a ground that holds particles
// just above it, and a particle that ends at its first arrival in an emitter cell, its one
// touchdown, which adds |wDetector / wTakeOff| and 1 / |wTakeOff|, or in an obstacle.
class tSpecifiedEstimator {
 public:
  // The choice's settings belong to the reflecting estimator; this one has none.
  tSpecifiedEstimator(const tStepParameters& aParameters, const tEstimatorChoice& aChoice,
                      const tResolvedFields& aFields, const tGridGeometry& aGeometry);

  // The eight quantities at aPosition in aCell, a cell of the grid.
  tFieldSample sample(const tPosGrid& aCell, const tPosMeter& aPosition) const;
  double startPerturbation() const { return fParameters.startPerturbation; }
  double gradientSign() const { return 1.0; }
  double timeStepFraction() const { return fParameters.timeStepFraction; }
  // After the move from aStart: the ground, the new cell, the detector's velocity, the target
  // test with the arrival's touchdown, and the time counted back.
  void finishMove(tParticle& aParticle, const tPosMeter& aStart, const tFieldSample& aSample,
                  std::int64_t& aMillisecondsBack, tStepRecords& aRecords) const;
  // Particles end at their target; there is no age limit.
  bool agedOut(const tParticle&) const { return false; }

 private:
  tFieldSample stencilMean(const tPosGrid& aCell, const tPosMeter& aPosition,
                           std::int32_t aLowestLayerOffset, std::int32_t aHighestLayerOffset) const;

  const tStepParameters& fParameters;
  const tResolvedFields& fFields;
  const tGridGeometry& fGeometry;
  // ln((lowest layer's thickness / 2) / roughness length), the log law's reference.
  double fLogLawDenominator;
  // Where the 27 stencil cells lie in the field store relative to the particle's cell, in the
  // order of tResolvedFields::openNeighbours.
  std::array<std::ptrdiff_t, tResolvedFields::kStencilCells> fNeighbourOffset;
};

}  // namespace drovelin
