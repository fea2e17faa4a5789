#pragma once

#include <filesystem>

#include "output/tGeoreference.h"
#include "output/tHorizontalGrid.h"
#include "output/u_tTraOutFile.h"

namespace drovelin {

// Writes one horizontal field as a single-band GeoTIFF of 64-bit floats, north-most row
// first. The geotransform carries the cell size, the grid's origin and its rotation: in UTM
// metres with the zone's CRS when the model is georeferenced, in model metres without a CRS
// otherwise. The metadata names the field, its description and unit, and says which of the two
// it is (GEOREFERENCE). The file is written whole under a temporary name and renamed when
// complete. Throws std::invalid_argument when the field does not match the grid, and
// platform::IoError naming aPath when the cells are not all of one size (a raster has one pixel
// size) or the file cannot be written.
void writeFieldGeoTiff(const tHorizontalGrid& aGrid, const tOut2D& aField,
                       const tModelPlacement& aPlacement, const std::filesystem::path& aPath);

}  // namespace drovelin
