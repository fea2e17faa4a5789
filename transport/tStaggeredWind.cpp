/*
 * Turns the resolved cell winds into one normal velocity per cell face and interpolates them
 * inside a cell. The constructor fills three face arrays, one per axis, each with one more face
 * than cells along its own axis. The arrays are written once and only read afterwards. at() takes
 * the two faces that bound a cell along each axis and blends between them by the position's
 * fraction across that cell.
 */
#include "transport/tStaggeredWind.h"

namespace drovelin {

namespace {

// The velocity normal to the face between two cells along one axis: nothing through the face of
// an obstacle, the mean of both cells between two open ones, the one cell's own on the domain's
// outer faces (a cell index of -1 or the count).
float faceVelocity(const tResolvedFields& aFields, float tCellRecord::*aComponent,
                   const tPosGrid& aBelow, const tPosGrid& aAbove, std::int32_t aCount,
                   std::int32_t tPosGrid::*aAxis) {
  // The below cell's index may be -1 and the above cell's may equal aCount. These flags say which
  // side lies in the grid.
  const bool belowInGrid = aBelow.*aAxis >= 0;
  const bool aboveInGrid = aAbove.*aAxis < aCount;
  const auto open = [&aFields](const tPosGrid& aCell) {
    return !aFields.isObstacle(aFields.offset(aCell.i, aCell.j, aCell.k));
  };
  // The obstacle tests come before the outer-face cases, so an obstacle cell on the domain's edge
  // still gets 0 on its outer face.
  if (belowInGrid && !open(aBelow)) return 0.0f;
  if (aboveInGrid && !open(aAbove)) return 0.0f;
  if (!belowInGrid) return aFields.record(aAbove.i, aAbove.j, aAbove.k).*aComponent;
  if (!aboveInGrid) return aFields.record(aBelow.i, aBelow.j, aBelow.k).*aComponent;
  return 0.5f * (aFields.record(aBelow.i, aBelow.j, aBelow.k).*aComponent +
                 aFields.record(aAbove.i, aAbove.j, aAbove.k).*aComponent);
}

// The float is widened before subtracting. Example: linear(2, 4, 0.25) = 2 + 2 * 0.25 = 2.5.
double linear(float aLower, float aUpper, double aFraction) {
  return aLower + (static_cast<double>(aUpper) - aLower) * aFraction;
}

}  // namespace

tStaggeredWind::tStaggeredWind(const tResolvedFields& aFields, const tGridGeometry& aGeometry)
    : fGeometry(aGeometry), fGridsJ(aGeometry.gridsJ()), fGridsK(aGeometry.gridsK()) {
  const std::int32_t gridsI = aGeometry.gridsI();
  fU.resize(static_cast<std::size_t>(gridsI + 1) * fGridsJ * fGridsK);
  fV.resize(static_cast<std::size_t>(gridsI) * (fGridsJ + 1) * fGridsK);
  fW.resize(static_cast<std::size_t>(gridsI) * fGridsJ * (fGridsK + 1));
  // The inclusive bounds reach the extra face on each axis. Example: x-face i = gridsI has cell
  // gridsI-1 below and nothing above, so it takes that cell's u.
  for (std::int32_t i = 0; i <= gridsI; ++i) {
    for (std::int32_t j = 0; j <= fGridsJ; ++j) {
      for (std::int32_t k = 0; k <= fGridsK; ++k) {
        const tPosGrid cell{i, j, k};
        if (j < fGridsJ && k < fGridsK) {
          fU[xFace(i, j, k)] =
              faceVelocity(aFields, &tCellRecord::u, {i - 1, j, k}, cell, gridsI, &tPosGrid::i);
        }
        if (i < gridsI && k < fGridsK) {
          fV[yFace(i, j, k)] =
              faceVelocity(aFields, &tCellRecord::v, {i, j - 1, k}, cell, fGridsJ, &tPosGrid::j);
        }
        if (i < gridsI && j < fGridsJ) {
          // The ground lets nothing through.
          fW[zFace(i, j, k)] = k == 0 ? 0.0f
                                      : faceVelocity(aFields, &tCellRecord::w, {i, j, k - 1}, cell,
                                                     fGridsK, &tPosGrid::k);
        }
      }
    }
  }
}

tStaggeredWind::tWind tStaggeredWind::at(const tPosGrid& aCell, const tPosMeter& aPosition) const {
  const auto fraction = [](const tGridAxis& aAxis, std::int32_t aIndex, double aCoordinate) {
    // The result is 0 at the cell's lower border and 1 at its upper one. A position inside aCell
    // stays within [0, 1].
    return (aCoordinate - aAxis.lowerBorder(aIndex)) / aAxis.width(aIndex);
  };
  const std::int32_t i = aCell.i, j = aCell.j, k = aCell.k;
  return {
      linear(fU[xFace(i, j, k)], fU[xFace(i + 1, j, k)], fraction(fGeometry.x(), i, aPosition.x)),
      linear(fV[yFace(i, j, k)], fV[yFace(i, j + 1, k)], fraction(fGeometry.y(), j, aPosition.y)),
      linear(fW[zFace(i, j, k)], fW[zFace(i, j, k + 1)], fraction(fGeometry.z(), k, aPosition.z))};
}

}  // namespace drovelin
