#pragma once

#include <cstddef>
#include <vector>

#include "transport/tGridGeometry.h"
#include "transport/tPosition.h"
#include "transport/tResolvedFields.h"

namespace drovelin {

// The turbulent kinetic energy and its dissipation between the cells' centres, for the reflecting
// estimator: trilinear interpolation of the cells' values, and the gradient of two thirds of that
// same energy, so that the drift the well-mixed condition needs belongs to the energy the step
// samples. Obstacle cells hold no turbulence of their own; they take the mean of their open
// neighbours, so that no zero of a building leaks into the air beside it. Beyond the outermost
// centres the values hold and their gradient is 0, except that in a cell just above a horizontal
// solid surface (the ground or an obstacle's top) the dissipation below the cell's centre
// follows the surface layer's eps ~ 1/z from the value at the centre, z the height above the
// surface, held below the roughness length z0: the time scale then shrinks toward the surface
// as the log law's eddies do instead of holding the centre's.
class tTurbulenceField {
 public:
  struct tTurbulence {
    double e;
    double eps;
    double gx;  // gradients of 2e/3
    double gy;
    double gz;
  };

  tTurbulenceField(const tResolvedFields& aFields, const tGridGeometry& aGeometry,
                   double aRoughnessLength);

  // The turbulence at aPosition, which lies in aCell.
  tTurbulence at(const tPosGrid& aCell, const tPosMeter& aPosition) const;

 private:
  void fillObstacles(const tResolvedFields& aFields);
  // How many times the dissipation at the centre's height the surface layer gives at height z
  // in aCell: 0 where it does not apply (no floor under the cell, or z at or above the centre).
  double surfaceLayerFactor(const tPosGrid& aCell, double z) const;
  std::size_t offset(std::int32_t i, std::int32_t j, std::int32_t k) const {
    return (static_cast<std::size_t>(i) * fGridsJ + j) * fGridsK + k;
  }

  const tResolvedFields& fFields;
  const tGridGeometry& fGeometry;
  double fRoughnessLength;
  std::int32_t fGridsJ;
  std::int32_t fGridsK;
  std::vector<float> fE;  // per cell, layer fastest, as in the field store
  std::vector<float> fEps;
};

}  // namespace drovelin
