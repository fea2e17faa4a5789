/*
 * Tests tCsvExport on one small two-field output. fieldTable turns a field into CSV text, one line
 * per row j with the columns i across, each line ended by CR LF. writeTables writes each field of
 * a tTraOutFile to its own file, named after the field's short name. twoByTwo supplies the grid
 * and fields that every test starts from. The error tests check that a folder which cannot take
 * the files names the failing file, and that a field not matching the declared grid is refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/ScratchDir.h"
#include "output/tCsvExport.h"
#include "platform/IoError.h"

namespace drovelin {
namespace {

tTraOutFile twoByTwo() {
  tTraOutFile file;
  file.fII = 2;
  file.fJJ = 2;
  file.fKK = 1;
  file.fdx = {1, 1};
  file.fdy = {1, 1};
  file.fdz = {1};
  // F[0][0] = 0.5, F[1][0] = 1, F[0][1] = 0, F[1][1] = 0.25
  file.fOutList.push_back({"conFootprint", "Concentration Footprint", "", {{0.5, 0}, {1, 0.25}}});
  file.fOutList.push_back({"srcLocation", "Source Location", "", {{1.5E-5, 3}, {1E17, -2}}});
  return file;
}

struct TableCase {
  const char* name;
  std::size_t field;
  const char* expected;
};

// Test names in listings show the case's name instead of its bytes.
void PrintTo(const TableCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class TableCases : public testing::TestWithParam<TableCase> {};

TEST_P(TableCases, WritesOneLinePerRow) {
  const tTraOutFile file = twoByTwo();
  EXPECT_EQ(tCsvExport::fieldTable(file, file.fOutList[GetParam().field]), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    CsvExport, TableCases,
    testing::Values(
        TableCase{"FirstGeneralThenSeventeenDecimals", 0,
                  "0.5,1.00000000000000000\r\n0,0.25000000000000000\r\n"},
        // Scientific general form in the first column; 1E17 is too large for 17 decimals.
        TableCase{"LargeAndSmallValues", 1, "1.5E-5,1E17\r\n3,-2.00000000000000000\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvExport, WritesOneFileNamedAfterEachFieldReplacingOldOnes) {
  ScratchDir dir;
  // Longer than the new table, so the exact match below shows that the old file is replaced rather
  // than written over in place.
  dir.write("conFootprint.csv", "old contents that are longer than the new table\r\n");
  const tTraOutFile file = twoByTwo();
  tCsvExport::writeTables(file, dir.root());

  EXPECT_EQ(dir.read("conFootprint.csv"), "0.5,1.00000000000000000\r\n0,0.25000000000000000\r\n");
  EXPECT_EQ(dir.read("srcLocation.csv"), tCsvExport::fieldTable(file, file.fOutList[1]));
  // Exactly two entries: the old file was replaced, not joined by a second, and nothing else was
  // written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.root()), {}), 2);
}

TEST(CsvExport, AFolderThatCannotTakeTheFilesNamesTheFile) {
  ScratchDir dir;
  const std::filesystem::path missing = dir.root() / "missing";
  try {
    tCsvExport::writeTables(twoByTwo(), missing);
    FAIL() << "no error";
  } catch (const platform::IoError& error) {
    EXPECT_EQ(error.path(), missing / "conFootprint.csv");
  }
}

TEST(CsvExport, RefusesAFieldThatDoesNotMatchTheGrid) {
  tTraOutFile file = twoByTwo();
  // The field still holds two values per column, so three rows no longer match it.
  file.fJJ = 3;
  EXPECT_THROW(tCsvExport::fieldTable(file, file.fOutList[0]), std::invalid_argument);
}

}  // namespace
}  // namespace drovelin
