#pragma once

#include <optional>
#include <string>

#include "modeldata/u_ZDXFile.h"

namespace drovelin {

// Where the model grid lies on the earth, and the frame conventions every output follows.
//
// Model frame: x along the columns (index i), y along the rows (index j), z upward from the
// ground, in metres, with the origin at the outer corner of cell (0, 0, 0). Bearings in the
// model frame are degrees clockwise from the model's +y axis, so +x lies at 90 degrees.
//
// The model data header places the grid by its reference point and rotation. Georef_x and
// Georef_y are the UTM easting and northing of the model origin (the lower left corner of the
// grid, as the microclimate model defines its reference point). ModelRotation turns the model
// area clockwise out of north about that corner: the model's +y axis points to the true bearing
// ModelRotation, and a point (x, y) lies at
//   easting  = Georef_x + x cos(r) + y sin(r)
//   northing = Georef_y - x sin(r) + y cos(r).
// A model bearing b is the true bearing b + r. UTM grid north counts as true north: the
// meridian convergence across a model domain of a few kilometres is negligible beside its cells.
// A rotation of -999, the marker of an unknown value, counts as no rotation.
//
// The UTM zone is the header's GeorefXY_UTMZone when it lies in 1 to 60. Footprint model data
// pairs do not carry the zone, so otherwise it follows from Georef_Lon and Georef_Lat by the
// UTM rules (6 degree zones from 180 W, with the exceptions of southern Norway and Svalbard).
// The hemisphere follows from the sign of Georef_Lat. The CRS is WGS 84 / UTM, EPSG 32600 +
// zone in the north and 32700 + zone in the south.
//
// A header is georeferenced when its reference point is not (0, 0) and a zone is known, from
// the zone field or from a latitude and longitude that are not both 0.

// A point in a plane: model metres, or easting and northing.
struct tPlanePoint {
  double x = 0.0;
  double y = 0.0;

  friend bool operator==(const tPlanePoint&, const tPlanePoint&) = default;
};

struct tGeoreference {
  enum class ZoneSource { Header, Longitude };

  double originEasting = 0.0;   // m, of the model origin
  double originNorthing = 0.0;  // m
  double rotation = 0.0;        // degrees, model area turned clockwise out of north
  int utmZone = 0;              // 1 to 60
  bool south = false;
  ZoneSource zoneSource = ZoneSource::Header;

  int epsgCode() const { return (south ? 32700 : 32600) + utmZone; }
  // "UTM zone 33N (EPSG:32633)".
  std::string crsName() const;
  tPlanePoint toProjected(tPlanePoint aModel) const;
};

// What a model data header says about the grid's place: its rotation, when known, and the
// georeference, when complete.
struct tModelPlacement {
  std::string headerFile;          // where it was read; empty when no header was found
  std::optional<double> rotation;  // degrees; none without a header or with the -999 marker
  std::optional<tGeoreference> georeference;

  // One sentence for file metadata and summaries: the CRS, where the zone came from, the
  // origin and the rotation; or that coordinates are model metres, and why.
  std::string description() const;
};

tModelPlacement placementOf(const TZDXFile& aHeader, std::string aHeaderFile);

// The UTM zone of a longitude and latitude in degrees, with the zone exceptions of southern
// Norway (32V) and Svalbard (31X to 37X).
int utmZoneOf(double aLongitude, double aLatitude);

// aBearing turned clockwise by aDegrees, in [0, 360).
double turnedBearing(double aBearing, double aDegrees);

}  // namespace drovelin
