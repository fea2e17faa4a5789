#pragma once

#include <cstddef>
#include <vector>

#include "transport/tGridGeometry.h"
#include "transport/tPosition.h"
#include "transport/tResolvedFields.h"

namespace drovelin {

// The resolved wind as the velocities normal to the cells' faces (an Arakawa C grid), for the
// reflecting estimator. A face's velocity is the mean of the two cells beside it, 0 on every
// face of an obstacle cell and on the ground, and the cell's own on the domain's other outer
// faces. Inside a cell each component varies linearly between the cell's two faces across its
// own axis: no wind blows into a wall or a roof, and a field whose face fluxes balance in every
// cell stays free of divergence inside it.
class tStaggeredWind {
 public:
  struct tWind {
    double u;
    double v;
    double w;
  };

  tStaggeredWind(const tResolvedFields& aFields, const tGridGeometry& aGeometry);

  // The wind at aPosition in aCell, a cell of the grid that holds the position.
  tWind at(const tPosGrid& aCell, const tPosMeter& aPosition) const;

 private:
  // Faces normal to x: (GridsI + 1) x GridsJ x GridsK, face i lying below cell i; likewise
  // along y and z.
  std::size_t xFace(std::int32_t i, std::int32_t j, std::int32_t k) const {
    return (static_cast<std::size_t>(i) * fGridsJ + j) * fGridsK + k;
  }
  std::size_t yFace(std::int32_t i, std::int32_t j, std::int32_t k) const {
    return (static_cast<std::size_t>(i) * (fGridsJ + 1) + j) * fGridsK + k;
  }
  std::size_t zFace(std::int32_t i, std::int32_t j, std::int32_t k) const {
    return (static_cast<std::size_t>(i) * fGridsJ + j) * (fGridsK + 1) + k;
  }

  const tGridGeometry& fGeometry;
  std::int32_t fGridsJ;
  std::int32_t fGridsK;
  std::vector<float> fU;
  std::vector<float> fV;
  std::vector<float> fW;
};

}  // namespace drovelin
