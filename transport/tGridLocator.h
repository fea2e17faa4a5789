#pragma once

#include <cstdint>
#include <vector>

#include "transport/tPosition.h"

namespace drovelin {

class TZDXFile;

// Finds the grid cell of a position in metres. The borders along each axis are the running
// sums of the header's single-precision widths in double precision, in index order; a
// coordinate belongs to the first cell whose upper border is at least the coordinate (so a
// coordinate on a face belongs to the lower cell and 0 to cell 0), and to the last cell when
// rounding keeps every border below it.
class tGridLocator {
 public:
  explicit tGridLocator(const TZDXFile& aZDXFile);

  // The domain's extent along x, y and z: the sums of all widths.
  tPosMeter extent() const;

  // The cell of aPosition, or kOutsideDomain when it lies outside [0, extent] on any axis (a
  // coordinate that is not a number lies outside).
  tPosGrid locate(const tPosMeter& aPosition) const;
  // The same, searching outward from aNearCell (a cell of the grid) first: a particle moves
  // by less than a cell in most sub-steps.
  tPosGrid locateNear(const tPosMeter& aPosition, const tPosGrid& aNearCell) const;

  // The upper borders of the columns, rows and layers.
  const std::vector<double>& bordersX() const { return fBordersX; }
  const std::vector<double>& bordersY() const { return fBordersY; }
  const std::vector<double>& bordersZ() const { return fBordersZ; }

 private:
  bool contains(const tPosMeter& aPosition) const;

  std::vector<double> fBordersX;
  std::vector<double> fBordersY;
  std::vector<double> fBordersZ;
};

}  // namespace drovelin
