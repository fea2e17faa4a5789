/*
 * Checks that tFootprintPair::read refuses a header and values pair holding a value that is not a
 * finite number. It must throw an IoError whose path is the values file and whose message gives
 * the variable's index and name, the count of bad values and the first bad cell. writePair writes
 * the ZDX header with the footprint variable names, then a ZDT in which every value is 0.5 but
 * one. A read that succeeds must turn the -999 mark into zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "modeldata/TZDTFile.h"
#include "output/tFootprintPair.h"
#include "platform/IoError.h"
#include "support/FootprintVariables.h"
#include "support/ScratchDir.h"

namespace drovelin {
namespace {

constexpr int kColumns = 3, kRows = 2, kLayers = 2;

// A footprint pair on 3 x 2 x 2 cells whose every footprint variable holds 0.5, but for one
// value of one variable.
std::string writePair(const ScratchDir& aDir, std::size_t aVariable, std::size_t aValue,
                      float aDamaged) {
  TZDXFile header;
  header.GridsI = kColumns;
  header.GridsJ = kRows;
  header.GridsK = kLayers;
  header.sizedx.assign(kColumns, 2.0f);
  header.sizedy.assign(kRows, 2.0f);
  header.sizedz.assign(kLayers, 1.0f);
  header.nameVars = kFootprintVariableNames;
  header.numberVars = static_cast<std::int32_t>(kFootprintVariableNames.size());
  const std::string file = aDir.path("VirtPart_p.ZDX");
  header.WriteFile(file);
  std::vector<std::vector<float>> values(kFootprintVariableNames.size(),
                                         std::vector<float>(kColumns * kRows * kLayers, 0.5f));
  // Only this value differs, so it is the one bad value the error must count.
  values[aVariable][aValue] = aDamaged;
  TZDTFile::Write(aDir.path("VirtPart_p.ZDT"), {kColumns, kRows, kLayers}, values);
  return file;
}

struct DamageCase {
  const char* name;
  std::size_t variable;
  std::size_t value;  // in the file's order: i fastest, then j, then k
  float damaged;
  const char* message;
};

// Lets gtest list a case by its name.
void PrintTo(const DamageCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class FootprintPairDamage : public testing::TestWithParam<DamageCase> {};

// Text outputs refuse such values too; a mean or a statistic would pass them on unnoticed.
TEST_P(FootprintPairDamage, AValueThatIsNotAFiniteNumberIsRefusedNamingTheVariableAndCell) {
  const DamageCase& c = GetParam();
  ScratchDir dir;
  const std::string header = writePair(dir, c.variable, c.value, c.damaged);
  try {
    tFootprintPair::read(header);
    FAIL() << "read";
  } catch (const platform::IoError& error) {
    EXPECT_EQ(error.path(), dir.file("VirtPart_p.ZDT"));
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  }
}

// Cells follow from the value index with i fastest: 4 on 3 x 2 x 2 cells is (1, 1, 0); 7 is 7 - 6
// = 1 in layer 1, so (1, 0, 1); 11 is 5 in layer 1, so (2, 1, 1).
INSTANTIATE_TEST_SUITE_P(
    FootprintPair, FootprintPairDamage,
    testing::Values(
        DamageCase{"NanInAColumn", 14, 4, std::numeric_limits<float>::quiet_NaN(),
                   "variable 14 \"Flux footprint Vertical Sum\" holds 1 value that is not a "
                   "finite number, the first in cell (1, 1, 0)"},
        // Above the ground a column variable carries nothing, but damage there is damage still.
        DamageCase{"InfinityAboveTheGround", 10, 7, -INFINITY,
                   "variable 10 \"Concentration footprint Vertical Sum\" holds 1 value that is "
                   "not a finite number, the first in cell (1, 0, 1)"},
        DamageCase{"NanInACell", 9, 11, std::numeric_limits<float>::quiet_NaN(),
                   "variable 9 \"Source location of Particles 3d\" holds 1 value that is not a "
                   "finite number, the first in cell (2, 1, 1)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FootprintPair, ReadsFiniteValuesWithTheMarkOfNothingAsZero) {
  ScratchDir dir;
  // Variable 15 gets -999 at its first value, cell (0, 0, 0), which reads as 0, while its other
  // cells keep 0.5.
  const tFootprintPair pair = tFootprintPair::read(writePair(dir, 15, 0, -999.0f));
  EXPECT_EQ(pair.fluxFootprintCells(0, 0, 0), 0.0);
  EXPECT_EQ(pair.fluxFootprintCells(1, 0, 0), 0.5);
  EXPECT_EQ(pair.fluxFootprintColumns[2][1], 0.5);
}

}  // namespace
}  // namespace drovelin
