#pragma once

#include <cstdint>

#include "transport/tGridAxis.h"
#include "transport/tPosition.h"

namespace drovelin {

class TZDXFile;

// The geometry of a model grid, built once per run from the model data header: along each axis
// the cells' borders and mid-points, the domain's extent and the search from a position to its
// cell. Particles, the resolved fields, the step and the new-project box all use this one.
class tGridGeometry {
 public:
  // Throws std::invalid_argument naming the axis when a width list does not match its count or
  // holds a width that is not positive and finite.
  explicit tGridGeometry(const TZDXFile& aZDXFile);

  const tGridAxis& x() const { return fX; }
  const tGridAxis& y() const { return fY; }
  const tGridAxis& z() const { return fZ; }
  std::int32_t gridsI() const { return fX.cells(); }
  std::int32_t gridsJ() const { return fY.cells(); }
  std::int32_t gridsK() const { return fZ.cells(); }

  // The extent along x, y and z: the sums of all widths.
  tPosMeter extent() const { return {fX.extent(), fY.extent(), fZ.extent()}; }
  bool contains(const tPosMeter& aPosition) const {
    return fX.contains(aPosition.x) && fY.contains(aPosition.y) && fZ.contains(aPosition.z);
  }
  bool isInGrid(const tPosGrid& aCell) const {
    return aCell.i >= 0 && aCell.i < gridsI() && aCell.j >= 0 && aCell.j < gridsJ() &&
           aCell.k >= 0 && aCell.k < gridsK();
  }

  // The cell of aPosition, or kOutsideDomain when it lies outside [0, extent] on any axis (a
  // coordinate that is not a number lies outside).
  tPosGrid locate(const tPosMeter& aPosition) const {
    if (!contains(aPosition)) return kOutsideDomain;
    return {fX.indexOf(aPosition.x), fY.indexOf(aPosition.y), fZ.indexOf(aPosition.z)};
  }
  // The same, searching from aNearCell, a cell of the grid.
  tPosGrid locateNear(const tPosMeter& aPosition, const tPosGrid& aNearCell) const {
    if (!contains(aPosition)) return kOutsideDomain;
    return {fX.indexNear(aPosition.x, aNearCell.i), fY.indexNear(aPosition.y, aNearCell.j),
            fZ.indexNear(aPosition.z, aNearCell.k)};
  }
  // The centre of a cell of the grid.
  tPosMeter cellCentre(const tPosGrid& aCell) const {
    return {fX.midPoint(aCell.i), fY.midPoint(aCell.j), fZ.midPoint(aCell.k)};
  }

 private:
  tGridAxis fX;
  tGridAxis fY;
  tGridAxis fZ;
};

}  // namespace drovelin
