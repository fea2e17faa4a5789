/*
 * Tests tTRAFile, the project record saved as a line-based container. The container holds a header
 * and sections for the detector box, the trajectory settings and the model data path. Loading
 * reads it back and gives defaults for whatever is missing. sampleProject builds the project most
 * tests save. The cases cover the exact bytes, the .tra extension, the trip through single
 * precision, the optional estimator section, rounding of the box, load defaults, counts beyond 32
 * bits and paths the container cannot carry.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "project/u_tTRAFile.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;

// Lists the box in the order setDetectorValues takes it, so two boxes compare as one vector.
std::vector<double> box(const tDetector& s) {
  return {s.xMin, s.xMax, s.yMin, s.yMax, s.zMin, s.zMax};
}

// The box, count and path differ from what a load gives by default, so a read value can be told
// from a default one. The output interval and duration equal the defaults. The path holds blanks
// and square brackets.
tTRAFile sampleProject() {
  tTRAFile project;
  project.setDetectorValues(12.3456789, 20, -0.5, 7.25, 0, 2.000004);
  project.setPartCount(6000000);
  project.setOutputInterval(600);
  project.setDuration(1200);
  project.setZDXFile("/data/model [1]/canyon_12.00.01.ZDX");
  return project;
}

TEST(TRAFileSave, WritesTheContainerLines) {
  ScratchDir dir;
  // The name has no extension, so the file is written as canyon.tra.
  sampleProject().SaveToFile(dir.file("canyon").string());

  const std::string bytes = readBytes(dir.file("canyon.tra"));
  // The revision date is only required to be a non-empty text on its line. It is then masked, so
  // the rest can be compared byte for byte.
  const std::regex revisionDate("<revisiondate>[^<\r\n]+</revisiondate>");
  EXPECT_TRUE(std::regex_search(bytes, revisionDate)) << bytes;
  // Box values are written with five decimals between blanks, so 12.3456789 becomes 12.34568 and
  // 2.000004 becomes 2.00000. Every line ends with CR LF.
  EXPECT_EQ(std::regex_replace(bytes, revisionDate, "<revisiondate>*</revisiondate>"),
            "<KLIMORAX_Datafile>\r\n"
            "<Header>\r\n"
            "<filetype>ParticleDispersionInput</filetype>\r\n"
            "<version>1</version>\r\n"
            "<revisiondate>*</revisiondate>\r\n"
            "<remark></remark>\r\n"
            "<checksum>0</checksum>\r\n"
            "<encryptionlevel>2</encryptionlevel>\r\n"
            "</Header>\r\n"
            "  <DetectorInfo>\r\n"
            "     <xMin> 12.34568 </xMin>\r\n"
            "     <xMax> 20.00000 </xMax>\r\n"
            "     <yMin> -0.50000 </yMin>\r\n"
            "     <yMax> 7.25000 </yMax>\r\n"
            "     <zMin> 0.00000 </zMin>\r\n"
            "     <zMax> 2.00000 </zMax>\r\n"
            "  </DetectorInfo>\r\n"
            "  <TrajectoryInfo>\r\n"
            "     <PartCnt> 6000000 </PartCnt>\r\n"
            "     <OutputInterval> 600 </OutputInterval>\r\n"
            "     <Duration> 1200 </Duration>\r\n"
            "  </TrajectoryInfo>\r\n"
            "  <ZDXPaths>\r\n"
            "     <ZDXPath> /data/model [1]/canyon_12.00.01.ZDX </ZDXPath>\r\n"
            "  </ZDXPaths>\r\n"
            "</KLIMORAX_Datafile>\r\n");
}

struct NameCase {
  std::string given;
  std::string written;
};

class TRAFileNameTest : public testing::TestWithParam<NameCase> {};

// The extension is matched regardless of case and only as the last one. A name ending in tra
// without the dot, or in .tra followed by more, gets .tra appended.
TEST_P(TRAFileNameTest, AppendsTheExtensionOnlyWhenMissing) {
  ScratchDir dir;
  sampleProject().SaveToFile(dir.file(GetParam().given).string());
  EXPECT_EQ(dir.names(), std::vector<std::string>{GetParam().written});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TRAFileNameTest,
    testing::Values(NameCase{"proj", "proj.tra"}, NameCase{"proj.tra", "proj.tra"},
                    NameCase{"proj.TrA", "proj.TrA"}, NameCase{"proj.tra.bak", "proj.tra.bak.tra"},
                    NameCase{"proj.xtra", "proj.xtra.tra"}, NameCase{"tra", "tra.tra"}),
    [](const testing::TestParamInfo<NameCase>& info) {
      // A test name may not contain dots, so each becomes an underscore.
      std::string name = info.param.given;
      for (char& c : name) {
        if (c == '.') c = '_';
      }
      return name;
    });

TEST(TRAFileRoundTrip, ReadsBackWhatWasSavedThroughSinglePrecision) {
  ScratchDir dir;
  tTRAFile saved = sampleProject();
  saved.SaveToFile(dir.file("p.tra").string());

  tTRAFile loaded;
  loaded.setEncryptionLevel(5);
  EXPECT_TRUE(loaded.LoadFromFile(dir.file("p.tra").string()));

  std::vector<double> expectedBox;
  // Values pass through single precision between save and load, so the expected box is each saved
  // value cast to float.
  for (double v : box(saved.Detector())) expectedBox.push_back(static_cast<float>(v));
  EXPECT_EQ(box(loaded.Detector()), expectedBox);
  EXPECT_EQ(loaded.PartCount(), 6000000);
  EXPECT_EQ(loaded.OutputInterval(), 600);
  EXPECT_EQ(loaded.Duration(), 1200);
  EXPECT_EQ(loaded.ZDXFile(), "/data/model [1]/canyon_12.00.01.ZDX");
  EXPECT_EQ(loaded.Filetype(), "ParticleDispersionInput");
  EXPECT_EQ(loaded.Version(), 1);
  EXPECT_EQ(loaded.EncryptionLevel(), 5);  // the header's 2 is not taken over
}

// The estimator's element is written only for the reflecting estimator, so a project of the
// specified one keeps the form it always had; its sub-step fraction, stored in single precision,
// reads back as the decimal it was given.
TEST(TRAFileRoundTrip, TheEstimatorElementComesOnlyWithTheReflectingEstimator) {
  ScratchDir dir;
  tTRAFile reflecting = sampleProject();
  reflecting.setEstimator("reflecting");
  reflecting.setAgeLimit(900);
  reflecting.setSubStepFraction(0.0025);
  reflecting.SaveToFile(dir.file("reflecting.tra").string());
  sampleProject().SaveToFile(dir.file("specified.tra").string());

  tTRAFile loaded;
  ASSERT_TRUE(loaded.LoadFromFile(dir.file("reflecting.tra").string()));
  EXPECT_EQ(loaded.Estimator(), "reflecting");
  EXPECT_EQ(loaded.AgeLimit(), 900);
  EXPECT_EQ(loaded.SubStepFraction(), 0.0025);
  EXPECT_NE(readBytes(dir.file("reflecting.tra")).find("<EstimatorInfo>"), std::string::npos);

  // The second load into the same object resets estimator, age limit and sub-step fraction to
  // their defaults, since this file has no estimator section.
  ASSERT_TRUE(loaded.LoadFromFile(dir.file("specified.tra").string()));
  EXPECT_EQ(loaded.Estimator(), "specified");
  EXPECT_EQ(loaded.AgeLimit(), 0);
  EXPECT_EQ(loaded.SubStepFraction(), 0.0);
  EXPECT_EQ(readBytes(dir.file("specified.tra")).find("EstimatorInfo"), std::string::npos);
}

struct RoundingCase {
  double given;
  double stored;
};

class TRAFileRoundingTest : public testing::TestWithParam<RoundingCase> {};

// setDetectorValues rounds each coordinate to five decimals with halves going to even. A negative
// value rounds as the mirror image of its positive.
TEST_P(TRAFileRoundingTest, StoresFiveDecimalsWithHalvesToEven) {
  tTRAFile project;
  const double v = GetParam().given;
  project.setDetectorValues(v, -v, v, v, v, v);
  EXPECT_DOUBLE_EQ(project.Detector().xMin, GetParam().stored);
  EXPECT_DOUBLE_EQ(project.Detector().xMax, -GetParam().stored);
  EXPECT_DOUBLE_EQ(project.Detector().zMax, GetParam().stored);
}

// 1.5e-5 and 2.5e-5 are 1.5 and 2.5 units of the fifth decimal, so both become 2e-5. The last
// value rounds to 123456789012.34568, which lies within EXPECT_DOUBLE_EQ's four units in the last
// place of the given value.
INSTANTIATE_TEST_SUITE_P(Cases, TRAFileRoundingTest,
                         testing::Values(RoundingCase{12.3456789, 12.34568},
                                         RoundingCase{1.5e-5, 2e-5},  // 1.5 -> 2
                                         RoundingCase{2.5e-5, 2e-5},  // 2.5 -> 2
                                         RoundingCase{5e-6, 0.0},     // 0.5 -> 0
                                         RoundingCase{-0.000014, -0.00001},
                                         RoundingCase{123456789012.345678, 123456789012.345678}));

struct DefaultsCase {
  std::string name;
  std::vector<std::string> lines;  // empty: no file at all
  std::vector<double> box;
  std::int64_t partCount;
  std::int32_t outputInterval;
  std::int32_t duration;
  std::string zdxFile;
};

class TRAFileDefaultsTest : public testing::TestWithParam<DefaultsCase> {};

// Loading starts from sampleProject, so any field the load did not reset would keep the sample's
// value. Each case reports success, the missing file included, and ends with encryption level 0.
TEST_P(TRAFileDefaultsTest, LoadsDefaultsForWhatIsMissing) {
  const DefaultsCase& c = GetParam();
  ScratchDir dir;
  const fs::path path = dir.file("in.tra");
  // An empty line list writes no file at all, which gives the FileDoesNotExist case.
  if (!c.lines.empty()) dir.writeLines("in.tra", c.lines);

  tTRAFile project = sampleProject();
  EXPECT_TRUE(project.LoadFromFile(path.string()));

  EXPECT_EQ(box(project.Detector()), c.box);
  EXPECT_EQ(project.PartCount(), c.partCount);
  EXPECT_EQ(project.OutputInterval(), c.outputInterval);
  EXPECT_EQ(project.Duration(), c.duration);
  EXPECT_EQ(project.ZDXFile(), c.zdxFile);
  EXPECT_EQ(project.EncryptionLevel(), 0);
}

// -999 stands for each box coordinate the file did not give.
const std::vector<double> kDefaultBox(6, -999.0);

const std::vector<std::string> kHeader = {"<KLIMORAX_Datafile>",
                                          "<Header>",
                                          "<filetype>ParticleDispersionInput</filetype>",
                                          "<version>1</version>",
                                          "<revisiondate>2024-01-01</revisiondate>",
                                          "<remark></remark>",
                                          "<checksum>0</checksum>",
                                          "<encryptionlevel>2</encryptionlevel>",
                                          "</Header>"};

std::vector<std::string> projectLines(const std::vector<std::string>& body) {
  std::vector<std::string> lines = kHeader;
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("</KLIMORAX_Datafile>");
  return lines;
}

// With two DetectorInfo sections only the first is read, so the second's xMax stays at -999. The
// 1.5 is read although it has fewer decimals than a saved file would write. A negative count is
// read as it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, TRAFileDefaultsTest,
    testing::Values(
        DefaultsCase{"FileDoesNotExist", {}, kDefaultBox, 1000000, 600, 1200, ""},
        DefaultsCase{
            "NotAContainer", {"just some text", "with lines"}, kDefaultBox, 1000000, 600, 1200, ""},
        DefaultsCase{
            "NoDetectorInfo",
            projectLines({"  <TrajectoryInfo>", "     <PartCnt> 250 </PartCnt>",
                          "     <OutputInterval> 60 </OutputInterval>",
                          "     <Duration> 180 </Duration>", "  </TrajectoryInfo>", "  <ZDXPaths>",
                          "     <ZDXPath> m.ZDX </ZDXPath>", "  </ZDXPaths>"}),
            kDefaultBox, 250, 60, 180, "m.ZDX"},
        DefaultsCase{
            "NoTrajectoryInfoAndTwoDetectorInstances",
            projectLines({"  <DetectorInfo>", "     <xMin> 1.5 </xMin>",
                          "     <zMax> 30.00000 </zMax>", "  </DetectorInfo>", "  <DetectorInfo>",
                          "     <xMax> 8.00000 </xMax>", "  </DetectorInfo>"}),
            {1.5, -999, -999, -999, -999, 30},
            1000000,
            600,
            1200,
            ""},
        DefaultsCase{"NegativeCountInTheFile",
                     projectLines({"  <TrajectoryInfo>", "     <PartCnt> -1294967296 </PartCnt>",
                                   "  </TrajectoryInfo>"}),
                     kDefaultBox, -1294967296, 600, 1200, ""}),
    [](const testing::TestParamInfo<DefaultsCase>& info) { return info.param.name; });

struct CountCase {
  const char* name;
  std::string text;    // of the tag PartCnt
  std::int64_t count;  // read
};

// Shows the case name in test output instead of a dump of the struct.
void PrintTo(const CountCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class TRAFileCountBeyondTheFile : public testing::TestWithParam<CountCase> {};

// Such counts were once read as the largest 32-bit count, and a run traced that many.
TEST_P(TRAFileCountBeyondTheFile, IsReadAsWrittenAndNamedAsAProblem) {
  // The count is kept in its 64-bit field beyond the 32-bit range, clamped only at the 64-bit
  // limit. partCountProblem names the file it is given and the 32-bit maximum.
  const CountCase& c = GetParam();
  ScratchDir dir;
  dir.writeLines("in.tra",
                 projectLines({"  <TrajectoryInfo>", "     <PartCnt> " + c.text + " </PartCnt>",
                               "  </TrajectoryInfo>"}));
  tTRAFile project;
  project.LoadFromFile(dir.path("in.tra"));
  EXPECT_EQ(project.PartCount(), c.count);
  EXPECT_EQ(project.partCountProblem("in.tra"),
            "in.tra: a project file cannot hold a particle count of " + std::to_string(c.count) +
                " (at most 2147483647)");
}

// FarBelow shows that counts far below zero are reported too, with the same 32-bit maximum in the
// message.
INSTANTIATE_TEST_SUITE_P(
    Cases, TRAFileCountBeyondTheFile,
    testing::Values(CountCase{"JustBeyond", "2147483648", 2147483648},
                    CountCase{"Quadrillion", "1000000000000000", 1000000000000000},
                    CountCase{"Largest64Bit", "9223372036854775807", 9223372036854775807},
                    // Beyond the 64-bit range the count stays beyond what a file holds.
                    CountCase{"Beyond64Bits", "99999999999999999999", 9223372036854775807},
                    CountCase{"FarBelow", "-1000000000000000", -1000000000000000}),
    [](const auto& info) { return std::string(info.param.name); });

// A count outside the signed 32-bit range, on either side of zero, makes SaveToFile throw
// out_of_range before any file exists. 2147483647 itself is saved and read back.
TEST(TRAFileSave, RefusesACountTheFileCannotHoldAndWritesNothing) {
  ScratchDir dir;
  for (const std::int64_t count :
       {std::int64_t{2147483648}, std::int64_t{3000000000}, std::int64_t{-2147483649}}) {
    tTRAFile project = sampleProject();
    project.setPartCount(count);
    EXPECT_THROW(project.SaveToFile(dir.file("big").string()), std::out_of_range) << count;
  }
  EXPECT_TRUE(dir.names().empty());

  tTRAFile largest = sampleProject();
  largest.setPartCount(2147483647);
  largest.SaveToFile(dir.file("big").string());
  tTRAFile loaded;
  loaded.LoadFromFile(dir.file("big.tra").string());
  EXPECT_EQ(loaded.PartCount(), 2147483647);
}

struct PathCase {
  const char* name;
  std::string path;
  std::string problem;  // empty: the path is kept and reads back unchanged
};

void PrintTo(const PathCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class TRAFileModelPathTest : public testing::TestWithParam<PathCase> {};

// The container has no escapes, so a path that would read back changed is refused before the
// file is written: the project would otherwise name another model data file.
TEST_P(TRAFileModelPathTest, IsStoredUnchangedOrRefusedNamingTheProblem) {
  // A path without an expected problem must read back equal. Any other must make SaveToFile throw
  // invalid_argument naming p.tra and the problem, with nothing written to the folder.
  const PathCase& c = GetParam();
  ScratchDir dir;
  tTRAFile project = sampleProject();
  project.setZDXFile(c.path);
  if (c.problem.empty()) {
    project.SaveToFile(dir.path("p"));
    tTRAFile loaded;
    loaded.LoadFromFile(dir.path("p.tra"));
    EXPECT_EQ(loaded.ZDXFile(), c.path);
    return;
  }
  try {
    project.SaveToFile(dir.path("p"));
    FAIL() << "no error";
  } catch (const std::invalid_argument& error) {
    const std::string message = error.what();
    for (const std::string& part : {std::string("p.tra"), c.problem}) {
      EXPECT_NE(message.find(part), std::string::npos) << part << " not in: " << message;
    }
  }
  EXPECT_TRUE(dir.names().empty());
}

// Only angle brackets, line breaks and a blank or double quote at either end are refused. Blanks,
// quotes and tabs inside, square brackets, letters outside the code page and an empty path all
// survive.
INSTANTIATE_TEST_SUITE_P(
    Cases, TRAFileModelPathTest,
    testing::Values(PathCase{"OpeningAngleBracket", "/data/<run>/m.ZDX", "contains \"<\""},
                    PathCase{"ClosingAngleBracket", "/data/a>b/m.ZDX", "contains \">\""},
                    PathCase{"LineBreak", "/data/two\nlines/m.ZDX", "contains a line break"},
                    PathCase{"CarriageReturn", "/data/two\rlines/m.ZDX", "contains a line break"},
                    PathCase{"LeadingBlank", " data/m.ZDX", "begins with a blank"},
                    PathCase{"TrailingBlank", "/data/m.ZDX ", "ends with a blank"},
                    PathCase{"LeadingDoubleQuote", "\"/data/m.ZDX", "begins with a double quote"},
                    PathCase{"TrailingDoubleQuote", "/data/m.ZDX\"", "ends with a double quote"},
                    PathCase{"BlanksQuotesAndTabsInside", "/data/my \"best\"\trun/m.ZDX", ""},
                    PathCase{"SquareBrackets", "/data/[1]/m.ZDX", ""},
                    PathCase{"LettersOutsideTheCodePage", "/data/Modèle straße 模型/m.ZDX", ""},
                    PathCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace drovelin
