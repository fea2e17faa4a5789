/*
 * Checks how TZDXFile reads a ZDX header built by the fixture helpers. Each parameterised case
 * writes a container into a fresh scratch folder, reads it with ReadFile or read, and inspects the
 * resulting fields. ReadCase pairs a header body with a check on the read object. ContentCase
 * covers the time-series flag and short ID that follow from data_content, and NameCase the data
 * file name. RejectCase lists files that must be refused while the object keeps its earlier
 * values; the plain tests cover folders, container types, tags that change nothing, and
 * GetLayerSize.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ZdxFixtures.h"
#include "modeldata/u_ZDXFile.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

using Strings = std::vector<std::string>;
using Floats = std::vector<float>;

// One header case: name becomes the gtest case name, body is the element text placed inside the
// container, and check runs on the object after ReadFile has returned 0.
struct ReadCase {
  std::string name;
  std::string body;
  std::function<void(const TZDXFile&)> check;
};

// Lets gtest print a case by its name in test listings and failure messages instead of dumping the
// struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

// Puts the tags in the datadescription element, which the cases below use for grid counts, spacing
// and the data type, content and health status.
std::string grid(const ZdxTags& tags) {
  return zdxElement("datadescription", tags);
}
std::string variables(const ZdxTags& tags) {
  return zdxElement("variables", tags);
}

// In TimeValueCountsMonthsOf31Days the expected 18109815 is (6 × 31 + 23) days × 86400 s plus 14 ×
// 3600 + 30 × 60 + 15 s, a sum with no term for the year.
const std::vector<ReadCase> kReadCases = {
    {"SpacingLongerThanGridKeepsGridCount",
     grid({{"nr_xdata", "3"}, {"spacing_x", "2.00000,2.00000,2.00000,4.00000"}}),
     [](const TZDXFile& h) {
       // Three cells are declared but four spacing values are given: the count stays 3 and only
       // the first three values are kept.
       EXPECT_EQ(h.GridsI, 3);
       EXPECT_EQ(h.sizedx, (Floats{2, 2, 2}));
     }},
    {"SpacingShorterThanGridLowersGridCount",
     grid({{"nr_xdata", "3"}, {"spacing_x", "2.00000,2.00000"}}),
     [](const TZDXFile& h) {
       // Only two spacing values for three cells: the count drops to 2 while sizedx keeps three
       // slots, and the last one stays 0.
       EXPECT_EQ(h.GridsI, 2);
       EXPECT_EQ(h.sizedx, (Floats{2, 2, 0}));
     }},
    {"MissingSpacingGivesOneCellOfSizeOne", grid({{"nr_ydata", "2"}}),
     [](const TZDXFile& h) {
       // nr_ydata is 2 but spacing_y is missing: one cell of size 1 is assumed and the second slot
       // stays 0.
       EXPECT_EQ(h.GridsJ, 1);
       EXPECT_EQ(h.sizedy, (Floats{1, 0}));
     }},
    {"MissingSpacingAndCountGiveNoCells", grid({{"nr_xdata", "4"}}),
     [](const TZDXFile& h) {
       // The body sets neither nr_zdata nor spacing_z, so the z direction gets no count and an
       // empty vector, unlike the y case above.
       EXPECT_EQ(h.GridsK, 0);
       EXPECT_TRUE(h.sizedz.empty());
     }},
    {"NegativeCountGivesNoCells", grid({{"nr_xdata", "-5"}, {"spacing_x", "2.00000,2.00000"}}),
     [](const TZDXFile& h) {
       // A negative count gives no cells at all, even though spacing values are present.
       EXPECT_EQ(h.GridsI, 0);
       EXPECT_TRUE(h.sizedx.empty());
     }},
    {"HugeCountDoesNotAllocateBeyondTheCollectionLimit",
     grid({{"nr_xdata", "2147483647"}, {"spacing_x", "2.00000,3.00000"}}),
     [](const TZDXFile& h) {
       // The count 2147483647 is not used to size sizedx: the grid count follows the two spacing
       // values, and the vector stays within 5001 entries.
       EXPECT_EQ(h.GridsI, 2);
       EXPECT_LE(h.sizedx.size(), 5001u);
       EXPECT_EQ(h.sizedx[1], 3.0f);
     }},
    {"NamesLimitedByVariableCountAndSplit",
     variables(
         {{"nr_variables", "2"}, {"name_variables", "Flow u (m/s),Flow v (m/s),Flow w (m/s)"}}),
     [](const TZDXFile& h) {
       // Three names for two variables: the count wins, and each name is split at the opening
       // parenthesis, so the name keeps its trailing space and the unit loses its brackets.
       EXPECT_EQ(h.numberVars, 2);
       EXPECT_EQ(h.nameVars, (Strings{"Flow u ", "Flow v "}));
       EXPECT_EQ(h.UnitVars, (Strings{"m/s", "m/s"}));
     }},
    {"NameWithoutBracketsAfterOneWithBrackets",
     variables({{"nr_variables", "2"}, {"name_variables", "T [K],Objects"}}),
     [](const TZDXFile& h) {
       // Square brackets split the same way as parentheses, and a name without brackets gets an
       // empty unit.
       EXPECT_EQ(h.nameVars, (Strings{"T ", "Objects"}));
       EXPECT_EQ(h.UnitVars, (Strings{"K", ""}));
     }},
    {"MissingNamesGiveOneDefaultName", variables({{"nr_variables", "3"}}),
     [](const TZDXFile& h) {
       // With no name_variables the count falls to 1, yet nameVars still has one slot per declared
       // variable, and the first slot is named VAR.
       EXPECT_EQ(h.numberVars, 1);
       ASSERT_EQ(h.nameVars.size(), 3u);
       EXPECT_EQ(h.nameVars[0], "VAR");
       EXPECT_EQ(h.UnitVars, (Strings{""}));
       // DataPerVariable also falls back to 1 when no tag sets it.
       EXPECT_EQ(h.DataPerVariable, 1);
     }},
    {"TimeValueCountsMonthsOf31Days",
     zdxElement("modeldescription",
                {{"simulation_date", "23.06.2015"}, {"simulation_time", "14:30:15"}}),
     [](const TZDXFile& h) { EXPECT_EQ(h.TimeInfo.timevalue, 18109815); }},
    {"MissingElementsGiveDefaults", "",
     [](const TZDXFile& h) {
       // The body is empty, so each field shows the default the reader sets when its element is
       // absent; the unknown numbers use the sentinels -1 and -999.
       EXPECT_EQ(h.Title, "(unknown title)");
       EXPECT_EQ(h.simdate, "UNKNOWN_DATE");
       EXPECT_EQ(h.simtime, "UNKNOWN_TIME");
       EXPECT_EQ(h.TimeInfo.timevalue, 0);
       EXPECT_EQ(h.projectname, "UNKNOWN_PROJECT");
       EXPECT_EQ(h.Locationname, "UNKNOWN_LOCATION");
       EXPECT_EQ(h.GeorefXY_UTMZone, -1);
       EXPECT_EQ(h.Modelversion, "UNKNOWN_VERSION");
       EXPECT_EQ(h.SimGUID, "UNKNOWN_SIMGUID");
       EXPECT_EQ(h.Sunposition, -999.0f);
       EXPECT_EQ(h.WindInflow, -999.0f);
       // filetype becomes 0 when data_type is absent, unlike the -1 that a fresh object writes.
       EXPECT_EQ(h.filetype, 0);
     }},
    {"EightBitFieldsKeepTheLowByte",
     grid({{"data_type", "258"}, {"data_content", "300"}, {"data_health_status", "259"}}),
     [](const TZDXFile& h) {
       // Only the low byte of each value is kept: 258 gives 2; 300 gives 44, which has no short ID
       // of its own; 259 gives 3, the ordinal of fsPanicDump.
       EXPECT_EQ(h.filetype, 2);
       EXPECT_EQ(static_cast<int>(h.fileContent), 44);
       EXPECT_EQ(h.ContentAsShortID(), "XX");
       EXPECT_EQ(static_cast<int>(h.SimFileState), fsPanicDump);
     }},
    {"NegativeEightBitType", grid({{"data_type", "255"}}),
     [](const TZDXFile& h) { EXPECT_EQ(h.filetype, -1); }},
};

// Fixture without state of its own; each instantiated case runs the single TEST_P below.
class ZDXReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ZDXReadCases, ReadsFieldsByTheHeaderRules) {
  ScratchDir dir;
  TZDXFile header;
  // ReadFile returns 0 on success; the file sits in a scratch folder created for this case alone.
  ASSERT_EQ(header.ReadFile(dir.write("case.ZDX", zdxFile(GetParam().body))), 0);
  GetParam().check(header);
}

// The case name also becomes the test name, so names must stay unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Headers, ZDXReadCases, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return info.param.name; });

// A data_content ordinal, whether the read header then allows building a time series, and the
// short ID expected for it.
struct ContentCase {
  int content;
  bool timeSeries;
  const char* shortID;
};

class ZDXContentCases : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ZDXContentCases, DerivesTimeSeriesAndShortID) {
  ScratchDir dir;
  TZDXFile header;
  const std::string body = grid({{"data_content", std::to_string(GetParam().content)}});
  ASSERT_EQ(header.ReadFile(dir.write("c.ZDX", zdxFile(body))), 0);
  EXPECT_EQ(header.canBuiltTimeSeries, GetParam().timeSeries);
  EXPECT_EQ(header.ContentAsShortID(), GetParam().shortID);
}

// 0 and 18 both map to XX and still allow a time series; of the listed values, only 8, 9, 10 and
// 12 refuse one.
INSTANTIATE_TEST_SUITE_P(
    Contents, ZDXContentCases,
    ::testing::Values(ContentCase{0, true, "XX"}, ContentCase{1, true, "AT"},
                      ContentCase{8, false, "SA"}, ContentCase{9, false, "BLDG"},
                      ContentCase{10, false, "SAFAC"}, ContentCase{11, true, "RD"},
                      ContentCase{12, false, "IVS"}, ContentCase{17, true, "BRWIND"},
                      ContentCase{18, true, "XX"}));

// A file path relative to the scratch root, and the data file name expected beside it.
struct NameCase {
  const char* file;
  const char* dataFile;
};

class ZDXDataFilenameCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(ZDXDataFilenameCases, ReplacesTheLastExtensionOfTheFileName) {
  ScratchDir dir;
  // The folder run.d has a dot of its own, so the last case shows that only an extension of the
  // file name itself is replaced, and one is appended when the name has none.
  std::filesystem::create_directories(dir.root() / "run.d");
  TZDXFile header;
  const std::string file = dir.write(GetParam().file, zdxFile(""));
  ASSERT_EQ(header.ReadFile(file), 0);
  EXPECT_EQ(header.DataFilename, dir.path(GetParam().dataFile));
  // InfoFilename keeps the path exactly as it was passed in.
  EXPECT_EQ(header.InfoFilename, file);
}

INSTANTIATE_TEST_SUITE_P(Names, ZDXDataFilenameCases,
                         ::testing::Values(NameCase{"model.zdx", "model.ZDT"},
                                           NameCase{"run.1.zdx", "run.1.ZDT"},
                                           NameCase{"run.d/model", "run.d/model.ZDT"}));

// A file that must be refused: the text to write, the expected status, and the phrase that must
// follow the path in the description.
struct RejectCase {
  std::string name;
  std::string text;  // empty: no file at all
  tHeaderReadResult::tStatus status;
  std::string described;  // after the file's path
};

void PrintTo(const RejectCase& c, std::ostream* os) {
  *os << c.name;
}

class ZDXRejectCases : public ::testing::TestWithParam<RejectCase> {};

// The result names the file and says what it is instead; the code of old stays -1.
TEST_P(ZDXRejectCases, SaysWhyNamingTheFileAndLeavesTheObjectUntouched) {
  ScratchDir dir;
  // An empty text means nothing is written, so the path points at a file that does not exist.
  const std::string file =
      GetParam().text.empty() ? dir.path("missing.ZDX") : dir.write("x.ZDX", GetParam().text);
  TZDXFile header;
  // These preset values are checked at the end to show that a refused file leaves them as they
  // were.
  header.Title = "kept";
  header.DataFilename = "kept.ZDT";
  header.GridsI = 7;
  const tHeaderReadResult result = header.read(file);
  // A failed result converts to false.
  EXPECT_FALSE(result);
  EXPECT_EQ(result.status(), GetParam().status);
  EXPECT_EQ(result.file(), file);
  const std::string description = result.description();
  EXPECT_NE(description.find(file + GetParam().described), std::string::npos) << description;
  EXPECT_EQ(result.code(), -1);
  // Reading again through ReadFile also gives -1, and the checks below must still hold after this
  // second attempt.
  EXPECT_EQ(header.ReadFile(file), -1);
  EXPECT_EQ(header.Title, "kept");
  EXPECT_EQ(header.DataFilename, "kept.ZDT");
  // InfoFilename stays empty, so the path is recorded only when a read succeeds.
  EXPECT_EQ(header.InfoFilename, "");
  EXPECT_EQ(header.GridsI, 7);
}

using tStatus = tHeaderReadResult::tStatus;

// A nearly empty four-line frame with correct tags and six lines of plain text are both reported
// as no container, while a well-formed container of a foreign type is named by its type.
INSTANTIATE_TEST_SUITE_P(
    Files, ZDXRejectCases,
    ::testing::Values(
        RejectCase{"ProjectFile", zdxFile(grid({{"nr_xdata", "3"}}), "ParticleDispersionInput"),
                   tStatus::NotAHeader,
                   " is not a model data header (ZDX): it is a container file of the type "
                   "\"ParticleDispersionInput\""},
        RejectCase{"MissingFile", "", tStatus::NoFile, ": no such file"},
        RejectCase{"FourLines",
                   "<KLIMORAX_Datafile>\r\n<Header>\r\n</Header>\r\n</KLIMORAX_Datafile>\r\n",
                   tStatus::NotAHeader, " is not a model data header (ZDX): it is no container"},
        RejectCase{"NotAContainer", "just some text\r\nover\r\nmore\r\nthan\r\nfive\r\nlines\r\n",
                   tStatus::NotAHeader, " is not a model data header (ZDX): it is no container"}),
    [](const auto& info) { return info.param.name; });

// A path that is a directory is reported as Unreadable, with wording of its own, not as a missing
// file.
TEST(ZDXRead, AFolderIsNamedAsOne) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path("folder.ZDX"));
  TZDXFile header;
  const tHeaderReadResult result = header.read(dir.path("folder.ZDX"));
  EXPECT_EQ(result.status(), tHeaderReadResult::tStatus::Unreadable);
  EXPECT_EQ(result.description(),
            "cannot read the model data header " + dir.path("folder.ZDX") + ": it is a folder");
}

// A successful read gives code 0 and an empty description.
TEST(ZDXRead, AReadHeaderIsTrueAndDescribesNothing) {
  ScratchDir dir;
  TZDXFile header;
  const tHeaderReadResult result = header.read(dir.write("a.ZDX", zdxFile("")));
  EXPECT_TRUE(result);
  EXPECT_EQ(result.code(), 0);
  EXPECT_EQ(result.description(), "");
}

// The fixture's default type begins with uppercase ZDX and this one with lowercase zdx, and both
// are accepted.
TEST(ZDXRead, AcceptsAContainerTypeStartingWithZdxInAnyCase) {
  ScratchDir dir;
  TZDXFile header;
  EXPECT_EQ(header.ReadFile(dir.write("a.ZDX", zdxFile("", "zdx something"))), 0);
}

// licenseholder in the file does not replace LicenseHolder, and fileversion keeps its 4 even
// though the container header carries version 101.
TEST(ZDXRead, FieldsWithoutATagKeepTheirValues) {
  ScratchDir dir;
  TZDXFile header;
  header.fileversion = 4;
  header.LicenseHolder = "holder";
  header.TimeInfo.hour = 3;
  const std::string body = zdxElement("klimorax_reference", {{"licenseholder", "other"}});
  ASSERT_EQ(header.ReadFile(dir.write("a.ZDX", zdxFile(body))), 0);
  EXPECT_EQ(header.fileversion, 4);
  EXPECT_EQ(header.LicenseHolder, "holder");
  EXPECT_EQ(header.TimeInfo.hour, 3);
}

TEST(ZDXRead, LayerSizeIsTheProductWithValuesPerCell) {
  TZDXFile header;
  header.GridsI = 10;
  header.GridsJ = 10;
  header.GridsK = 5;
  header.DataPerVariable = 3;
  // 10 × 10 × 5 cells times 3 values per cell gives 1500.
  EXPECT_EQ(header.GetLayerSize(), 1500);
  header.GridsI = header.GridsJ = header.GridsK = 2048;  // 2^33 wraps to 0 in 32 bits
  header.DataPerVariable = 1;
  EXPECT_EQ(header.GetLayerSize(), 0);
}

}  // namespace
}  // namespace drovelin
