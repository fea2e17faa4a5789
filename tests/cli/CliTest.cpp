/*
 * Runs the command-line program as a child process and checks its commands. These are info in JSON
 * and readable form on a written header and on a legacy ZDI header, one-line errors with exit code
 * 2 for usage and 1 for failed work, the version and help text, import-zdi, and make-model writing
 * a header that reads back. Most expectations compare against a header built in code and written
 * through TZDXFile.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CliProcess.h"
#include "modeldata/TZDTFile.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/Version.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

using CliRun = test::CliResult;

// Every run starts in the test's scratch folder, where the child's standard error file is written
// too.
CliRun runCli(const ScratchDir& dir, const std::vector<std::string>& args) {
  return test::runCli(dir.root(), args);
}

// A parse error becomes a test failure that shows the program's output. A null value is returned
// instead of letting the exception end the test.
nlohmann::ordered_json jsonOf(const CliRun& run) {
  try {
    return nlohmann::ordered_json::parse(run.out);
  } catch (const nlohmann::json::exception& error) {
    ADD_FAILURE() << error.what() << " in: " << run.out;
    return {};
  }
}

// A header with every written field set away from its default.
TZDXFile fullHeader() {
  TZDXFile h;
  h.filetype = 2;
  // fcRadiation is reported as 11 in JSON and as "RD (11)" in the readable form.
  h.fileContent = fcRadiation;
  h.SimBaseID = "Base_AT_";
  // fsCheck comes back as 1.
  h.SimFileState = fsCheck;
  h.SpatialDimensions = 3;
  h.GridsI = 3;
  h.GridsJ = 2;
  h.GridsK = 4;
  // There is one size per cell along each axis: 3, 2 and 4 entries, matching GridsI, GridsJ and
  // GridsK.
  h.sizedx = {2.0f, 2.5f, 3.0f};
  h.sizedy = {0.1f, 7.0f};
  h.sizedz = {1.0f, 1.25f, 1.5f, 100.0f};
  h.numberVars = 3;
  h.DataPerVariable = 1;
  // Reading keeps the name's trailing space and splits off the unit in parentheses: "Flow u (m/s)"
  // reads as "Flow u " and "m/s", and a name without parentheses gets an empty unit.
  h.nameVars = {"Objects ( )", "Flow u (m/s)", "Plain"};
  h.zZeroAtTop = true;
  // The title holds non-ASCII bytes, which must pass through writing and reading unchanged.
  h.Title =
      "Stra\xC3\x9F"
      "e und Hof";
  h.simdate = "23.06.2015";
  h.simtime = "14:30:15";
  h.projectname = "Project";
  h.Modelversion = "4.4.6";
  h.SimGUID = "1234-abcd";
  h.LicenseHolder = "Holder";
  h.Georef_Lat = 52.52f;
  h.Georef_Lon = -13.25f;
  h.GeorefXY_UTMZone = 33;
  h.Georef_x = 391000.5f;
  h.Georef_y = 5820000.0f;
  h.Locationname = "Town";
  h.ModelRotation = 12.5f;
  h.Sunposition = -999.0f;
  h.WindInflow = 270.0f;
  return h;
}

TEST(CliInfo, JsonOfAWrittenHeaderReproducesEveryField) {
  ScratchDir dir;
  const TZDXFile written = fullHeader();
  written.WriteFile(dir.path("full.ZDX"));
  const CliRun run = runCli(dir, {"info", dir.path("full.ZDX"), "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::ordered_json j = jsonOf(run);

  EXPECT_EQ(j["result"], 0);
  // DataFilename is the header's path with its extension changed to ZDT.
  EXPECT_EQ(j["DataFilename"], dir.path("full.ZDT"));
  EXPECT_EQ(j["InfoFilename"], dir.path("full.ZDX"));
  EXPECT_EQ(j["filetype"], written.filetype);
  EXPECT_EQ(j["fileContent"], 11);
  // canBuiltTimeSeries, TimeInfo and UnitVars are not set by fullHeader; their expected values
  // follow from the fields that are.
  EXPECT_EQ(j["canBuiltTimeSeries"], true);
  EXPECT_EQ(j["SimBaseID"], written.SimBaseID);
  EXPECT_EQ(j["SimFileState"], 1);
  EXPECT_EQ(j["SpatialDimensions"], 3);
  EXPECT_EQ(j["GridsI"], 3);
  EXPECT_EQ(j["GridsJ"], 2);
  EXPECT_EQ(j["GridsK"], 4);
  EXPECT_EQ(j["sizedx"].get<std::vector<float>>(), written.sizedx);
  EXPECT_EQ(j["sizedy"].get<std::vector<float>>(), written.sizedy);
  EXPECT_EQ(j["sizedz"].get<std::vector<float>>(), written.sizedz);
  EXPECT_EQ(j["numberVars"], 3);
  EXPECT_EQ(j["DataPerVariable"], 1);
  // Reading splits the units off the names.
  EXPECT_EQ(j["nameVars"], nlohmann::ordered_json({"Objects ", "Flow u ", "Plain"}));
  EXPECT_EQ(j["UnitVars"], nlohmann::ordered_json({" ", "m/s", ""}));
  EXPECT_EQ(j["zZeroAtTop"], true);
  EXPECT_EQ(j["Title"], written.Title);
  EXPECT_EQ(j["simdate"], written.simdate);
  EXPECT_EQ(j["simtime"], written.simtime);
  EXPECT_EQ(j["TimeInfo"]["timevalue"], 18109815);
  EXPECT_EQ(j["projectname"], written.projectname);
  EXPECT_EQ(j["Modelversion"], written.Modelversion);
  EXPECT_EQ(j["SimGUID"], written.SimGUID);
  // The licence holder is written for the model's tools but never read back.
  EXPECT_EQ(j["LicenseHolder"], "");
  // Floats are compared through get<float>, so the check holds only if the printed number converts
  // back to exactly the written float.
  EXPECT_EQ(j["Georef_Lat"].get<float>(), written.Georef_Lat);
  EXPECT_EQ(j["Georef_Lon"].get<float>(), written.Georef_Lon);
  EXPECT_EQ(j["GeorefXY_UTMZone"], 33);
  EXPECT_EQ(j["Georef_x"].get<float>(), written.Georef_x);
  EXPECT_EQ(j["Georef_y"].get<float>(), written.Georef_y);
  EXPECT_EQ(j["Locationname"], written.Locationname);
  EXPECT_EQ(j["ModelRotation"].get<float>(), written.ModelRotation);
  EXPECT_EQ(j["Sunposition"].get<float>(), -999.0f);
  EXPECT_EQ(j["WindInflow"].get<float>(), 270.0f);
  // ordered_json keeps the keys in the order the program printed them, which is the order the list
  // below pins down.
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  const std::vector<std::string> fields = {
      "DataFilename",     "InfoFilename",    "filetype",
      "fileContent",      "fileversion",     "canBuiltTimeSeries",
      "SimBaseID",        "SimFileState",    "SpatialDimensions",
      "GridsI",           "GridsJ",          "GridsK",
      "sizedx",           "sizedy",          "sizedz",
      "numberVars",       "DataPerVariable", "nameVars",
      "UnitVars",         "zZeroAtTop",      "Title",
      "simdate",          "simtime",         "TimeInfo",
      "projectname",      "Modelversion",    "SimGUID",
      "LicenseHolder",    "Georef_Lat",      "Georef_Lon",
      "GeorefXY_UTMZone", "Georef_x",        "Georef_y",
      "Locationname",     "ModelRotation",   "Sunposition",
      "WindInflow",       "result"};
  EXPECT_EQ(keys, fields) << "a key per header field in declaration order, then result";
}

// A lower-case .zdx extension is accepted as well. The readable form must show the grid size, a
// variable's unit in parentheses, the title, the time and the content kind with its number.
TEST(CliInfo, ReadableFormShowsGridAndVariablesWithUnits) {
  ScratchDir dir;
  fullHeader().WriteFile(dir.path("full.zdx"));
  const CliRun run = runCli(dir, {"info", dir.path("full.zdx")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* part : {"3 x 2 x 4 cells", "Flow u", "(m/s)",
                           "Stra\xC3\x9F"
                           "e und Hof",
                           "14:30:15", "RD (11)"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part << " not in:\n" << run.out;
  }
}

// The file's contents hold no time, so a simtime of 14:30:00 can only come from the file name.
TEST(CliInfo, LegacyHeaderAsJson) {
  ScratchDir dir;
  dir.write("Run_AT_14.30.00 23.06.2015.ZDI",
            "F_3D+4\r\nMy run\r\n2\r\n1\r\n1\r\n1\r\nFlow u (m/s)\r\n-\r\n1\r\n2\r\n5\r\n3\r\n");
  const CliRun run = runCli(dir, {"info", dir.path("Run_AT_14.30.00 23.06.2015.ZDI"), "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::ordered_json j = jsonOf(run);
  EXPECT_EQ(j["result"], 0);
  EXPECT_EQ(j["fileversion"], 4);
  EXPECT_EQ(j["Title"], "My run");
  EXPECT_EQ(j["simtime"], "14:30:00");
  EXPECT_EQ(j["sizedx"], nlohmann::ordered_json({1, 2}));
  EXPECT_EQ(j["UnitVars"], nlohmann::ordered_json({"m/s"}));
}

// The JSON object still appears on standard output, carrying result -1, while the reason goes to
// standard error.
TEST(CliInfo, JsonIsPrintedWithTheResultCodeWhenReadingFails) {
  ScratchDir dir;
  const CliRun run = runCli(dir, {"info", dir.path("none.ZDX"), "--json"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_EQ(jsonOf(run)["result"], -1);
  EXPECT_NE(run.err.find("no such file"), std::string::npos) << run.err;
}

struct FailureCase {
  std::string name;
  std::vector<std::string> args;  // "@" stands for the scratch folder
  int exitCode;                   // 2 for a command line that cannot be done, 1 for failed work
  std::vector<std::string> messageParts;
};

// Gives GoogleTest the case's name to print, so a failing case is named instead of being shown as
// raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class CliFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CliFailures, GiveOneLineOnStandardErrorAndTheExitCodeOfTheirKind) {
  ScratchDir dir;
  // One minimal project document is written under both a .ZDX name and a .tra name, so the cases
  // can check that a file is judged by its content and not only by its extension.
  const std::string project =
      "<KLIMORAX_Datafile>\r\n<Header>\r\n<filetype>ParticleDispersionInput</filetype>\r\n"
      "<version>1</version>\r\n<revisiondate>x</revisiondate>\r\n</Header>\r\n"
      "</KLIMORAX_Datafile>\r\n";
  dir.write("project.ZDX", project);
  dir.write("project.tra", project);
  // An empty plain file. It also serves as a parent folder, to make a path that cannot be created.
  dir.write("plain-file", "");
  fullHeader().WriteFile(dir.path("model.ZDX"));
  std::vector<std::string> args;
  // arg is a copy, so replacing "@name" with a path in the scratch folder leaves the parameter
  // unchanged.
  for (std::string arg : GetParam().args) {
    if (arg.starts_with("@")) arg = dir.path(arg.substr(1));
    args.push_back(arg);
  }
  const CliRun run = runCli(dir, args);
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
  EXPECT_EQ(run.out, "");
  ASSERT_FALSE(run.err.empty());
  // The first newline must be the last character, so the message is exactly one line ending in a
  // newline.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  for (const std::string& part : GetParam().messageParts) {
    EXPECT_NE(run.err.find(part), std::string::npos) << part << " not in: " << run.err;
  }
}

// A comma is accepted only as a thousands separator: "100,000" reads as 100000, while "2,5" and
// "30,00" are refused. In the grid cases, 2097152 already fails on --nx's own range of 3 to
// 100,000. 1e5 on every axis passes each range and fails only on the total cell count.
INSTANTIATE_TEST_SUITE_P(
    Commands, CliFailures,
    ::testing::Values(
        FailureCase{"InfoMissingZdx",
                    {"info", "@none.ZDX"},
                    1,
                    {"cannot read", "none.ZDX", "no such file"}},
        FailureCase{
            "InfoMissingZdi", {"info", "@none.zdi"}, 1, {"cannot read", "none", "no such file"}},
        FailureCase{"InfoNotAZdxHeader",
                    {"info", "@project.ZDX"},
                    1,
                    {"project.ZDX is a project file (.tra), not a model data header"}},
        FailureCase{
            "InfoUnknownExtension", {"info", "@plain-file"}, 1, {"plain-file", ".ZDX or .ZDI"}},
        FailureCase{"ImportMissing",
                    {"import-zdi", "@none.ZDI", "-o", "@out.ZDX"},
                    1,
                    {"cannot read", "none.ZDI"}},
        FailureCase{"ImportWithoutOutput", {"import-zdi", "@none.ZDI"}, 2, {"--output"}},
        FailureCase{"MakeModelTooFewLayers",
                    {"make-model", "@m.ZDX", "--nz", "2"},
                    2,
                    {"--nz: 2 is out of range: it must be from 4 to 100,000"}},
        // 2^64 cells, which would wrap to 0 in 64-bit arithmetic, and 10^15, which would not.
        FailureCase{
            "MakeModelGridBeyond64Bits",
            {"make-model", "@m.ZDX", "--nx", "2097152", "--ny", "2097152", "--nz", "4194304"},
            2,
            {"--nx: 2097152 is out of range: it must be from 3 to 100,000"}},
        FailureCase{"MakeModelGridBeyondAModelDataSet",
                    {"make-model", "@m.ZDX", "--nx", "1e5", "--ny", "1e5", "--nz", "1e5"},
                    2,
                    {"100000 x 100000 x 100000", "larger than a model data set can hold"}},
        FailureCase{"MakeModelWrongExtension", {"make-model", "@m.txt"}, 2, {"m.txt", ".ZDX"}},
        FailureCase{
            "MakeModelUnknownPreset", {"make-model", "@m.ZDX", "--preset", "hilly"}, 2, {"hilly"}},
        FailureCase{"MakeModelSpeedAndFrictionVelocity",
                    {"make-model", "@m.ZDX", "--wind-speed", "3", "--friction-velocity", "0.3"},
                    2,
                    {"excludes"}},
        FailureCase{"MakeModelBelowAFile", {"make-model", "@plain-file/m.ZDX"}, 1, {"plain-file"}},
        FailureCase{"NoSubcommand", {}, 2, {"subcommand"}},
        // Mistyped names get the nearest one as a suggestion.
        FailureCase{"MistypedOption",
                    {"make-model", "@m.ZDX", "--nxx", "30"},
                    2,
                    {"--nxx", "did you mean --nx?"}},
        FailureCase{"MistypedCommand", {"mak-model", "@m.ZDX"}, 2, {"did you mean make-model?"}},
        // Numbers: the range in the message, and no guessing at what a comma means.
        FailureCase{"NegativeOffset",
                    {"profile", "@run_packed.xml", "--field", "f", "--axis", "x", "--offset", "-5"},
                    2,
                    {"--offset: -5 is out of range: it must be 0 or more"}},
        // "run" and "batch" check their shared options alike.
        FailureCase{"ThreadsOutOfRange",
                    {"run", "@project.tra", "--threads", "5000"},
                    2,
                    {"--threads: 5000 is out of range: it must be from 0 to 1,024"}},
        FailureCase{"BatchThreadsOutOfRange",
                    {"batch", "@jobs.csv", "--threads", "100,000"},
                    2,
                    {"--threads: 100000 is out of range: it must be from 0 to 1,024"}},
        FailureCase{"BatchSeedOfAFraction",
                    {"batch", "@jobs.csv", "--seed", "2.5"},
                    2,
                    {"--seed: 2.5 is not a whole number"}},
        FailureCase{"DecimalComma",
                    {"make-model", "@m.ZDX", "--wind-speed", "2,5"},
                    2,
                    {"--wind-speed: \"2,5\" has a comma"}},
        FailureCase{"CommaOutOfPlace",
                    {"make-model", "@m.ZDX", "--nx", "30,00"},
                    2,
                    {"--nx: \"30,00\" has a comma"}},
        FailureCase{"FractionOfACell", {"make-model", "@m.ZDX", "--nx", "2.5"}, 2, {"--nx", "2.5"}},
        // A file of another kind: what was expected and what was got.
        FailureCase{"ProfileOfAModelHeader",
                    {"profile", "@model.ZDX", "--field", "f", "--axis", "x"},
                    1,
                    {"model.ZDX is a model data header (ZDX), not a text output of a run "
                     "(*_packed.xml)"}},
        FailureCase{"ProfileOfAProject",
                    {"profile", "@project.tra", "--field", "f", "--axis", "x"},
                    1,
                    {"project.tra is a project file (.tra), not a text output of a run "
                     "(*_packed.xml)"}},
        FailureCase{"NetCdfOfAModelHeader",
                    {"export-netcdf", "@model.ZDX", "@out.nc"},
                    1,
                    {"model.ZDX is a model data header (ZDX), not the footprint model data header "
                     "of a run (VirtPart_*.ZDX)"}},
        FailureCase{"RunAModelHeader",
                    {"run", "@model.ZDX"},
                    1,
                    {"model.ZDX is a model data header (ZDX), not a project file (.tra)"}},
        FailureCase{
            "ImportAProject",
            {"import-zdi", "@project.tra", "-o", "@out.ZDX"},
            1,
            {"project.tra is a project file (.tra), not a legacy model data header (ZDI)"}}),
    [](const auto& info) { return info.param.name; });

// The program names itself and its version, and its help the exit codes scripts can rely on.
TEST(CliConventions, VersionAndHelpNameTheProgramAndTheExitCodes) {
  ScratchDir dir;
  const CliRun version = runCli(dir, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("drovelin-cli ") + platform::kDrovelinVersion + "\n");
  const CliRun help = runCli(dir, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // The help must state the exit codes, including 130 for a Ctrl-C stop, which is 128 plus
  // SIGINT's number.
  for (const std::string& part :
       {std::string("drovelin-cli ") + platform::kDrovelinVersion, std::string("--version"),
        std::string("Exit codes: 0 done, 1 failed work, 2 usage error"),
        std::string("130 a run stopped with Ctrl-C")}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part << " not in:\n" << help.out;
  }
}

// The ZDI holds two variables, one with its unit in parentheses and one in square brackets. Import
// splits both units off.
TEST(CliImportZdi, WritesAZdxHeaderThatKeepsTheUnits) {
  ScratchDir dir;
  dir.write("Old_AT_14.30.00 23.06.2015.ZDI",
            "F_3D+4\r\nOld run\r\n2\r\n3\r\n1\r\n2\r\nFlow u (m/s)\r\nT [K]\r\n-\r\n1\r\n2\r\n"
            "1\r\n2\r\n3\r\n4\r\n-\r\n%LOCATION\r\nTown\r\n");
  const CliRun run = runCli(
      dir, {"import-zdi", dir.path("Old_AT_14.30.00 23.06.2015.ZDI"), "-o", dir.path("new.ZDX")});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Even on success, standard error carries a note naming the values file.
  EXPECT_NE(run.err.find("new.ZDT"), std::string::npos) << "a note on the values file: " << run.err;
  TZDXFile header;
  ASSERT_EQ(header.ReadFile(dir.path("new.ZDX")), 0);
  EXPECT_EQ(header.Title, "Old run");
  EXPECT_EQ(header.nameVars, (std::vector<std::string>{"Flow u ", "T "}));
  EXPECT_EQ(header.UnitVars, (std::vector<std::string>{"m/s", "K"}));
  EXPECT_EQ(header.sizedy, (std::vector<float>{3, 2, 1}));
  EXPECT_EQ(header.simtime, "14:30:00");
  EXPECT_EQ(header.fileContent, fcAtmosphere);
  // The location comes from the %LOCATION section at the end of the ZDI.
  EXPECT_EQ(header.Locationname, "Town");
}

TEST(CliMakeModel, WritesAPairThatReadsBack) {
  ScratchDir dir;
  // The folders demo/atm do not exist in the fresh scratch folder, so make-model must create them.
  const CliRun run = runCli(dir, {"make-model", dir.path("demo/atm/Flat.ZDX"), "--preset", "flat",
                                  "--nx", "6", "--ny", "5", "--nz", "5", "--wind-direction", "180",
                                  "--friction-velocity", "0.5", "--stretch", "1.1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const CliRun info = runCli(dir, {"info", dir.path("demo/atm/Flat.ZDX"), "--json"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  const nlohmann::ordered_json j = jsonOf(info);
  EXPECT_EQ(j["GridsI"], 6);
  EXPECT_EQ(j["GridsK"], 5);
  EXPECT_EQ(j["WindInflow"], 180);
  EXPECT_GE(j["numberVars"].get<int>(), 23);
  TZDXFile header;
  ASSERT_EQ(header.ReadFile(dir.path("demo/atm/Flat.ZDX")), 0);
  // ReadVariable takes the header and a variable's index and returns that variable's values as
  // floats.
  const std::vector<float> v = TZDTFile::ReadVariable(header, 2);
  EXPECT_GT(v[0], 0.0f);  // wind from the south blows northwards
  // The values are floats, so the ratio is compared within 1e-5.
  EXPECT_NEAR(TZDTFile::ReadVariable(header, 13)[0], 0.25 / 0.3, 1e-5);
}

}  // namespace
}  // namespace drovelin
