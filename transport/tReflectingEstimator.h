#pragma once

#include <cstdint>

#include "transport/tEstimator.h"
#include "transport/tGridGeometry.h"
#include "transport/tInverseDistanceMean.h"
#include "transport/tParticle.h"
#include "transport/tResolvedFields.h"
#include "transport/tStaggeredWind.h"
#include "transport/tStepParameters.h"
#include "transport/tTouchdown.h"
#include "transport/tTurbulenceField.h"

namespace drovelin {

// The parts of the step that belong to the reflecting estimator (Flesch, Wilson and Yee 1995,
// J. Appl. Meteorol. 34, 1320-1332):
// - the mean wind from the cells' face velocities (tStaggeredWind) and the turbulence
//   interpolated between cell centres with the gradient of that same energy
//   (tTurbulenceField);
// - a start velocity drawn from the local well-mixed distribution, sigma = sqrt(2e/3), and the
//   detector's vertical velocity taken from it with its sign;
// - the gradient drift with the sign of backward time, -1/2 d(sigma²)/dx (Thomson 1987; for
//   tracing backwards see Flesch et al. 1995), which keeps a well-mixed tracer well mixed;
// - the ground and every obstacle face (walls and roofs) reflect a particle, its velocity
//   component normal to the face reversed (Wilson and Flesch 1993, J. Appl. Meteorol. 32,
//   1695-1707); emitter cells are open air, and every downward crossing of a floor (the
//   ground, or a roof) is a touchdown with w0 = W + w' before the reflection, counted when |w0|
//   exceeds the threshold, which adds wDetector / |w0| and 1 / |w0|: to the emitter footprints
//   when the cell above the floor emits, and to the footprint of every surface always;
// - the sub-step fraction and the age limit its run chooses: particles live on until they leave
//   the domain or reach the age limit.
class tReflectingEstimator {
 public:
  tReflectingEstimator(const tStepParameters& aParameters, const tEstimatorChoice& aChoice,
                       const tResolvedFields& aFields, const tGridGeometry& aGeometry);

  tFieldSample sample(const tPosGrid& aCell, const tPosMeter& aPosition) const;
  double startPerturbation() const { return 1.0; }
  double gradientSign() const { return -1.0; }
  double timeStepFraction() const { return fSubStepFraction; }
  void finishMove(tParticle& aParticle, const tPosMeter& aStart, const tFieldSample& aSample,
                  std::int64_t& aMillisecondsBack, tStepRecords& aRecords) const;
  bool agedOut(const tParticle& aParticle) const { return aParticle.fAge >= fAgeLimit; }

 private:
  // Moves the particle's position from aStart to where the move ends after the surfaces on the
  // way have reflected it, recording touchdowns; gives the cell it ends in, or kOutsideDomain.
  tPosGrid reflect(tParticle& aParticle, tPosMeter aStart, double aResolvedW,
                   std::int64_t aMillisecondsBack, tStepRecords& aRecords) const;

  const tStepParameters& fParameters;
  double fAgeLimit;
  double fSubStepFraction;
  const tResolvedFields& fFields;
  const tGridGeometry& fGeometry;
  tStaggeredWind fWind;
  tTurbulenceField fTurbulence;
};

}  // namespace drovelin
