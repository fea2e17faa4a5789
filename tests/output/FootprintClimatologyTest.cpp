/*
 * Tests footprintClimatology, which turns several footprint runs into one weighted mean. runOf
 * builds a run on a 2 x 1 x 1 grid whose cells repeat its columns. twoRuns gives two such runs
 * with weights 1 and 3, which every test starts from and then changes. The checks cover the
 * averaged columns and cells, the summed particle counts and joined model times, the recomputed
 * statistics, and the list of members with the time they cover. Through RefusalCase they also
 * check the exact message for each set of runs that cannot be averaged: unequal grids, bad or zero
 * weights, no run, or another sensor, estimator or output interval.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/tFootprintClimatology.h"

namespace drovelin {
namespace {

// A run on 2 x 1 x 1 cells of 2 m x 3 m x 1 m, its fields given per column, its one level
// holding the same values per cell.
tClimatologyRun runOf(const std::string& aFile, double aWeight, const t2dAr& aFlux,
                      const t2dAr& aConcentration, const t2dAr& aSources) {
  // Only the file and weight are given here; the rest of the run starts from its defaults and is
  // filled in below.
  tClimatologyRun run{.file = aFile, .weight = aWeight};
  tFootprintNetCdfContent& footprints = run.footprints;
  footprints.dx = {2, 2};
  footprints.dy = {3};
  footprints.dz = {1};
  footprints.fluxFootprintColumns = aFlux;
  footprints.concentrationFootprintColumns = aConcentration;
  footprints.sourceLocationColumns = aSources;
  // Read as x 3 to 4, y 1 to 2, z 0 to 1 m, as the OtherSensor message prints it; it is equal in
  // both runs, so they count as one sensor.
  footprints.detector = {3, 4, 1, 2, 0, 1};
  footprints.particlesReleased = 100;
  // Copies each column's single value into the one level, so the cell fields agree with the column
  // fields and both can be checked against the same numbers.
  const auto cellsOf = [](const t2dAr& aColumns) {
    t3DArrayDouble cells(2, 1, 1);
    for (int i = 0; i < 2; ++i) cells(i, 0, 0) = aColumns[i][0];
    return cells;
  };
  footprints.fluxFootprintCells = cellsOf(aFlux);
  footprints.concentrationFootprintCells = cellsOf(aConcentration);
  footprints.sourceLocationCells = cellsOf(aSources);
  return run;
}

std::vector<tClimatologyRun> twoRuns() {
  std::vector<tClimatologyRun> runs = {
      runOf("a/first.ZDX", 1, {{0.25}, {0.5}}, {{4}, {8}}, {{2}, {6}}),
      runOf("b/second.ZDX", 3, {{0.5}, {0.0}}, {{2}, {0}}, {{4}, {0}})};
  // An hour apart, so the mean's model time shows the first and the last joined by "to".
  runs[0].footprints.modelTime = "2015-06-23 13:00:00";
  runs[1].footprints.modelTime = "2015-06-23 14:00:00";
  return runs;
}

TEST(FootprintClimatology, EveryFieldIsTheWeightedMeanOfTheRuns) {
  const tFootprintNetCdfContent mean = footprintClimatology(twoRuns());

  // (1 * first + 3 * second) / 4, cell by cell; the values are exact in binary.
  EXPECT_EQ(mean.fluxFootprintColumns, (t2dAr{{0.4375}, {0.125}}));
  // Concentration: (1 * 4 + 3 * 2) / 4 = 2.5 and (1 * 8 + 3 * 0) / 4 = 2; sources: (2 + 12) / 4 =
  // 3.5 and 6 / 4 = 1.5.
  EXPECT_EQ(mean.concentrationFootprintColumns, (t2dAr{{2.5}, {2}}));
  EXPECT_EQ(mean.sourceLocationColumns, (t2dAr{{3.5}, {1.5}}));
  ASSERT_EQ(mean.fluxFootprintCells.size(), 2u);
  EXPECT_DOUBLE_EQ(mean.fluxFootprintCells(0, 0, 0), 0.4375);
  EXPECT_DOUBLE_EQ(mean.fluxFootprintCells(1, 0, 0), 0.125);
  EXPECT_DOUBLE_EQ(mean.concentrationFootprintCells(0, 0, 0), 2.5);
  EXPECT_DOUBLE_EQ(mean.sourceLocationCells(1, 0, 0), 1.5);

  // Particle counts are added, not averaged: 100 + 100.
  EXPECT_EQ(mean.particlesReleased, 200);
  EXPECT_EQ(mean.particlesArrived, 8 + 4);
  EXPECT_EQ(mean.modelTime, "2015-06-23 13:00:00 to 2015-06-23 14:00:00");
  ASSERT_EQ(mean.statistics.size(), 2u);
  EXPECT_EQ(mean.statistics[0].variable, "flux_footprint");
  // Statistics come from the mean field: its flux columns add up to 0.4375 + 0.125 = 0.5625, its
  // concentration columns to 2.5 + 2 = 4.5.
  EXPECT_DOUBLE_EQ(mean.statistics[0].figures.statistics.total, 0.5625);
  EXPECT_EQ(mean.statistics[1].variable, "concentration_footprint");
  EXPECT_DOUBLE_EQ(mean.statistics[1].figures.statistics.total, 4.5);
}

struct WeightsCase {
  const char* name;
  double first;
  double second;
};

void PrintTo(const WeightsCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class FootprintClimatologyWeights : public testing::TestWithParam<WeightsCase> {};

// Weights in the ratio 1 : 3 give the mean of the weights 1 and 3, however large or small they
// are: their sum may overflow and their products with the fields vanish.
TEST_P(FootprintClimatologyWeights, OnlyTheirRatioCounts) {
  std::vector<tClimatologyRun> runs = twoRuns();
  runs[0].weight = GetParam().first;
  runs[1].weight = GetParam().second;
  const tFootprintNetCdfContent mean = footprintClimatology(runs);
  // The same values as with weights 1 and 3: 2^1022 + 3 * 2^1022 = 2^1024 lies beyond the largest
  // double, and 2^-1074 * 0.25 rounds to 0, yet neither may turn the mean into inf, NaN or 0.
  EXPECT_EQ(mean.fluxFootprintColumns, (t2dAr{{0.4375}, {0.125}}));
  EXPECT_EQ(mean.concentrationFootprintColumns, (t2dAr{{2.5}, {2}}));
  EXPECT_DOUBLE_EQ(mean.sourceLocationCells(0, 0, 0), 3.5);
  // Even with subnormal weights the mean field must still hold the flux, so its statistics are
  // filled.
  EXPECT_FALSE(mean.statistics[0].figures.statistics.empty());
  EXPECT_DOUBLE_EQ(mean.statistics[0].figures.statistics.total, 0.5625);
}

INSTANTIATE_TEST_SUITE_P(FootprintClimatology, FootprintClimatologyWeights,
                         testing::Values(WeightsCase{"Ordinary", 1, 3},
                                         WeightsCase{"SumBeyondTheLargestDouble",
                                                     std::ldexp(1.0, 1022), std::ldexp(3.0, 1022)},
                                         WeightsCase{"Subnormal", std::ldexp(1.0, -1074),
                                                     std::ldexp(3.0, -1074)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FootprintClimatology, CellsAreAveragedOnlyWhenEveryRunHasThem) {
  std::vector<tClimatologyRun> runs = twoRuns();
  tFootprintNetCdfContent& columnsOnly = runs[1].footprints;
  // The second run keeps its columns but has no cells.
  columnsOnly.fluxFootprintCells = {};
  columnsOnly.concentrationFootprintCells = {};
  columnsOnly.sourceLocationCells = {};
  columnsOnly.dz = {1, 1};  // the levels of a run without cells do not matter

  const tFootprintNetCdfContent mean = footprintClimatology(runs);
  EXPECT_EQ(mean.fluxFootprintColumns, (t2dAr{{0.4375}, {0.125}}));
  // One run without cells is enough for the mean to have none, while its columns are still
  // averaged.
  EXPECT_EQ(mean.fluxFootprintCells.size(), 0u);
  EXPECT_EQ(mean.sourceLocationCells.size(), 0u);
}

// The file lists its runs, and covers from the earliest time traced back to to the latest
// sensor time; an estimator or interval that only one run names does not count as a difference.
TEST(FootprintClimatology, ListsItsRunsAndTheTimeTheyCover) {
  std::vector<tClimatologyRun> runs = twoRuns();
  runs[0].footprints.tracedBackTo = platform::encodeDateTime(2015, 6, 23, 13);
  runs[1].footprints.tracedBackTo = platform::encodeDateTime(2015, 6, 23, 14);
  // Equal in both runs, so the interval passes through to the mean.
  for (tClimatologyRun& run : runs) run.footprints.outputInterval = 600;
  // Only the second run names an estimator, which does not count as a difference, so the runs are
  // still averaged.
  runs[1].footprints.estimator = tEstimatorChoice{};
  const tFootprintNetCdfContent mean = footprintClimatology(runs);
  ASSERT_EQ(mean.members.size(), 2u);
  EXPECT_EQ(mean.members[1].file, "b/second.ZDX");
  EXPECT_EQ(mean.members[1].modelTime, "2015-06-23 14:00:00");
  EXPECT_EQ(mean.members[1].weight, 3.0);
  EXPECT_EQ(mean.tracedBackTo, platform::encodeDateTime(2015, 6, 23, 13));
  // 14:10 is the later run's model time of 14:00 plus the 600 s output interval.
  EXPECT_EQ(mean.coverageEnd, platform::encodeDateTime(2015, 6, 23, 14, 10));
  EXPECT_EQ(mean.outputInterval, 600);
}

struct RefusalCase {
  const char* name;
  // Turns the two runs of twoRuns into a set that footprintClimatology must refuse.
  std::function<void(std::vector<tClimatologyRun>&)> change;
  std::string message;
};

void PrintTo(const RefusalCase& aCase, std::ostream* aOut) {
  *aOut << aCase.name;
}

class FootprintClimatologyRefusals : public testing::TestWithParam<RefusalCase> {};

TEST_P(FootprintClimatologyRefusals, NameWhatCannotBeAveraged) {
  std::vector<tClimatologyRun> runs = twoRuns();
  GetParam().change(runs);
  try {
    footprintClimatology(runs);
    FAIL() << "no error";
  } catch (const std::invalid_argument& error) {
    // The whole message is compared, so any change in its wording has to be made here as well.
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FootprintClimatologyRefusals,
    testing::Values(
        RefusalCase{"MoreColumns",
                    [](auto& aRuns) {
                      // Three columns replace two; dx is widened to match below, so only the
                      // number of columns differs from the first run.
                      aRuns[1] = runOf("b/second.ZDX", 3, {{0}, {0}, {0}}, {{0}, {0}, {0}},
                                       {{0}, {0}, {0}});
                      aRuns[1].footprints.dx = {2, 2, 2};
                    },
                    "the runs lie on different grids: a/first.ZDX has 2 x 1 x 1 cells, "
                    "b/second.ZDX has 3 x 1 x 1 cells"},
        RefusalCase{"OtherWidths",
                    [](auto& aRuns) {
                      // Same number of cells but other widths: the message then says "of other
                      // widths" instead of giving another count.
                      aRuns[1].footprints.dx = {2, 4};
                    },
                    "the runs lie on different grids: a/first.ZDX has 2 x 1 x 1 cells, "
                    "b/second.ZDX has 2 x 1 x 1 cells of other widths"},
        RefusalCase{"OtherLevelsWithCells", [](auto& aRuns) { aRuns[1].footprints.dz = {2}; },
                    "the runs lie on different grids: a/first.ZDX has 2 x 1 x 1 cells, "
                    "b/second.ZDX has 2 x 1 x 1 cells of other widths"},
        RefusalCase{"NoWeight",
                    [](auto& aRuns) {
                      // A weight of 0 is allowed on its own, but here the sum of the weights
                      // leaves nothing to divide by.
                      for (tClimatologyRun& run : aRuns) run.weight = 0;
                    },
                    "the weights of the runs add up to 0: there is nothing to average"},
        RefusalCase{"NegativeWeight", [](auto& aRuns) { aRuns[1].weight = -2; },
                    "b/second.ZDX: the run's weight -2 is not a number of 0 or more"},
        RefusalCase{"InfiniteWeight", [](auto& aRuns) { aRuns[0].weight = INFINITY; },
                    "a/first.ZDX: the run's weight inf is not a number of 0 or more"},
        RefusalCase{"NoRun", [](auto& aRuns) { aRuns.clear(); },
                    "a climatology needs at least one run"},
        RefusalCase{"OtherSensor", [](auto& aRuns) { aRuns[1].footprints.detector.zMax = 1.5; },
                    "a/first.ZDX and b/second.ZDX differ in their detector boxes (x 3 "
                    "to 4, y 1 to 2, z 0 to 1 m against x 3 to 4, y 1 to 2, z 0 to "
                    "1.5 m): a climatology averages the footprints of one sensor, "
                    "estimator and output interval"},
        RefusalCase{
            "OtherEstimator",
            [](auto& aRuns) {
              // Both runs name an estimator here, so the difference counts; the default choice
              // prints as "specified".
              aRuns[0].footprints.estimator = tEstimatorChoice{};
              aRuns[1].footprints.estimator = tEstimatorChoice{tEstimator::Reflecting, 60.0, 0.01};
            },
            "a/first.ZDX and b/second.ZDX differ in their estimators "
            "(specified against reflecting, age limit 60 s, sub-step 0.01): a "
            "climatology averages the footprints of one sensor, estimator and "
            "output interval"},
        RefusalCase{
            "OtherAgeLimit",
            [](auto& aRuns) {
              // Same estimator and sub-step; only the age limit differs, and that alone is
              // refused.
              aRuns[0].footprints.estimator = tEstimatorChoice{tEstimator::Reflecting, 60.0, 0.01};
              aRuns[1].footprints.estimator = tEstimatorChoice{tEstimator::Reflecting, 600.0, 0.01};
            },
            "a/first.ZDX and b/second.ZDX differ in their estimators "
            "(reflecting, age limit 60 s, sub-step 0.01 against reflecting, "
            "age limit 600 s, sub-step 0.01): a climatology averages the "
            "footprints of one sensor, estimator and output interval"},
        RefusalCase{"OtherInterval",
                    [](auto& aRuns) {
                      // Both runs name an interval and they differ, unlike the equal 600 s of the
                      // coverage test, so the runs are refused.
                      aRuns[0].footprints.outputInterval = 600;
                      aRuns[1].footprints.outputInterval = 1200;
                    },
                    "a/first.ZDX and b/second.ZDX differ in their output intervals "
                    "(600 s against 1200 s): a climatology averages the footprints of "
                    "one sensor, estimator and output interval"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace drovelin
