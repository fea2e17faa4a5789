/*
 * Checks TZDXFile::ImportZDIFile, which fills a header from a line-based text file. joinLines
 * writes CRLF line ends, and withGrid splices a fixed 2 x 3 x 1 grid after the kind and title
 * lines. Each ImportCase writes its lines under a chosen file name, imports them and runs its own
 * checks. The file name carries date, time, content kind and state, so several cases change only
 * the name. Separate tests cover opening the .ZDI file from another name of the data set,
 * extension letter case, and error codes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ScratchDir.h"
#include "modeldata/u_ZDXFile.h"

namespace drovelin {
namespace {

using Strings = std::vector<std::string>;
using Floats = std::vector<float>;

std::string joinLines(const Strings& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Grid of 2 x 3 x 1 cells with one variable, after the kind and title lines.
const Strings kSmallGrid = {"2", "3", "1", "1", "Flow u (m/s)", "unused", "1", "2",
                            "1", "2", "3", "4"};

Strings withGrid(Strings head, const Strings& tail = {}) {
  head.insert(head.end(), kSmallGrid.begin(), kSmallGrid.end());
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

struct ImportCase {
  std::string name;
  std::string fileName;
  Strings lines;
  std::function<void(const TZDXFile&)> check;
};

void PrintTo(const ImportCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<ImportCase> kImportCases = {
    {"KindLineWithVersion", "run.ZDI", withGrid({"F_3D+4", "My run"}),
     [](const TZDXFile& h) {
       EXPECT_EQ(h.filetype, 2);
       EXPECT_EQ(h.fileversion, 4);
       EXPECT_EQ(h.DataPerVariable, 1);
       EXPECT_EQ(h.Title, "My run");
       EXPECT_EQ(h.GridsI, 2);
       EXPECT_EQ(h.nameVars, Strings{"Flow u "});
       EXPECT_EQ(h.UnitVars, Strings{"m/s"});
       EXPECT_EQ(h.sizedx, (Floats{1, 2}));
       // The y sizes are read as 1, 2, 3 and stored last row first.
       EXPECT_EQ(h.sizedy, (Floats{3, 2, 1}));  // stored last row first
       EXPECT_EQ(h.sizedz, Floats{4});
     }},
    {"TitleInsteadOfKindLine", "run.ZDI", withGrid({"My run"}),
     [](const TZDXFile& h) {
       EXPECT_EQ(h.filetype, -1);
       EXPECT_EQ(h.fileversion, 1);
       EXPECT_EQ(h.Title, "My run");
       EXPECT_EQ(h.GridsI, 2);  // read from line 2
       EXPECT_EQ(h.GridsJ, 3);
     }},
    {"FacadeKindHasThreeValuesPerCell", "run.ZDI", withGrid({"F_FAC2", "Walls"}),
     [](const TZDXFile& h) {
       EXPECT_EQ(h.filetype, 3);
       EXPECT_EQ(h.DataPerVariable, 3);
       EXPECT_EQ(h.fileversion, 2);
     }},
    {"UnknownKindCodeOnAFreshObjectIsTheTitle", "run.ZDI", withGrid({"F_XYZ7"}),
     [](const TZDXFile& h) {
       EXPECT_EQ(h.filetype, -1);
       EXPECT_EQ(h.fileversion, 7);
       EXPECT_EQ(h.Title, "F_XYZ7");
       EXPECT_EQ(h.GridsI, 2);
     }},
    {"TimeAndContentFromTheFileName", "Project_AT_14.30.00 23.06.2015.ZDI", withGrid({"t"}),
     [](const TZDXFile& h) {
       EXPECT_EQ(h.simdate, "23.06.2015");
       EXPECT_EQ(h.simtime, "14:30:00");
       EXPECT_EQ(h.fileContent, fcAtmosphere);
       EXPECT_TRUE(h.canBuiltTimeSeries);
       EXPECT_EQ(h.SimBaseID, "Project_AT_");
       // 6 * 2592000 + 23 * 86400 + 14 * 3600 + 30 * 60 = 17591400, counting the month number in
       // 30-day months.
       EXPECT_EQ(h.TimeInfo.timevalue, 17591400);
       EXPECT_EQ(h.SimFileState, fsNormal);
     }},
    {"ImpossibleDateGivesTheDefaultDateAndTime", "Run_AT_14.30.00 31.02.2015.ZDI", withGrid({"t"}),
     [](const TZDXFile& h) {
       // An impossible date falls back to 23.06.2015 23:00:00 for both fields, not just the date.
       EXPECT_EQ(h.simdate, "23.06.2015");
       EXPECT_EQ(h.simtime, "23:00:00");
       // The time value still comes from the name, with 30-day months.
       EXPECT_EQ(h.TimeInfo.timevalue, 2 * 2592000 + 31 * 86400 + 14 * 3600 + 30 * 60);
     }},
    {"SolarAccessHasADateOnly", "Run_SA_23.06.2015.ZDI", withGrid({"t"}),
     [](const TZDXFile& h) {
       EXPECT_EQ(h.simdate, "23.06.2015");
       EXPECT_EQ(h.simtime, "23:00:00");
       EXPECT_EQ(h.fileContent, fcSolarAccess);
       EXPECT_FALSE(h.canBuiltTimeSeries);
       EXPECT_EQ(h.SimBaseID, "Run_SA_");
     }},
    {"StaticFacadeDataOverridesFacade", "House_BLDG_StaticData.ZDI", withGrid({"t"}),
     [](const TZDXFile& h) {
       EXPECT_EQ(h.fileContent, fcFacadeStatic);
       EXPECT_FALSE(h.canBuiltTimeSeries);
       // The whole name before the extension becomes the base ID here, and static facade content
       // wins over plain facade content.
       EXPECT_EQ(h.SimBaseID, "House_BLDG_StaticData");
       EXPECT_EQ(h.simdate, "23.06.2015");
     }},
    {"StateFromTheFileName", "run_at_(initialisation)_00.00.00 01.01.2015.zdi", withGrid({"t"}),
     [](const TZDXFile& h) {
       // The "_at_" marker, the extension and "(initialisation)" are matched regardless of letter
       // case.
       EXPECT_EQ(h.SimFileState, fsInitialisation);
       EXPECT_EQ(h.fileContent, fcAtmosphere);
     }},
    {"DefaultsWithoutSections", "run.ZDI", withGrid({"t"}),
     [](const TZDXFile& h) {
       EXPECT_EQ(h.projectname, "unknown");
       EXPECT_EQ(h.Modelversion, "3.1");
       EXPECT_EQ(h.SimGUID, "0-not_defined");
       EXPECT_EQ(h.Locationname, "");
       // -999 marks an angle that no section gave.
       EXPECT_EQ(h.ModelRotation, -999.0f);
       EXPECT_EQ(h.Sunposition, -999.0f);
       EXPECT_EQ(h.WindInflow, -999.0f);
     }},
    {"AllSections", "run.ZDI",
     withGrid({"t"}, {"%GEOREF", "100.5", "200", "%LOCATION", "Town", "%rotation", "12",
                      "%SUNPOSITION", "45", "%WINDINFLOW", "270"}),
     [](const TZDXFile& h) {
       EXPECT_EQ(h.Georef_x, 100.5f);
       EXPECT_EQ(h.Georef_y, 200.0f);
       EXPECT_EQ(h.Locationname, "Town");
       EXPECT_EQ(h.ModelRotation, 12.0f);
       EXPECT_EQ(h.Sunposition, 45.0f);
       EXPECT_EQ(h.WindInflow, 270.0f);
     }},
    {"SectionOutsideItsSlotIsNotFound", "run.ZDI", withGrid({"t"}, {"%location", "Town"}),
     [](const TZDXFile& h) {
       EXPECT_EQ(h.Locationname, "");
       EXPECT_EQ(h.ModelRotation, -999.0f);
     }},
    {"PlaceholderLinesKeepLaterSlots", "run.ZDI",
     withGrid({"t"}, {"-", "%LOCATION", "Town", "-", "-", "%WINDINFLOW", "90"}),
     [](const TZDXFile& h) {
       EXPECT_EQ(h.Locationname, "Town");
       EXPECT_EQ(h.Sunposition, -999.0f);
       EXPECT_EQ(h.WindInflow, 90.0f);
     }},
    {"ShortFileReadsMissingLinesAsEmpty",
     "run.ZDI",
     {"F_3D+1", "t", "3"},
     [](const TZDXFile& h) {
       EXPECT_EQ(h.GridsI, 3);
       EXPECT_EQ(h.GridsJ, 0);
       EXPECT_EQ(h.numberVars, 0);
       EXPECT_EQ(h.sizedx, (Floats{0, 0, 0}));
     }},
    {"NegativeCountsGiveEmptyLists",
     "run.ZDI",
     {"t", "-4", "2", "1", "-3", "x", "5", "6", "7"},
     [](const TZDXFile& h) {
       EXPECT_EQ(h.GridsI, 0);
       EXPECT_TRUE(h.sizedx.empty());
       EXPECT_EQ(h.numberVars, 0);
       EXPECT_TRUE(h.nameVars.empty());
       EXPECT_EQ(h.sizedy, (Floats{6, 5}));
     }},
    {"HugeCountsAreBoundedByWhatAHeaderCanList",
     "run.ZDI",
     {"t", "2000000000", "1", "1", "1"},
     [](const TZDXFile& h) {
       EXPECT_EQ(h.GridsI, 5001);
       EXPECT_EQ(h.sizedx.size(), 5001u);
       EXPECT_EQ(h.numberVars, 1);
     }},
};

class ZDIImportCases : public ::testing::TestWithParam<ImportCase> {};

TEST_P(ZDIImportCases, FillsTheHeader) {
  ScratchDir dir;
  const std::string file = dir.write(GetParam().fileName, joinLines(GetParam().lines));
  TZDXFile header;
  ASSERT_EQ(header.ImportZDIFile(file), 0);
  // InfoFilename is set to the path that was read.
  EXPECT_EQ(header.InfoFilename, file);
  GetParam().check(header);
}

INSTANTIATE_TEST_SUITE_P(Files, ZDIImportCases, ::testing::ValuesIn(kImportCases),
                         [](const auto& info) { return info.param.name; });

// Import accepts the data set's .ZDT name, reads set.ZDI and keeps the given name as DataFilename.
TEST(ZDIImport, AnyNameOfTheDataSetOpensItsZdiFile) {
  ScratchDir dir;
  dir.write("set.ZDI", joinLines(withGrid({"t"})));
  TZDXFile header;
  ASSERT_EQ(header.ImportZDIFile(dir.path("set.ZDT")), 0);
  EXPECT_EQ(header.DataFilename, dir.path("set.ZDT"));
  EXPECT_EQ(header.GridsI, 2);
}

// The lookup is for a .ZDI name, so this shows that set.zdi is matched regardless of letter case.
TEST(ZDIImport, FindsAFileWhoseExtensionDiffersInLetterCase) {
  ScratchDir dir;
  dir.write("set.zdi", joinLines(withGrid({"t"})));
  TZDXFile header;
  EXPECT_EQ(header.ImportZDIFile(dir.path("set.zdi")), 0);
}

// An empty name returns -1 and a missing file -2. DataFilename is derived from the missing name
// even though InfoFilename stays empty.
TEST(ZDIImport, ReportsAnEmptyNameAndAMissingFile) {
  ScratchDir dir;
  TZDXFile header;
  EXPECT_EQ(header.ImportZDIFile(""), -1);
  EXPECT_EQ(header.ImportZDIFile(dir.path("missing.ZDI")), -2);
  EXPECT_EQ(header.InfoFilename, "");
  EXPECT_EQ(header.DataFilename, dir.path("missing.ZDT"));
}

}  // namespace
}  // namespace drovelin
