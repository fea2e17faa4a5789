/*
 * Checks how a model data header's reference point, rotation and zone become a placement with a
 * projected coordinate system, how model points map into that system, and how the files of one
 * output interval find each other. headerAt turns a HeaderPlace into a TZDXFile, and placementOf
 * reads that header back. The ZoneCases table checks which EPSG code and zone source each header
 * gives, where an empty code means no georeference. The IntervalFiles tests write headers into a
 * ScratchDir and then look up partners from either side: text output, footprint header and run
 * log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "output/tGeoreference.h"
#include "output/tIntervalFiles.h"
#include "output/tProjectedCrs.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

// These are the header fields a placement reads. The zero defaults make headerAt({}) an all-zero
// header, which the rotation test relies on to get north.
struct HeaderPlace {
  float lat = 0, lon = 0, x = 0, y = 0, rotation = 0;
  std::int32_t zone = 0;
};

TZDXFile headerAt(const HeaderPlace& aPlace) {
  TZDXFile header;
  header.Georef_Lat = aPlace.lat;
  header.Georef_Lon = aPlace.lon;
  header.Georef_x = aPlace.x;
  header.Georef_y = aPlace.y;
  header.ModelRotation = aPlace.rotation;
  header.GeorefXY_UTMZone = aPlace.zone;
  return header;
}

// One table row. source defaults to Header, so rows whose zone comes from the longitude must name
// kLongitude.
struct ZoneCase {
  const char* name;
  HeaderPlace place;
  std::optional<int> epsg;  // none: not georeferenced
  tGeoreference::ZoneSource source = tGeoreference::ZoneSource::Header;
};

// gtest finds this overload and prints a failing case by its name rather than as raw bytes.
void PrintTo(const ZoneCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class ZoneCases : public testing::TestWithParam<ZoneCase> {};

TEST_P(ZoneCases, GiveTheCrsOfTheHeader) {
  const ZoneCase& c = GetParam();
  const tModelPlacement placement = placementOf(headerAt(c.place), "m.ZDX");
  // The assertion ends the test when presence differs, so the dereferences below never touch an
  // empty optional.
  ASSERT_EQ(placement.georeference.has_value(), c.epsg.has_value());
  if (!c.epsg) {
    EXPECT_NE(placement.description().find("not georeferenced"), std::string::npos);
    return;
  }
  EXPECT_EQ(placement.georeference->epsgCode(), *c.epsg);
  EXPECT_EQ(placement.georeference->zoneSource, c.source);
  EXPECT_NE(placement.description().find("EPSG:" + std::to_string(*c.epsg)), std::string::npos)
      << placement.description();
}

constexpr auto kLongitude = tGeoreference::ZoneSource::Longitude;

// The codes follow 32600 plus the zone in the north and 32700 plus the zone in the south. For
// example, 13.4 E lies in zone 33 (12 to 18 E), giving 32633, and 74.0 W lies in zone 18, giving
// 32618. The header zone -1 of the southern case still takes its zone from the longitude. The
// southwestern Norway exception of UTM puts 5.3 E at 60.4 N in zone 32 rather than 31. A zero
// reference point, or a zero site with no zone, gives no georeference.
INSTANTIATE_TEST_SUITE_P(
    Georeference, ZoneCases,
    testing::Values(
        ZoneCase{"ZoneFromTheHeader", {52.5f, 13.4f, 390000, 5820000, 0, 33}, 32633},
        // Footprint headers carry no zone: it follows from the longitude.
        ZoneCase{"ZoneFromTheLongitude", {52.5f, 13.4f, 390000, 5820000, 0, 0}, 32633, kLongitude},
        ZoneCase{"SouthernHemisphere", {-33.9f, 18.4f, 260000, 6240000, 0, -1}, 32734, kLongitude},
        ZoneCase{"WesternHemisphere", {40.7f, -74.0f, 583000, 4507000, 0, 0}, 32618, kLongitude},
        ZoneCase{"SouthernNorway", {60.4f, 5.3f, 297000, 6700000, 0, 0}, 32632, kLongitude},
        ZoneCase{"Svalbard", {78.2f, 15.6f, 513000, 8680000, 0, 0}, 32633, kLongitude},
        ZoneCase{"NoReferencePoint", {52.5f, 13.4f, 0, 0, 0, 33}, std::nullopt},
        ZoneCase{"NoZoneAndNoSite", {0, 0, 390000, 5820000, 0, 0}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Georeference, TurnsModelPointsClockwiseOutOfNorthAboutTheOrigin) {
  tGeoreference g;
  g.originEasting = 1000;
  g.originNorthing = 5000;
  // Rotated results come from trigonometry and are not exact, so points are compared within 1e-9.
  const auto near = [](tPlanePoint a, tPlanePoint b) {
    return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9;
  };
  EXPECT_TRUE(near(g.toProjected({10, 20}), {1010, 5020}));
  // Turned 90 degrees, the model's +y points east and its +x south.
  g.rotation = 90;
  EXPECT_TRUE(near(g.toProjected({0, 20}), {1020, 5000}));
  EXPECT_TRUE(near(g.toProjected({10, 0}), {1000, 4990}));
  // At 30 degrees, the model point (0, 10) moves 10·sin 30 = 5 east and 10·cos 30 = 10·√0.75 north
  // of the origin.
  g.rotation = 30;
  const tPlanePoint turned = g.toProjected({0, 10});
  EXPECT_TRUE(near(turned, {1005, 5000 + 10 * std::sqrt(0.75)}));
}

TEST(Georeference, AnUnknownRotationIsNoneAndZeroIsNorth) {
  // A rotation of -999 yields an unknown placement rotation. The georeference still turns by 0, so
  // its points stay north-up.
  const tModelPlacement unknown = placementOf(headerAt({52.5f, 13.4f, 1, 1, -999, 33}), "m.ZDX");
  EXPECT_FALSE(unknown.rotation.has_value());
  EXPECT_EQ(unknown.georeference->rotation, 0.0);
  EXPECT_EQ(placementOf(headerAt({}), "m.ZDX").rotation, 0.0);
  EXPECT_EQ(tModelPlacement{}.rotation, std::nullopt);
}

// Each result is the sum reduced into [0, 360). For example, 270 + 120 = 390 becomes 30, and 10 −
// 20 = −10 becomes 350.
TEST(Georeference, BearingsTurnIntoZeroTo360) {
  EXPECT_DOUBLE_EQ(turnedBearing(270, 30), 300);
  EXPECT_DOUBLE_EQ(turnedBearing(270, 120), 30);
  EXPECT_DOUBLE_EQ(turnedBearing(10, -20), 350);
  EXPECT_DOUBLE_EQ(turnedBearing(-90, 0), 270);
}

TEST(ProjectedCrs, NamesTheZoneAndGivesLongitudeAndLatitude) {
  tGeoreference g;
  g.utmZone = 33;
  // Only utmZone is set, so the WKT and the inverse projection depend on the zone alone.
  const tProjectedCrs crs(g);
  EXPECT_NE(crs.wkt().find("UTM zone 33N"), std::string::npos);
  EXPECT_NE(crs.wkt().find("32633"), std::string::npos);
  // The zone's central meridian, 15 E, crosses the equator at easting 500 km.
  const std::vector<tPlanePoint> geographic = crs.toLongitudeLatitude({{500000, 0}});
  EXPECT_NEAR(geographic[0].x, 15.0, 1e-9);
  EXPECT_NEAR(geographic[0].y, 0.0, 1e-9);
}

// A footprint header of project "p" for the interval ending at aDate aTime.
void writeFootprintHeader(const std::string& aPath, const std::string& aDate,
                          const std::string& aTime) {
  // The header has rotation 25 and zone 0, so the placement takes zone 33 from the longitude 13.4.
  TZDXFile header = headerAt({52.5f, 13.4f, 390000, 5820000, 25, 0});
  header.projectname = "p";
  header.simdate = aDate;
  header.simtime = aTime;
  header.WriteFile(aPath);
}

// Names join project, date and time, with the time's colons written as dots. The text output adds
// "_packed.xml", and the footprint header is prefixed "VirtPart_". The run log is expected as
// logFile.log in the same folder.
TEST(IntervalFiles, TheFilesOfAnIntervalFindEachOtherByName) {
  ScratchDir dir;
  const std::string text = dir.write("p_2018-06-21 5.50.00 AM_packed.xml", "");
  const std::string pair = dir.path("VirtPart_p_2018-06-21 5.50.00 AM.ZDX");
  writeFootprintHeader(pair, "2018-06-21", "5:50:00 AM");

  const auto fromText = tIntervalFiles::ofTextOutput(text);
  ASSERT_TRUE(fromText.has_value());
  EXPECT_EQ(fromText->footprintHeader, pair);
  EXPECT_EQ(fromText->runLog, dir.file("logFile.log"));
  const auto fromPair = tIntervalFiles::ofFootprintHeader(pair);
  ASSERT_TRUE(fromPair.has_value());
  EXPECT_EQ(fromPair->textOutput, text);
}

// The first interval's pair is named in the user's date format, its text output in the outputs'.
TEST(IntervalFiles, APairNamedInAnotherDateFormatIsFoundByItsSimulationTime) {
  ScratchDir dir;
  const std::string text = dir.write("p_2015-06-23 1.55.00 PM_packed.xml", "");
  const std::string pair = dir.path("VirtPart_p_2015-06-23 13.55.00.ZDX");
  writeFootprintHeader(pair, "2015-06-23", "1:55:00 PM");
  // This second footprint header of the same project and day is a near miss. The match must come
  // from the header's simulation time, 1:55 PM, since neither name's time text matches the
  // other's.
  writeFootprintHeader(dir.path("VirtPart_p_2015-06-23 1.50.00 PM.ZDX"), "2015-06-23",
                       "1:50:00 PM");

  EXPECT_EQ(tIntervalFiles::ofTextOutput(text)->footprintHeader, pair);
  EXPECT_EQ(tIntervalFiles::ofFootprintHeader(pair)->textOutput, text);
}

TEST(IntervalFiles, MissingPartnersAreEmptyAndOtherNamesAreNoIntervalFiles) {
  ScratchDir dir;
  // A name with no date or time still counts as a text output. Its missing partner comes back as
  // an empty path, not as no result.
  const std::string text = dir.write("p_2018_packed.xml", "");
  EXPECT_TRUE(tIntervalFiles::ofTextOutput(text)->footprintHeader.empty());
  EXPECT_FALSE(tIntervalFiles::ofTextOutput(dir.write("other.xml", "")).has_value());
  const std::string model = dir.path("model.ZDX");
  writeFootprintHeader(model, "2018-06-21", "5:50:00 AM");
  // Without the "VirtPart_" prefix, a valid header is not an interval file. A prefixed name that
  // does not exist is not one either.
  EXPECT_FALSE(tIntervalFiles::ofFootprintHeader(model).has_value());
  EXPECT_FALSE(tIntervalFiles::ofFootprintHeader(dir.path("VirtPart_missing.ZDX")).has_value());
}

TEST(IntervalFiles, ATextOutputTakesItsPlacementFromTheFootprintHeaderBesideIt) {
  ScratchDir dir;
  const std::string text = dir.write("p_2018_packed.xml", "");
  EXPECT_FALSE(placementOfTextOutput(text).georeference.has_value());
  EXPECT_NE(placementOfTextOutput(text).description().find("no model data header"),
            std::string::npos);

  // This header has no project name or simulation time set, yet it is found next to
  // "p_2018_packed.xml". It supplies zone 33 from the longitude and rotation 25.
  headerAt({52.5f, 13.4f, 390000, 5820000, 25, 0}).WriteFile(dir.path("VirtPart_p_2018.ZDX"));
  const tModelPlacement placement = placementOfTextOutput(text);
  ASSERT_TRUE(placement.georeference.has_value());
  EXPECT_EQ(placement.georeference->epsgCode(), 32633);
  EXPECT_EQ(placement.rotation, 25.0);
  EXPECT_EQ(placement.headerFile, dir.path("VirtPart_p_2018.ZDX"));
}

}  // namespace
}  // namespace drovelin
