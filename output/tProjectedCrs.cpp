#include "output/tProjectedCrs.h"

#include <memory>
#include <stdexcept>

#include <ogr_spatialref.h>

namespace drovelin {

namespace {

OGRSpatialReference referenceOf(int aEpsgCode) {
  OGRSpatialReference reference;
  if (reference.importFromEPSG(aEpsgCode) != OGRERR_NONE) {
    throw std::runtime_error("the coordinate reference system EPSG:" + std::to_string(aEpsgCode) +
                             " is not in GDAL's database");
  }
  // Longitude first, as x, whatever the axis order the authority defines.
  reference.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return reference;
}

}  // namespace

tProjectedCrs::tProjectedCrs(const tGeoreference& aGeoreference)
    : fEpsgCode(aGeoreference.epsgCode()) {
  const OGRSpatialReference reference = referenceOf(fEpsgCode);
  char* text = nullptr;
  const char* const options[] = {"FORMAT=WKT2_2019", nullptr};
  reference.exportToWkt(&text, options);
  fWkt = text != nullptr ? text : "";
  CPLFree(text);
}

std::vector<tPlanePoint> tProjectedCrs::toLongitudeLatitude(
    const std::vector<tPlanePoint>& aProjected) const {
  const OGRSpatialReference projected = referenceOf(fEpsgCode);
  OGRSpatialReference geographic;
  geographic.CopyGeogCSFrom(&projected);
  geographic.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  const std::unique_ptr<OGRCoordinateTransformation> transformation(
      OGRCreateCoordinateTransformation(&projected, &geographic));
  if (!transformation) {
    throw std::runtime_error("no transformation from EPSG:" + std::to_string(fEpsgCode) +
                             " to longitude and latitude");
  }
  std::vector<double> x, y;
  for (const tPlanePoint& point : aProjected) {
    x.push_back(point.x);
    y.push_back(point.y);
  }
  if (!x.empty() && !transformation->Transform(x.size(), x.data(), y.data())) {
    throw std::runtime_error("cannot transform EPSG:" + std::to_string(fEpsgCode) +
                             " coordinates to longitude and latitude");
  }
  std::vector<tPlanePoint> result;
  for (std::size_t n = 0; n < x.size(); ++n) result.push_back({x[n], y[n]});
  return result;
}

}  // namespace drovelin
