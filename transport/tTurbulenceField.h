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
// centres the values hold and their gradient is 0.
class tTurbulenceField {
 public:
  struct tTurbulence {
    double e;
    double eps;
    double gx;  // gradients of 2e/3
    double gy;
    double gz;
  };

  tTurbulenceField(const tResolvedFields& aFields, const tGridGeometry& aGeometry);

  // The turbulence at aPosition, which lies in aCell.
  tTurbulence at(const tPosGrid& aCell, const tPosMeter& aPosition) const;

 private:
  void fillObstacles(const tResolvedFields& aFields);

  const tGridGeometry& fGeometry;
  std::int32_t fGridsJ;
  std::int32_t fGridsK;
  std::vector<float> fE;  // per cell, layer fastest, as in the field store
  std::vector<float> fEps;
};

}  // namespace drovelin
