#pragma once

#include <string>
#include <vector>

#include "output/tGeoreference.h"

namespace drovelin {

// The WGS 84 / UTM coordinate reference system of a georeference, as PROJ's copy of the EPSG
// database defines it. The writers of GeoTIFF, GeoPackage and NetCDF files take the CRS from
// here, so that all three name it the same way.
class tProjectedCrs {
 public:
  // Throws std::runtime_error when the database does not know the EPSG code.
  explicit tProjectedCrs(const tGeoreference& aGeoreference);

  int epsgCode() const { return fEpsgCode; }
  const std::string& wkt() const { return fWkt; }  // WKT 2
  // Longitude (x) and latitude (y) in degrees on WGS 84 of easting/northing points.
  std::vector<tPlanePoint> toLongitudeLatitude(const std::vector<tPlanePoint>& aProjected) const;

 private:
  int fEpsgCode = 0;
  std::string fWkt;
};

}  // namespace drovelin
