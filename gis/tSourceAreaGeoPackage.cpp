/*
 * Turns source-area outlines and a sensor position into a GeoPackage file with two vector layers.
 * writeSourceAreaGeoPackage opens a GDAL session and writes through a temporary path. It deletes
 * the temporary file, has the GPKG driver create a fresh dataset there and hands that dataset to
 * writeLayers. writeLayers builds one spatial reference that both layers share, then uses
 * tLayerWriter to create each layer, declare its fields and add its features. tPlacedPoints maps
 * every model point to projected coordinates when the placement carries a georeference, and
 * otherwise leaves it unchanged. Every failure is reported with the final path, not the temporary
 * one.
 */
#include "gis/tSourceAreaGeoPackage.h"

#include <memory>
#include <optional>

#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include "gis/GdalSession.h"
#include "output/tProjectedCrs.h"
#include "platform/AtomicFileWriter.h"

namespace drovelin {

namespace {

// The layer it holds belongs to the dataset, so a writer must not outlive aDataset. Fields must be
// added before the first feature, because each feature is built from the layer definition as it
// stands at that moment.
class tLayerWriter {
 public:
  tLayerWriter(GDALDataset& aDataset, const char* aName, OGRwkbGeometryType aType,
               OGRSpatialReference* aCrs, const std::string& aDescription,
               std::filesystem::path aPath)
      : fPath(std::move(aPath)) {
    const std::string description = "DESCRIPTION=" + aDescription;
    // GDAL takes creation options as a null-terminated array of KEY=VALUE strings. description
    // must stay alive until CreateLayer returns, and the const_cast only meets the non-const
    // parameter type.
    const char* const options[] = {description.c_str(), nullptr};
    // A null aCrs leaves the layer without a spatial reference, which is how model metres are
    // written.
    fLayer = aDataset.CreateLayer(aName, aCrs, aType, const_cast<char**>(options));
    if (fLayer == nullptr) GdalSession::fail(fPath, "cannot create a layer");
  }
  void addField(const char* aName, OGRFieldType aType) {
    OGRFieldDefn field(aName, aType);
    if (fLayer->CreateField(&field) != OGRERR_NONE) GdalSession::fail(fPath, "cannot add a field");
  }
  // aFill sets the attributes of the new feature.
  template <typename Fill>
  void addFeature(const OGRGeometry& aGeometry, Fill aFill) {
    OGRFeature feature(fLayer->GetLayerDefn());
    // SetGeometry copies the geometry, so the caller may pass a temporary such as the polygon
    // built for this call.
    feature.SetGeometry(&aGeometry);
    aFill(feature);
    if (fLayer->CreateFeature(&feature) != OGRERR_NONE) {
      GdalSession::fail(fPath, "cannot write a feature");
    }
  }

 private:
  std::filesystem::path fPath;
  OGRLayer* fLayer = nullptr;
};

// Chooses the coordinate mapping once from the placement. With a georeference, model metres become
// projected coordinates through toProjected; without one, points pass through as model metres.
class tPlacedPoints {
 public:
  explicit tPlacedPoints(const tModelPlacement& aPlacement)
      : fGeoreference(aPlacement.georeference) {}
  tPlanePoint operator()(tPlanePoint aModel) const {
    return fGeoreference ? fGeoreference->toProjected(aModel) : aModel;
  }

