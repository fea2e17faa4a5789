#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "output/tFootprintStatistics.h"

namespace drovelin {
namespace {

const double kRoot2 = std::sqrt(2.0);

// A field of aColumns x aRows cells of 2 m with the given cells set.
struct Cell {
  int i, j;
  double value;
};
t2dAr field(int aColumns, int aRows, const std::vector<Cell>& aCells) {
  t2dAr values(aColumns, std::vector<double>(aRows, 0.0));
  for (const Cell& cell : aCells) values[cell.i][cell.j] = cell.value;
  return values;
}

// The sensor's box, 2 m on each side around (x, y, 2).
tDetector boxAround(double aX, double aY) {
  return {aX - 1, aX + 1, aY - 1, aY + 1, 1, 3};
}

// Columns 0 to 6 of row 1 share 0.5 evenly; the sensor stands at their east end, x = 14 m.
const t2dAr kStrip = field(10, 3,
                           {{0, 1, 0.5 / 7},
                            {1, 1, 0.5 / 7},
                            {2, 1, 0.5 / 7},
                            {3, 1, 0.5 / 7},
                            {4, 1, 0.5 / 7},
                            {5, 1, 0.5 / 7},
                            {6, 1, 0.5 / 7}});

struct StatisticsCase;
StatisticsCase stripCase(const char* aName, std::optional<double> aRotation,
                         std::optional<double> aTrueBearing);

struct StatisticsCase {
  const char* name;
  t2dAr values;
  tDetector detector;
  std::optional<double> rotation;
  double bearing;
  std::optional<double> trueBearing;
  double peak;
  std::vector<double> fetches;      // at 10, 30, 50, 70, 80, 90 %
  std::vector<std::int64_t> cells;  // of the source areas at 10, 50 and 90 %
  double area50;                    // m²
};

void PrintTo(const StatisticsCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

StatisticsCase stripCase(const char* aName, std::optional<double> aRotation,
                         std::optional<double> aTrueBearing) {
  return {aName,
          kStrip,
          boxAround(14, 3),
          aRotation,
          270,
          aTrueBearing,
          1,
          {1.4, 4.2, 7, 9.8, 11.2, 12.6},
          {1, 4, 7},
          16};
}

// The cell centred 7 m west of the sensor spreads over 6 to 8 m.
StatisticsCase singleCellCase(const char* aName, t2dAr aValues) {
  return {aName,
          std::move(aValues),
          boxAround(14, 3),
          std::nullopt,
          270,
          std::nullopt,
          7,
          {6.2, 6.6, 7, 7.4, 7.6, 7.8},
          {1, 1, 1},
          4};
}

class StatisticsCases : public testing::TestWithParam<StatisticsCase> {};

TEST_P(StatisticsCases, MatchTheFiguresWorkedOutByHand) {
  const StatisticsCase& c = GetParam();
  const tHorizontalGrid grid(std::vector<double>(c.values.size(), 2.0),
                             std::vector<double>(c.values[0].size(), 2.0));
  const tFootprintStatistics s = footprintStatistics(grid, c.values, c.detector, c.rotation);

  ASSERT_FALSE(s.empty());
  ASSERT_TRUE(s.upwindBearing.has_value());
  EXPECT_NEAR(*s.upwindBearing, c.bearing, 1e-9);
  ASSERT_EQ(s.trueUpwindBearing.has_value(), c.trueBearing.has_value());
  if (c.trueBearing) {
    EXPECT_NEAR(*s.trueUpwindBearing, *c.trueBearing, 1e-9);
  }
  ASSERT_TRUE(s.peakDistance.has_value());
  EXPECT_NEAR(*s.peakDistance, c.peak, 1e-9);
  ASSERT_EQ(s.fetches.size(), c.fetches.size());
  for (std::size_t n = 0; n < c.fetches.size(); ++n) {
    ASSERT_TRUE(s.fetches[n].distance.has_value()) << s.fetches[n].percent << " %";
    EXPECT_NEAR(*s.fetches[n].distance, c.fetches[n], 1e-9) << s.fetches[n].percent << " %";
  }
  const std::vector<std::int64_t> cells = {s.sourceAreas[0].cells, s.sourceAreas[4].cells,
                                           s.sourceAreas[8].cells};
  EXPECT_EQ(cells, c.cells);
  EXPECT_EQ(s.sourceAreas[4].percent, 50);
  EXPECT_DOUBLE_EQ(s.sourceAreas[4].area, c.area50);
  double profileShare = 0.0;
  for (const tUpwindBin& bin : s.profile) profileShare += bin.share;
  EXPECT_NEAR(profileShare, 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    FootprintStatistics, StatisticsCases,
    testing::Values(
        singleCellCase("SingleCell", field(10, 3, {{3, 1, 1.0}})),
        // Evenly spread over 0 to 14 m: R % lies within R % of 14 m. Every bin holds as much,
        // so the peak is the nearest bin; each cell holds 1/7, so 50 % takes four cells.
        stripCase("UniformStrip", std::nullopt, std::nullopt),
        // Cells (0, 0) to (3, 3) along the diagonal, the sensor at the corner (8, 8): each cell
        // spans 2 sqrt(2) m along the south-west direction, together 0 to 8 sqrt(2) m.
        StatisticsCase{
            "DiagonalWind",
            field(6, 6, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}}),
            boxAround(8, 8),
            std::nullopt,
            225,
            std::nullopt,
            1,
            {0.8 * kRoot2, 2.4 * kRoot2, 4 * kRoot2, 5.6 * kRoot2, 6.4 * kRoot2, 7.2 * kRoot2},
            {1, 2, 4},
            8},
        // A model area turned 30 degrees clockwise out of north: model west is true 300.
        stripCase("RotatedGeoreference", 30.0, 300.0), stripCase("RotationPastNorth", 120.0, 30.0),
        // Columns 6, 5 and 4 of row 1, 0 to 2, 2 to 4 and 4 to 6 m west of the sensor, hold 0.6,
        // 0.6 and -0.2: the footprint is their signed total, 1, and it rises to 1.2 before the
        // last column takes 0.2 away again. Only the signs put 50 % at 5/3 m (2 m if the
        // positive cells alone were the footprint). Smoothed over their neighbours the three
        // rank 6, 5, 4, so 90 % takes two cells.
        StatisticsCase{"NegativeCellsCountWithTheirSigns",
                       field(10, 3, {{6, 1, 0.6}, {5, 1, 0.6}, {4, 1, -0.2}}),
                       boxAround(14, 3),
                       std::nullopt,
                       270,
                       std::nullopt,
                       1,
                       {1.0 / 3.0, 1, 5.0 / 3.0, 7.0 / 3.0, 8.0 / 3.0, 3},
                       {1, 1, 2},
                       4},
        // A value that is not a number is no footprint.
        singleCellCase("NaNCountsAsNothing",
                       field(10, 3,
                             {{3, 1, 1.0}, {9, 2, std::numeric_limits<double>::quiet_NaN()}}))),
    [](const auto& info) { return std::string(info.param.name); });

// The strip holds half of the whole footprint: its shares are of the whole, its 50 % distance
// its far end, and the levels beyond half are beyond the model.
TEST(FootprintStatistics, SharesAreOfTheWholeFootprintWhenTheCapturedShareIsKnown) {
  const tHorizontalGrid grid(std::vector<double>(10, 2.0), std::vector<double>(3, 2.0));
  const tFootprintStatistics s =
      footprintStatistics(grid, kStrip, boxAround(14, 3), std::nullopt, 0.5);
  ASSERT_EQ(s.capturedShare, 0.5);
  const std::vector<std::optional<double>> expected = {2.8,          8.4,          14,
                                                       std::nullopt, std::nullopt, std::nullopt};
  ASSERT_EQ(s.fetches.size(), expected.size());
  for (std::size_t n = 0; n < expected.size(); ++n) {
    ASSERT_EQ(s.fetches[n].distance.has_value(), expected[n].has_value()) << n;
    if (expected[n]) {
      EXPECT_NEAR(*s.fetches[n].distance, *expected[n], 1e-9) << n;
    }
  }
  double profileShare = 0.0;
  for (const tUpwindBin& bin : s.profile) profileShare += bin.share;
  EXPECT_NEAR(profileShare, 0.5, 1e-12);
  const std::vector<int> reachedCells = {2, 3, 5, 6, 7};  // of the levels 10 to 50 %
  for (std::size_t n = 0; n < s.sourceAreas.size(); ++n) {
    const tSourceAreas::tLevel& level = s.sourceAreas[n];
    EXPECT_EQ(level.reached, level.percent <= 50) << level.percent;
    EXPECT_EQ(level.cells, n < reachedCells.size() ? reachedCells[n] : 0) << level.percent;
  }
}

TEST(FootprintStatistics, AnAllZeroFootprintHasNoDirectionPeakOrSourceArea) {
  const tHorizontalGrid grid({2, 2, 2}, {2, 2});
  const tFootprintStatistics s = footprintStatistics(grid, field(3, 2, {}), boxAround(3, 2), 10.0);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.total, 0.0);
  EXPECT_FALSE(s.upwindBearing.has_value());
  EXPECT_FALSE(s.trueUpwindBearing.has_value());
  EXPECT_FALSE(s.peakDistance.has_value());
  EXPECT_TRUE(s.profile.empty());
  EXPECT_TRUE(s.fetches.empty());
  ASSERT_EQ(s.sourceAreas.size(), 9u);
  for (const tSourceAreas::tLevel& level : s.sourceAreas) {
    EXPECT_EQ(level.cells, 0);
    EXPECT_EQ(level.area, 0.0);
    EXPECT_EQ(level.share, 0.0);
  }
  EXPECT_EQ(s.sensor, (tPosMeter{3, 2, 2}));
}

struct EmptyCase {
  const char* name;
  t2dAr values;
  std::int64_t negativeCells;
  const char* words;
};

void PrintTo(const EmptyCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class EmptyFootprints : public testing::TestWithParam<EmptyCase> {};

// A field of negative values was once said to be zero, as if no particle had arrived.
TEST_P(EmptyFootprints, SayWhatTheFieldHolds) {
  const tHorizontalGrid grid({2, 2, 2}, {2, 2});
  const tFootprintStatistics s =
      footprintStatistics(grid, GetParam().values, boxAround(3, 2), std::nullopt);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.negativeCells, GetParam().negativeCells);
  EXPECT_EQ(s.emptinessWords(), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    FootprintStatistics, EmptyFootprints,
    testing::Values(EmptyCase{"Zero", field(3, 2, {}), 0, "is zero everywhere"},
                    EmptyCase{"OneNegativeCell", field(3, 2, {{1, 1, -0.5}}), 1,
                              "holds no positive value, only negative ones in 1 cell"},
                    EmptyCase{"NegativeCells", field(3, 2, {{0, 0, -1}, {1, 1, -0.5}, {2, 0, -2}}),
                              3, "holds no positive value, only negative ones in 3 cells"}),
    [](const auto& info) { return std::string(info.param.name); });

struct MagnitudeCase {
  const char* name;
  double larger;  // of the two cells
  double smaller;
};

void PrintTo(const MagnitudeCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class FootprintMagnitudes : public testing::TestWithParam<MagnitudeCase> {};

// Only the shares of the cells count: values near either end of the double range give the
// figures of ordinary ones, where their sums and products used to become infinities or vanish.
TEST_P(FootprintMagnitudes, GiveTheFiguresOfTheirShares) {
  const tHorizontalGrid grid(std::vector<double>(10, 2.0), std::vector<double>(3, 2.0));
  const auto statistics = [&](double aLarger, double aSmaller) {
    return footprintStatistics(grid, field(10, 3, {{3, 1, aLarger}, {1, 0, aSmaller}}),
                               boxAround(14, 3), std::nullopt);
  };
  const tFootprintStatistics expected = statistics(10, 1);
  const tFootprintStatistics s = statistics(GetParam().larger, GetParam().smaller);
  ASSERT_TRUE(s.upwindBearing.has_value());
  EXPECT_NEAR(*s.upwindBearing, *expected.upwindBearing, 1e-9);
  ASSERT_TRUE(s.peakDistance.has_value());
  EXPECT_NEAR(*s.peakDistance, *expected.peakDistance, 1e-9);
  ASSERT_EQ(s.fetches.size(), expected.fetches.size());
  for (std::size_t n = 0; n < s.fetches.size(); ++n) {
    EXPECT_NEAR(s.fetches[n].distance.value(), expected.fetches[n].distance.value(), 1e-9) << n;
  }
  ASSERT_EQ(s.profile.size(), expected.profile.size());
  for (std::size_t n = 0; n < s.profile.size(); ++n) {
    EXPECT_NEAR(s.profile[n].share, expected.profile[n].share, 1e-12) << n;
  }
  EXPECT_EQ(s.sourceAreas[4].cells, expected.sourceAreas[4].cells);
  EXPECT_NEAR(s.sourceAreas[8].share, expected.sourceAreas[8].share, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(FootprintStatistics, FootprintMagnitudes,
                         testing::Values(MagnitudeCase{"Huge", 1e308, 1e307},
                                         MagnitudeCase{"Subnormal", std::ldexp(10.0, -1074),
                                                       std::ldexp(1.0, -1074)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The total itself cannot be a number: refused rather than written as an infinity. Values that
// cancel on their way to a total within the range give their figures.
TEST(FootprintStatistics, ATotalBeyondTheDoubleRangeIsRefused) {
  const tHorizontalGrid grid({2, 2, 2}, {2, 2});
  try {
    footprintStatistics(grid, field(3, 2, {{0, 0, 1e308}, {2, 1, 1e308}}), boxAround(3, 2),
                        std::nullopt);
    ADD_FAILURE() << "no error";
  } catch (const std::overflow_error& error) {
    EXPECT_STREQ(error.what(),
                 "its values add up to more than 1.79769313486232E308, the largest number there "
                 "is");
  }
  const tFootprintStatistics cancelling =
      footprintStatistics(grid, field(3, 2, {{0, 0, 1e308}, {1, 1, -1e308}, {2, 1, 1e308}}),
                          boxAround(3, 2), std::nullopt);
  EXPECT_EQ(cancelling.total, 1e308);
}

// Cells of 1 mm beside cells of 10 km once made a profile of sixty million bins for sixty cells.
TEST(FootprintStatistics, TheProfileKeepsToAFewBinsPerCellWhateverTheWidths) {
  std::vector<double> dx, dy;
  for (int i = 0; i < 10; ++i) dx.push_back(i % 2 == 0 ? 1e-3 : 1e4);
  for (int j = 0; j < 6; ++j) dy.push_back(j % 2 == 0 ? 1e-3 : 1e4);
  const tHorizontalGrid grid(dx, dy);
  const t2dAr values = field(10, 6, {{1, 1, 0.5}, {2, 3, 0.25}, {7, 5, 0.25}});
  const double sensorX = grid.centreX(9), sensorY = grid.centreY(0);
  const tFootprintStatistics s = footprintStatistics(
      grid, values, {sensorX - 1, sensorX + 1, sensorY - 1, sensorY + 1, 0, 2}, std::nullopt);

  ASSERT_TRUE(s.upwindBearing.has_value());
  EXPECT_LE(s.profile.size(), 4u * (10 + 6));
  EXPECT_GT(s.binWidth, 1e-3);
  double shares = 0.0;
  for (const tUpwindBin& bin : s.profile) shares += bin.share;
  EXPECT_NEAR(shares, 1.0, 1e-12);
  for (std::size_t n = 1; n < s.fetches.size(); ++n) {
    EXPECT_GE(s.fetches[n].distance, s.fetches[n - 1].distance);
  }
}

TEST(FootprintStatistics, AFootprintCentredOnTheSensorHasNoDirection) {
  const tHorizontalGrid grid({2, 2, 2}, {2, 2, 2});
  const tFootprintStatistics s =
      footprintStatistics(grid, field(3, 3, {{0, 1, 1}, {2, 1, 1}}), boxAround(3, 3), 0.0);
  EXPECT_FALSE(s.empty());
  EXPECT_EQ(s.total, 2.0);
  EXPECT_FALSE(s.upwindBearing.has_value());
  EXPECT_TRUE(s.profile.empty());
  EXPECT_EQ(s.sourceAreas[4].cells, 1);
}

TEST(FootprintStatistics, TotalsCountEveryFiniteValue) {
  const tHorizontalGrid grid({2, 2, 2}, {2, 2, 2});
  const tFootprintStatistics s = footprintStatistics(
      grid, field(3, 3, {{0, 0, 0.25}, {1, 2, -0.5}, {2, 1, 1}}), boxAround(5, 5), std::nullopt);
  EXPECT_DOUBLE_EQ(s.total, 0.75);
  EXPECT_EQ(s.positiveCells, 2);
  EXPECT_EQ(s.negativeCells, 1);
}

TEST(FootprintStatistics, SourceAreasPreferTheDensestCellsThenTheNearest) {
  // The wide column holds the most, but over four times the area of a narrow one.
  const tHorizontalGrid grid({8, 2, 2}, {2});
  const tSourceAreas areas(grid, field(3, 1, {{0, 0, 0.4}, {1, 0, 0.3}, {2, 0, 0.3}}), {12, 1});
  EXPECT_EQ(areas.cellsOf(30), (std::vector<std::vector<bool>>{{false}, {false}, {true}}));
  EXPECT_EQ(areas.cellsOf(60), (std::vector<std::vector<bool>>{{false}, {true}, {true}}));
  const tSourceAreas::tLevel all = areas.level(90);
  EXPECT_EQ(all.cells, 3);
  EXPECT_DOUBLE_EQ(all.area, 24.0);
  EXPECT_DOUBLE_EQ(all.share, 1.0);
}

TEST(FootprintStatistics, AFieldOffTheGridIsRejected) {
  const tHorizontalGrid grid({2, 2, 2}, {2, 2});
  EXPECT_THROW(footprintStatistics(grid, field(2, 2, {}), boxAround(3, 2), std::nullopt),
               std::invalid_argument);
}

}  // namespace
}  // namespace drovelin
