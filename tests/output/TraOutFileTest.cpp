/*
 * Tests the XML text form of tTraOutFile. toXmlText must give exact bytes: CRLF line ends, entity
 * escaping, cells listed with j outer and i inner, and two number forms. SaveToFile writes that
 * text stamped with the moment of writing and replaces an existing file. LoadFromFile reads it
 * back. Loading is tried on hand-written files that vary letter case, order and extras, and fields
 * are appended on each load. Broken files must give an IoError naming the file, and the object
 * must keep what an earlier load put in it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "output/u_tTraOutFile.h"
#include "platform/DateTime.h"
#include "platform/IoError.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

namespace fs = std::filesystem;

// A 2 x 3 x 1 grid with one field whose values cover the 17-decimal and general forms, and texts
// that need every entity.
tTraOutFile smallCase() {
  tTraOutFile file;
  file.fII = 2;
  file.fJJ = 3;
  file.fKK = 1;
  // Detector bounds in the order xMin, xMax, yMin, yMax, zMin, zMax, as written to detectorInfo.
  file.fDetector = {12.5, 20, -3.25, 0.0001, 0, 1E15};
  file.fdx = {2, 2};
  file.fdy = {2.5, 1E-5, 3};
  // 0.000015 appears in the general form as 1.5E-5.
  file.fdz = {0.000015};
  file.fProject = "Canyon & <Court>";
  // Written verbatim into simtime. SaveToFile's own moment of writing goes to datetime instead.
  file.fSimTime = "2021-05-11 2:00:00 PM";
  // fData[i][j]; written with j outer and i inner.
  file.fOutList.push_back({"conFootprint",
                           "Concentration \"C\" it's",
                           "a<b>&'c'",
                           {{0.000123456, 1.5, -2.25}, {0, 1.0 / 3.0, 1E17}}});
  return file;
}

// The datetime comes from the writtenAt argument in the US output form. Element text escapes & < >
// but the desc and unit attributes also escape the double quote, and neither escapes the
// apostrophe. Detector values and widths use the general form. Cells use the 17-decimal form, so
// 1/3 shows as 0.33333333333333331 and 0 as 0.00000000000000000, except 1E17, which shows in the
// general form. The last line has no CRLF.
const std::string kSmallCaseText =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<XML>\r\n"
    "  <header>\r\n"
    "    <fileType>Drovelin TextOut</fileType>\r\n"
    "    <datetime>2021-05-11 2:30:15 PM</datetime>\r\n"
    "    <remark/>\r\n"
    "  </header>\r\n"
    "  <metaData>\r\n"
    "    <project>Canyon &amp; &lt;Court&gt;</project>\r\n"
    "    <simtime>2021-05-11 2:00:00 PM</simtime>\r\n"
    "  </metaData>\r\n"
    "  <modelGeometry>\r\n"
    "    <gridsI>2</gridsI>\r\n"
    "    <gridsJ>3</gridsJ>\r\n"
    "    <gridsK>1</gridsK>\r\n"
    "  </modelGeometry>\r\n"
    "  <detectorInfo>\r\n"
    "    <xMin>12.5</xMin>\r\n"
    "    <xMax>20</xMax>\r\n"
    "    <yMin>-3.25</yMin>\r\n"
    "    <yMax>0.0001</yMax>\r\n"
    "    <zMin>0</zMin>\r\n"
    "    <zMax>1E15</zMax>\r\n"
    "  </detectorInfo>\r\n"
    "  <data_1d>\r\n"
    "    <dx>\r\n"
    "      <data idxI=\"0\">2</data>\r\n"
    "      <data idxI=\"1\">2</data>\r\n"
    "    </dx>\r\n"
    "    <dy>\r\n"
    "      <data idxJ=\"0\">2.5</data>\r\n"
    "      <data idxJ=\"1\">1E-5</data>\r\n"
    "      <data idxJ=\"2\">3</data>\r\n"
    "    </dy>\r\n"
    "    <dz>\r\n"
    "      <data idxK=\"0\">1.5E-5</data>\r\n"
    "    </dz>\r\n"
    "  </data_1d>\r\n"
    "  <data_2d>\r\n"
    "    <conFootprint desc=\"Concentration &quot;C&quot; it's\" unit=\"a&lt;b&gt;&amp;'c'\">\r\n"
    "      <data idxI=\"0\" idxJ=\"0\">0.00012345600000000</data>\r\n"
    "      <data idxI=\"1\" idxJ=\"0\">0.00000000000000000</data>\r\n"
    "      <data idxI=\"0\" idxJ=\"1\">1.50000000000000000</data>\r\n"
    "      <data idxI=\"1\" idxJ=\"1\">0.33333333333333331</data>\r\n"
    "      <data idxI=\"0\" idxJ=\"2\">-2.25000000000000000</data>\r\n"
    "      <data idxI=\"1\" idxJ=\"2\">1E17</data>\r\n"
    "    </conFootprint>\r\n"
    "  </data_2d>\r\n"
    "</XML>";

// Nothing to list: every container collapses to an empty-element tag.
tTraOutFile emptyGridCase() {
  tTraOutFile file;
  // All three counts are zero, so dx, dy, dz and data_2d have nothing to list.
  file.fII = file.fJJ = file.fKK = 0;
  return file;
}

// A writing moment exactly at midnight gives the date alone. The empty project and simtime become
// empty-element tags, and a default detector is written as six zeros.
const std::string kEmptyGridText =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<XML>\r\n"
    "  <header>\r\n"
    "    <fileType>Drovelin TextOut</fileType>\r\n"
    "    <datetime>2020-02-29</datetime>\r\n"
    "    <remark/>\r\n"
    "  </header>\r\n"
    "  <metaData>\r\n"
    "    <project/>\r\n"
    "    <simtime/>\r\n"
    "  </metaData>\r\n"
    "  <modelGeometry>\r\n"
    "    <gridsI>0</gridsI>\r\n"
    "    <gridsJ>0</gridsJ>\r\n"
    "    <gridsK>0</gridsK>\r\n"
    "  </modelGeometry>\r\n"
    "  <detectorInfo>\r\n"
    "    <xMin>0</xMin>\r\n"
    "    <xMax>0</xMax>\r\n"
    "    <yMin>0</yMin>\r\n"
    "    <yMax>0</yMax>\r\n"
    "    <zMin>0</zMin>\r\n"
    "    <zMax>0</zMax>\r\n"
    "  </detectorInfo>\r\n"
    "  <data_1d>\r\n"
    "    <dx/>\r\n"
    "    <dy/>\r\n"
    "    <dz/>\r\n"
    "  </data_1d>\r\n"
    "  <data_2d/>\r\n"
    "</XML>";

// A field on an empty grid has no cells and so also collapses, keeping its attributes.
tTraOutFile emptyFieldCase() {
  tTraOutFile file = emptyGridCase();
  // A field with an empty unit and no rows, which matches a grid of fII = 0.
  file.fOutList.push_back({"srcLocation", "Source Location", "", {}});
  return file;
}

// Builds an expected text that differs from another only in data_2d, by replacing the first "
// <data_2d/>" line.
std::string withDataTwoD(const std::string& text, const std::string& dataTwoD) {
  const std::string from = "  <data_2d/>";
  std::string result = text;
  result.replace(result.find(from), from.size(), dataTwoD);
  return result;
}

struct WriteCase {
  std::string name;
  // A factory rather than an object, so each test builds a fresh tTraOutFile.
  std::function<tTraOutFile()> make;
  platform::TDateTime writtenAt;
  std::string expected;
};

class TraOutFileWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(TraOutFileWriteTest, WritesTheExactBytes) {
  const WriteCase& c = GetParam();
  // The writing moment is passed in, so the expected bytes do not depend on the clock.
  EXPECT_EQ(c.make().toXmlText(c.writtenAt), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TraOutFileWriteTest,
    testing::Values(WriteCase{"SmallGrid", smallCase,
                              platform::encodeDateTime(2021, 5, 11, 14, 30, 15), kSmallCaseText},
                    WriteCase{"EmptyGridAtMidnight", emptyGridCase,
                              platform::encodeDateTime(2020, 2, 29), kEmptyGridText},
                    WriteCase{
                        "FieldWithoutCells", emptyFieldCase, platform::encodeDateTime(2020, 2, 29),
                        withDataTwoD(kEmptyGridText,
                                     "  <data_2d>\r\n"
                                     "    <srcLocation desc=\"Source Location\" unit=\"\"/>\r\n"
                                     "  </data_2d>")}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(TraOutFileWrite, RejectsArraysThatDoNotMatchTheGrid) {
  // Each breakage makes one array disagree with the grid of 2 x 3 x 1: dx one short of fII, dz one
  // over fKK, the field one i-row short, and one row one j-value short.
  const std::vector<std::function<void(tTraOutFile&)>> breakages = {
      [](tTraOutFile& f) { f.fdx.pop_back(); },
      [](tTraOutFile& f) { f.fdz.push_back(1); },
      [](tTraOutFile& f) { f.fOutList[0].fData.pop_back(); },
      [](tTraOutFile& f) { f.fOutList[0].fData[1].pop_back(); },
  };
  for (std::size_t n = 0; n < breakages.size(); ++n) {
    // A fresh smallCase for each breakage, so only one mismatch is present at a time.
    tTraOutFile file = smallCase();
    breakages[n](file);
    // The writing moment 0.0 is irrelevant, since the check must fail before any text is produced.
    EXPECT_THROW(file.toXmlText(0.0), std::invalid_argument) << "breakage " << n;
  }
}

TEST(TraOutFileSave, WritesTheTextWithTheMomentOfWritingAndReplacesAnOldFile) {
  ScratchDir dir;
  // The old file is far longer than the new text, so a save that did not truncate would leave
  // trailing x bytes and fail the exact comparison.
  const fs::path path =
      dir.write("Canyon_2021-05-11 2.00.00 PM_packed.xml", std::string(100000, 'x'));

  smallCase().SaveToFile(path.string());

  const std::string bytes = readBytes(path);
  // Matches the stamped moment in the US output form. The time part is optional because a moment
  // at midnight is written as the date alone.
  const std::regex moment(
      R"(<datetime>\d{4}-\d\d-\d\d( (1[0-2]|[1-9]):\d\d:\d\d (AM|PM))?</datetime>)");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(bytes, found, moment)) << bytes.substr(0, 200);
  std::string expected = kSmallCaseText;
  const std::string fixedMoment = "<datetime>2021-05-11 2:30:15 PM</datetime>";
  // Puts the moment actually written into the expected text, so every other byte must match
  // kSmallCaseText.
  expected.replace(expected.find(fixedMoment), fixedMoment.size(), found.str());
  EXPECT_EQ(bytes, expected);
}

TEST(TraOutFileSave, AFolderThatDoesNotExistIsAnErrorNamingTheFile) {
  ScratchDir dir;
  const fs::path path = dir.file("missing") / "out_packed.xml";
  try {
    smallCase().SaveToFile(path.string());
    FAIL() << "no error";
  } catch (const platform::IoError& error) {
    // The message must contain the file name, not just the error.
    EXPECT_NE(std::string(error.what()).find("out_packed.xml"), std::string::npos) << error.what();
  }
}

// Compares all the grid counts, the detector, the widths and the fields, but not fProject or
// fSimTime, which loading does not restore.
void expectSameContents(const tTraOutFile& actual, const tTraOutFile& expected) {
  EXPECT_EQ(actual.fII, expected.fII);
  EXPECT_EQ(actual.fJJ, expected.fJJ);
  EXPECT_EQ(actual.fKK, expected.fKK);
  const auto box = [](const tTraOutFile& f) {
    const tDetector& d = f.fDetector;
    return std::vector<double>{d.xMin, d.xMax, d.yMin, d.yMax, d.zMin, d.zMax};
  };
  EXPECT_EQ(box(actual), box(expected));
  EXPECT_EQ(actual.fdx, expected.fdx);
  EXPECT_EQ(actual.fdy, expected.fdy);
  EXPECT_EQ(actual.fdz, expected.fdz);
  ASSERT_EQ(actual.fOutList.size(), expected.fOutList.size());
  for (std::size_t n = 0; n < actual.fOutList.size(); ++n) {
    EXPECT_EQ(actual.fOutList[n].fName, expected.fOutList[n].fName);
    EXPECT_EQ(actual.fOutList[n].fDescription, expected.fOutList[n].fDescription);
    EXPECT_EQ(actual.fOutList[n].fUnit, expected.fOutList[n].fUnit);
    EXPECT_EQ(actual.fOutList[n].fData, expected.fOutList[n].fData);
  }
}

// Values exact in their written forms: at most 15 significant digits in the general form, and
// magnitudes of at least 0.1 in the 17-decimal form, which then keeps all 17 digits.
TEST(TraOutFileRoundTrip, ReadsBackEveryValueExactlyButNotTheProjectOrTime) {
  ScratchDir dir;
  tTraOutFile written = smallCase();
  // Each detector value has at most 15 significant digits, so the general form gives it back
  // exactly.
  written.fDetector = {0.1, 2.5, -7.125, 123456.789, 1E-7, 7};
  written.fdx = {0.3, 1.5};
  // 1/3 and -0.1 have magnitude of at least 0.1, so 17 decimals keep 17 significant digits and the
  // same double is read back. 6.02214076e23 and 987654.321 are exact in the forms they are written
  // in.
  written.fOutList[0].fData = {{0.5, 1.0 / 3.0, 6.02214076e23}, {-0.1, 0.7, 987654.321}};
  written.fOutList.push_back(
      {"flxFootprint", "Flux Footprint", "vertical sum per cell", {{2, 4, 8}, {-1, 1E16, 0}}});
  const fs::path path = dir.file("round_packed.xml");
  written.SaveToFile(path.string());

  tTraOutFile read;
  // Set before loading to show that LoadFromFile leaves fProject as it was.
  read.fProject = "kept";
  read.LoadFromFile(path.string());

  expectSameContents(read, written);
  EXPECT_EQ(read.fProject, "kept");
  // Sim time is not read, so the freshly built object keeps its empty value.
  EXPECT_EQ(read.fSimTime, "");
}

// Digits the written forms drop (beyond 15 significant digits, beyond the 17th decimal) are lost
// once; saving what was read gives the same text again.
TEST(TraOutFileRoundTrip, TextIsStableOverLoadingAndSavingAgain) {
  ScratchDir dir;
  tTraOutFile written = smallCase();
  // 1/3 and 2/3 exceed 15 significant digits and 1.23456789012345678e20 has more digits than the
  // general form keeps, so these lose digits in the first save.
  written.fDetector = {1.0 / 3.0, 2.0 / 3.0, 1E-300, 1.23456789012345678e20, -1E-5, 0};
  // 1E-300 written with 17 decimals becomes 0.00000000000000000 and reads back as 0. 2/3 * 1E-6
  // keeps only its first 11 significant digits.
  written.fOutList[0].fData = {{2.0 / 3.0 * 1E-6, 1E-300, -1.0 / 7.0},
                               {1E-17, 5E-18, 1.0 / 3.0 * 1E17}};
  const fs::path path = dir.file("first_packed.xml");
  written.SaveToFile(path.string());

  tTraOutFile read;
  read.LoadFromFile(path.string());
  // Loading does not restore these, so they are copied to make the two texts comparable.
  read.fProject = written.fProject;
  read.fSimTime = written.fSimTime;

  // The same writing moment on both sides, so any difference comes from the data.
  EXPECT_EQ(read.toXmlText(1.5), written.toXmlText(1.5));
  EXPECT_EQ(read.fOutList[0].fData[0][1], 0.0);
  // 1E-17 is the smallest value the 17-decimal form keeps: 0.00000000000000001 reads back as
  // 1E-17.
  EXPECT_EQ(read.fOutList[0].fData[1][0], 1E-17);
}

TEST(TraOutFileRoundTrip, ClearEmptiesAllButTheDetector) {
  tTraOutFile file = smallCase();
  // Clear sets the counts to -1, which is distinct from the zero of an empty grid.
  file.Clear();
  EXPECT_TRUE(file.fOutList.empty());
  EXPECT_EQ(file.fII, -1);
  EXPECT_EQ(file.fJJ, -1);
  EXPECT_EQ(file.fKK, -1);
  EXPECT_TRUE(file.fdx.empty() && file.fdy.empty() && file.fdz.empty());
  EXPECT_TRUE(file.fProject.empty() && file.fSimTime.empty());
  EXPECT_EQ(file.fDetector.xMin, 12.5);
  EXPECT_EQ(file.fDetector.zMax, 1E15);
}

// A hand-written file on a 2 x 1 x 1 grid; `fields` is the content of data_2d.
std::string handWritten(const std::string& fields,
                        const std::string& dx = "<data>4</data><data>5</data>",
                        const std::string& detectorZMax = "<zMax>9</zMax>") {
  // Element names in mixed letter case (Xml, MODELGEOMETRY, GridsI, gridsj, DX, DATA), a count
  // padded with spaces, no indentation, LF line ends and width entries without index attributes.
  // Loading must accept all of these.
  return "<?xml version=\"1.0\"?>\n<Xml><MODELGEOMETRY><GridsI>2</GridsI><gridsj>1</gridsj>"
         "<gridsK> 1 </gridsK></MODELGEOMETRY>"
         "<detectorInfo><xMin>1</xMin><xMax>2</xMax><yMin>3</yMin><yMax>4</yMax><zMin>5</zMin>" +
         detectorZMax + "</detectorInfo><data_1d><DX>" + dx +
         "</DX><dy><data>6</data></dy><dz><DATA>7</DATA></dz></data_1d><data_2d>" + fields +
         "</data_2d></Xml>";
}

// Cells out of document order and with their attributes swapped, and no unit attribute. They must
// land by their indices, so fData becomes {{-1E-3}, {0.5}}.
const std::string kFieldA =
    R"(<a desc="A"><data idxI="1" idxJ="0">0.5</data><data idxJ="0" idxI="0">-1E-3</data></a>)";
// A field that lists no cells although the grid has 2 x 1.
const std::string kFieldB = R"(<b desc="B" unit="u"/>)";

struct LoadCase {
  std::string name;
  std::string text;
  int loads;  // how often the file is loaded into the same object
  std::vector<std::string> names;
};

class TraOutFileLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(TraOutFileLoadTest, AppendsTheFieldsOfTheFile) {
  const LoadCase& c = GetParam();
  ScratchDir dir;
  const fs::path path = dir.write("in.xml", c.text);

  tTraOutFile file;
  // Each load replaces the grid, detector and widths, so the checks below still hold, but appends
  // the file's fields to fOutList.
  for (int n = 0; n < c.loads; ++n) file.LoadFromFile(path.string());

  std::vector<std::string> names;
  for (const tOut2D& field : file.fOutList) names.push_back(field.fName);
  EXPECT_EQ(names, c.names);
  EXPECT_EQ(file.fII, 2);
  EXPECT_EQ(file.fJJ, 1);
  EXPECT_EQ(file.fKK, 1);
  EXPECT_EQ(file.fdx, (std::vector<double>{4, 5}));
  EXPECT_EQ(file.fdz, (std::vector<double>{7}));
  EXPECT_EQ(file.fDetector.zMax, 9);
  // Field "a" comes first in every case, and its cells are placed by idxI and idxJ.
  EXPECT_EQ(file.fOutList.front().fData, (t2dAr{{-1E-3}, {0.5}}));
}

// The widths case lists dx values with idxI attributes 1 then 0, plus an extra data and an other
// element. fdx is still {4, 5}, so the width 4 listed first lands first, 5e0 reads as 5, and
// entries beyond fII are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraOutFileLoadTest,
    testing::Values(
        LoadCase{"NamesInAnyLetterCase", handWritten(kFieldA + kFieldB), 1, {"a", "b"}},
        LoadCase{"CommentBetweenFieldsIsSkipped",
                 handWritten(kFieldA + "<!-- between -->" + kFieldB),
                 1,
                 {"a", "b"}},
        LoadCase{
            "CellWidthsInDocumentOrderIgnoringIndexAndExtras",
            handWritten(kFieldA, R"(<data idxI="1">4</data><data idxI="0">5e0</data><data>8</data>)"
                                 R"(<other>1</other>)"),
            1,
            {"a"}},
        LoadCase{"LoadingTwiceListsEveryFieldTwice",
                 handWritten(kFieldA + kFieldB),
                 2,
                 {"a", "b", "a", "b"}}),
    [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

// A file on an ii x jj grid with `fields` fields that list none of their cells: a few bytes
// per field claim ii x jj values each.
std::string emptyFieldsOnGrid(int ii, int jj, int fields) {
  // Unit widths in exactly the numbers the grid needs, so loading gets past the width checks to
  // the value-count check.
  const auto widths = [](int count) {
    std::string entries;
    for (int n = 0; n < count; ++n) entries += "<data>1</data>";
    return entries;
  };
  std::string text = "<XML><modelGeometry><gridsI>" + std::to_string(ii) + "</gridsI><gridsJ>" +
                     std::to_string(jj) +
                     "</gridsJ><gridsK>1</gridsK></modelGeometry><detectorInfo><xMin>1</xMin>"
                     "<xMax>2</xMax><yMin>3</yMin><yMax>4</yMax><zMin>5</zMin><zMax>6</zMax>"
                     "</detectorInfo><data_1d><dx>" +
                     widths(ii) + "</dx><dy>" + widths(jj) + "</dy><dz>" + widths(1) +
                     "</dz></data_1d><data_2d>";
  // Each field is an empty-element tag of four bytes.
  for (int n = 0; n < fields; ++n) text += "<f/>";
  return text + "</data_2d></XML>";
}

struct LoadErrorCase {
  std::string name;
  std::string text;  // empty: no file at all
  std::string problem;
};

// Googletest prints a parameter with this on failure, so only the case name appears and not the
// whole file text.
void PrintTo(const LoadErrorCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class TraOutFileLoadErrorTest : public testing::TestWithParam<LoadErrorCase> {};

TEST_P(TraOutFileLoadErrorTest, FailsNamingTheFileAndKeepsThePreviousContents) {
  const LoadErrorCase& c = GetParam();
  ScratchDir dir;
  const fs::path good = dir.file("good.xml");
  // The good file lets the test check afterwards that a failed load kept the contents of the
  // earlier one.
  smallCase().SaveToFile(good.string());
  const fs::path bad = dir.file("bad.xml");
  // An empty text writes no file, so loading meets a path that does not exist.
  if (!c.text.empty()) dir.write("bad.xml", c.text);

  tTraOutFile file;
  file.LoadFromFile(good.string());
  try {
    file.LoadFromFile(bad.string());
    FAIL() << "no error";
  } catch (const platform::IoError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("bad.xml"), std::string::npos) << message;
    EXPECT_NE(message.find(c.problem), std::string::npos) << message;
  }
  // Holds even where the error comes after a valid field or value has been read, so a failed load
  // must not append or overwrite anything.
  expectSameContents(file, smallCase());
}

// TruncatedXml keeps the first 300 characters of a hand-written file. MissingDataTwoD removes an
// empty data_2d element. IndexInAnotherFieldAfterAGoodOne fails in the second field after a valid
// first one. Messages quote the offending text verbatim, spaces included, as in " nan ". The
// rowless case claims zero cells per field, yet the test expects it to be rejected.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraOutFileLoadErrorTest,
    testing::Values(
        LoadErrorCase{"MissingFile", "", "cannot be opened"},
        LoadErrorCase{"NotXml", "gridsI=2\r\n", "not well-formed XML"},
        LoadErrorCase{"TruncatedXml", handWritten(kFieldA).substr(0, 300), "not well-formed XML"},
        LoadErrorCase{"MissingGeometry", "<XML><detectorInfo/></XML>",
                      "\"modelGeometry\" is missing"},
        LoadErrorCase{"MissingDetectorValue",
                      handWritten(kFieldA, "<data>4</data><data>5</data>", ""),
                      "\"zMax\" is missing"},
        LoadErrorCase{"DetectorValueNotANumber",
                      handWritten(kFieldA, "<data>4</data><data>5</data>", "<zMax>9,5</zMax>"),
                      "not a number: \"9,5\""},
        LoadErrorCase{
            "GridCountNotANumber",
            std::regex_replace(handWritten(kFieldA), std::regex("<gridsj>1"), "<gridsj>one"),
            "not a whole number"},
        LoadErrorCase{
            "NegativeGridCount",
            std::regex_replace(handWritten(kFieldA), std::regex("<gridsj>1"), "<gridsj>-1"),
            "negative"},
        LoadErrorCase{"FewerCellWidthsThanCells", handWritten(kFieldA, "<data>4</data>"),
                      "fewer than the grid's 2"},
        LoadErrorCase{"MissingDataTwoD",
                      std::regex_replace(handWritten(""), std::regex("<data_2d></data_2d>"), ""),
                      "\"data_2d\" is missing"},
        LoadErrorCase{"IndexIBeyondTheGrid",
                      handWritten(R"(<a><data idxI="2" idxJ="0">1</data></a>)"),
                      "idxI=2, outside the grid's 0 to 1"},
        LoadErrorCase{"NegativeIndexJ", handWritten(R"(<a><data idxI="0" idxJ="-1">1</data></a>)"),
                      "idxJ=-1, outside the grid's 0 to 0"},
        LoadErrorCase{"IndexInAnotherFieldAfterAGoodOne",
                      handWritten(kFieldA + R"(<c><data idxI="0" idxJ="1">1</data></c>)"),
                      "idxJ=1, outside"},
        LoadErrorCase{"MissingIndex", handWritten(R"(<a><data idxI="0">1</data></a>)"),
                      "no whole-number attribute \"idxJ\""},
        LoadErrorCase{"CellValueNotANumber",
                      handWritten(R"(<a><data idxI="0" idxJ="0">1.5x</data></a>)"),
                      "not a number: \"1.5x\""},
        LoadErrorCase{"CellValueNaN",
                      handWritten(kFieldA + R"(<c><data idxI="1" idxJ="0"> nan </data></c>)"),
                      "cell idxI=1, idxJ=0 of field \"c\" is not a finite number: \" nan \""},
        LoadErrorCase{"DetectorValueInfinite",
                      handWritten(kFieldA, "<data>4</data><data>5</data>", "<zMax>inf</zMax>"),
                      "\"zMax\" in \"detectorInfo\" is not a finite number: \"inf\""},
        LoadErrorCase{"CellWidthInfinite", handWritten(kFieldA, "<data>4</data><data>-INF</data>"),
                      "\"data\" in \"DX\" is not a finite number: \"-INF\""},
        // 200 fields of 300 x 300 cells are 18,000,000 values from a file of about 9 kB; the
        // same claim on 3000 x 3000 cells would take 14 GB.
        LoadErrorCase{"MoreValuesThanTheFileCanHold", emptyFieldsOnGrid(300, 300, 200),
                      "300 x 300 cells in each of 200 fields are more values than a file of"},
        LoadErrorCase{"RowlessGridWithMoreColumnsThanTheFileCanHold",
                      emptyFieldsOnGrid(2000, 0, 2000),
                      "2000 x 0 cells in each of 2000 fields are more values than a file of"}),
    [](const testing::TestParamInfo<LoadErrorCase>& info) { return info.param.name; });

}  // namespace
}  // namespace drovelin
