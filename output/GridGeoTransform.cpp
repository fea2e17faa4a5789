/*
 * Builds the six GDAL transform terms from the grid's first cell size, the chosen row order and
 * the optional georeference, which supplies the projected corner and the rotation.
 */
#include "output/GridGeoTransform.h"

#include <cmath>
#include <numbers>

namespace drovelin {

std::array<double, 6> gridGeoTransform(const tHorizontalGrid& aGrid,
                                       const std::optional<tGeoreference>& aGeoreference,
                                       tFirstRasterRow aFirstRow) {
  const bool fromLastRow = aFirstRow == tFirstRasterRow::LastModelRow;
  // The step sizes come from cell 0 alone, which matches the grid only because all its cells are
  // equal.
  const double dx = aGrid.width(0);
  // A row step runs along -y when the far edge comes first.
  const double dy = fromLastRow ? -aGrid.height(0) : aGrid.height(0);
  // This is the model corner of pixel (0, 0), which is (0, extentY) when the last model row is
  // stored first.
  const tPlanePoint origin{0.0, fromLastRow ? aGrid.extentY() : 0.0};
  if (!aGeoreference) return {origin.x, dx, 0.0, origin.y, 0.0, dy};
  const tPlanePoint corner = aGeoreference->toProjected(origin);
  const double r = aGeoreference->rotation * std::numbers::pi / 180.0;
  // At rotation 0 the result is {corner.x, dx, 0, corner.y, 0, dy}; at 90 degrees a column step
  // moves dx along -y.
  return {corner.x, dx * std::cos(r),  dy * std::sin(r),
          corner.y, -dx * std::sin(r), dy * std::cos(r)};
}

}  // namespace drovelin
