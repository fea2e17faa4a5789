#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "transport/tGridGeometry.h"
#include "transport/tInverseDistanceMean.h"
#include "transport/tParticle.h"
#include "transport/tResolvedFields.h"
#include "transport/tStepParameters.h"

namespace drovelin {

// The Lagrangian stochastic particle step: one particle traced backwards in time through an
// interval of model time, in sub-steps whose length follows the local Lagrangian time scale,
// until the interval is used up or the particle stops (it leaves the domain, enters an obstacle
// or reaches an emitter cell).
//
// The subgrid velocity follows the Langevin equation for Gaussian, inhomogeneous turbulence that
// satisfies the well-mixed condition of Thomson (1987, J. Fluid Mech. 180, 529-556), in the form
// for isotropic turbulence with sigma² = 2e/3 given by Rodean (1996, Meteorol. Monogr. 26(48),
// chapter 8); only the subgrid part of the turbulence drives it, scaled by the subgrid fraction
// fs of Weil, Sullivan and Moeng (2004, J. Atmos. Sci. 61, 2877-2887). The resolved wind and
// turbulence are sampled from the grid by inverse-distance weighting of the neighbouring cells.
//
// The step is a function of its parameters, the resolved fields, the grid geometry and one
// particle; it writes only that particle, so particles may move on any number of threads.
class tParticleStep {
 public:
  // Throws std::invalid_argument, "Cannot trace particles on this model grid: " and the reason,
  // for a grid the step cannot trace: fewer than 4 layers or fewer than 3 columns or rows (the
  // gradients need an interior and the vertical gradient of layer 1 is taken from layers 2 and
  // 3), or a lowest layer of 0.02 m, for which the logarithmic wind profile has no reference
  // height above the roughness length.
  static void checkGridTraceable(const tGridGeometry& aGeometry);

  // The fields must lie on aGeometry's grid, which must be traceable; all three must outlive
  // the step.
  tParticleStep(const tStepParameters& aParameters, const tResolvedFields& aFields,
                const tGridGeometry& aGeometry);

  // Moves aParticle through dt_3d seconds of model time and returns the sub-steps taken. A
  // particle that has stopped only has its fdt_sum reset; one whose cell lies outside the grid
  // has left the domain.
  std::int64_t move(tParticle& aParticle, double dt_3d) const;

  // The eight quantities at aPosition in aCell, a cell of the grid.
  tFieldSample sample(const tPosGrid& aCell, const tPosMeter& aPosition) const;
  // The subgrid fraction of the turbulence at height z in layer k.
  double subgridFraction(std::int32_t k, double z) const;

  const tStepParameters& parameters() const { return fParameters; }

 private:
  void subStep(tParticle& aParticle, double dt_3d, std::int64_t& aMillisecondsBack) const;
  double lagrangianTimeScale(const tFieldSample& aSample, double aSubgridFraction) const;
  double subStepLength(double aTimeScale, double dt_3d, double aRemaining) const;
  void drawDeviates(tParticle& aParticle) const;
  double updateSubgridVelocity(tParticle& aParticle, const tFieldSample& aSample,
                               double aSubgridFraction) const;
  void advect(tParticle& aParticle, const tFieldSample& aSample) const;
  void relocate(tParticle& aParticle) const;
  void testTarget(tParticle& aParticle, double aResolvedW, std::int64_t& aMillisecondsBack) const;
  void keepBooks(tParticle& aParticle, double aEnergy) const;

  tFieldSample stencilMean(const tPosGrid& aCell, const tPosMeter& aPosition,
                           std::int32_t aLowestLayerOffset, std::int32_t aHighestLayerOffset) const;

  tStepParameters fParameters;
  const tResolvedFields& fFields;
  const tGridGeometry& fGeometry;
  // ln((lowest layer's thickness / 2) / roughness length), the log law's reference.
  double fLogLawDenominator;
  // Where the 27 stencil cells lie in the field store relative to the particle's cell, in the
  // order of tResolvedFields::openNeighbours.
  std::array<std::ptrdiff_t, tResolvedFields::kStencilCells> fNeighbourOffset;
};

}  // namespace drovelin
