/*
 * Tests the footprint file commands (export-netcdf, export-gis, export-csv, summary, profile and
 * climatology) against a run folder built by hand rather than traced. RunFolder writes one
 * interval's footprint pair (ZDX header plus ZDT values), its text output and its run log from a
 * short list of Column figures, so totals, source areas and coordinates follow from kTwoBlobs by
 * hand. Each test builds a RunFolder in a fresh ScratchDir, runs the CLI as a process and checks
 * its exit code, output, errors and the files left. Several tests hand the written files to Python
 * scripts beside this file, which read them with xarray or GDAL and compare them with a JSON of
 * expected values. Parameterised suites cover georeferencing, rotation, unwritable targets, a full
 * disk and refused command lines.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliProcess.h"
#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"
#include "output/RunLog.h"
#include "output/tFootprintNetCdfReader.h"
#include "output/u_tTraOutFile.h"
#include "support/FootprintVariables.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::CliResult;
using test::runCli;

// The modules of Debian's python3-xarray and python3-gdal belong to the system's interpreter.
constexpr const char* kPython = "/usr/bin/python3";

// A column's footprint figures.
struct Column {
  // Indices along x and y of a ground cell.
  int i, j;
  // Written into both the pair and the text output. The arrivals also make up particles_arrived,
  // e.g. 30 + 20 + 10 + 10 = 70 for kTwoBlobs.
  double flux, concentration, arrivals;
};

// Two blobs west of the sensor on 4 x 3 x 2 cells of 2 m. By falling density: (0, 1) holds 3/7
// of the flux, (1, 1) 2/7, (3, 0) and (3, 2) 1/7 each, so the source areas up to 70 % are one
// polygon, 80 % two and 90 % three.
const std::vector<Column> kTwoBlobs = {
    {0, 1, 0.3, 0.6, 30}, {1, 1, 0.2, 0.4, 20}, {3, 0, 0.1, 0.2, 10}, {3, 2, 0.1, 0.2, 10}};
// Cells are 2 m, so the grid spans 8 by 6 by 4 m and its cell centres lie at x 1, 3, 5, 7 and y 1,
// 3, 5.
constexpr int kColumns = 4, kRows = 3, kLayers = 2;
// Box bounds x 6 to 8, y 2 to 4 and z 0 to 2 m, as the exported attributes detector_x_min_m 6 and
// detector_z_max_m 2 read them back.
const tDetector kDetector{6, 8, 2, 4, 0, 2};  // sensor at (7, 3, 1)

struct Placement {
  // When set, the pair's header gets a georeference with its origin at easting 391000 and northing
  // 5820000.
  bool georeferenced = false;
  // The header's ModelRotation in degrees; 90 turns the model's +x to the south, as the cases
  // below show.
  float rotation = 0;
};

// The outputs of one interval of a run as a run writes them: footprint pair, text output and
// run log, for the interval ending 2018-06-21 5:50 AM of project "p". aRunLines are the log's
// lines on the estimator and what was traced; none: the log of an older run.
class RunFolder {
 public:
  // The base name shared by the pair and the text output, with dots in place of colons in the
  // time. Tests also use it to spell other names of the same files.
  static constexpr const char* kBase = "p_2018-06-21 5.50.00 AM";

  // Writes everything into aDir's trajectory folder. Two RunFolders on one ScratchDir would
  // overwrite each other, so tests that need two use two ScratchDirs.
  RunFolder(const ScratchDir& aDir, const std::vector<Column>& aColumns, Placement aPlacement,
            const std::vector<std::string>& aRunLines = {})
      : fFolder(aDir.file("trajectory")) {
    fs::create_directories(fFolder);
    writePair(aColumns, aPlacement);
    writeTextOutput(aColumns);
    // The header lines for kDetector, 1000 particles released and an output interval of 600 s,
    // which the export reads back as attributes.
    std::vector<std::string> log = runLogHeaderLines(kDetector, 1000, 600, 1200);
    // aRunLines go in before the header's last line, so that line still closes the header.
    log.insert(log.end() - 1, aRunLines.begin(), aRunLines.end());
    // The interval's line; its date and time match the pair's simdate and simtime.
    log.push_back("2018-06-21;5:50:00 AM;1000");
    saveRunLog(fFolder, log);
  }

  std::string textOutput() const {
    return (fFolder / (std::string(kBase) + "_packed.xml")).string();
  }
  std::string footprintHeader() const {
    return (fFolder / ("VirtPart_" + std::string(kBase) + ".ZDX")).string();
  }

 private:
  // Describes one grid of kColumns x kRows x kLayers cells of 2 m with every variable of
  // kFootprintVariableNames. The values are written as one vector per variable, with the cell
  // index running over x fastest, then y, then z.
  void writePair(const std::vector<Column>& aColumns, Placement aPlacement) const {
    TZDXFile header;
    header.filetype = 2;
    header.fileContent = fcRadiation;
    header.SpatialDimensions = 3;
    header.DataPerVariable = 1;
    header.Title = "Virtual Particles";
    header.projectname = "p";
    header.GridsI = kColumns;
    header.GridsJ = kRows;
    header.GridsK = kLayers;
    header.sizedx.assign(kColumns, 2.0f);
    header.sizedy.assign(kRows, 2.0f);
    header.sizedz.assign(kLayers, 2.0f);
    header.simdate = "2018-06-21";
    header.simtime = "5:50:00 AM";
    header.ModelRotation = aPlacement.rotation;
    // Without a georeference the Georef fields keep their defaults, so the exports give local
    // metres and no EPSG code.
    if (aPlacement.georeferenced) {
      // Longitude 13.4 at latitude 52.52 lies in UTM zone 33 north, which is the EPSG 32633 the
      // cases expect.
      header.Georef_Lat = 52.52f;
      header.Georef_Lon = 13.4f;
      header.Georef_x = 391000.0f;
      header.Georef_y = 5820000.0f;
    }
    header.nameVars = kFootprintVariableNames;
    header.numberVars = static_cast<std::int32_t>(kFootprintVariableNames.size());
    header.WriteFile(footprintHeader());

    // Cells per horizontal layer, here 12. Cell (i, j, k) sits at k * layer + j * kColumns + i, so
    // ground column (3, 2) is index 11.
    const std::size_t layer = kColumns * kRows;
    std::vector<std::vector<float>> values(kFootprintVariableNames.size(),
                                           std::vector<float>(layer * kLayers, -999.0f));
    for (std::size_t n = 0; n < layer; ++n) values[5][n] = 1.0f;  // every column emits
    // A listed column writes its arrivals to variables 8 and 9, its concentration to 10 and 11 and
    // its flux to 14 and 15, at its ground cell.
    for (const Column& column : aColumns) {
      const std::size_t n = column.j * kColumns + column.i;  // at the ground, k = 0
      for (int variable : {8, 9}) values[variable][n] = static_cast<float>(column.arrivals);
      for (int variable : {10, 11}) values[variable][n] = static_cast<float>(column.concentration);
      for (int variable : {14, 15}) values[variable][n] = static_cast<float>(column.flux);
    }
    // The ZDT goes beside the header with the same stem and holds the three dimensions and the
    // values.
    TZDTFile::Write(changeExtension(footprintHeader(), ".ZDT"), {kColumns, kRows, kLayers}, values);
  }

  // Same grid and detector as the pair, with four column fields. t2dAr is indexed [i][j], so each
  // inner vector runs along y.
  void writeTextOutput(const std::vector<Column>& aColumns) const {
    tTraOutFile text;
    text.fII = kColumns;
    text.fJJ = kRows;
    text.fKK = kLayers;
    text.fDetector = kDetector;
    text.fdx.assign(kColumns, 2.0);
    text.fdy.assign(kRows, 2.0);
    text.fdz.assign(kLayers, 2.0);
    const t2dAr zeros(kColumns, std::vector<double>(kRows, 0.0));
    // avgVaporFlx is 1 in all 12 columns, which the summary counts as 12 emitter cells; the other
    // three fields start at zero.
    text.fOutList = {{"avgVaporFlx", "Vapor Flux", "[g/kg*m/s]",
                      t2dAr(kColumns, std::vector<double>(kRows, 1.0))},
                     {"srcLocation", "Source Location", "vertical sum particles per cell", zeros},
                     {"flxFootprint", "Flux Footprint", "vertical sum per cell", zeros},
                     {"conFootprint", "Concentration Footprint", "vertical sum per cell", zeros}};
    // Indices 1 to 3 rely on the order of fOutList above: arrivals go to srcLocation, flux to
    // flxFootprint and concentration to conFootprint.
    for (const Column& column : aColumns) {
      text.fOutList[1].fData[column.i][column.j] = column.arrivals;
      text.fOutList[2].fData[column.i][column.j] = column.flux;
      text.fOutList[3].fData[column.i][column.j] = column.concentration;
    }
    text.SaveToFile(textOutput());
  }

  static std::string changeExtension(const std::string& aPath, const char* aExtension) {
    return fs::path(aPath).replace_extension(aExtension).string();
  }

  fs::path fFolder;
};

// Runs one of the Python checks beside this file with aArgs; it prints "ok" and ends with 0
// when everything it read back matched.
CliResult pythonCheck(const ScratchDir& aDir, const char* aScript, std::vector<std::string> aArgs) {
  // The script's path goes first, so python3 runs it with aArgs as sys.argv[1:].
  // DROVELIN_TESTS_SOURCE_DIR is a macro fixed when the tests are compiled.
  aArgs.insert(aArgs.begin(), (fs::path(DROVELIN_TESTS_SOURCE_DIR) / "cli" / aScript).string());
  return test::runProgram(aDir.root(), kPython, aArgs);
}

json epsgOrNull(const std::optional<int>& aEpsg) {
  // A missing code becomes JSON null, which the Python checks receive as None.
  return aEpsg ? json(*aEpsg) : json(nullptr);
}

struct NetCdfCase {
  const char* name;
  std::vector<Column> columns;
  Placement placement;
  std::optional<int> epsg;
  // Empty when the placement is not georeferenced, since there is then no easting or northing to
  // check.
  std::vector<double> firstCentre;  // easting, northing of cell (0, 0)
  // The expected particles_arrived, the sum of the columns' arrivals.
  std::int64_t arrived;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const NetCdfCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class NetCdfExport : public testing::TestWithParam<NetCdfCase> {};

TEST_P(NetCdfExport, OpensInXarrayWithTheCoordinatesUnitsAndTotalsOfTheInterval) {
  const NetCdfCase& c = GetParam();
  ScratchDir dir;
  const RunFolder run(dir, c.columns, c.placement);
  const std::string nc = dir.path("out.nc");
  const CliResult exported = runCli(dir.root(), {"export-netcdf", run.footprintHeader(), nc});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_NE(exported.out.find(nc), std::string::npos);

  // The figures come from the 2 m grid: cell centres at 1, 3, 5, 7 along x, 1, 3, 5 along y and 1,
  // 3 along z, and a cell area of 2 x 2 = 4 m². The run log here has no provenance lines, so the
  // seed and the model file are listed as unknown.
  const json expected = {{"sizes", {{"x", kColumns}, {"y", kRows}, {"z", kLayers}}},
                         {"x", {1, 3, 5, 7}},
                         {"y", {1, 3, 5}},
                         {"z", {1, 3}},
                         {"cell_area", 4},
                         {"attributes",
                          {{"particles_released", 1000},
                           {"particles_arrived", c.arrived},
                           {"output_interval_s", 600},
                           {"model_time", "2018-06-21 5:50:00 AM"},
                           {"detector_x_min_m", 6},
                           {"detector_z_max_m", 2},
                           {"time_coverage_start", "2018-06-21T05:50:00"},
                           {"estimator", "specified"},
                           {"unknown_run_settings", "random_seed model_file"},
                           {"time_coverage_end", "2018-06-21T06:00:00"}}},
                         // The pair at 5:50 holds the flow at 6:00 traced back over 600 s.
                         {"time", "2018-06-21T06:00:00"},
                         {"time_bounds", {"2018-06-21T05:50:00", "2018-06-21T06:00:00"}},
                         {"epsg", epsgOrNull(c.epsg)},
                         {"first_centre", c.firstCentre}};
  const CliResult check =
      pythonCheck(dir, "netcdf_check.py", {nc, run.textOutput(), expected.dump()});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// Half a 2 m cell east and north of the origin puts cell (0, 0)'s centre at 391001, 5820001.
// AllZero has no columns, so particles_arrived is 0 while its placement matches Georeferenced.
INSTANTIATE_TEST_SUITE_P(
    CliExportNetCdf, NetCdfExport,
    testing::Values(
        NetCdfCase{"Georeferenced", kTwoBlobs, {true, 0}, 32633, {391001, 5820001}, 70},
        // Turned 90 degrees the model's +x points south: cell (0, 0) lies 1 m east and 1 m south.
        NetCdfCase{"Rotated", kTwoBlobs, {true, 90}, 32633, {391001, 5819999}, 70},
        NetCdfCase{"NoGeoreference", kTwoBlobs, {false, 0}, std::nullopt, {}, 70},
        NetCdfCase{"AllZero", {}, {true, 0}, 32633, {391001, 5820001}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct GisCase {
  const char* name;
  std::vector<Column> columns;
  Placement placement;
  std::optional<int> epsg;
  std::vector<double> geotransform;
  json polygons;  // per level
};

void PrintTo(const GisCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class GisExport : public testing::TestWithParam<GisCase> {};

TEST_P(GisExport, ReadsBackInGdalWithItsCrsPixelsAndSourceAreas) {
  const GisCase& c = GetParam();
  ScratchDir dir;
  const RunFolder run(dir, c.columns, c.placement);
  const CliResult exported = runCli(dir.root(), {"export-gis", run.textOutput(), dir.path("gis")});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;

  // One GeoTIFF per text-output field, in fOutList order, kColumns pixels wide and kRows high.
  const json expected = {
      {"rasters", {"avgVaporFlx.tif", "srcLocation.tif", "flxFootprint.tif", "conFootprint.tif"}},
      {"size", {kColumns, kRows}},
      {"geotransform", c.geotransform},
      {"epsg", epsgOrNull(c.epsg)},
      {"polygons", c.polygons}};
  const CliResult check = pythonCheck(dir, "gis_check.py", {dir.path("gis"), expected.dump()});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// The keys are the source-area levels in percent, the values the number of polygons each level
// makes.
const json kTwoBlobPolygons = {{"10", 1}, {"20", 1}, {"30", 1}, {"40", 1}, {"50", 1},
                               {"60", 1}, {"70", 1}, {"80", 2}, {"90", 3}};

// GDAL's geotransform lists the origin x, the pixel width, the row rotation, the origin y, the
// column rotation and the pixel height. With 3 rows of 2 m the top edge lies 6 m from the origin,
// hence 5820006 and a pixel height of -2 when unrotated. AllZero has no source area and so no
// polygons.
INSTANTIATE_TEST_SUITE_P(
    CliExportGis, GisExport,
    testing::Values(
        // The top left pixel is the grid's far corner along y, 6 m north of the origin.
        GisCase{"Georeferenced",
                kTwoBlobs,
                {true, 0},
                32633,
                {391000, 2, 0, 5820006, 0, -2},
                kTwoBlobPolygons},
        // Turned 90 degrees: that corner lies 6 m east, rows run west and columns south.
        GisCase{"Rotated",
                kTwoBlobs,
                {true, 90},
                32633,
                {391006, 0, -2, 5820000, -2, 0},
                kTwoBlobPolygons},
        GisCase{"NoGeoreference",
                kTwoBlobs,
                {false, 0},
                std::nullopt,
                {0, 2, 0, 6, 0, -2},
                kTwoBlobPolygons},
        GisCase{"AllZero", {}, {true, 0}, 32633, {391000, 2, 0, 5820006, 0, -2}, json::object()}),
    [](const auto& info) { return std::string(info.param.name); });

// The log of a reflecting run names its settings, the model and the seed; the file made from the
// run's pair names them too, and nothing as unknown.
TEST(CliExportNetCdf, NamesTheEstimatorItsSettingsTheModelAndTheSeedTheRunLogNames) {
  ScratchDir dir;
  // runLogEstimatorLine builds the reflecting estimator's line with age limit 60 and sub-step
  // fraction 0.005. The dereference needs it to yield a line.
  std::vector<std::string> runLines = {*runLogEstimatorLine({tEstimator::Reflecting, 60.0, 0.005})};
  // The provenance lines name the model file and seed 42.
  for (const std::string& line : runLogProvenanceLines("/data/canyon/model.ZDX", 42)) {
    runLines.push_back(line);
  }
  const RunFolder run(dir, kTwoBlobs, {true, 0}, runLines);
  const std::string nc = dir.path("out.nc");
  const CliResult exported = runCli(dir.root(), {"export-netcdf", run.footprintHeader(), nc});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;

  // The program's own reader parses the written file, so the check covers the same path a later
  // command takes.
  const tFootprintNetCdfContent content = readFootprintNetCdf(nc);
  ASSERT_TRUE(content.estimator);
  EXPECT_EQ(content.estimator->estimator, tEstimator::Reflecting);
  EXPECT_EQ(content.estimator->ageLimit, 60.0);
  EXPECT_EQ(content.estimator->subStepFraction, 0.005);
  EXPECT_EQ(content.seed, 42u);
  EXPECT_EQ(content.modelFile, "/data/canyon/model.ZDX");
  // With the estimator, the model and the seed all named, no run setting is left unknown.
  EXPECT_TRUE(content.unknownSettings.empty());
}

// The numbers of a text in their order.
std::vector<double> numbersIn(const std::string& aText) {
  // Matches an optional minus sign, digits, an optional fraction and an optional exponent, so
  // "-2.5e3 m" gives -2500. A bare ".5" gives 5, and digits inside words such as EPSG:32633 count
  // too.
  static const std::regex kNumber(R"(-?\d+(\.\d+)?([eE][-+]?\d+)?)");
  std::vector<double> numbers;
  for (auto match = std::sregex_iterator(aText.begin(), aText.end(), kNumber);
       match != std::sregex_iterator(); ++match) {
    numbers.push_back(std::stod(match->str()));
  }
  return numbers;
}

// The same numbers to single precision, as the footprint pair holds the fields.
void expectSameNumbers(const std::string& aActual, const std::string& aExpected) {
  const std::vector<double> actual = numbersIn(aActual);
  const std::vector<double> expected = numbersIn(aExpected);
  // Differing texts usually hold different counts of numbers, so they fail here before any value
  // is compared.
  ASSERT_EQ(actual.size(), expected.size()) << aActual << "\n" << aExpected;
  for (std::size_t n = 0; n < actual.size(); ++n) {
    // The tolerance is 1e-5 relative plus 1e-5 absolute, near float's seven digits, so 0.3 stored
    // as float still matches 0.3 as double.
    EXPECT_NEAR(actual[n], expected[n], 1e-5 * (1 + std::abs(expected[n]))) << n << "\n"
                                                                            << aActual << "\n"
                                                                            << aExpected;
  }
}

// A run's NetCDF file of an interval stands for its text output: the same profile from the
// sensor, the same tables and the same summary figures.
TEST(CliNetCdfInput, GivesWhatTheTextOutputOfTheIntervalGives) {
  ScratchDir dir;
  // A rotation of 25 degrees makes the true bearings differ from the model's, so the comparison
  // covers both frames.
  const RunFolder run(dir, kTwoBlobs, {true, 25});
  const std::string nc = dir.path("out.nc");
  ASSERT_EQ(runCli(dir.root(), {"export-netcdf", run.footprintHeader(), nc}).exitCode, 0);
  // Runs a command with the text output as its second argument, then again with the NetCDF file in
  // its place. The pair comes back NetCDF first, to match the bindings below.
  const auto both = [&](std::vector<std::string> aArgs) {
    const CliResult fromText = runCli(dir.root(), aArgs);
    aArgs[1] = nc;
    const CliResult fromNetCdf = runCli(dir.root(), aArgs);
    EXPECT_EQ(fromText.exitCode, 0) << fromText.err;
    EXPECT_EQ(fromNetCdf.exitCode, 0) << fromNetCdf.err;
    return std::pair{fromNetCdf.out, fromText.out};
  };
  const auto [netCdfProfile, textProfile] =
      both({"profile", run.textOutput(), "--field", "flux_footprint", "--from-sensor"});
  expectSameNumbers(netCdfProfile, textProfile);
  const auto [netCdfSummary, textSummary] = both({"summary", run.textOutput(), "--json"});
  const json fromText = json::parse(textSummary);
  const json fromNetCdf = json::parse(netCdfSummary);
  // Only these keys are compared, each as the sequence of numbers in its JSON text.
  for (const char* key :
       {"source_areas", "fetch_m", "upwind_bearing_deg", "true_upwind_bearing_deg"}) {
    expectSameNumbers(fromNetCdf[key].dump(), fromText[key].dump());
  }
  // The CRS comes from the NetCDF file's georeference, taken from the pair.
  EXPECT_EQ(fromNetCdf["crs"], "EPSG:32633");
  // CSV export also takes the NetCDF file and names its files after the text-output fields.
  ASSERT_EQ(runCli(dir.root(), {"export-csv", nc, dir.path("csv")}).exitCode, 0);
  EXPECT_TRUE(fs::exists(dir.file("csv/flxFootprint.csv")));
}

// The parameter is the model rotation in degrees.
class NetCdfInGis : public testing::TestWithParam<float> {};

// GDAL, and so QGIS, reads the grid's place from the file: the NetCDF file of an interval lies
// exactly where the GeoTIFF of the same interval lies, cell for cell, rotated or not.
TEST_P(NetCdfInGis, LiesWhereTheGeoTiffOfTheIntervalLies) {
  ScratchDir dir;
  const RunFolder run(dir, kTwoBlobs, {true, GetParam()});
  const std::string nc = dir.path("out.nc");
  const CliResult netCdf = runCli(dir.root(), {"export-netcdf", run.footprintHeader(), nc});
  ASSERT_EQ(netCdf.exitCode, 0) << netCdf.err;
  const CliResult gis = runCli(dir.root(), {"export-gis", run.textOutput(), dir.path("gis")});
  ASSERT_EQ(gis.exitCode, 0) << gis.err;
  // The check gets the NetCDF file, the variable to place and the GeoTIFF written from the same
  // interval.
  const CliResult check = pythonCheck(dir, "netcdf_place_check.py",
                                      {nc, "flux_footprint", dir.path("gis/flxFootprint.tif")});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

INSTANTIATE_TEST_SUITE_P(CliExportNetCdf, NetCdfInGis, testing::Values(0.0f, 30.0f),
                         [](const auto& info) {
                           // Names the cases Rotated0 and Rotated30.
                           return "Rotated" + std::to_string(static_cast<int>(info.param));
                         });

// drovelin-cli passes export-gis on to drovelin-gis beside it; a copy of drovelin-cli alone says
// which program it misses and writes nothing.
TEST(CliExportGis, WithoutTheGisProgramBesideItNamesTheMissingProgram) {
  ScratchDir dir;
  const RunFolder run(dir, kTwoBlobs, {true, 0});
  // A copy of the CLI alone in a bin folder, with no drovelin-gis beside it.
  const fs::path lonely = dir.path("bin/drovelin-cli");
  fs::create_directories(lonely.parent_path());
  fs::copy_file(test::CliProcess::cliProgram(), lonely);
  const CliResult failed = test::runProgram(dir.root(), lonely.string(),
                                            {"export-gis", run.textOutput(), dir.path("gis")});
  EXPECT_EQ(failed.exitCode, 1);
  // The error names the full path where the GIS program was looked for: beside the copy, not
  // beside the built CLI.
  EXPECT_NE(failed.err.find((lonely.parent_path() / "drovelin-gis").string()), std::string::npos)
      << failed.err;
  // A missing delegate means no output folder is created.
  EXPECT_FALSE(fs::exists(dir.path("gis")));
}

TEST(CliSummary, GivesTheFiguresOfTheFluxFootprintInTheModelAndTheTrueFrame) {
  ScratchDir dir;
  // The blobs lie due west of the sensor, 270 degrees in the model frame, and a rotation of 25
  // gives 270 + 25 = 295 from true north.
  const RunFolder run(dir, kTwoBlobs, {true, 25});
  const CliResult text = runCli(dir.root(), {"summary", run.textOutput()});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  // Flux total 0.3 + 0.2 + 0.1 + 0.1 = 0.7. The peak column (0, 1) is centred at x 1, y 3, 6 m
  // from the sensor at x 7, y 3. At 50 %, two cells of 4 m² make 8 m² holding 0.5 / 0.7 = 71.4 %;
  // at 90 %, all four cells make 16 m² holding 100 %. srcLocation totals the arrivals, 70.
  for (const char* line :
       {"Field: flxFootprint (Flux Footprint), total 0.7 in 4 cells",
        "Sensor (centre of the detector box): x 7 m, y 3 m, z 1 m",
        "270.0 degrees from north in the model frame, 295.0 degrees from true north",
        "peak at 6.0 m from the sensor",
        "10 %: -0.3 m; 30 %: 3.1 m; 50 %: 4.5 m; 70 %: 5.6 m; 80 %: 6.1 m; 90 %: 6.5 m",
        "   50 %      2        8.0          -  71.4 %",
        "   90 %      4       16.0          - 100.0 %", "Georeference: UTM zone 33N (EPSG:32633)",
        // Each total says what it is: avgVaporFlx holds the emitter cells of each column.
        "Totals over the model's columns:\n"
        "  emitter_cells (avgVaporFlx) 12: emitter cells in the model (count)\n"
        "  source_location (srcLocation) 70: particles that arrived (count)\n"
        "  flux_footprint (flxFootprint) 0.7: share of the sensor's flux"}) {
    EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
  }
  // The NetCDF files' name of a field names it here too.
  const CliResult byNetCdfName =
      runCli(dir.root(), {"summary", run.textOutput(), "--field", "flux_footprint"});
  EXPECT_EQ(byNetCdfName.out, text.out) << byNetCdfName.err;

  const CliResult asJson = runCli(dir.root(), {"summary", run.textOutput(), "--json"});
  ASSERT_EQ(asJson.exitCode, 0) << asJson.err;
  const json summary = json::parse(asJson.out);
  EXPECT_DOUBLE_EQ(summary["upwind_bearing_deg"].get<double>(), 270.0);
  EXPECT_DOUBLE_EQ(summary["true_upwind_bearing_deg"].get<double>(), 295.0);
  EXPECT_NEAR(summary["fetch_m"]["80"].get<double>(), 5 + 0.16 / 0.15, 1e-9);
  // Index 8 is the 90 % level, whose source area takes all four columns.
  EXPECT_EQ(summary["source_areas"][8]["cells"], 4);
  EXPECT_EQ(summary["totals"]["srcLocation"], 70.0);
  EXPECT_EQ(summary["crs"], "EPSG:32633");
}

TEST(CliSummary, SaysSoForAnAllZeroFootprintAndWritesNoNumberThatIsNot) {
  ScratchDir dir;
  // No columns and no georeference, so every footprint cell is zero.
  const RunFolder run(dir, {}, {false, 0});
  const CliResult text = runCli(dir.root(), {"summary", run.textOutput()});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("The field is zero everywhere"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Georeference: not georeferenced"), std::string::npos) << text.out;
  // A figure that cannot be computed must not appear as nan.
  EXPECT_EQ(text.out.find("nan"), std::string::npos) << text.out;

  const CliResult asJson = runCli(dir.root(), {"summary", run.textOutput(), "--json"});
  ASSERT_EQ(asJson.exitCode, 0) << asJson.err;
  const json summary = json::parse(asJson.out);
  // In JSON, undefined figures are null rather than numbers. The 50 % level, index 4, is marked as
  // not reached and has no area.
  EXPECT_TRUE(summary["empty"].get<bool>());
  EXPECT_TRUE(summary["upwind_bearing_deg"].is_null());
  EXPECT_TRUE(summary["peak_distance_m"].is_null());
  EXPECT_TRUE(summary["crs"].is_null());
  EXPECT_FALSE(summary["source_areas"][4]["reached"].get<bool>());
  EXPECT_TRUE(summary["source_areas"][4]["area_m2"].is_null());
}

// Such a field was said to be zero, as if no particle had reached an emitter.
TEST(CliSummary, NamesAFieldOfNegativeValuesAsSuch) {
  ScratchDir dir;
  // Only the flux is negative in both columns; the concentration and the arrivals stay positive.
  const RunFolder run(dir, {{0, 1, -0.3, 0.6, 30}, {1, 1, -0.2, 0.4, 20}}, {false, 0});
  const CliResult text = runCli(dir.root(), {"summary", run.textOutput()});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("The field holds no positive value, only negative ones in 2 cells, so "
                          "there is no upwind direction"),
            std::string::npos)
      << text.out;
  const CliResult profile =
      runCli(dir.root(), {"profile", run.textOutput(), "--field", "flxFootprint", "--from-sensor"});
  // Without a positive value there is no upwind direction to profile along, so the profile fails
  // with exit code 1, not with a usage error.
  EXPECT_EQ(profile.exitCode, 1);
  EXPECT_NE(profile.err.find("the field \"flxFootprint\" holds no positive value"),
            std::string::npos)
      << profile.err;
}

// Values near the top of the double range once gave "peak at inf m" and "-nan m".
TEST(CliSummary, HugeValuesGiveNumbersAndATotalBeyondTheRangeIsRefused) {
  ScratchDir dir;
  // 1e308 + 1e307 = 1.1e308 stays below the largest double, about 1.8e308, so every figure must
  // come out finite.
  const RunFolder huge(dir, {{0, 1, 1e308, 0.6, 30}, {1, 1, 1e307, 0.4, 20}}, {false, 0});
  const CliResult text = runCli(dir.root(), {"summary", huge.textOutput()});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("peak at 6.0 m from the sensor"), std::string::npos) << text.out;
  for (const char* notANumber : {"inf", "INF", "nan", "NAN"}) {
    EXPECT_EQ(text.out.find(notANumber), std::string::npos) << notANumber << " in " << text.out;
  }

  ScratchDir beyond;
  // 1e308 + 1e308 overflows the double range. A second scratch folder keeps this run folder apart
  // from the first, since both write to trajectory.
  const RunFolder sumBeyond(beyond, {{0, 1, 1e308, 0.6, 30}, {1, 1, 1e308, 0.4, 20}}, {false, 0});
  const CliResult refused = runCli(beyond.root(), {"summary", sumBeyond.textOutput()});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("the field \"flxFootprint\": its values add up to more than "
                             "1.79769313486232E308"),
            std::string::npos)
      << refused.err;
  // Without the pair, whose single-precision values cannot be that large.
  fs::remove(sumBeyond.footprintHeader());
  const CliResult mean =
      runCli(beyond.root(), {"climatology", beyond.path("mean.nc"), sumBeyond.textOutput()});
  EXPECT_EQ(mean.exitCode, 1);
  EXPECT_NE(mean.err.find("the mean of the runs: its values add up to more than"),
            std::string::npos)
      << mean.err;
  EXPECT_FALSE(fs::exists(beyond.path("mean.nc")));
}

TEST(CliProfile, FromTheSensorRunsAlongTheUpwindDirectionInBinsOfACell) {
  ScratchDir dir;
  const RunFolder run(dir, kTwoBlobs, {false, 0});
  const CliResult profile =
      runCli(dir.root(), {"profile", run.textOutput(), "--field", "flxFootprint", "--from-sensor"});
  ASSERT_EQ(profile.exitCode, 0) << profile.err;
  const std::vector<std::string> lines = test::splitLines(profile.out);
  // A header line and four bins.
  ASSERT_EQ(lines.size(), 5u) << profile.out;
  EXPECT_EQ(lines[0], "distance_m,percent,cumulative_percent");
  // Bins of 2 m from the nearest cell's edge, 1 m downwind of the sensor.
  const std::vector<std::vector<double>> expected = {
      {0, 200.0 / 7, 200.0 / 7}, {2, 0, 200.0 / 7}, {4, 200.0 / 7, 400.0 / 7}, {6, 300.0 / 7, 100}};
  // Columns i = 3, 2, 1 and 0 lie 0, 2, 4 and 6 m upwind of the sensor at x 7. Column 3 holds 1/7
  // + 1/7 of the flux, column 1 holds 2/7 and column 0 holds 3/7, giving 200/7, 0, 200/7 and 300/7
  // percent, which add up to 100.
  for (std::size_t n = 0; n < expected.size(); ++n) {
    std::vector<double> row;
    std::stringstream line(lines[n + 1]);
    // Splits each CSV row on commas into doubles.
    for (std::string value; std::getline(line, value, ',');) row.push_back(std::stod(value));
    ASSERT_EQ(row.size(), 3u) << lines[n + 1];
    for (std::size_t column = 0; column < 3; ++column) {
      EXPECT_NEAR(row[column], expected[n][column], 1e-9) << lines[n + 1];
    }
  }
  EXPECT_EQ(lines[1].substr(0, 6), "0.000,") << "no rounding noise in the distances";
  EXPECT_EQ(lines[2].substr(0, 8), "2.000,0,") << "an empty bin holds exactly nothing";

  const CliResult neither =
      runCli(dir.root(), {"profile", run.textOutput(), "--field", "flxFootprint"});
  // Exit code 2 is the usage error, and the message must name the option that is missing.
  EXPECT_EQ(neither.exitCode, 2) << "a usage error";
  EXPECT_NE(neither.err.find("--from-sensor"), std::string::npos) << neither.err;
}

TEST(CliExportCsv, TheLongFormListsEveryCellWithItsCoordinates) {
  ScratchDir dir;
  const RunFolder georeferenced(dir, kTwoBlobs, {true, 0});
  ASSERT_EQ(
      runCli(dir.root(), {"export-csv", georeferenced.textOutput(), dir.path("csv"), "--long"})
          .exitCode,
      0);
  const std::vector<std::string> lines = test::splitLines(dir.read("csv/flxFootprint.csv"));
  // A header plus one line for each of the 12 cells.
  ASSERT_EQ(lines.size(), 1u + kColumns * kRows);
  EXPECT_EQ(lines[0], "x_m,y_m,value,easting,northing");
  EXPECT_EQ(lines[1], "1,1,0,391001,5820001");
  EXPECT_EQ(lines[5], "1,3,0.3,391001,5820003");

  ScratchDir plain;
  const RunFolder local(plain, kTwoBlobs, {false, 0});
  ASSERT_EQ(runCli(plain.root(), {"export-csv", local.textOutput(), plain.path("csv"), "--long"})
                .exitCode,
            0);
  const std::vector<std::string> localLines = test::splitLines(plain.read("csv/flxFootprint.csv"));
  EXPECT_EQ(localLines[0], "x_m,y_m,value");
  EXPECT_EQ(localLines[6], "3,3,0.2");
}

struct UnwritableCase {
  const char* name;
  std::vector<std::string> command;  // "@" stands for the text output, "$" for the pair
  const char* target;                // below the scratch folder, named in the error
};

void PrintTo(const UnwritableCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class UnwritableOutput : public testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableOutput, FailsNamingThePathAndLeavesNoFile) {
  const UnwritableCase& c = GetParam();
  ScratchDir dir;
  const RunFolder run(dir, kTwoBlobs, {true, 0});
  // blocker is a regular file, so no path below it can be created.
  dir.write("blocker", "a file where a folder should be");
  std::vector<std::string> args;
  for (const std::string& arg : c.command) {
    args.push_back(arg == "@"   ? run.textOutput()
                   : arg == "$" ? run.footprintHeader()
                                : dir.path(arg));
  }
  // The loop above also turned the command name into a scratch path, so the name is put back.
  args[0] = c.command[0];
  // The scratch folder's entries before the run, to show the failure adds or removes nothing.
  const std::vector<std::string> before = dir.names();
  const CliResult failed = runCli(dir.root(), args);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.err.find(dir.path(c.target)), std::string::npos) << failed.err;
  std::vector<std::string> after = dir.names();
  // stderr.txt is left out of the comparison, as it is not an output of the command.
  after.erase(std::remove(after.begin(), after.end(), "stderr.txt"), after.end());
  EXPECT_EQ(after, before);
}

// The missing-folder case shows the command does not create the folder it is asked to write into.
INSTANTIATE_TEST_SUITE_P(
    CliFootprintFiles, UnwritableOutput,
    testing::Values(
        UnwritableCase{"NetCdf", {"export-netcdf", "$", "blocker/out.nc"}, "blocker/out.nc"},
        UnwritableCase{
            "NetCdfIntoAMissingFolder", {"export-netcdf", "$", "none/out.nc"}, "none/out.nc"},
        UnwritableCase{"Gis", {"export-gis", "@", "blocker/gis"}, "blocker/gis"}),
    [](const auto& info) { return std::string(info.param.name); });

// A memory file system of 32 KiB mounted on aFolder, when this process may mount one (as root
// outside a restricted container): a disk that fills at the first NetCDF file.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& aFolder) : fFolder(aFolder) {
    fs::create_directories(fFolder);
    // Mounting needs privilege. Any failure leaves fMounted false and keeps the errno text for the
    // skip message.
    fMounted = ::mount("tmpfs", fFolder.c_str(), "tmpfs", 0, "size=32k") == 0;
    if (!fMounted) fProblem = std::strerror(errno);
  }
  ~SmallDisk() {
    // Unmounts only what this object mounted; copying is deleted, so one mount is unmounted once.
    if (fMounted) ::umount(fFolder.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return fMounted; }
  const std::string& problem() const { return fProblem; }

 private:
  fs::path fFolder;
  bool fMounted = false;
  std::string fProblem;
};

class FullDisk : public testing::TestWithParam<const char*> {};

// The library's own words for a full disk are "HDF error", and it used to crash at exit.
TEST_P(FullDisk, IsNamedAsSuchAndLeavesNoFile) {
  ScratchDir dir;
  const RunFolder run(dir, kTwoBlobs, {true, 0});
  // Declared after dir, so it is unmounted before the scratch folder is removed.
  const SmallDisk disk(dir.file("disk"));
  // Skips rather than fails where mounting is not allowed.
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small file system: " << disk.problem();
  const std::string out = dir.path("disk/out.nc");
  std::vector<std::string> args = {GetParam(), run.footprintHeader(), out};
  // climatology takes its output first and its inputs after, so the two paths trade places.
  if (args[0] == "climatology") std::swap(args[1], args[2]);
  const CliResult failed = runCli(dir.root(), args);
  EXPECT_EQ(failed.exitCode, 1) << failed.err;
  EXPECT_NE(failed.err.find(out + ": cannot write: No space left on device"), std::string::npos)
      << failed.err;
  // A partial NetCDF file must be removed from the full disk.
  EXPECT_TRUE(fs::is_empty(dir.file("disk")));
}

INSTANTIATE_TEST_SUITE_P(CliFootprintFiles, FullDisk,
                         testing::Values("export-netcdf", "climatology"), [](const auto& info) {
                           // Names the cases Climatology and ExportNetCdf.
                           return std::string(info.param) == "climatology" ? "Climatology"
                                                                           : "ExportNetCdf";
                         });

// Every file below aFolder with its bytes (a link as the path it names).
std::map<std::string, std::string> filesBelow(const fs::path& aFolder) {
  std::map<std::string, std::string> files;
  // A link is recorded by the path it names, so replacing the link with a file changes its entry.
  // Folders are not recorded, and stderr.txt is skipped.
  for (const auto& entry : fs::recursive_directory_iterator(aFolder)) {
    const std::string name = fs::relative(entry.path(), aFolder).string();
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file() && name != "stderr.txt") {
      files[name] = readBytes(entry.path());
    }
  }
  // Keyed by path relative to aFolder, so two maps compare equal only when the same files hold the
  // same bytes.
  return files;
}

struct RefusedCase {
  const char* name;
  // "@" stands for the text output, "$" for the footprint header, "%" for the text output under
  // another name, other arguments but the command for files in the scratch folder.
  std::vector<std::string> command;
  const char* message;
};

void PrintTo(const RefusedCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class RefusedCommandLine : public testing::TestWithParam<RefusedCase> {};

// A command line that would replace a file the user still needs, or count a run twice: refused
// as a usage error before anything is read or written.
TEST_P(RefusedCommandLine, ChangesNoFile) {
  const RefusedCase& c = GetParam();
  ScratchDir dir;
  const RunFolder run(dir, kTwoBlobs, {true, 0});
  const std::string base = RunFolder::kBase;
  // A second interval of the same run, so one case can give two intervals of one run.
  fs::copy_file(run.textOutput(), dir.file("trajectory/p_2018-06-21 6.00.00 AM_packed.xml"));
  // A link to the pair's header: a second name for one of the inputs.
  fs::create_symlink(run.footprintHeader(), dir.file("link.nc"));
  // The jobs file that one case names with --jobs.
  dir.write("jobs.csv", "project\r\np.tra\r\n");
  std::vector<std::string> args = {c.command[0]};
  for (std::size_t n = 1; n < c.command.size(); ++n) {
    const std::string& arg = c.command[n];
    // Placeholders are replaced with paths. "%" names the text output through "/./", which is the
    // same file under a different string. Options are kept as they are.
    args.push_back(arg == "@"              ? run.textOutput()
                   : arg == "$"            ? run.footprintHeader()
                   : arg == "%"            ? dir.path("trajectory/./" + base + "_packed.xml")
                   : arg.starts_with("--") ? arg
                                           : dir.path(arg));
  }
  const std::map<std::string, std::string> before = filesBelow(dir.root());
  const CliResult refused = runCli(dir.root(), args);
  // Exit code 2 marks a usage error, and stdout must stay empty.
  EXPECT_EQ(refused.exitCode, 2) << refused.err;
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
  EXPECT_EQ(filesBelow(dir.root()), before);
}

// Each message is matched as a substring of stderr, so it may start partway through the path the
// command names.
INSTANTIATE_TEST_SUITE_P(
    CliFootprintFiles, RefusedCommandLine,
    testing::Values(
        RefusedCase{"NetCdfOverItsOwnInput",
                    {"export-netcdf", "$", "$"},
                    ".ZDX is one of the files this command reads; the file it writes must be "
                    "another"},
        RefusedCase{"NetCdfThroughALinkToItsInput",
                    {"export-netcdf", "$", "link.nc"},
                    "link.nc is one of the files this command reads"},
        RefusedCase{"NetCdfOverAFolder",
                    {"export-netcdf", "$", "trajectory"},
                    "trajectory is a folder, not a NetCDF file: it is not replaced"},
        RefusedCase{"NetCdfWithoutItsExtension",
                    {"export-netcdf", "$", "out.txt"},
                    "out.txt: the file name must end in .nc"},
        // The NetCDF file forgotten: the first run's output would have been replaced.
        RefusedCase{"ClimatologyOverARunOutput",
                    {"climatology", "@", "$"},
                    "_packed.xml is a text output of a run (*_packed.xml), not a NetCDF file: it "
                    "is not replaced"},
        RefusedCase{"ClimatologyOverItsJobsFile",
                    {"climatology", "jobs.csv", "@", "--jobs", "jobs.csv"},
                    "jobs.csv is one of the files this command reads"},
        RefusedCase{"MakeModelOverARunOutput",
                    {"make-model", "@"},
                    "_packed.xml is a text output of a run (*_packed.xml), not a model data "
                    "header (ZDX): it is not replaced"},
        // One run counts once in a climatology.
        RefusedCase{"ClimatologyOfOneFileTwice",
                    {"climatology", "mean.nc", "@", "@"},
                    "_packed.xml is given twice: a climatology takes each run once"},
        RefusedCase{"ClimatologyOfOneFileUnderTwoNames",
                    {"climatology", "mean.nc", "@", "%"},
                    "_packed.xml are one file: a climatology takes each run once"},
        RefusedCase{"ClimatologyOfARunsPairAndItsTextOutput",
                    {"climatology", "mean.nc", "$", "@"},
                    "_packed.xml are outputs of the same run, in "},
        RefusedCase{
            "ClimatologyOfTwoIntervalsOfOneRun",
            {"climatology", "mean.nc", "@", "trajectory/p_2018-06-21 6.00.00 AM_packed.xml"},
            "6.00.00 AM_packed.xml are outputs of the same run, in "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliExportNetCdf, NamesTheFileThatIsMissingBesideThePair) {
  ScratchDir dir;
  const RunFolder run(dir, kTwoBlobs, {true, 0});
  // Without the run log beside the pair, export-netcdf must fail and name the missing file.
  fs::remove(dir.file("trajectory/logFile.log"));
  const CliResult failed =
      runCli(dir.root(), {"export-netcdf", run.footprintHeader(), dir.path("out.nc")});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.err.find("logFile.log"), std::string::npos) << failed.err;
  EXPECT_FALSE(fs::exists(dir.path("out.nc")));
}

}  // namespace
}  // namespace drovelin
