// The figures of the reflecting estimator's footprint against what they claim, on the flat
// neutral surface layer: the share the model holds against the footprint of a longer fetch, the
// standard errors against the spread of independent seeds, and the distances on other grids and
// with the wind turned against one another. Particle counts are small to keep the tests cheap;
// the error bars the figures carry widen accordingly, and every comparison is within them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "output/tFootprintEvidence.h"
#include "output/tFootprintFigures.h"
#include "validation/FlatSurfaceLayer.h"
#include "validation/ValidationModel.h"

namespace drovelin {
namespace {

using test::FlatSurfaceLayer;

constexpr double kSeconds = 1200.0;
constexpr double kMargin = 10.0;  // m of model downwind of and beside the sensor
constexpr double kWidth = 400.0;  // m across the wind: no particle leaves sideways
// The places of the 50 % and 80 % levels among the fetch levels.
constexpr std::size_t kFifty = 2;
constexpr std::size_t kEighty = 4;

struct FlatRun {
  double fetch;               // m from the upwind end to the sensor
  double columnWidth = 2.0;   // m
  bool diagonalWind = false;  // blowing at 45 degrees between +x and +y instead of along +x
  double sensorHeight = 4.0;  // m
  std::int64_t particles = 20000;
  std::uint64_t seed = 20261213;
};

std::vector<float> widths(double aLength, double aWidth) {
  return std::vector<float>(static_cast<std::size_t>(std::lround(aLength / aWidth)),
                            static_cast<float>(aWidth));
}

// The figures of a backward run: as shares of the whole footprint, and as shares of the part
// inside the model, the form the forward simulation's figures take.
struct FlatFigures {
  tFootprintFigures whole;
  tFootprintFigures insideModel;
};

// The figures of a backward run with the reflecting estimator. Along x, the sensor stands aFetch
// from the upwind end; with the diagonal wind the model is square and the sensor stands aFetch
// from the upwind corner along the wind.
FlatFigures flatRun(const FlatRun& aRun) {
  const double alongWind = aRun.diagonalWind ? aRun.fetch / std::sqrt(2.0) : aRun.fetch;
  const double length = alongWind + kMargin;
  const double across = aRun.diagonalWind ? length : kWidth;
  const TZDXFile header =
      test::headerWith(widths(length, aRun.columnWidth),
                       aRun.diagonalWind ? widths(across, aRun.columnWidth) : widths(across, 10.0),
                       FlatSurfaceLayer::layers());
  const double x = alongWind;
  const double y = aRun.diagonalWind ? alongWind : across / 2.0;
  const tDetector box{
      x - 1.0, x + 1.0, y - 1.0, y + 1.0, aRun.sensorHeight - 0.1, aRun.sensorHeight + 0.1};
  test::ReflectingModel model(header, FlatSurfaceLayer::cells(header, aRun.diagonalWind ? 45 : 0),
                              box, tEstimatorChoice{tEstimator::Reflecting});
  model.manager().setRandomSeed(aRun.seed);
  model.releaseAndTrace(aRun.particles, kSeconds);
  tFootprintSums sums = model.sums();
  sums.normalise(aRun.particles);
  const tHorizontalGrid grid(std::vector<double>(header.sizedx.begin(), header.sizedx.end()),
                             std::vector<double>(header.sizedy.begin(), header.sizedy.end()));
  tFootprintEvidence evidence =
      tFootprintEvidence::ofSums(sums, aRun.particles, model.touchdowns(), tEstimator::Reflecting);
  FlatFigures figures;
  figures.whole = footprintFigures(grid, evidence, box, std::nullopt);
  evidence.surface.reset();
  figures.insideModel = footprintFigures(grid, evidence, box, std::nullopt);
  return figures;
}

tFootprintFigures flatFigures(const FlatRun& aRun) {
  return flatRun(aRun).whole;
}

struct Figure {
  double value;
  double error;
};

Figure distanceAt(const tFootprintFigures& aFigures, std::size_t aLevel) {
  const std::optional<double> distance = aFigures.statistics.fetches.at(aLevel).distance;
  const std::optional<double> error = aFigures.fetchErrors.at(aLevel);
  EXPECT_TRUE(distance && error) << "level " << aFigures.statistics.fetches.at(aLevel).percent;
  return {distance.value_or(NAN), error.value_or(NAN)};
}

// Whether two figures agree within twice the standard error of their difference.
void expectAgree(const Figure& aOne, const Figure& aOther, const std::string& aWhat) {
  const double bound = 2.0 * std::hypot(aOne.error, aOther.error);
  EXPECT_LE(std::abs(aOne.value - aOther.value), bound)
      << aWhat << ": " << aOne.value << " ± " << aOne.error << " against " << aOther.value << " ± "
      << aOther.error;
}

std::string describe(const tFootprintFigures& aFigures) {
  std::string text = "captured " + std::to_string(aFigures.capturedShare.value_or(NAN));
  for (std::size_t n = 0; n < aFigures.statistics.fetches.size(); ++n) {
    const tFetch& fetch = aFigures.statistics.fetches[n];
    text += ", " + std::to_string(fetch.percent) + " %: ";
    text += fetch.distance ? std::to_string(*fetch.distance) + " ± " +
                                 std::to_string(aFigures.fetchErrors[n].value_or(NAN))
                           : "beyond the model";
  }
  return text;
}

// The same flow cut to 100 m and 200 m of fetch: the share each cut model holds is the longer
// model's footprint within that fetch, its distances inside that share are the longer model's,
// and the levels beyond it are reported as beyond the model.
TEST(FootprintFiguresValidation, ACutModelTellsTheShareItHoldsAndReportsTheRestAsBeyond) {
  const tFootprintFigures whole = flatFigures({550.0});
  std::cout << "550 m: " << describe(whole) << '\n';
  ASSERT_TRUE(whole.capturedShare);
  for (const double fetch : {100.0, 200.0}) {
    const tFootprintFigures cut = flatFigures({fetch});
    std::cout << fetch << " m: " << describe(cut) << '\n';
    SCOPED_TRACE(std::to_string(fetch) + " m of fetch");
    // The longer model's share of the whole footprint within the fetch, read off its profile,
    // whose shares are of the whole.
    double within = 0.0;
    for (const tUpwindBin& bin : whole.statistics.profile) {
      if (bin.distance <= fetch) within += bin.share;
    }
    ASSERT_TRUE(cut.capturedShare);
    EXPECT_NEAR(*cut.capturedShare, within, 0.03);
    for (std::size_t n = 0; n < cut.statistics.fetches.size(); ++n) {
      const double level = cut.statistics.fetches[n].percent / 100.0;
      if (level <= *cut.capturedShare - 2.0 * cut.capturedShareError.value_or(0.0)) {
        expectAgree(distanceAt(cut, n), distanceAt(whole, n), "distance");
      } else if (level > *cut.capturedShare) {
        EXPECT_FALSE(cut.statistics.fetches[n].distance) << level;
      }
    }
    EXPECT_FALSE(cut.statistics.sourceAreas.back().reached);
  }
}

// Twenty seeds of one project: the standard errors each run reports match the spread of the
// figures between the runs. The total's error is a batch-means error and matches within 30 %.
// A distance's error comes through the delta method, which at a few thousand particles (a total
// uncertain by 15 %) errs on the side of caution: it may be up to half again the spread, never
// much below it. A sensor 1.5 m high keeps the 50 % level well inside 300 m of fetch.
TEST(FootprintFiguresValidation, TheReportedErrorsMatchTheSpreadBetweenSeeds) {
  constexpr int kSeeds = 20;
  struct Series {
    const char* name;
    double lowest;  // of the reported error over the spread
    double highest;
    std::vector<double> values;
    double squaredErrors = 0.0;
  };
  Series total{"total", 0.7, 1.3, {}, 0.0}, fifty{"50 % distance", 0.7, 1.5, {}, 0.0};
  for (int seed = 1; seed <= kSeeds; ++seed) {
    const tFootprintFigures f = flatFigures(
        {.fetch = 300.0, .sensorHeight = 1.5, .particles = 6000, .seed = std::uint64_t(seed)});
    total.values.push_back(f.statistics.total);
    total.squaredErrors += f.totalError.value_or(NAN) * f.totalError.value_or(NAN);
    const Figure distance = distanceAt(f, kFifty);
    fifty.values.push_back(distance.value);
    fifty.squaredErrors += distance.error * distance.error;
  }
  for (const Series* series : {&total, &fifty}) {
    double mean = 0.0;
    for (double value : series->values) mean += value / kSeeds;
    double squares = 0.0;
    for (double value : series->values) squares += (value - mean) * (value - mean);
    const double spread = std::sqrt(squares / (kSeeds - 1));
    const double reported = std::sqrt(series->squaredErrors / kSeeds);
    std::cout << series->name << ": mean " << mean << ", spread between seeds " << spread
              << ", reported standard error " << reported << '\n';
    EXPECT_GE(reported / spread, series->lowest) << series->name;
    EXPECT_LE(reported / spread, series->highest) << series->name;
  }
}

// The footprint does not depend on the grid or the frame: columns of 1, 2 and 4 m, and the wind
// turned 45 degrees, give the same 50 % and 80 % distances within their errors. As shares of the
// part inside the model they are those of the forward simulation (docs/method.md: 95 m and
// 209-243 m between its seeds, whose spread stands in for its error).
TEST(FootprintFiguresValidation, TheDistancesDoNotDependOnTheGridOrTheWindDirection) {
  const FlatFigures reference = flatRun({550.0});
  std::cout << "2 m columns: " << describe(reference.whole) << '\n';
  const struct {
    const char* name;
    FlatRun run;
  } variants[] = {
      {"1 m columns", {.fetch = 550.0, .columnWidth = 1.0}},
      {"4 m columns", {.fetch = 550.0, .columnWidth = 4.0}},
      {"wind at 45 degrees", {.fetch = 550.0, .diagonalWind = true}},
  };
  for (const auto& variant : variants) {
    const tFootprintFigures figures = flatFigures(variant.run);
    std::cout << variant.name << ": " << describe(figures) << '\n';
    SCOPED_TRACE(variant.name);
    for (std::size_t level : {kFifty, kEighty}) {
      expectAgree(distanceAt(figures, level), distanceAt(reference.whole, level), "distance");
    }
  }
  std::cout << "2 m columns, inside the model: " << describe(reference.insideModel) << '\n';
  expectAgree(distanceAt(reference.insideModel, kFifty), {95.0, 3.0}, "50 % against forward");
  expectAgree(distanceAt(reference.insideModel, kEighty), {220.0, 12.0}, "80 % against forward");
}

}  // namespace
}  // namespace drovelin
