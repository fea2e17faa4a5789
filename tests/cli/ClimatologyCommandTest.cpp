/*
 * Drives the climatology command end to end. Each test builds runs in a scratch folder with the
 * batch, run, new and make-model commands, then averages interval outputs into a NetCDF file and
 * checks the exit code, the messages and the written file. The file is read back by the system's
 * Python through xarray or OGR, while the inputs are loaded as tTraOutFile, so expected values are
 * computed here cell by cell. Helpers pick a run folder's first interval file by sorted name, read
 * NetCDF variables into JSON, find a named field of a text output and count source-area polygons
 * per level. Refused inputs must leave no mean file behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliProcess.h"
#include "cli/SmallFlatProject.h"
#include "output/u_tTraOutFile.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::CliResult;

// The first interval's file of a run's folder whose name ends in aEnding.
std::string firstIntervalFile(const fs::path& aFolder, const std::string& aEnding) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(aFolder)) {
    if (entry.path().filename().string().ends_with(aEnding)) files.push_back(entry.path());
  }
  // Directory iteration order is unspecified, so sorting the full paths makes the pick independent
  // of the order the file system lists entries in.
  std::sort(files.begin(), files.end());
  // A missing match is recorded as a failure but the test goes on; the empty string then makes the
  // caller's command fail on its own.
  EXPECT_FALSE(files.empty()) << aEnding << " in " << aFolder;
  return files.empty() ? std::string() : files.front();
}

// The variables of a NetCDF file as xarray reads them: "names" and, for each of aFields, its
// values in the file's order (y, x).
json readNetCdf(const ScratchDir& aDir, const std::string& aFile,
                const std::vector<std::string>& aFields) {
  // Builds the body of a Python list literal: {"a", "b"} gives "'a','b',". The trailing comma is
  // valid Python, and an empty aFields yields an empty list, so only "names" is read.
  std::string fields;
  for (const std::string& field : aFields) fields += "'" + field + "',";
  // The file is passed as sys.argv[1]. tolist keeps xarray's dimension order, so callers index a
  // 2D variable as [j][i] while t2dAr is [i][j].
  const CliResult read = test::runProgram(aDir.root(), "/usr/bin/python3",
                                          {"-c",
                                           "import json, sys, xarray\n"
                                           "data = xarray.open_dataset(sys.argv[1])\n"
                                           "out = {name: data[name].values.tolist() for name in [" +
                                               fields +
                                               "]}\n"
                                               "out['names'] = sorted(data.variables)\n"
                                               "print(json.dumps(out))",
                                           aFile});
  EXPECT_EQ(read.exitCode, 0) << read.err;
  // After a failed read an empty object is returned, so the recorded failure, not a parse
  // exception, reports the problem.
  return read.exitCode == 0 ? json::parse(read.out) : json::object();
}

// Looks up a text-output field by fName in fOutList order. On a miss it records a failure and
// returns a function-static empty array, so the returned reference stays valid for the caller.
const t2dAr& fieldOf(const tTraOutFile& aOutput, const std::string& aName) {
  for (const tOut2D& field : aOutput.fOutList) {
    if (field.fName == aName) return field.fData;
  }
  ADD_FAILURE() << "no field " << aName;
  static const t2dAr none;
  return none;
}

// aNames is a JSON array; each element is compared with the string through nlohmann's json
// equality, so non-string elements never match.
bool holds(const json& aNames, const std::string& aName) {
  return std::find(aNames.begin(), aNames.end(), aName) != aNames.end();
}

// Levels and polygon counts of the source areas of a GeoPackage, as OGR reads them.
json polygonsPerLevel(const ScratchDir& aDir, const std::string& aPackage) {
  // The Counter is keyed by str() of each feature's level field, so the result is a JSON object
  // from level text to polygon count, such as {"80": 2}.
  const CliResult read = test::runProgram(
      aDir.root(), "/usr/bin/python3",
      {"-c",
       "import collections, json, sys\n"
       "from osgeo import ogr\n"
       "package = ogr.Open(sys.argv[1])\n"
       "layer = package.GetLayerByName('source_areas')\n"
       "print(json.dumps(collections.Counter(str(f.GetField('level')) for f in layer)))",
       aPackage});
  EXPECT_EQ(read.exitCode, 0) << read.err;
  return read.exitCode == 0 ? json::parse(read.out) : json::object();
}

// The batch's two runs of other sensors, a 14 to 16 m and an 8 to 12 m box, make no mean.
TEST(CliClimatology, RunsOfOtherDetectorBoxesAreRefusedNamingBoth) {
  ScratchDir dir;
  test::makeBatchOfThree(dir.root());
  // The batch of three is expected to exit with 1; the test needs only the packed outputs of jobs
  // 001_a and 003_b, whose detector boxes differ.
  ASSERT_EQ(test::runCli(dir.root(), {"batch", dir.path("jobs.csv"), "--seed", "5"}).exitCode, 1);
  const std::string first = firstIntervalFile(dir.file("jobs/001_a"), "_packed.xml");
  const std::string second = firstIntervalFile(dir.file("jobs/003_b"), "_packed.xml");
  const CliResult mean =
      test::runCli(dir.root(), {"climatology", dir.path("mean.nc"), first, second});
  EXPECT_EQ(mean.exitCode, 1);
  // The message names the files in the order given and starts with the first one's box, x 14 to 16
  // m.
  EXPECT_NE(mean.err.find(first + " and " + second + " differ in their detector boxes (x 14 to 16"),
            std::string::npos)
      << mean.err;
  EXPECT_FALSE(fs::exists(dir.file("mean.nc")));
}

// Two runs of one project weigh 1 and 3 in their jobs file.
TEST(CliClimatology, TheMeanOfTwoRunsIsTheirWeightedMeanCellByCell) {
  ScratchDir dir;
  test::makeBatchOfThree(dir.root());
  const std::string jobs = dir.path("same.csv");
  // Two jobs of the same project a.tra, with weights 1 and 3, seeds 5 and 6 and CRLF line ends;
  // their outputs are read from same/001_a and same/002_a.
  std::ofstream(jobs) << "project,weight,seed\r\na.tra,1,5\r\na.tra,3,6\r\n";
  ASSERT_EQ(test::runCli(dir.root(), {"batch", jobs}).exitCode, 0);
  const std::string first = firstIntervalFile(dir.file("same/001_a"), "_packed.xml");
  const std::string second = firstIntervalFile(dir.file("same/002_a"), "_packed.xml");

  const CliResult mean =
      test::runCli(dir.root(), {"climatology", dir.path("mean.nc"), first, second, "--jobs", jobs});
  ASSERT_EQ(mean.exitCode, 0) << mean.err;
  EXPECT_NE(mean.out.find("mean.nc: mean of 2 runs, weights 1, 3"), std::string::npos) << mean.out;
  EXPECT_NE(mean.out.find("flux_footprint: total "), std::string::npos) << mean.out;

  // The inputs are loaded as text outputs so the expected mean is computed from the same numbers
  // the command read.
  tTraOutFile a, b;
  a.LoadFromFile(first);
  b.LoadFromFile(second);
  const json written = readNetCdf(dir, dir.path("mean.nc"),
                                  {"flux_footprint", "concentration_footprint", "source_location"});
  const struct {
    const char* field;  // of the text outputs
    const char* variable;
  } kFields[] = {{"flxFootprint", "flux_footprint"},
                 {"conFootprint", "concentration_footprint"},
                 {"srcLocation", "source_location"}};
  // Each pair names a field of the text output and the NetCDF variable that holds its mean.
  for (const auto& [field, variable] : kFields) {
    const t2dAr& inA = fieldOf(a, field);
    const t2dAr& inB = fieldOf(b, field);
    const json& values = written[variable];
    // The NetCDF array's outer dimension is y, so it must hold kGridsJ rows; a transposed write
    // fails here.
    ASSERT_EQ(values.size(), static_cast<std::size_t>(test::kGridsJ)) << variable;
    double total = 0;
    for (int i = 0; i < test::kGridsI; ++i) {
      for (int j = 0; j < test::kGridsJ; ++j) {
        // Weighted 1 and 3 out of 4: with inA 0.2 and inB 0.6 the mean is (0.2 + 1.8) / 4 = 0.5.
        const double expected = (1 * inA[i][j] + 3 * inB[i][j]) / 4;
        // The tolerance is 1e-12 absolute plus 1e-12 relative to the expected value, so small and
        // large cells alike allow only rounding.
        EXPECT_NEAR(values[j][i].get<double>(), expected, 1e-12 * (1 + expected))
            << variable << " column " << i << ", " << j;
        total += expected;
      }
    }
    // A positive total shows the comparison ran over real values, not over two all-zero fields
    // that would match trivially.
    EXPECT_GT(total, 0) << variable;
  }
  // Text outputs hold columns only; the statistics of both footprints come with the mean.
  const json& names = written["names"];
  EXPECT_FALSE(holds(names, "flux_footprint_3d"));
  for (const char* name : {"flux_footprint_source_area", "concentration_footprint_source_area",
                           "flux_footprint_fetch", "source_area_level"}) {
    EXPECT_TRUE(holds(names, name)) << name;
  }

  // The footprint model data pairs of the same intervals add the cells; without the jobs file
  // both runs weigh alike.
  const CliResult pairs =
      test::runCli(dir.root(), {"climatology", dir.path("pairs.nc"),
                                firstIntervalFile(dir.file("same/001_a"), ".ZDX"),
                                firstIntervalFile(dir.file("same/002_a"), ".ZDX")});
  ASSERT_EQ(pairs.exitCode, 0) << pairs.err;
  EXPECT_NE(pairs.out.find("mean of 2 runs, weights 1, 1"), std::string::npos) << pairs.out;
  EXPECT_TRUE(holds(readNetCdf(dir, dir.path("pairs.nc"), {})["names"], "flux_footprint_3d"));

  // The mean file serves as a text output does: its source areas are those of the field
  // averaged by hand, in the summary and as polygons.
  tTraOutFile byHand = a;
  // byHand starts as a copy of a, so its grid, detector and field names match. Each field becomes
  // (a + 3b) / 4, the same weighted mean the command wrote.
  for (tOut2D& field : byHand.fOutList) {
    const t2dAr& inB = fieldOf(b, field.fName);
    for (int i = 0; i < test::kGridsI; ++i) {
      for (int j = 0; j < test::kGridsJ; ++j) {
        field.fData[i][j] = (field.fData[i][j] + 3 * inB[i][j]) / 4;
      }
    }
  }
  byHand.SaveToFile(dir.path("hand_packed.xml"));
  const CliResult meanSummary =
      test::runCli(dir.root(), {"summary", dir.path("mean.nc"), "--json"});
  const CliResult handSummary =
      test::runCli(dir.root(), {"summary", dir.path("hand_packed.xml"), "--json"});
  ASSERT_EQ(meanSummary.exitCode, 0) << meanSummary.err;
  ASSERT_EQ(handSummary.exitCode, 0) << handSummary.err;
  // Source areas are compared level by level: cell counts exactly, areas to 1e-9.
  const json meanAreas = json::parse(meanSummary.out)["source_areas"];
  const json handAreas = json::parse(handSummary.out)["source_areas"];
  ASSERT_EQ(meanAreas.size(), handAreas.size());
  for (std::size_t n = 0; n < meanAreas.size(); ++n) {
    EXPECT_EQ(meanAreas[n]["cells"], handAreas[n]["cells"]) << n;
    const json& area = meanAreas[n]["area_m2"];
    // A level without an area on one side must have none on the other. get<double> on null would
    // throw, so this case is settled on its own.
    if (area.is_null() || handAreas[n]["area_m2"].is_null()) {
      EXPECT_EQ(area, handAreas[n]["area_m2"]) << n;
      continue;
    }
    EXPECT_NEAR(area.get<double>(), handAreas[n]["area_m2"].get<double>(), 1e-9) << n;
  }
  ASSERT_EQ(
      test::runCli(dir.root(), {"export-gis", dir.path("mean.nc"), dir.path("mean")}).exitCode, 0);
  ASSERT_EQ(test::runCli(dir.root(), {"export-gis", dir.path("hand_packed.xml"), dir.path("hand")})
                .exitCode,
            0);
  const json polygons = polygonsPerLevel(dir, dir.path("mean/source_areas.gpkg"));
  // Nine levels, each with a polygon count, and the same counts for the file averaged by hand.
  EXPECT_EQ(polygons.size(), 9u) << polygons;
  EXPECT_EQ(polygons, polygonsPerLevel(dir, dir.path("hand/source_areas.gpkg")));

  // xarray decodes its time: the interval the runs cover.
  const CliResult time =
      test::runProgram(dir.root(), "/usr/bin/python3",
                       {"-c",
                        "import sys, xarray\n"
                        "data = xarray.open_dataset(sys.argv[1])\n"
                        "assert data['time'].dtype.kind == 'M', data['time']\n"
                        "assert data['member_weight'].values.tolist() == [1.0, 3.0]\n",
                        dir.path("mean.nc")});
  EXPECT_EQ(time.exitCode, 0) << time.err;
}

TEST(CliClimatology, RunsOnDifferentGridsAreRefusedByName) {
  ScratchDir dir;
  // A small project run with seed 1 writes its outputs to small/model/trajectory.
  ASSERT_EQ(test::makeProject(dir.file("small"), test::kSmallRun).exitCode, 0);
  ASSERT_EQ(test::runCli(dir.root(), {"run", dir.path("small/proj.tra"), "--seed", "1"}).exitCode,
            0);
  // The same project on a model with two more columns.
  const std::string wide = dir.path("wide/model/atm/Flat.ZDX");
  // A flat model of 12 x 8 x 5 cells, made for the second project.
  ASSERT_EQ(test::runCli(dir.root(), {"make-model", wide, "--preset", "flat", "--nx", "12", "--ny",
                                      "8", "--nz", "5"})
                .exitCode,
            0);
  // The new command builds the wide project from that model. The same run settings are appended
  // after the output option.
  std::vector<std::string> project = {"new", wide, "-o", dir.path("wide/proj")};
  project.insert(project.end(), test::kSmallRun.begin(), test::kSmallRun.end());
  ASSERT_EQ(test::runCli(dir.root(), project).exitCode, 0);
  ASSERT_EQ(test::runCli(dir.root(), {"run", dir.path("wide/proj.tra"), "--seed", "1"}).exitCode,
            0);

  const std::string small = firstIntervalFile(dir.file("small/model/trajectory"), "_packed.xml");
  const std::string wider = firstIntervalFile(dir.file("wide/model/trajectory"), "_packed.xml");
  const CliResult mean =
      test::runCli(dir.root(), {"climatology", dir.path("mean.nc"), small, wider});
  EXPECT_EQ(mean.exitCode, 1);
  EXPECT_NE(mean.err.find("the runs lie on different grids: " + small + " has 10 x 8 x 5 cells, " +
                          wider + " has 12 x 8 x 5 cells"),
            std::string::npos)
      << mean.err;
  EXPECT_FALSE(fs::exists(dir.file("mean.nc")));
}

}  // namespace
}  // namespace drovelin
