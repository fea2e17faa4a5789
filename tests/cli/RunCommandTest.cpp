/*
 * Tests the command-line "run" subcommand end to end: each test starts the program, then checks
 * its exit code, its standard output and error, and the files it leaves in the output folder. The
 * CliRun suite builds two copies of one small project once and runs both with seed 7, one copy on
 * two threads and one on one thread. Most tests only read those two shared results and the "two"
 * copy's outputs. The parameterised RunFailures cases and the standalone tests each work in their
 * own scratch folder. They cover refused runs, the estimator and particle-count options, stopping
 * with Ctrl-C, and how a run treats an output folder that holds an earlier run's files or is
 * locked by another run.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "cli/CliProcess.h"
#include "cli/SmallFlatProject.h"
#include "modeldata/u_ZDXFile.h"
#include "output/u_tTraOutFile.h"
#include "project/u_tTRAFile.h"
#include "run/tOutputFolderLock.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using test::runCli;
using test::splitLines;
using Lines = std::vector<std::string>;

using test::kGridsI;
using test::kGridsJ;
using test::kGridsK;
using test::kParticles;
using test::kSmallRun;
using test::makeProject;

// Nineteen semicolon-separated column names. particleLists() reads column 10 as w_TakeOff and
// column 12 as DetecDivTakeOff by these positions, counting from ParticleNr at 0.
const char* const kListHeader =
    "ParticleNr;OriginI;OriginJ;OriginK;OriginX;OriginY;OriginZ;TravelDistance[m];"
    "TimeElapsed[s];MeanVelocity[m/s];w_TakeOff;w_Detector;DetecDivTakeOff;TargetI;TargetJ;"
    "TargetK;TargetX;TargetY;TargetZ";

// The demo model's header holds 23.06.2015 14:00:00 and the project "Drovelin demo". The first
// names use the neutral "C" date forms; writing the first footprint output switches the process
// to the US English forms for the rest of the run, as the desktop program does.
const std::set<std::string> kOutputNames = {
    "ParticleList_2015-06-23 14.00.00_Drovelin demo.csv",
    "VirtPart_Drovelin demo_2015-06-23 13.59.55.ZDX",
    "VirtPart_Drovelin demo_2015-06-23 13.59.55.ZDT",
    "VirtPart_Drovelin demo_2015-06-23 13.59.55.nc",
    "Drovelin demo_2015-06-23 1.59.55 PM_packed.xml",
    "ParticleList_2015-06-23 1.59.55 PM_Drovelin demo.csv",
    "VirtPart_Drovelin demo_2015-06-23 1.59.50 PM.ZDX",
    "VirtPart_Drovelin demo_2015-06-23 1.59.50 PM.ZDT",
    "VirtPart_Drovelin demo_2015-06-23 1.59.50 PM.nc",
    "Drovelin demo_2015-06-23 1.59.50 PM_packed.xml",
    "logFile.log",
};
// The last interval's footprint files share this base name; tests append ".ZDX", ".ZDT" or ".nc".
const char* const kLastFootprint = "VirtPart_Drovelin demo_2015-06-23 1.59.50 PM";
// The last interval's text output, which is what lastTextOutput() loads.
const char* const kLastTextOutput = "Drovelin demo_2015-06-23 1.59.50 PM_packed.xml";

// Reads the whole file in binary mode, so line endings come back unchanged for byte-for-byte
// comparisons; a file that cannot be opened gives an empty string.
std::string readFile(const fs::path& aPath) {
  std::ifstream file(aPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Splits on every ';' and keeps empty fields, so n separators always give n + 1 fields: "a;;b"
// gives {"a", "", "b"} and "" gives {""}. The 18 separators of a list record therefore give the 19
// columns.
std::vector<std::string> fields(const std::string& aLine) {
  std::vector<std::string> result;
  std::size_t start = 0;
  for (std::size_t end; (end = aLine.find(';', start)) != std::string::npos; start = end + 1) {
    result.push_back(aLine.substr(start, end - start));
  }
  // The text after the last separator, or the whole line when there is none.
  result.push_back(aLine.substr(start));
  return result;
}

// Shared fixture: the project folder and both runs' results live in static members and are filled
// once for the suite, so every test sees the same two runs and none of them may change those
// folders.
class CliRun : public testing::Test {
 protected:
  // The process id in the folder name keeps test processes that run at the same time apart.
  // remove_all clears what an earlier process with the same id left. Both copies come from the
  // same options and use seed 7, so the one- and two-thread results can differ only through the
  // thread count.
  static void SetUpTestSuite() {
    root = fs::temp_directory_path() / ("drovelin_cli_run_" + std::to_string(getpid()));
    fs::remove_all(root);
    for (const char* copy : {"two", "one"}) {
      const CliResult project = makeProject(root / copy, kSmallRun);
      // EXPECT rather than ASSERT: a failed project build is recorded, and the runs below are
      // still attempted so each test reports its own failure.
      EXPECT_EQ(project.exitCode, 0) << project.err;
    }
    twoThreads =
        runCli(root, {"run", (root / "two/proj.tra").string(), "--seed", "7", "--threads", "2"});
    oneThread =
        runCli(root, {"run", (root / "one/proj.tra").string(), "--seed", "7", "--threads", "1"});
  }
  // Removes both project copies and all their outputs after the last test of the suite.
  static void TearDownTestSuite() { fs::remove_all(root); }

  // Defaults to the two-thread copy, the one most tests check.
  static fs::path outputs(const char* aCopy = "two") { return root / aCopy / "model/trajectory"; }

  // Totals over every particle list of the output folder, across all intervals.
  struct ParticleLists {
    std::int64_t records = 0;
    double fluxSum = 0;           // the sum of |DetecDivTakeOff|
    double concentrationSum = 0;  // the sum of 1 / |w_TakeOff|
  };
  // Adds up the records of every particle list in the two-thread run's folder after checking each
  // header. fluxSum takes column 12 and concentrationSum takes 1 / |column 10|, so a record with
  // w_TakeOff of zero would make the concentration sum infinite.
  static ParticleLists particleLists() {
    ParticleLists lists;
    for (const auto& entry : fs::directory_iterator(outputs())) {
      // rfind with position 0 only looks at the start of the name, so this is a prefix test.
      if (entry.path().filename().string().rfind("ParticleList_", 0) != 0) continue;
      const Lines lines = splitLines(readFile(entry.path()));
      EXPECT_EQ(lines.at(0), kListHeader) << entry.path();
      // Starts at 1 to skip the header checked above.
      for (std::size_t n = 1; n < lines.size(); ++n) {
        const std::vector<std::string> columns = fields(lines[n]);
        EXPECT_EQ(columns.size(), 19u) << lines[n];
        ++lists.records;
        // std::stod throws on a field that is not a number, and the calling test then fails with
        // that exception.
        lists.fluxSum += std::fabs(std::stod(columns.at(12)));
        lists.concentrationSum += 1.0 / std::fabs(std::stod(columns.at(10)));
      }
    }
    return lists;
  }

  // Sums every value of the first 2D field with this name over all its columns. An absent name
  // records a failure and returns 0, so the caller goes on with its other checks.
  static double fieldTotal(const tTraOutFile& aOutput, const std::string& aName) {
    for (const tOut2D& field : aOutput.fOutList) {
      if (field.fName != aName) continue;
      double total = 0;
      for (const auto& column : field.fData) {
        for (double value : column) total += value;
      }
      return total;
    }
    ADD_FAILURE() << "no field " << aName;
    return 0;
  }

  // Loads the last interval's packed XML output of the given copy through the program's own
  // reader.
  static tTraOutFile lastTextOutput(const char* aCopy = "two") {
    tTraOutFile output;
    output.LoadFromFile((outputs(aCopy) / kLastTextOutput).string());
    return output;
  }

  // "Total amount of particles through emitter: N" of the run's own summary.
  static std::int64_t arrivalsReported(const CliResult& aRun) {
    std::smatch match;
    // Newlines on both sides make the pattern match only a whole line. The static regex is
    // compiled once for all calls.
    static const std::regex pattern("\nTotal amount of particles through emitter: (\\d+)\n");
    EXPECT_TRUE(std::regex_search(aRun.out, match, pattern)) << aRun.out;
    // -1 when the line is missing; it can never equal a real count, so comparisons with it fail as
    // well.
    return match.empty() ? -1 : std::stoll(match[1]);
  }

  // Inline static members, defined in the class, shared by every test of the suite and set only in
  // SetUpTestSuite.
  static inline fs::path root;
  static inline CliResult twoThreads;
  static inline CliResult oneThread;
};

TEST_F(CliRun, WritesEveryOutputOfBothIntervals) {
  // Without a successful run the folder may be missing, and directory_iterator would throw.
  ASSERT_EQ(twoThreads.exitCode, 0) << twoThreads.err;
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(outputs())) {
    names.insert(entry.path().filename().string());
  }
  // Set equality fails on a missing file and on any extra file alike; the order of the files does
  // not matter.
  EXPECT_EQ(names, kOutputNames);
}

// The NetCDF file of an interval, read as footprint users read it, with xarray: the grid, the
// units, the text output's total and what the run was.
TEST_F(CliRun, EveryIntervalsNetCdfFileDescribesTheRunAndMatchesItsTextOutput) {
  // Passed to the script as one JSON string. With 2 m cells, cell i has its centre at 2i + 1: x
  // runs 1, 3, …, 19 over 10 cells, the first centre is 391000 + 1, and each cell's area is 2 × 2
  // = 4.
  const nlohmann::json expected = {
      {"sizes", {{"x", kGridsI}, {"y", kGridsJ}, {"z", kGridsK}}},
      {"x", {1, 3, 5, 7, 9, 11, 13, 15, 17, 19}},
      {"y", {1, 3, 5, 7, 9, 11, 13, 15}},
      {"z", {1, 3, 5, 7, 9}},
      {"cell_area", 4},
      {"attributes",
       {{"particles_released", kParticles},
        {"output_interval_s", 5},
        {"random_seed", 7},
        {"model_file", (root / "two/model/atm/Flat.ZDX").string()}}},
      // The demo models lie in UTM zone 33 north, their corner at 391000, 5820000.
      {"epsg", 32633},
      {"first_centre", {391001, 5820001}},
      // The last interval: the flow at 13:59:55 traced back to 13:59:50.
      {"time", "2015-06-23T13:59:55"},
      {"time_bounds", {"2015-06-23T13:59:50", "2015-06-23T13:59:55"}}};
  // The script reads the NetCDF file and the text output and compares them with the JSON. Exit
  // code 0 means every check passed; its output is printed on failure.
  const test::CliResult check =
      test::runProgram(root, "/usr/bin/python3",
                       {(fs::path(DROVELIN_TESTS_SOURCE_DIR) / "cli" / "netcdf_check.py").string(),
                        (outputs() / (std::string(kLastFootprint) + ".nc")).string(),
                        (outputs() / kLastTextOutput).string(), expected.dump()});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

TEST_F(CliRun, FootprintPairHasItsHeaderAndSixteenVariables) {
  const fs::path base = outputs() / kLastFootprint;
  TZDXFile header;
  // ReadFile returns 0 when the header was read.
  ASSERT_EQ(header.ReadFile(base.string() + ".ZDX"), 0);
  EXPECT_EQ(header.filetype, 2);
  EXPECT_EQ(header.fileContent, fcRadiation);
  EXPECT_EQ(header.SpatialDimensions, 3);
  EXPECT_EQ(header.DataPerVariable, 1);
  EXPECT_EQ(header.Title, "Virtual Particles");
  EXPECT_EQ(header.projectname, "Drovelin demo");
  // Written, never read back.
  EXPECT_NE(readFile(base.string() + ".ZDX").find("<licenseholder> WVB </licenseholder>"),
            std::string::npos);
  EXPECT_EQ(header.simdate, "2015-06-23");
  EXPECT_EQ(header.simtime, "1:59:50 PM");
  EXPECT_EQ(header.Sunposition, -999.0f);
  EXPECT_EQ(header.GridsI, kGridsI);
  EXPECT_EQ(header.GridsJ, kGridsJ);
  EXPECT_EQ(header.GridsK, kGridsK);
  // Every one of the kGridsI columns along x is 2 m wide.
  EXPECT_EQ(header.sizedx, std::vector<float>(kGridsI, 2.0f));
  EXPECT_EQ(header.numberVars, 16);
  EXPECT_EQ(header.nameVars.size(), 16u);
  // The data file holds exactly the 16 variables as floats over every cell: with 4-byte floats, 16
  // × 10 × 8 × 5 × 4 = 25600 bytes.
  EXPECT_EQ(fs::file_size(base.string() + ".ZDT"),
            std::uintmax_t{16} * kGridsI * kGridsJ * kGridsK * sizeof(float));
}

TEST_F(CliRun, TextOutputHasTheDocumentStructure) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_file((outputs() / kLastTextOutput).c_str()));
  const pugi::xml_node root = document.document_element();
  EXPECT_STREQ(root.name(), "XML");
  Lines sections;
  for (const pugi::xml_node& node : root.children()) sections.push_back(node.name());
  // Compared as a vector, so the order of the sections is checked as well as their names.
  EXPECT_EQ(sections,
            (Lines{"header", "metaData", "modelGeometry", "detectorInfo", "data_1d", "data_2d"}));
  EXPECT_STREQ(root.child("header").child_value("fileType"), "Drovelin TextOut");
  EXPECT_STREQ(root.child("metaData").child_value("project"), "Drovelin demo");
  EXPECT_STREQ(root.child("modelGeometry").child_value("gridsI"), "10");
  // Matches the "Detector zMax: 5" that the run log records.
  EXPECT_STREQ(root.child("detectorInfo").child_value("zMax"), "5");
  Lines fieldNames;
  for (const pugi::xml_node& field : root.child("data_2d").children()) {
    fieldNames.push_back(field.name());
    // Each 2D field holds one "data" element per horizontal cell: 10 × 8 = 80.
    EXPECT_EQ(std::distance(field.children("data").begin(), field.children("data").end()),
              kGridsI * kGridsJ);
  }
  EXPECT_EQ(fieldNames, (Lines{"avgVaporFlx", "srcLocation", "flxFootprint", "conFootprint"}));
}

TEST_F(CliRun, RunLogRecordsSettingsIntervalsAndTotals) {
  const Lines log = splitLines(readFile(outputs() / "logFile.log"));
  const std::string stars(54, '*');
  // 15 lines: six of settings, the table heading, one line per interval (two here), then the
  // star-framed block of five lines.
  ASSERT_EQ(log.size(), 15u);
  // log[4] and log[5] are compared with themselves, since the model path and seed vary; the checks
  // below test their form. The intervals come latest first: 1:59:55 PM before 1:59:50 PM.
  EXPECT_EQ(Lines(log.begin(), log.begin() + 9),
            (Lines{"Detector xMin: 14 Detector xMax: 16 Detector yMin: 6 Detector yMax: 10 "
                   "Detector zMin: 3 Detector zMax: 5",
                   "Particles traced: 4000", "Output interval [s]: 5",
                   "Simulation duration [s]: 10", log[4], log[5], "Date;Time;TotalParticles",
                   "2015-06-23;1:59:55 PM;4000", "2015-06-23;1:59:50 PM;4000"}));
  // What was traced, for files made from the outputs later.
  EXPECT_TRUE(log[4].starts_with("Model data: ") && log[4].ends_with(".ZDX")) << log[4];
  EXPECT_TRUE(std::regex_match(log[5], std::regex("Random seed: \\d+"))) << log[5];
  EXPECT_EQ(log[9], stars);
  EXPECT_EQ(log[10], "Simulation finished!");
  // The run must finish in under a minute, since hours and minutes must both read 0.
  EXPECT_TRUE(std::regex_match(
      log[11], std::regex("0 hour\\(s\\), 0 minute\\(s\\), \\d+ second\\(s\\) elapsed since start "
                          "of the simulation")))
      << log[11];
  EXPECT_EQ(log[12], "Total amount of particles through emitter: " +
                         std::to_string(arrivalsReported(twoThreads)));
  EXPECT_EQ(log[13], "Total amount of particles simulated: 4000");
  EXPECT_EQ(log[14], stars);
}

// Ties the three counts together. The records of all particle lists must equal the arrivals in the
// standard-output summary and the total of the srcLocation field.
TEST_F(CliRun, SourceLocationsParticleListsAndReportedArrivalsAgree) {
  const ParticleLists lists = particleLists();
  const tTraOutFile output = lastTextOutput();
  EXPECT_GT(lists.records, 0);
  // Strictly below the 4000 released, so the check cannot pass merely because every particle
  // counts.
  EXPECT_LT(lists.records, kParticles);  // some leave the model: not a trivial run
  EXPECT_EQ(lists.records, arrivalsReported(twoThreads));
  EXPECT_EQ(fieldTotal(output, "srcLocation"), static_cast<double>(lists.records));
}

// Each footprint total is 2 / particles released times the matching sum. For example, 4000
// particles and a flux sum of 10 give 2 / 4000 × 10 = 0.005. The tolerance is relative, one part
// in 10^9 of the expected value.
TEST_F(CliRun, FootprintsAreTwoOverTheReleasedParticlesTimesTheSums) {
  const ParticleLists lists = particleLists();
  const tTraOutFile output = lastTextOutput();
  const double flux = 2.0 / kParticles * lists.fluxSum;
  const double concentration = 2.0 / kParticles * lists.concentrationSum;
  EXPECT_NEAR(fieldTotal(output, "flxFootprint"), flux, 1e-9 * flux);
  EXPECT_NEAR(fieldTotal(output, "conFootprint"), concentration, 1e-9 * concentration);
}

TEST_F(CliRun, MessagesOnStandardOutputEndWithTheFilesWrittenStatisticsLastOnStandardError) {
  const Lines out = splitLines(twoThreads.out);
  ASSERT_GT(out.size(), 10u);
  EXPECT_EQ(out[0], std::string(54, '*'));
  EXPECT_EQ(out[1].rfind("Simulation started: ", 0), 0u);
  // The summary, the figures of the last interval's footprint and how far to trust them, then
  // where the outputs went and every file written, each once.
  const auto finished = std::find_if(out.begin(), out.end(), [](const std::string& aLine) {
    return aLine.rfind("Simulation finished: ", 0) == 0;
  });
  // Makes sure lines finished + 4 and finished + 5 exist before they are read.
  ASSERT_LT(finished + 5, out.end()) << twoThreads.out;
  EXPECT_EQ(*(finished + 4), std::string(54, '*'));
  EXPECT_EQ((finished + 5)->rfind("Flux footprint of the last interval: total ", 0), 0u);
  const auto folder = std::find(out.begin(), out.end(), "Output folder: " + outputs().string());
  ASSERT_NE(folder, out.end()) << twoThreads.out;
  EXPECT_GT(folder, finished + 5);
  ASSERT_NE(folder + 1, out.end());
  // The count must equal the 11 expected names, so a file listed twice would break either this
  // count or the size check below.
  EXPECT_EQ(*(folder + 1), "Files written: " + std::to_string(kOutputNames.size()));
  std::set<std::string> listed;
  // Each line after the count names one file with a two-space indent, and the rest of the line is
  // the name.
  for (auto line = folder + 2; line != out.end(); ++line) {
    EXPECT_EQ(line->substr(0, 2), "  ");
    listed.insert(line->substr(2));
  }
  EXPECT_EQ(listed, kOutputNames);
  // Nothing may follow the file list: the output ends exactly 2 + 11 lines after the folder line.
  EXPECT_EQ(out.size(), static_cast<std::size_t>(folder - out.begin()) + 2 + kOutputNames.size());

  const Lines err = splitLines(twoThreads.err);
  ASSERT_FALSE(err.empty());
  // The last error line must report at least one sub-step (the leading digit is 1 to 9), tracing
  // time with three decimals, and nanoseconds with one decimal for the two threads used.
  EXPECT_TRUE(std::regex_match(err.back(),
                               std::regex("run statistics: 4000 particles released, [1-9]\\d* "
                                          "sub-steps, tracing \\d+\\.\\d{3} s, \\d+\\.\\d ns per "
                                          "sub-step per thread \\(2 threads\\)")))
      << err.back();
}

// With the same seed, one and two threads must give identical results: the same arrivals, exactly
// equal field data and byte-identical data files. Fields are paired by their position in fOutList.
TEST_F(CliRun, OneAndTwoThreadsWriteTheSameFootprints) {
  ASSERT_EQ(oneThread.exitCode, 0) << oneThread.err;
  EXPECT_EQ(arrivalsReported(oneThread), arrivalsReported(twoThreads));
  const tTraOutFile one = lastTextOutput("one");
  const tTraOutFile two = lastTextOutput("two");
  ASSERT_EQ(one.fOutList.size(), two.fOutList.size());
  for (std::size_t f = 0; f < one.fOutList.size(); ++f) {
    EXPECT_EQ(one.fOutList[f].fData, two.fOutList[f].fData) << one.fOutList[f].fName;
  }
  const std::string zdt = std::string(kLastFootprint) + ".ZDT";
  // EXPECT_TRUE on == keeps a failure report from printing both binary contents.
  EXPECT_TRUE(readFile(outputs("one") / zdt) == readFile(outputs("two") / zdt));
}

// One refused run: its name becomes the test's name, and each onStandardError string must appear
// somewhere in standard error.
struct RunFailureCase {
  const char* name;
  // Prepares the scratch folder and gives the project to run.
  std::function<std::string(const fs::path&)> prepare;
  std::vector<std::string> onStandardError;
};

// Test names in listings show the case's name instead of its bytes.
void PrintTo(const RunFailureCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

// Parameterised over the RunFailureCase values given at INSTANTIATE_TEST_SUITE_P below.
class RunFailures : public testing::TestWithParam<RunFailureCase> {};

// Every case runs in its own scratch folder and must exit with exactly 1.
TEST_P(RunFailures, ExitNonZeroWithAClearMessageAndWriteNothing) {
  ScratchDir dir;
  const RunFailureCase& c = GetParam();
  const std::string project = c.prepare(dir.root());
  const CliResult run = runCli(dir.root(), {"run", project});
  EXPECT_EQ(run.exitCode, 1);
  for (const std::string& text : c.onStandardError) {
    EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
  }
  // Standard output keeps the run's messages; the news of failure all goes to standard error.
  EXPECT_EQ(run.out.find("** "), std::string::npos) << run.out;
  // No trajectory folder may exist, so each refusal must come before the output folder is made.
  EXPECT_FALSE(fs::exists(dir.root() / "model/trajectory"));
}

// Builds a project with the given options and returns the path of its proj.tra. A failed build is
// recorded but the path is still returned.
std::string projectWith(const fs::path& aFolder, std::vector<std::string> aOptions) {
  const CliResult made = makeProject(aFolder, aOptions);
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return (aFolder / "proj.tra").string();
}

// A project of 100 particles changed by hand after it was written, as a project file from
// anywhere may be.
std::string editedProject(const fs::path& aFolder, void (*aEdit)(tTRAFile&)) {
  // Loads the project written here, applies the callback and saves it over the same file, so the
  // run reads values set through tTRAFile rather than through the command line's options.
  const std::string file = projectWith(aFolder, {"--particles", "100"});
  tTRAFile project;
  project.LoadFromFile(file);
  aEdit(project);
  project.SaveToFile(file);
  return file;
}

// The name generator uses each case's name, so names must stay unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    CliRun, RunFailures,
    testing::Values(
        RunFailureCase{"MissingProject",
                       [](const fs::path& aFolder) { return (aFolder / "none.tra").string(); },
                       {"none.tra", "no such file"}},
        RunFailureCase{"NotAProjectName",
                       [](const fs::path& aFolder) { return (aFolder / "proj.txt").string(); },
                       {"proj.txt", ".tra"}},
        RunFailureCase{"ModelGone",
                       [](const fs::path& aFolder) {
                         // The project is made while the model still exists; removing the model
                         // afterwards leaves a project that names a missing file.
                         const std::string project = projectWith(aFolder, {});
                         fs::remove(aFolder / "model/atm/Flat.ZDX");
                         return project;
                       },
                       {"Flat.ZDX", "does not exist"}},
        // The run itself refuses, so the error block tells what happened.
        RunFailureCase{"ZeroInterval",
                       [](const fs::path& aFolder) {
                         // The expected text includes the statistics line: it still appears, with
                         // 0 particles released, when the run refuses.
                         return editedProject(aFolder, [](tTRAFile& p) { p.setOutputInterval(0); });
                       },
                       {"** Thread raised exception in : [invalid_argument] The output interval "
                        "must be at least 1 s; 0 s cannot divide a run  **",
                        "run statistics: 0 particles released"}},
        RunFailureCase{"InvertedBox",
                       [](const fs::path& aFolder) {
                         return editedProject(aFolder, [](tTRAFile& p) {
                           // The first two values make the box inverted along x; the message
                           // quotes them as a 63 m minimum above a 61 m maximum.
                           p.setDetectorValues(63, 61, 33, 35, 2, 4);
                         });
                       },
                       {"** Thread raised exception in : [invalid_argument] The detector box is "
                        "inverted along x: its minimum 63 m lies above its maximum 61 m  **"}},
        RunFailureCase{"SubStepTooCoarse",
                       [](const fs::path& aFolder) {
                         // 0.5 lies outside the 0.001 to 0.1 range named in the expected message.
                         return editedProject(aFolder, [](tTRAFile& p) {
                           p.setEstimator("reflecting");
                           p.setSubStepFraction(0.5);
                         });
                       },
                       {"The reflecting estimator's sub-step must lie between 0.001 and 0.1 of "
                        "the Lagrangian time scale (0.5 requested)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// "sub-steps" of the run statistics line.
std::int64_t subStepsReported(const CliResult& aRun) {
  std::smatch match;
  static const std::regex pattern(" released, (\\d+) sub-steps,");
  EXPECT_TRUE(std::regex_search(aRun.err, match, pattern)) << aRun.err;
  return match.empty() ? -1 : std::stoll(match[1]);
}

// The reflecting estimator's settings come from the project unless a run's options override
// them, and the run log names those the run used; a sub-step a quarter as long takes several
// times the sub-steps.
TEST(CliReflectingRun, TakesItsSettingsFromTheProjectOrTheCommandLineAndNamesThem) {
  ScratchDir dir;
  std::vector<std::string> options = test::smallRunWith("reflecting");
  options.insert(options.end(), {"--age-limit", "60", "--sub-step-fraction", "0.005"});
  const std::string project = projectWith(dir.root(), options);
  // Both runs use seed 3. The coarse run writes to its own folder, since a second run into the
  // first one's folder would be refused.
  const CliResult fine = runCli(dir.root(), {"run", project, "--seed", "3"});
  const CliResult coarse =
      runCli(dir.root(), {"run", project, "--seed", "3", "--sub-step-fraction", "0.02",
                          "--output-dir", (dir.root() / "coarse").string()});
  ASSERT_EQ(fine.exitCode, 0) << fine.err;
  ASSERT_EQ(coarse.exitCode, 0) << coarse.err;

  const std::string estimatorLine =
      "Estimator: reflecting; age limit of a particle [s]: 60; "
      "sub-step [fraction of the Lagrangian time scale]: ";
  const Lines fineLog = splitLines(readFile(dir.root() / "model/trajectory/logFile.log"));
  const Lines coarseLog = splitLines(readFile(dir.root() / "coarse/logFile.log"));
  EXPECT_NE(std::find(fineLog.begin(), fineLog.end(), estimatorLine + "0.005"), fineLog.end());
  EXPECT_NE(std::find(coarseLog.begin(), coarseLog.end(), estimatorLine + "0.02"), coarseLog.end());
  // 0.02 is four times 0.005. The fine run must take more than twice the coarse run's sub-steps:
  // for example, 1000 coarse sub-steps require more than 2000 fine ones.
  EXPECT_GT(subStepsReported(fine), 2 * subStepsReported(coarse));
}

// A run may trace another number of particles than the project's, without editing it.
TEST(CliRunParticles, TheOptionOverridesTheProjectsCount) {
  ScratchDir dir;
  const std::string project = projectWith(dir.root(), kSmallRun);
  const CliResult run = runCli(dir.root(), {"run", project, "--seed", "3", "--particles", "50"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Lines log = splitLines(readFile(dir.root() / "model/trajectory/logFile.log"));
  EXPECT_EQ(log.at(1), "Particles traced: 50");
  // Only the message is checked; a count of 0 is refused while the options are read.
  const CliResult none = runCli(dir.root(), {"run", project, "--particles", "0"});
  EXPECT_NE(none.err.find("--particles: 0 is out of range"), std::string::npos) << none.err;
}

TEST(CliRunStop, CtrlCEndsTheRunBetweenPassesWithCompleteOutputs) {
  ScratchDir dir;
  // Many short intervals: the stop comes long before the last.
  const std::string project = projectWith(
      dir.root(),
      {"--estimator", "specified", "--particles", "2000", "--interval", "1", "--duration", "2000"});
  test::CliProcess process(dir.root(), {"run", project, "--seed", "3"});
  // Waiting for the second pass to begin ensures at least one interval is under way before the
  // interrupt.
  ASSERT_TRUE(process.waitForLineStartingWith("Calculating output 2 of 2000..."));
  process.interrupt();
  const CliResult run = process.finish();

  // 130 is the usual 128 + 2 for an end by SIGINT.
  EXPECT_EQ(run.exitCode, 130) << run.err;
  EXPECT_NE(run.out.find("Simulation stopped by the user!"), std::string::npos);
  const Lines log = splitLines(readFile(dir.root() / "model/trajectory/logFile.log"));
  ASSERT_GE(log.size(), 12u);
  EXPECT_EQ(log[log.size() - 5], "Simulation stopped by the user!");
  // Eight lines come before the interval lines: seven of settings and heading plus the star line,
  // with five lines after them. A normal 15-line log gives 15 − 5 − 8 = 2 intervals.
  const auto intervalLines = static_cast<std::size_t>(log.size() - 5 - 8);
  EXPECT_LT(intervalLines, 2000u);

  // Every interval the log counts left its outputs, whole, and nothing else is there.
  std::size_t textOutputs = 0;
  for (const auto& entry : fs::directory_iterator(dir.root() / "model/trajectory")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with("_packed.xml")) {
      ++textOutputs;
      tTraOutFile output;
      EXPECT_NO_THROW(output.LoadFromFile(entry.path().string())) << name;
    } else {
      EXPECT_TRUE(name.starts_with("VirtPart_") || name.starts_with("ParticleList_") ||
                  name == "logFile.log")
          << name;
    }
  }
  // Each interval the log counts left exactly one text output, and each loads without throwing.
  EXPECT_EQ(textOutputs, intervalLines);
  // Even a stopped run ends standard error with its statistics, counting all 2000 particles
  // released.
  EXPECT_EQ(splitLines(run.err).back().rfind("run statistics: 2000 particles released", 0), 0u)
      << run.err;
}

// The records of the particle lists in a folder.
std::int64_t particleListRecords(const fs::path& aFolder) {
  std::int64_t records = 0;
  for (const auto& entry : fs::directory_iterator(aFolder)) {
    if (!entry.path().filename().string().starts_with("ParticleList_")) continue;
    records += static_cast<std::int64_t>(splitLines(readFile(entry.path())).size()) - 1;
  }
  return records;
}

std::set<std::string> fileNames(const fs::path& aFolder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(aFolder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Runs never mix: a second run into a folder holding a first one's outputs is refused, naming
// them, and leaves them as they are; it may write elsewhere, or replace them when asked to, and
// then the particle lists hold its own arrivals alone.
TEST_F(CliRun, ASecondRunIntoTheSameFolderIsRefusedUnlessItWritesElsewhereOrMayReplace) {
  // Works in its own scratch folder, so the suite's shared runs stay untouched.
  ScratchDir dir;
  const std::string project = projectWith(dir.root(), kSmallRun);
  const fs::path folder = dir.root() / "model/trajectory";
  ASSERT_EQ(runCli(dir.root(), {"run", project, "--seed", "7"}).exitCode, 0);
  const std::string firstLog = readFile(folder / "logFile.log");

  const CliResult refused = runCli(dir.root(), {"run", project, "--seed", "8"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, "");
  // The refusal names the 11 files and starts its list with the first name in kOutputNames' sorted
  // order, followed by ", ".
  EXPECT_NE(refused.err.find("the output folder " + folder.string() + " holds " +
                             std::to_string(kOutputNames.size()) +
                             " file(s) of an earlier run that this run would replace: " +
                             *kOutputNames.begin() + ", "),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("give --overwrite to replace them, or --output-dir DIR"),
            std::string::npos)
      << refused.err;
  // The log must still match byte for byte, so the refused run wrote nothing.
  EXPECT_EQ(readFile(folder / "logFile.log"), firstLog);

  const fs::path elsewhere = dir.root() / "second";
  const CliResult second =
      runCli(dir.root(), {"run", project, "--seed", "8", "--output-dir", elsewhere.string()});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.out.find("\nOutput folder: " + elsewhere.string() + "\n"), std::string::npos)
      << second.out;
  EXPECT_EQ(fileNames(elsewhere), kOutputNames);
  EXPECT_EQ(readFile(folder / "logFile.log"), firstLog);

  // An earlier run of more intervals left outputs under names this run does not write; they go
  // too, and only they: a file of the user's stays.
  const std::set<std::string> laterIntervals = {
      "ParticleList_2015-06-23 1.59.50 PM_Drovelin demo.csv",
      "Drovelin demo_2015-06-23 1.59.45 PM_packed.xml",
      "VirtPart_Drovelin demo_2015-06-23 1.59.45 PM.nc"};
  // Each temporary stream writes its text and closes at the end of the statement.
  for (const std::string& name : laterIntervals) std::ofstream(folder / name) << "earlier";
  std::ofstream(folder / "notes.txt") << "mine";
  const CliResult replacing = runCli(dir.root(), {"run", project, "--seed", "9", "--overwrite"});
  ASSERT_EQ(replacing.exitCode, 0) << replacing.err;
  // 11 files of this run's names plus the 3 later-interval ones make 14 to replace.
  EXPECT_NE(replacing.out.find("\nThe output folder " + folder.string() + " holds " +
                               std::to_string(kOutputNames.size() + laterIntervals.size()) +
                               " file(s) of an earlier run that this run replaces:\n"),
            std::string::npos)
      << replacing.out;
  std::set<std::string> expected = kOutputNames;
  expected.insert("notes.txt");
  // The later-interval files are gone, while notes.txt, which no run writes, stays.
  EXPECT_EQ(fileNames(folder), expected);
  // The particle lists hold only this run's arrivals, with none left from earlier content.
  EXPECT_EQ(particleListRecords(folder), arrivalsReported(replacing));
  EXPECT_GT(arrivalsReported(replacing), 0);
}

// Two runs into one folder at once once both ended well with their arrivals mixed in one list.
// The folder's lock names the run that holds it; a lock whose process died is taken over.
TEST(CliRunLock, ARunIntoAFolderAnotherRunHoldsIsRefusedNamingThatRun) {
  ScratchDir dir;
  const std::string project = projectWith(dir.root(), kSmallRun);
  const fs::path folder = dir.root() / "model/trajectory";
  {
    // This test process holds the lock while the run below tries the folder, so the refusal names
    // this process's id.
    const tOutputFolderLock running(folder);
    // Even --overwrite does not get past a held lock.
    const CliResult refused = runCli(dir.root(), {"run", project, "--overwrite"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(
        refused.err.find("the output folder " + folder.string() +
                         " is in use by the run of process " + std::to_string(getpid()) + " on "),
        std::string::npos)
        << refused.err;
    // Only the lock file is there, so the refused run wrote no outputs.
    EXPECT_EQ(fileNames(folder), std::set<std::string>{tOutputFolderLock::kFileName});
  }
  // Replaces the lock file's content with a line naming another process.
  std::ofstream(folder / tOutputFolderLock::kFileName) << "process 4000000 on elsewhere\n";
  const CliResult taken = runCli(dir.root(), {"run", project});
  EXPECT_EQ(taken.exitCode, 0) << taken.err;
  // The run took the lock and finished, and afterwards the folder holds exactly the outputs, with
  // no lock file left.
  EXPECT_EQ(fileNames(folder), kOutputNames);
}

}  // namespace
}  // namespace drovelin
