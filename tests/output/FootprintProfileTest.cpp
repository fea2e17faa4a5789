/*
 * Checks integratedFootprintProfile, which turns a tTraOutFile's footprint field into plotted
 * points of distance and percentage along x or y. A column's or row's distance is the sum of the
 * widths from it to the far end of the grid, less the offset, and negative distances are dropped.
 * Each percentage is that column's or row's share of the field's total. A field or widths that do
 * not match the grid are refused with invalid_argument.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/tFootprintProfile.h"

namespace drovelin {
namespace {

using Points = std::vector<tProfilePoint>;

// Three columns and two rows: F[0][.] = (1, 1), F[1][.] = (2, 0), F[2][.] = (0, 0).
tTraOutFile threeByTwo(std::vector<double> dx = {10, 10, 10}, std::vector<double> dy = {4, 4}) {
  tTraOutFile file;
  file.fII = 3;
  file.fJJ = 2;
  file.fKK = 1;
  file.fdx = std::move(dx);
  file.fdy = std::move(dy);
  file.fdz = {1};
  // fData is indexed [i][j]: columns sum to 2, 2 and 0, a total of 4.
  file.fOutList.push_back({"flxFootprint", "Flux Footprint", "", {{1, 1}, {2, 0}, {0, 0}}});
  return file;
}

struct ProfileCase {
  const char* name;
  tTraOutFile file;
  tIntegrationAxis axis;
  double offset;
  Points expected;
};

// Test names in listings show the case's name instead of its bytes.
void PrintTo(const ProfileCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class ProfileCases : public testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileCases, GivesThePlottedPoints) {
  const ProfileCase& c = GetParam();
  // The whole list of points must match exactly, in order, farthest first.
  EXPECT_EQ(integratedFootprintProfile(c.file, c.file.fOutList[0], c.axis, c.offset), c.expected);
}

// threeByTwo's grid with the field's values replaced.
tTraOutFile withData(t2dAr data) {
  tTraOutFile file = threeByTwo();
  file.fOutList[0].fData = std::move(data);
  return file;
}

// Along x the columns sit at 30, 20 and 10 m with 50, 50 and 0 percent; an offset of 5 gives 25,
// 15, 5. Along y the rows sum to 3 and 1 of 4, 75 and 25 percent, at 8 and 4 m. Widths 8, 4 and 2
// put the columns at 14, 6 and 2 m. An offset of 3 leaves 11 and 3 and drops 2 - 3 = -1. A total
// of zero or below gives zero percent everywhere.
INSTANTIATE_TEST_SUITE_P(
    FootprintProfile, ProfileCases,
    testing::Values(
        ProfileCase{
            "AlongXWithOffset", threeByTwo(), tIntegrationAxis::x, 5, {{25, 50}, {15, 50}, {5, 0}}},
        // 25 <= 30 holds only for the farthest column.
        ProfileCase{"OffsetDropsCloserCells", threeByTwo(), tIntegrationAxis::x, 25, {{5, 50}}},
        ProfileCase{"NoOffsetEndsOneWidthAway",
                    threeByTwo(),
                    tIntegrationAxis::x,
                    0,
                    {{30, 50}, {20, 50}, {10, 0}}},
        ProfileCase{
            "AlongYSumsOverColumns", threeByTwo(), tIntegrationAxis::y, 0, {{8, 75}, {4, 25}}},
        // Telescoped widths: each distance is a real cell edge, counted from the far end.
        ProfileCase{"TelescopedColumnsUseTheirEdges",
                    threeByTwo({8, 4, 2}),
                    tIntegrationAxis::x,
                    0,
                    {{14, 50}, {6, 50}, {2, 0}}},
        ProfileCase{"TelescopedColumnsWithOffset",
                    threeByTwo({8, 4, 2}),
                    tIntegrationAxis::x,
                    3,
                    {{11, 50}, {3, 50}}},
        ProfileCase{"TelescopedRowsUseTheirEdges",
                    threeByTwo({10, 10, 10}, {4, 1}),
                    tIntegrationAxis::y,
                    0,
                    {{5, 75}, {1, 25}}},
        ProfileCase{"EmptyFieldGivesZeros",
                    withData({{0, 0}, {0, 0}, {0, 0}}),
                    tIntegrationAxis::x,
                    0,
                    {{30, 0}, {20, 0}, {10, 0}}},
        ProfileCase{"NegativeTotalGivesZeros",
                    withData({{-1, 0}, {0, 0}, {0, 0}}),
                    tIntegrationAxis::y,
                    0,
                    {{8, 0}, {4, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FootprintProfile, RefusesAFieldThatDoesNotMatchTheGrid) {
  // Two columns for three, or one column holding one row of two; both must be refused.
  for (const t2dAr& data : {t2dAr{{1, 1}, {2, 0}}, t2dAr{{1, 1}, {2}, {0, 0}}}) {
    const tTraOutFile file = withData(data);
    EXPECT_THROW(integratedFootprintProfile(file, file.fOutList[0], tIntegrationAxis::x, 0),
                 std::invalid_argument);
  }
}

// The distances are sums of the widths, so each width must be one per cell and positive.
TEST(FootprintProfile, RefusesWidthsThatGiveNoEdges) {
  // Two widths for three columns, or a zero width among three.
  for (const std::vector<double>& dx :
       {std::vector<double>{10, 10}, std::vector<double>{10, 0, 10}}) {
    const tTraOutFile file = threeByTwo(dx);
    EXPECT_THROW(integratedFootprintProfile(file, file.fOutList[0], tIntegrationAxis::x, 0),
                 std::invalid_argument);
  }
}

}  // namespace
}  // namespace drovelin
