#pragma once

#include <cstdint>
#include <variant>

#include "transport/tEstimator.h"
#include "transport/tGridGeometry.h"
#include "transport/tInverseDistanceMean.h"
#include "transport/tParticle.h"
#include "transport/tReflectingEstimator.h"
#include "transport/tResolvedFields.h"
#include "transport/tSpecifiedEstimator.h"
#include "transport/tStepParameters.h"
#include "transport/tSubgridFractionProfile.h"
#include "transport/tTouchdown.h"

namespace drovelin {

// What the Langevin update of the three subgrid velocity components over one sub-step shares.
struct tLangevinFactors {
  double relaxation;  // -dt / T_L = -A dt / (4e/3); exp(-dt / T_L) - 1 once dt exceeds T_L
  double energyRate;  // (de/dt) / e, at least -1/dt
  double forcing;     // sqrt(A dt); sqrt(sigma² (1 - exp(-2 dt / T_L))) once dt exceeds T_L
  double dt;
  double energy;  // e, regularised: what the next sub-step's de/dt starts from
};

// The Lagrangian stochastic particle step: one particle traced backwards in time through an
// interval of model time, in sub-steps whose length follows the local Lagrangian time scale,
// until the interval is used up or the particle stops.
//
// The subgrid velocity follows the Langevin equation for Gaussian, inhomogeneous turbulence that
// satisfies the well-mixed condition of Thomson (1987, J. Fluid Mech. 180, 529-556), in the form
// for isotropic turbulence with sigma² = 2e/3 given by Rodean (1996, Meteorol. Monogr. 26(48),
// chapter 8); only the subgrid part of the turbulence drives it, scaled by the subgrid fraction
// fs of Weil, Sullivan and Moeng (2004, J. Atmos. Sci. 61, 2877-2887).
//
// The step is one sequence of named parts (sampling, sub-step length, deviates, Langevin update,
// advection, the estimator's handling of surfaces and targets, bookkeeping) shared by both
// estimators; what differs lies in tSpecifiedEstimator and tReflectingEstimator. It is a function
// of its parameters, the resolved fields, the grid geometry and one particle; it writes only that
// particle and the records given to it, so particles may move on any number of threads.
class tParticleStep {
 public:
  // Throws std::invalid_argument, "Cannot trace particles on this model grid: " and the reason,
  // for a grid the step cannot trace: fewer than 4 layers or fewer than 3 columns or rows (the
  // gradients need an interior and the vertical gradient of layer 1 is taken from layers 2 and
  // 3), or a lowest layer of 0.02 m, for which the logarithmic wind profile has no reference
  // height above the roughness length.
  static void checkGridTraceable(const tGridGeometry& aGeometry);

  // Traces with the estimator of aChoice. The fields must lie on aGeometry's grid, which must
  // be traceable; both must outlive the step.
  tParticleStep(const tStepParameters& aParameters, const tEstimatorChoice& aChoice,
                const tResolvedFields& aFields, const tGridGeometry& aGeometry);
  tParticleStep(const tParticleStep&) = delete;
  tParticleStep& operator=(const tParticleStep&) = delete;

  // Moves aParticle through dt_3d seconds of model time and returns the sub-steps taken; its
  // touchdowns and whether it reached the age limit go to aRecords. A particle that has stopped
  // only has its fdt_sum reset; one whose cell lies outside the grid has left the domain.
  std::int64_t move(tParticle& aParticle, double dt_3d, tStepRecords& aRecords) const;

  // The eight quantities the estimator samples at aPosition in aCell, a cell of the grid.
  tFieldSample sample(const tPosGrid& aCell, const tPosMeter& aPosition) const;
  // The subgrid fraction of the turbulence at height z in layer k.
  double subgridFraction(std::int32_t k, double z) const;
  // The Lagrangian time scale T_L = 2 sigma² / (fs C0 eps) of a sample.
  double lagrangianTimeScale(const tFieldSample& aSample, double aSubgridFraction) const;
  // The regular sub-step as a fraction of the time scale, as the estimator traces.
  double timeStepFraction() const;
  // The factors of the Langevin update over a sub-step dt, given A = fs C0 eps, the energy e and
  // its rate of change de/dt along the path.
  static tLangevinFactors langevinFactors(double dt, double A, double e, double dedt,
                                          double aRegulariser);
  // The Langevin update of a subgrid velocity component c with gradient g (of sigma²) and
  // deviate xi; aGradientSign is +1 forward in time and -1 backward.
  static double langevin(double c, double g, double xi, const tLangevinFactors& aFactors,
                         double aGradientSign);

  const tStepParameters& parameters() const { return fParameters; }

 private:
  template <typename Estimator>
  std::int64_t moveWith(const Estimator& aEstimator, tParticle& aParticle, double dt_3d,
                        tStepRecords& aRecords) const;
  template <typename Estimator>
  void subStep(const Estimator& aEstimator, tParticle& aParticle, double dt_3d,
               std::int64_t& aMillisecondsBack, tStepRecords& aRecords) const;
  double subStepLength(double aFraction, double aTimeScale, double dt_3d, double aRemaining) const;
  void drawDeviates(tParticle& aParticle) const;
  double updateSubgridVelocity(tParticle& aParticle, const tFieldSample& aSample,
                               double aSubgridFraction, double aStartPerturbation,
                               double aGradientSign) const;
  void advect(tParticle& aParticle, const tFieldSample& aSample) const;
  void keepBooks(tParticle& aParticle, double aEnergy) const;

  tStepParameters fParameters;
  const tResolvedFields& fFields;
  const tGridGeometry& fGeometry;
  tSubgridFractionProfile fSubgridFraction;
  std::variant<tSpecifiedEstimator, tReflectingEstimator> fEstimator;
};

}  // namespace drovelin