 private:
  std::optional<tGeoreference> fGeoreference;
};

// Copies the ring's points in order, placing each one first. No point is added or dropped, so the
// ring is closed exactly as the input ring is.
OGRLinearRing linearRing(const tRing& aRing, const tPlacedPoints& aPlace) {
  OGRLinearRing ring;
  for (const tPlanePoint& point : aRing) {
    const tPlanePoint placed = aPlace(point);
    ring.addPoint(placed.x, placed.y);
  }
  return ring;
}

// The outer ring goes first and each hole after it, the order OGR expects for polygons. addRing
// copies each ring, so the local rings may go out of scope with the loop.
OGRPolygon ogrPolygon(const tPolygon& aPolygon, const tPlacedPoints& aPlace) {
  OGRPolygon polygon;
  OGRLinearRing outer = linearRing(aPolygon.outer, aPlace);
  polygon.addRing(&outer);
  for (const tRing& hole : aPolygon.holes) {
    OGRLinearRing inner = linearRing(hole, aPlace);
    polygon.addRing(&inner);
  }
  return polygon;
}

void writeLayers(GDALDataset& aDataset, const std::vector<tSourceAreaOutline>& aOutlines,
                 const tPosMeter& aSensor, const std::string& aFieldDescription,
                 const tModelPlacement& aPlacement, const std::filesystem::path& aPath) {
  // Stays null for a placement without a georeference, which gives both layers no CRS.
  std::unique_ptr<OGRSpatialReference> crs;
  if (aPlacement.georeference) {
    crs = std::make_unique<OGRSpatialReference>();
    crs->importFromWkt(tProjectedCrs(*aPlacement.georeference).wkt().c_str());
    // Keeps x as easting and y as northing, matching the order in which points are added, whatever
    // axis order the WKT declares.
    crs->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  }
  const tPlacedPoints place(aPlacement);
  tLayerWriter areas(aDataset, "source_areas", wkbPolygon, crs.get(),
                     "Source areas of the " + aFieldDescription +
                         ": the smallest sets of cells that hold the level's percentage of the "
                         "whole footprint; levels the model does not hold are left out, and an "
                         "area marked cut reaches the model's edge, beyond which it goes on. " +
                         aPlacement.description(),
                     aPath);
  areas.addField("level", OFTInteger);
  areas.addField("area_m2", OFTReal);
  areas.addField("share", OFTReal);
  areas.addField("cut", OFTInteger);
  // Every polygon of an outline becomes its own feature carrying the outline's level, share and
  // cut flag. area_m2 is computed per polygon from its model coordinates, and cut is stored as 1
  // or 0 in an integer field.
  for (const tSourceAreaOutline& outline : aOutlines) {
    for (const tPolygon& polygon : outline.polygons) {
      areas.addFeature(ogrPolygon(polygon, place), [&](OGRFeature& aFeature) {
        aFeature.SetField("level", outline.percent);
        aFeature.SetField("area_m2", polygonArea(polygon));
        aFeature.SetField("share", outline.share);
        aFeature.SetField("cut", outline.cut ? 1 : 0);
      });
    }
  }
  tLayerWriter sensor(aDataset, "sensor", wkbPoint, crs.get(),
                      "The sensor: the centre of the detector box. " + aPlacement.description(),
                      aPath);
  sensor.addField("z_m", OFTReal);
  // Only x and y are placed, since the layer's points are two-dimensional; the sensor height is
  // kept as the z_m attribute.
  const tPlanePoint placed = place({aSensor.x, aSensor.y});
  sensor.addFeature(OGRPoint(placed.x, placed.y),
                    [&](OGRFeature& aFeature) { aFeature.SetField("z_m", aSensor.z); });
}

}  // namespace

void writeSourceAreaGeoPackage(const std::vector<tSourceAreaOutline>& aOutlines,
                               const tPosMeter& aSensor, const std::string& aFieldDescription,
                               const tModelPlacement& aPlacement,
                               const std::filesystem::path& aPath) {
  const GdalSession session;
  platform::writeThroughTemporaryPath(aPath, [&](const std::filesystem::path& aTemporary) {
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GPKG");
    if (driver == nullptr) GdalSession::fail(aPath, "GDAL has no GeoPackage driver");
    // The empty temporary file would not be a GeoPackage; the driver creates its own.
    std::filesystem::remove(aTemporary);
    // Zero width, height and bands with GDT_Unknown ask for a vector-only dataset. writeAndClose
    // runs writeLayers on that dataset, and failures are reported under aPath.
    GdalSession::writeAndClose(driver->Create(aTemporary.c_str(), 0, 0, 0, GDT_Unknown, nullptr),
                               aPath, "cannot write the GeoPackage", [&](GDALDataset& aDataset) {
                                 writeLayers(aDataset, aOutlines, aSensor, aFieldDescription,
                                             aPlacement, aPath);
                               });
  });
}

}  // namespace drovelin
