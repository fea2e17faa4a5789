/*
 * Checks the text that TZDXFile::WriteFile produces: every line must end in CR LF, and a fresh
 * object's output is compared line by line with the full expected layout. Parameterised cases set
 * a few fields and look for the exact lines those fields should give. The remaining tests read
 * written names back and check the two errors WriteFile raises.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScratchDir.h"
#include "modeldata/u_ZDXFile.h"
#include "platform/IoError.h"

namespace drovelin {
namespace {

// Splits at LF and strips the CR that each line must end with; a line without it is recorded as a
// failure but still kept, so the comparison that follows shows it.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (line.empty() || line.back() != '\r') {
      ADD_FAILURE() << "line without CR LF: " << line;
    } else {
      line.pop_back();
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> writtenLines(const TZDXFile& header, const ScratchDir& dir) {
  // Writes out.ZDX into the scratch folder and reads the same file back for splitting.
  header.WriteFile(dir.path("out.ZDX"));
  return linesOf(dir.read("out.ZDX"));
}

TEST(ZDXWrite, FreshHeaderWritesEveryTagInOrderWithEmptyAndZeroValues) {
  ScratchDir dir;
  std::vector<std::string> lines = writtenLines(TZDXFile{}, dir);
  ASSERT_GT(lines.size(), 4u);
  // Only the start of the revisiondate line is checked; its value is blanked so that the rest of
  // the text compares exactly.
  ASSERT_TRUE(lines[4].starts_with("<revisiondate>"));
  lines[4] = "<revisiondate>";
  // Strings are written with one space on each side, floats with five decimals, and empty spacing
  // and name lists as nothing between the two spaces.
  const std::vector<std::string> expected = {
      "<KLIMORAX_Datafile>",
      "<Header>",
      "<filetype>ZDX Klimorax Simulation Data Definition</filetype>",
      "<version>101</version>",
      "<revisiondate>",
      "<remark>This file links to the ZDT file of the same name</remark>",
      "<checksum>0</checksum>",
      "<encryptionlevel>0</encryptionlevel>",
      "</Header>",
      "  <datadescription>",
      "     <data_type> -1 </data_type>",
      "     <data_content> 0 </data_content>",
      "     <data_zorientation> 0 </data_zorientation>",
      "     <data_health_status> 0 </data_health_status>",
      "     <data_spatial_dim> 0 </data_spatial_dim>",
      "     <nr_xdata> 0 </nr_xdata>",
      "     <nr_ydata> 0 </nr_ydata>",
      "     <nr_zdata> 0 </nr_zdata>",
      "     <spacing_x>  </spacing_x>",
      "     <spacing_y>  </spacing_y>",
      "     <spacing_z>  </spacing_z>",
      "  </datadescription>",
      "  <variables>",
      "     <Data_per_variable> 0 </Data_per_variable>",
      "     <nr_variables> 0 </nr_variables>",
      "     <name_variables>  </name_variables>",
      "  </variables>",
      "  <modeldescription>",
      "     <title>  </title>",
      "     <simulation_basename>  </simulation_basename>",
      "     <simulation_date>  </simulation_date>",
      "     <simulation_time>  </simulation_time>",
      "     <projectname>  </projectname>",
      "     <locationname>  </locationname>",
      "     <model_rotation> 0.00000 </model_rotation>",
      "     <location_georef_lat> 0.00000 </location_georef_lat>",
      "     <location_georef_lon> 0.00000 </location_georef_lon>",
      "     <locationname>  </locationname>",
      "     <location_georef_xy_utmzone> 0 </location_georef_xy_utmzone>",
      "     <location_georef_x> 0.00000 </location_georef_x>",
      "     <location_georef_y> 0.00000 </location_georef_y>",
      "  </modeldescription>",
      "  <klimorax_reference>",
      "     <klimorax_version>  </klimorax_version>",
      "     <klimorax_GUID>  </klimorax_GUID>",
      "     <licenseholder>  </licenseholder>",
      "  </klimorax_reference>",
      "  <additional_info>",
      "     <sunposition> 0.00000 </sunposition>",
      "     <windinflow> 0.00000 </windinflow>",
      "  </additional_info>",
      "</KLIMORAX_Datafile>",
  };
  EXPECT_EQ(lines, expected);
}

struct WriteCase {
  std::string name;
  std::function<void(TZDXFile&)> set;
  std::vector<std::string> expectedLines;
};

void PrintTo(const WriteCase& c, std::ostream* os) {
  *os << c.name;
}

const std::vector<WriteCase> kWriteCases = {
    {"UnknownSunPosition",
     [](TZDXFile& h) { h.Sunposition = -999.0f; },
     {"     <sunposition> -999.00000 </sunposition>"}},
    {"AngleBracketsOfStringsBecomeSquare",
     [](TZDXFile& h) { h.Title = "a<b>"; },
     {"     <title> a[b] </title>"}},
    {"AllSpacingValuesButTheGridCount",
     [](TZDXFile& h) {
       // Three cells but four spacing values: all four are written, because the count does not cut
       // the list.
       h.GridsI = 3;
       h.sizedx = {1.0f, 2.5f, 3.0f, 4.0f};
     },
     {"     <nr_xdata> 3 </nr_xdata>",
      "     <spacing_x> 1.00000,2.50000,3.00000,4.00000 </spacing_x>"}},
    {"OnlyTheCountedNames",
     [](TZDXFile& h) {
       // Only the first numberVars names are written, each one whole with its unit still in
       // parentheses.
       h.numberVars = 1;
       h.nameVars = {"Flow u (m/s)", "Flow v (m/s)"};
     },
     {"     <nr_variables> 1 </nr_variables>",
      "     <name_variables> Flow u (m/s) </name_variables>"}},
    {"ContentAndStateAsOrdinals",
     [](TZDXFile& h) {
       // Enum fields are written as their ordinals: fcRadiation as 11 and fsPanicDump as 3.
       h.filetype = 2;
       h.fileContent = fcRadiation;
       h.SimFileState = fsPanicDump;
     },
     {"     <data_type> 2 </data_type>", "     <data_content> 11 </data_content>",
      "     <data_health_status> 3 </data_health_status>"}},
};

class ZDXWriteCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ZDXWriteCases, WritesTheValueForms) {
  ScratchDir dir;
  TZDXFile header;
  GetParam().set(header);
  const std::vector<std::string> lines = writtenLines(header, dir);
  for (const std::string& expected : GetParam().expectedLines) {
    // Each expected line only has to appear somewhere, so neither order nor other lines are
    // checked here.
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, ZDXWriteCases, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return info.param.name; });

TEST(ZDXWrite, NamesWithUnitsReadBackSplit) {
  ScratchDir dir;
  TZDXFile header;
  header.numberVars = 2;
  // The second unit is a single space, and it reads back as a space, not as empty.
  header.nameVars = {"Flow u (m/s)", "Objects ( )"};
  header.WriteFile(dir.path("h.ZDX"));
  TZDXFile read;
  ASSERT_EQ(read.ReadFile(dir.path("h.ZDX")), 0);
  EXPECT_EQ(read.nameVars, (std::vector<std::string>{"Flow u ", "Objects "}));
  EXPECT_EQ(read.UnitVars, (std::vector<std::string>{"m/s", " "}));
}

TEST(ZDXWrite, UnwritablePathRaisesAnErrorNamingTheFile) {
  ScratchDir dir;
  const std::string file = dir.path("no/such/folder/h.ZDX");
  try {
    // The folders in the path do not exist, so writing fails with an IoError whose message names
    // the file.
    TZDXFile{}.WriteFile(file);
    FAIL() << "no error";
  } catch (const platform::IoError& error) {
    EXPECT_NE(std::string(error.what()).find("h.ZDX"), std::string::npos) << error.what();
  }
}

TEST(ZDXWrite, MoreCountedVariablesThanNamesIsRefusedBeforeWriting) {
  ScratchDir dir;
  TZDXFile header;
  header.numberVars = 3;
  header.nameVars = {"a"};
  // Three counted variables against one name raise invalid_argument, and no file exists
  // afterwards, so the refusal comes before the file is opened.
  EXPECT_THROW(header.WriteFile(dir.path("h.ZDX")), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(dir.path("h.ZDX")));
}

}  // namespace
}  // namespace drovelin
