#pragma once

#include <array>
#include <optional>

#include "output/tGeoreference.h"
#include "output/tHorizontalGrid.h"

namespace drovelin {

// Which model row a raster stores first. Images (GeoTIFF) start at the grid's far edge along y,
// so that an unrotated georeferenced grid is north up; NetCDF files keep the model's order,
// row 0 first.
enum class tFirstRasterRow { LastModelRow, FirstModelRow };

// The affine transform of a grid of equal cells in GDAL's convention: pixel (column, row) maps
// to (t[0] + column t[1] + row t[2], t[3] + column t[4] + row t[5]), in UTM metres when
// georeferenced, with the model's rotation in the off-diagonal terms, and in model metres
// otherwise.
std::array<double, 6> gridGeoTransform(const tHorizontalGrid& aGrid,
                                       const std::optional<tGeoreference>& aGeoreference,
                                       tFirstRasterRow aFirstRow);

}  // namespace drovelin
