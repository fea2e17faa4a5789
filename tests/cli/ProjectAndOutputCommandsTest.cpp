/*
 * Tests that run the command-line program as a child process through runCli inside a scratch
 * directory: the "new" command that turns a model into a project, its refusals of bad options and
 * damaged models, and the "profile" and "export-csv" commands that read a text output file. Each
 * test first puts its input on disk, either a flat model made by the program's own make-model
 * command or an output file written directly with tTraOutFile. It then runs one command and checks
 * the exit code, the text on standard output or error, and whether a project file exists
 * afterwards. The parameterized suites keep their cases in small structs whose PrintTo prints only
 * the case name, and the same name becomes the test's name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliProcess.h"
#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"
#include "output/u_tTraOutFile.h"
#include "project/u_tTRAFile.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using test::runCli;

// A flat model of 10 x 8 x 5 cells of 2 m: 20 m by 16 m by 10 m.
std::string writeModel(const ScratchDir& aDir) {
  const std::string model = aDir.path("model/atm/Flat.ZDX");
  const CliResult made = runCli(aDir.root(), {"make-model", model, "--preset", "flat", "--nx", "10",
                                              "--ny", "8", "--nz", "5"});
  // EXPECT rather than ASSERT, because a gtest ASSERT can only be used in a function returning
  // void; a failed make-model still returns the path, and the test then fails on its own checks.
  EXPECT_EQ(made.exitCode, 0) << made.err;
  return model;
}

TEST(CliNew, WritesTheProjectOfCreateNewProjectAndSaveProject) {
  ScratchDir dir;
  const std::string model = writeModel(dir);
  // A name that already ends in .tra is kept as it is.
  const CliResult run = runCli(dir.root(), {"new", model, "-o", dir.path("proj.tra")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_TRUE(fs::exists(dir.path("proj.tra")));
  EXPECT_NE(run.out.find("proj.tra"), std::string::npos);

  tTRAFile project;
  project.LoadFromFile(dir.path("proj.tra"));
  EXPECT_EQ(project.ZDXFile(), model);
  const tDetector& box = project.Detector();
  // For this 20 by 16 by 10 m model the expected default box is a 1 m cube whose upper corner is
  // the model's centre, (10, 8, 5).
  EXPECT_EQ(std::vector<double>({box.xMin, box.xMax, box.yMin, box.yMax, box.zMin, box.zMax}),
            std::vector<double>({9, 10, 7, 8, 4, 5}));
  EXPECT_EQ(project.PartCount(), 6000000);
  EXPECT_EQ(project.OutputInterval(), 600);
  // The expected default duration of 1200 s is two of the 600 s output intervals.
  EXPECT_EQ(project.Duration(), 1200);
}

TEST(CliNew, OptionsSetBoxParticlesIntervalAndDuration) {
  ScratchDir dir;
  const std::string model = writeModel(dir);
  // The output name "p" has no extension, and the project is then loaded from p.tra, so the
  // command must add ".tra" itself.
  const CliResult run =
      runCli(dir.root(), {"new", model, "-o", dir.path("p"), "--box", "0", "20", "1.5", "2.25", "0",
                          "0.5", "--particles", "1500", "--interval", "30", "--duration", "45"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  tTRAFile project;
  project.LoadFromFile(dir.path("p.tra"));
  const tDetector& box = project.Detector();
  // The box comes back exactly as typed, although 1.5, 2.25 and 0.5 lie off the 2 m cell faces, so
  // the values are not snapped to the grid.
  EXPECT_EQ(std::vector<double>({box.xMin, box.xMax, box.yMin, box.yMax, box.zMin, box.zMax}),
            std::vector<double>({0, 20, 1.5, 2.25, 0, 0.5}));
  EXPECT_EQ(project.PartCount(), 1500);
  EXPECT_EQ(project.OutputInterval(), 30);
  EXPECT_EQ(project.Duration(), 45);
}

TEST(CliNew, TheEstimatorOptionsGoIntoTheProjectAndWhatItSays) {
  ScratchDir dir;
  const std::string model = writeModel(dir);
  const CliResult run =
      runCli(dir.root(), {"new", model, "-o", dir.path("p"), "--estimator", "Reflecting",
                          "--age-limit", "900", "--sub-step-fraction", "0.0025"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("; estimator reflecting, age limit 900 s, sub-step 0.0025 of the "
                         "Lagrangian time scale\n"),
            std::string::npos)
      << run.out;
  tTRAFile project;
  project.LoadFromFile(dir.path("p.tra"));
  EXPECT_EQ(project.Estimator(), "reflecting");
  EXPECT_EQ(project.AgeLimit(), 900);
  EXPECT_EQ(project.SubStepFraction(), 0.0025);
}

// Large counts as people write them; every form gives the same project.
TEST(CliNew, TakesTheParticleCountInItsCommonForms) {
  ScratchDir dir;
  const std::string model = writeModel(dir);
  const struct {
    const char* typed;
    std::int64_t count;
  } cases[] = {{"3000000", 3000000},
               {"3e6", 3000000},
               {"3E+06", 3000000},
               {"3,000,000", 3000000},
               {"2.5e3", 2500}};
  // Every case overwrites the same p.tra; the ASSERT stops the loop before a failed run could
  // leave an earlier case's project to be read and checked against the wrong count.
  for (const auto& c : cases) {
    const CliResult run =
        runCli(dir.root(), {"new", model, "-o", dir.path("p"), "--particles", c.typed});
    ASSERT_EQ(run.exitCode, 0) << c.typed << ": " << run.err;
    tTRAFile project;
    project.LoadFromFile(dir.path("p.tra"));
    EXPECT_EQ(project.PartCount(), c.count) << c.typed;
  }
}

// A box in a building cannot give a footprint: the run's own check refuses it before a project
// exists, in the run's words.
TEST(CliNew, RefusesABoxInsideABuilding) {
  ScratchDir dir;
  const std::string model = dir.path("model/atm/Canyons.ZDX");
  const CliResult made = runCli(dir.root(), {"make-model", model, "--preset", "canyon", "--nx",
                                             "20", "--ny", "20", "--nz", "8"});
  ASSERT_EQ(made.exitCode, 0) << made.err;
  const CliResult run = runCli(
      dir.root(), {"new", model, "-o", dir.path("p"), "--box", "14", "16", "14", "16", "1", "5"});
  // Exit code 2 marks a refusal by the run's own checks, as for the damaged models below, while
  // the profile command's errors end with 1.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("The detector box (x 14 to 16 m, y 14 to 16 m, z 1 to 5 m) lies wholly "
                         "inside obstacles"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir.path("p.tra")));
}

// A case for "new" that must fail: goodModel picks between the flat model and a file holding one
// line of text, options are appended after the fixed arguments, and every fragment in
// onStandardError must appear in the error text.
struct NewFailureCase {
  const char* name;
  std::vector<std::string> options;
  bool goodModel;
  std::vector<std::string> onStandardError;
};

// Test names in listings show the case's name instead of its bytes.
void PrintTo(const NewFailureCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class CliNewFailures : public testing::TestWithParam<NewFailureCase> {};

TEST_P(CliNewFailures, WriteNoProject) {
  ScratchDir dir;
  const NewFailureCase& c = GetParam();
  // The bad model is a text file whose only line is "no header", so the header reader rejects the
  // file's kind before any grid is read.
  const std::string model = c.goodModel ? writeModel(dir) : dir.write("bad.ZDX", "no header\r\n");
  std::vector<std::string> args = {"new", model, "-o", dir.path("p")};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const CliResult run = runCli(dir.root(), args);
  EXPECT_NE(run.exitCode, 0);
  for (const std::string& text : c.onStandardError) {
    EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
  }
  // Whatever the cause, no project file may be left behind.
  EXPECT_FALSE(fs::exists(dir.path("p.tra")));
}

// The flat model spans 0 to 20 m along x and 0 to 10 m along z, so a box reaching to 21 m in x or
// down to -1 m in z is refused with that axis and its range. An inverted box has its minimum above
// its maximum, and an empty box has equal bounds on one axis. The name generator returns each
// case's name, so names must stay unique and usable as test names.
INSTANTIATE_TEST_SUITE_P(
    CliNew, CliNewFailures,
    testing::Values(
        NewFailureCase{"UnreadableHeader",
                       {},
                       false,
                       {"bad.ZDX is a text file of an unknown kind, not a model data header"}},
        NewFailureCase{"BoxOutsideTheModel",
                       {"--box", "0", "21", "0", "1", "0", "1"},
                       true,
                       {"along x", "0 to 20 m"}},
        NewFailureCase{"BoxBelowTheGround",
                       {"--box", "0", "1", "0", "1", "-1", "1"},
                       true,
                       {"along z", "0 to 10 m"}},
        NewFailureCase{"IncompleteBox", {"--box", "0", "1", "0", "1"}, true, {"--box"}},
        NewFailureCase{"NoParticles", {"--particles", "0"}, true, {"--particles"}},
        NewFailureCase{"NegativeInterval", {"--interval", "-600"}, true, {"--interval"}},
        NewFailureCase{"SubStepTooCoarse",
                       {"--estimator", "reflecting", "--sub-step-fraction", "0.2"},
                       true,
                       {"--sub-step-fraction: 0.2 is out of range: it must be from 0.001 to 0.1"}},
        // The option's range is the run's: a project written here is one a run accepts.
        NewFailureCase{"ZeroInterval",
                       {"--interval", "0"},
                       true,
                       {"--interval: 0 is out of range: it must be from 1 to"}},
        NewFailureCase{"InvertedBox",
                       {"--box", "6", "3", "0", "1", "0", "1"},
                       true,
                       {"The detector box is inverted along x"}},
        NewFailureCase{"EmptyBox",
                       {"--box", "3", "6", "0", "1", "2", "2"},
                       true,
                       {"The detector box is empty along z"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A case that damages a valid model in memory; the damage function edits the header and the
// per-variable value lists, and the test writes both back before running "new".
struct DamagedModelCase {
  const char* name;
  // Changes the header and the values, one list per variable, of the flat model.
  void (*damage)(TZDXFile& aHeader, std::vector<std::vector<float>>& aValues);
  const char* message;
};

void PrintTo(const DamagedModelCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class CliNewDamagedModel : public testing::TestWithParam<DamagedModelCase> {};

// A model every run refuses gets no project either, and the same words.
TEST_P(CliNewDamagedModel, IsRefusedInTheRunsWords) {
  ScratchDir dir;
  const std::string model = writeModel(dir);
  TZDXFile header;
  // ReadFile signals success with 0, and the header must be read before any variable, because
  // ReadVariable takes it to find and size the data.
  ASSERT_EQ(header.ReadFile(model), 0);
  std::vector<std::vector<float>> values;
  for (std::int32_t v = 0; v < header.numberVars; ++v) {
    values.push_back(TZDTFile::ReadVariable(header, v));
  }
  GetParam().damage(header, values);
  // The header is rewritten first and the data file is then written with the header's grid sizes,
  // so a damage that changes the grid keeps header and data in agreement.
  header.WriteFile(model);
  TZDTFile::Write(header.DataFilename, {header.GridsI, header.GridsJ, header.GridsK}, values);

  const CliResult refused = runCli(dir.root(), {"new", model, "-o", dir.path("p")});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find(GetParam().message), std::string::npos) << refused.err;
  EXPECT_FALSE(fs::exists(dir.path("p.tra")));
}

INSTANTIATE_TEST_SUITE_P(
    CliNew, CliNewDamagedModel,
    testing::Values(
        DamagedModelCase{"TwoLayers",
                         [](TZDXFile& aHeader, std::vector<std::vector<float>>& aValues) {
                           // Dropping to two layers means shrinking the layer thicknesses and
                           // every variable to 10 * 8 * 2 = 160 values, so only the layer count is
                           // wrong, not the file sizes.
                           aHeader.GridsK = 2;
                           aHeader.sizedz.resize(2);
                           for (std::vector<float>& variable : aValues) variable.resize(10 * 8 * 2);
                         },
                         "Cannot trace particles on this model grid: it has 2 layers, at least 4 "
                         "are needed"},
        // Cell (4, 3, 1): 4 + 10 * 3 + 80 * 1 in the file's order.
        DamagedModelCase{"ObjectCodeThatIsNoNumber",
                         [](TZDXFile&, std::vector<std::vector<float>>& aValues) {
                           // Variable 0 is the one the expected message names "Objects"; changing
                           // a single value makes its count of bad values 1.
                           aValues[0][114] = std::numeric_limits<float>::quiet_NaN();
                         },
                         "Flat.ZDT: variable 0 \"Objects\" holds 1 value that is not a finite "
                         "number, the first in cell (4, 3, 1); a run needs finite values "
                         "everywhere"},
        // Rounding such a code into 64 bits once failed without naming file or cell.
        DamagedModelCase{
            "ObjectCodeBeyond64Bits",
            [](TZDXFile&, std::vector<std::vector<float>>& aValues) { aValues[0][114] = 1e20f; },
            "Flat.ZDT: variable 0 \"Objects\" holds 1 value that is beyond the 64-bit "
            "range of object codes, the first in cell (4, 3, 1); a run needs whole "
            "object codes"}),
    [](const auto& info) { return std::string(info.param.name); });

// Three columns and two rows of 10 m cells: F[0][.] = (1, 1), F[1][.] = (2, 0), F[2][.] = (0, 0).
std::string writeTextOutput(const ScratchDir& aDir) {
  // A one-layer grid of three 10 m columns and two 10 m rows; each field's values are given per
  // column i, each column listing its rows j.
  tTraOutFile output;
  output.fII = 3;
  output.fJJ = 2;
  output.fKK = 1;
  output.fdx = {10, 10, 10};
  output.fdy = {10, 10};
  output.fdz = {2};
  output.fOutList.push_back({"flxFootprint", "Flux Footprint", "", {{1, 1}, {2, 0}, {0, 0}}});
  output.fOutList.push_back(
      {"conFootprint", "Concentration Footprint", "", {{0.5, 0}, {1, 0.25}, {0, 0}}});
  output.SaveToFile(aDir.path("run_packed.xml"));
  return aDir.path("run_packed.xml");
}

// A profile case: the options added after the file name, and the exact text expected on standard
// output.
struct ProfileCase {
  const char* name;
  std::vector<std::string> options;
  const char* expected;
};

void PrintTo(const ProfileCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class CliProfile : public testing::TestWithParam<ProfileCase> {};

TEST_P(CliProfile, PrintsThePointsNearestFirst) {
  ScratchDir dir;
  std::vector<std::string> args = {"profile", writeTextOutput(dir)};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  const CliResult run = runCli(dir.root(), args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The whole output is compared, so the header line, the order of points and the digits of every
  // percentage must all match.
  EXPECT_EQ(run.out, GetParam().expected);
}

// Flux summed over rows gives 2, 2 and 0 per column out of 4, hence 50, 50 and 0 percent. The
// concentration footprint summed over columns gives 1.5 and 0.25 per row out of 1.75, hence
// 85.714... and 14.285... percent.
INSTANTIATE_TEST_SUITE_P(
    CliProfile, CliProfile,
    testing::Values(ProfileCase{"AlongXWithOffset",
                                {"--field", "flxFootprint", "--axis", "x", "--offset", "5"},
                                "distance_m,percent\n5,0\n15,50\n25,50\n"},
                    ProfileCase{"LargeOffset",
                                {"--field", "flxFootprint", "--axis", "x", "--offset", "25"},
                                "distance_m,percent\n5,50\n"},
                    // Letter case of the field name does not matter; the offset starts at 0.
                    ProfileCase{"AlongY",
                                {"--field", "CONFOOTPRINT", "--axis", "y"},
                                "distance_m,percent\n10,14.2857142857143\n20,85.7142857142857\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CliProfile, NamesTheFieldsThereAreForAnUnknownOne) {
  ScratchDir dir;
  const CliResult run =
      runCli(dir.root(), {"profile", writeTextOutput(dir), "--field", "nope", "--axis", "x"});
  // An unknown field name ends with exit code 1, and the error lists the file's fields in their
  // stored order.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("flxFootprint, conFootprint"), std::string::npos) << run.err;
}

TEST(CliProfile, RejectsAFileThatIsNoTextOutput) {
  ScratchDir dir;
  // The file opens with the output's root tags but stops there, so it is no complete text output,
  // and the error must name the file.
  const std::string file = dir.write("broken.xml", "<XML><modelGeometry>");
  const CliResult run = runCli(dir.root(), {"profile", file, "--field", "a", "--axis", "y"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("broken.xml"), std::string::npos) << run.err;
}

// A damaged value used to give NAN percentages and a successful exit.
TEST(CliProfile, RejectsANonFiniteValueNamingTheFileAndTheCell) {
  ScratchDir dir;
  const std::string file = writeTextOutput(dir);
  std::string text = readBytes(file);
  // The first cell holds 1, which SaveToFile writes with seventeen decimals; the exact text is
  // needed so that replace finds it.
  const std::string firstCell = R"(idxI="0" idxJ="0">1.00000000000000000<)";
  text.replace(text.find(firstCell), firstCell.size(), R"(idxI="0" idxJ="0">nan<)");
  // Writing under the same name overwrites the output that writeTextOutput made, so the command
  // reads the damaged copy.
  dir.write("run_packed.xml", text);
  const CliResult run =
      runCli(dir.root(), {"profile", file, "--field", "flxFootprint", "--axis", "x"});
  EXPECT_EQ(run.exitCode, 1);
  // Nothing may appear on standard output, so no partial table is printed before the error.
  EXPECT_EQ(run.out, "");
  for (const char* part :
       {"run_packed.xml", "cell idxI=0, idxJ=0 of field \"flxFootprint\"", "not a finite number"}) {
    EXPECT_NE(run.err.find(part), std::string::npos) << part << " not in: " << run.err;
  }
}

TEST(CliExportCsv, WritesOneTablePerFieldIntoANewFolder) {
  ScratchDir dir;
  const CliResult run =
      runCli(dir.root(), {"export-csv", writeTextOutput(dir), dir.path("csv/out")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(
      dir.read("csv/out/flxFootprint.csv"),
      "1,2.00000000000000000,0.00000000000000000\r\n1,0.00000000000000000,0.00000000000000000\r\n");
  EXPECT_EQ(dir.read("csv/out/conFootprint.csv"),
            "0.5,1.00000000000000000,0.00000000000000000\r\n0,0.25000000000000000,0."
            "00000000000000000\r\n");
}

}  // namespace
}  // namespace drovelin
