/*
 * Turns what a model data header says into a placement and applies it: placementOf reads the
 * rotation, then georeferenceOf builds a georeference only when the reference point is set and a
 * zone is known. The zone comes from the header's zone field or, failing that, from longitude and
 * latitude through utmZoneOf. toProjected and turnedBearing apply the rotation to points and
 * bearings, and crsName and description put the result in words.
 */
#include "output/tGeoreference.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

namespace drovelin {

namespace {

constexpr float kUnknownRotation = -999.0f;

double radians(double aDegrees) {
  return aDegrees * std::numbers::pi / 180.0;
}

bool hasZone(std::int32_t aZone) {
  return aZone >= 1 && aZone <= 60;
}

// Needs a reference point other than (0, 0), and either a zone field in 1 to 60 or a site whose
// latitude and longitude are not both 0.
std::optional<tGeoreference> georeferenceOf(const TZDXFile& aHeader, double aRotation) {
  const bool hasReferencePoint = aHeader.Georef_x != 0.0f || aHeader.Georef_y != 0.0f;
  const bool hasSite = aHeader.Georef_Lat != 0.0f || aHeader.Georef_Lon != 0.0f;
  if (!hasReferencePoint || (!hasZone(aHeader.GeorefXY_UTMZone) && !hasSite)) return std::nullopt;
  tGeoreference georeference;
  georeference.originEasting = aHeader.Georef_x;
  georeference.originNorthing = aHeader.Georef_y;
  georeference.rotation = aRotation;
  // A header with a zone field but no site has latitude 0, so it counts as northern.
  georeference.south = aHeader.Georef_Lat < 0.0f;
  if (hasZone(aHeader.GeorefXY_UTMZone)) {
    georeference.utmZone = aHeader.GeorefXY_UTMZone;
    georeference.zoneSource = tGeoreference::ZoneSource::Header;
  } else {
    georeference.utmZone = utmZoneOf(aHeader.Georef_Lon, aHeader.Georef_Lat);
    georeference.zoneSource = tGeoreference::ZoneSource::Longitude;
  }
  return georeference;
}

}  // namespace

std::string tGeoreference::crsName() const {
  return fmt::format("UTM zone {}{} (EPSG:{})", utmZone, south ? 'S' : 'N', epsgCode());
}

// Example: at rotation 90, the model point (10, 0) gives c = 0 and s = 1, so easting stays at the
// origin and northing is 10 m less. Model +x points due south, the true bearing 90 + 90.
tPlanePoint tGeoreference::toProjected(tPlanePoint aModel) const {
  const double c = std::cos(radians(rotation));
  const double s = std::sin(radians(rotation));
  return {originEasting + aModel.x * c + aModel.y * s,
          originNorthing - aModel.x * s + aModel.y * c};
}

std::string tModelPlacement::description() const {
  if (!georeference) {
    const std::string why = headerFile.empty() ? "no model data header was found beside the output"
                                               : "the model data header " + headerFile +
                                                     " gives no reference point and UTM zone";
    return "not georeferenced: coordinates are model metres from the outer corner of cell "
           "(0, 0), x along the columns and y along the rows (" +
           why + ")";
  }
  const tGeoreference& g = *georeference;
  return fmt::format(
      "{}, zone {}; model origin (outer corner of cell (0, 0)) at easting {:.2f} m, northing "
      "{:.2f} m; model area turned {:g} degrees clockwise out of north about the origin; read "
      "from {}",
      g.crsName(),
      g.zoneSource == tGeoreference::ZoneSource::Header ? "from the header"
                                                        : "derived from the header's longitude",
      g.originEasting, g.originNorthing, g.rotation, headerFile);
}

tModelPlacement placementOf(const TZDXFile& aHeader, std::string aHeaderFile) {
  tModelPlacement placement;
  placement.headerFile = std::move(aHeaderFile);
  // The marker is compared exactly, as the same float the header stores.
  const bool rotationKnown = aHeader.ModelRotation != kUnknownRotation;
  if (rotationKnown) placement.rotation = aHeader.ModelRotation;
  // An unknown rotation leaves placement.rotation empty, while the georeference uses 0.
  placement.georeference = georeferenceOf(aHeader, placement.rotation.value_or(0.0));
  return placement;
}

int utmZoneOf(double aLongitude, double aLatitude) {
  // The double fmod brings any longitude into [0, 360) counted from 180 W. For example, -179 gives
  // 1 (zone 1), and 180 gives 0 (also zone 1).
  const double longitude = std::fmod(std::fmod(aLongitude + 180.0, 360.0) + 360.0, 360.0);
  int zone = static_cast<int>(std::floor(longitude / 6.0)) + 1;
  // Keeps the zone at most 60.
  if (zone > 60) zone = 60;
  // The exceptions are checked after the regular zone, so they override it. For example, longitude
  // 5 at latitude 60 gives regular zone 31, but 32 is returned.
  if (aLatitude >= 56.0 && aLatitude < 64.0 && aLongitude >= 3.0 && aLongitude < 12.0) return 32;
  // For example, longitude 10 at latitude 78 gives regular zone 32, but 33 is returned.
  if (aLatitude >= 72.0 && aLatitude < 84.0 && aLongitude >= 0.0 && aLongitude < 42.0) {
    if (aLongitude < 9.0) return 31;
    if (aLongitude < 21.0) return 33;
    if (aLongitude < 33.0) return 35;
    return 37;
  }
  return zone;
}

double turnedBearing(double aBearing, double aDegrees) {
  // fmod keeps the sign, so a negative result is lifted by 360: bearing 10 turned by -30 gives
  // -20, then 340. A tiny negative value can round to exactly 360 after the lift, which the last
  // line maps to 0.
  double turned = std::fmod(aBearing + aDegrees, 360.0);
  if (turned < 0.0) turned += 360.0;
  return turned >= 360.0 ? 0.0 : turned;
}

}  // namespace drovelin
