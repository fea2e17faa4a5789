/*
 * Checks footprintMapCells, which turns a 2-D field on a run's grid into coloured map cells.
 * Parameterised cases cover the colour scaling, which values are left out and the order of the
 * cells, and one more test gives a field whose size differs from the grid.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "app/tFootprintMap.h"

namespace drovelin::test {
namespace {

struct MapCase {
  const char* name;
  t2dAr values;  // [i][j]
  std::vector<tMapCell> cells;
};

class FootprintMap : public ::testing::TestWithParam<MapCase> {};

// In the expected cells the offsets step by 2 per i and by 3 per j. Cells come with j outer and i
// inner, so the first case gives (0,0), then (1,0), then (0,1).
TEST_P(FootprintMap, MapsThePositiveCellsRowByRow) {
  const MapCase& c = GetParam();
  tTraOutFile file;
  file.fII = static_cast<std::int32_t>(c.values.size());
  file.fJJ = static_cast<std::int32_t>(c.values[0].size());
  file.fdx.assign(c.values.size(), 2.0);
  file.fdx.back() = 7.0;  // only the first width counts
  file.fdy.assign(c.values[0].size(), 3.0);
  const tOut2D field{"f", "F", "%", c.values};
  EXPECT_EQ(footprintMapCells(file, field), c.cells);
}

// A value v with largest value m gets 255·v/m as its third number and 255·(1−v/m) as its fourth,
// both rounded: 1 of 4 gives 63.75 → 64 and 191.25 → 191.
INSTANTIATE_TEST_SUITE_P(
    Fields, FootprintMap,
    ::testing::Values(
        // Half the largest value is 127.5 on both channels, rounded to the even 128.
        MapCase{"HalvesRoundToEven",
                {{1, 1}, {2, 0}, {0, 0}},
                {{0, 0, 128, 128, 0}, {2, 0, 255, 0, 0}, {0, 3, 128, 128, 0}}},
        MapCase{"NegativeAndZeroCellsLeftOut", {{-5, 0}, {0, 4}}, {{2, 3, 255, 0, 0}}},
        MapCase{"NothingPositive", {{0, -1}, {0, 0}}, {}},
        MapCase{"QuarterOfTheLargest", {{1, 4}}, {{0, 0, 64, 191, 0}, {0, 3, 255, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FootprintMapErrors, AFieldOffTheGridIsRefused) {
  tTraOutFile file;
  file.fII = 2;
  file.fJJ = 2;
  file.fdx = {1, 1};
  file.fdy = {1, 1};
  EXPECT_THROW(footprintMapCells(file, {"f", "F", "%", {{1, 2}}}), std::invalid_argument);
}

}  // namespace
}  // namespace drovelin::test
