#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "output/tGeoreference.h"
#include "output/tSourceAreas.h"
#include "transport/tPosition.h"

namespace drovelin {

// Writes a GeoPackage with two layers: "source_areas", one polygon feature per outline polygon
// with the attributes level (percent), area_m2 (of the polygon) and share (of the footprint in
// the level's whole source area); and "sensor", one point at the sensor with its height z_m.
// Coordinates are UTM metres in the zone's CRS when the model is georeferenced, model metres
// with an undefined CRS otherwise; each layer's description says which (and the field it
// outlines). Written whole under a temporary name and renamed when complete; throws
// platform::IoError naming aPath when the file cannot be written.
void writeSourceAreaGeoPackage(const std::vector<tSourceAreaOutline>& aOutlines,
                               const tPosMeter& aSensor, const std::string& aFieldDescription,
                               const tModelPlacement& aPlacement,
                               const std::filesystem::path& aPath);

}  // namespace drovelin
