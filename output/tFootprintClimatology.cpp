/*
 * Averages the footprints of several runs of one sensor into one weighted climatology.
 * footprintClimatology first checks the weights, the grids and that the runs measure the same
 * thing, and each check throws std::invalid_argument naming the files involved. Only after that
 * are the per-column fields combined through weightedMean with the shares from weightShares, and
 * the per-cell fields too when every run has them. The sensor box, estimator, interval and
 * placement come from the first run, the counts are summed, the coverage is widened over all runs
 * and the statistics are computed again on the mean fields.
 */
#include "output/tFootprintClimatology.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <tuple>

#include <fmt/format.h>

#include "output/tHorizontalGrid.h"

namespace drovelin {

namespace {

// Gives the counts of cells along x, y and z, such as "40 x 30 x 10 cells". Runs with equal counts
// but different widths give the same text, which is why the error message then adds " of other
// widths".
std::string gridText(const tFootprintNetCdfContent& aRun) {
  return fmt::format("{} x {} x {} cells", aRun.dx.size(), aRun.dy.size(), aRun.dz.size());
}

// The runs must share every cell width, the vertical ones too when cells are averaged.
void requireOneGrid(const std::vector<tClimatologyRun>& aRuns, bool aCells) {
  // Every run is compared with the first, and the width vectors must be equal element for element,
  // exactly.
  const tFootprintNetCdfContent& first = aRuns.front().footprints;
  for (const tClimatologyRun& run : aRuns) {
    const tFootprintNetCdfContent& other = run.footprints;
    if (other.dx == first.dx && other.dy == first.dy && (!aCells || other.dz == first.dz)) {
      continue;
    }
    throw std::invalid_argument(
        fmt::format("the runs lie on different grids: {} has {}, {} has {}{}", aRuns.front().file,
                    gridText(first), run.file, gridText(other),
                    gridText(first) == gridText(other) ? " of other widths" : std::string()));
  }
}

std::string boxText(const tDetector& aBox) {
  return fmt::format("x {:g} to {:g}, y {:g} to {:g}, z {:g} to {:g} m", aBox.xMin, aBox.xMax,
                     aBox.yMin, aBox.yMax, aBox.zMin, aBox.zMax);
}

// Compares all six bounds exactly, so boxes that differ only by rounding count as different.
bool sameBox(const tDetector& a, const tDetector& b) {
  return std::tie(a.xMin, a.xMax, a.yMin, a.yMax, a.zMin, a.zMax) ==
         std::tie(b.xMin, b.xMax, b.yMin, b.yMax, b.zMin, b.zMax);
}

// The estimator's name followed by whichever of its settings are set, such as the name then ", age
// limit 3600 s, sub-step 0.1".
std::string estimatorText(const tEstimatorChoice& aChoice) {
  const tEstimatorSettings settings = settingsOf(aChoice);
  std::string text(nameOf(aChoice.estimator));
  if (settings.ageLimit) text += fmt::format(", age limit {:g} s", *settings.ageLimit);
  if (settings.subStepFraction) text += fmt::format(", sub-step {:g}", *settings.subStepFraction);
  return text;
}

// What makes two runs' footprints those of different measurements, as words for each run;
// nothing when they agree. An estimator or interval a file does not name (a text output without
// its run log) cannot differ.
struct tDifference {
  // A short name for the property that differs, then each run's value of it as text, for the error
  // message.
  std::string what;
  std::string first;
  std::string other;
};

std::optional<tDifference> differenceOf(const tFootprintNetCdfContent& aFirst,
                                        const tFootprintNetCdfContent& aOther) {
  // The checks run in this order, and only the first difference found is reported: boxes, then
  // estimators, then output intervals.
  if (!sameBox(aFirst.detector, aOther.detector)) {
    return tDifference{"detector boxes", boxText(aFirst.detector), boxText(aOther.detector)};
  }
  // Estimators are compared through their text, so the name and both settings must match. A
  // missing estimator on either side skips this check.
  if (aFirst.estimator && aOther.estimator &&
      estimatorText(*aFirst.estimator) != estimatorText(*aOther.estimator)) {
    return tDifference{"estimators", estimatorText(*aFirst.estimator),
                       estimatorText(*aOther.estimator)};
  }
  // An interval of 0 or less counts as unknown and matches any other.
  if (aFirst.outputInterval > 0 && aOther.outputInterval > 0 &&
      aFirst.outputInterval != aOther.outputInterval) {
    return tDifference{"output intervals", fmt::format("{} s", aFirst.outputInterval),
                       fmt::format("{} s", aOther.outputInterval)};
  }
  return std::nullopt;
}

// A mean of the footprints of two sensors, or of two estimators' or intervals' footprints of one
// sensor, is the footprint of no measurement.
void requireOneMeasurement(const std::vector<tClimatologyRun>& aRuns) {
  // Each run is compared only with the first, so a property the first run leaves unnamed is never
  // checked between the other runs.
  const tClimatologyRun& first = aRuns.front();
  for (const tClimatologyRun& run : aRuns) {
    if (const std::optional<tDifference> difference =
            differenceOf(first.footprints, run.footprints)) {
      throw std::invalid_argument(fmt::format(
          "{} and {} differ in their {} ({} against {}): a climatology averages the footprints "
          "of one sensor, estimator and output interval",
          first.file, run.file, difference->what, difference->first, difference->other));
    }
  }
}

// The time the runs cover together, from the earliest they were traced back to to the latest
// sensor time; none unless every run knows its own.
void describeCoverage(tFootprintNetCdfContent& aContent,
                      const std::vector<tClimatologyRun>& aRuns) {
  for (const tClimatologyRun& run : aRuns) {
    const tFootprintNetCdfContent& footprints = run.footprints;
    // One run without tracedBackTo or without a positive interval leaves both tracedBackTo and
    // coverageEnd of aContent unset.
    if (!footprints.tracedBackTo || footprints.outputInterval <= 0) return;
  }
  for (const tClimatologyRun& run : aRuns) {
    const tFootprintNetCdfContent& footprints = run.footprints;
    // A run's end is its traced-back time plus the interval in milliseconds, so an interval of
    // 1800 s adds 1800000 ms.
    const platform::TDateTime end = platform::incMilliSecond(
        *footprints.tracedBackTo, std::int64_t{footprints.outputInterval} * 1000);
    // value_or seeds the min and the max with this run's own value while aContent has none yet.
    aContent.tracedBackTo = std::min(aContent.tracedBackTo.value_or(*footprints.tracedBackTo),
                                     *footprints.tracedBackTo);
    aContent.coverageEnd = std::max(aContent.coverageEnd.value_or(end), end);
  }
}

// Each run's share of the mean, w / (sum of w). The weights are first scaled by one power of
// two, exactly, which puts the largest in [1, 2): their sum then cannot overflow (two weights of
// 1e308), and shares of at most 1 make products with the fields that neither vanish (weights of
// 5e-324) nor overflow.
std::vector<double> weightShares(const std::vector<tClimatologyRun>& aRuns) {
  double largest = 0.0;
  for (const tClimatologyRun& run : aRuns) {
    // The negated test rejects NaN, for which every comparison is false, as well as infinities and
    // negative weights.
    if (!(std::isfinite(run.weight) && run.weight >= 0.0)) {
      throw std::invalid_argument(fmt::format(
          "{}: the run's weight {} is not a number of 0 or more", run.file, run.weight));
    }
    largest = std::max(largest, run.weight);
  }
  // A largest weight of 0 means every weight is 0, and the shares would then divide by zero.
  if (largest == 0.0) {
    throw std::invalid_argument("the weights of the runs add up to 0: there is nothing to average");
  }
  std::vector<double> shares;
  double total = 0.0;
  for (const tClimatologyRun& run : aRuns) {
    // ldexp by -ilogb(largest) divides every weight by the same power of two. For weights 3 and 1,
    // ilogb(3) is 1, the scaled weights are 1.5 and 0.5, the total is 2 and the shares are 0.75
    // and 0.25.
    shares.push_back(std::ldexp(run.weight, -std::ilogb(largest)));
    total += shares.back();
  }
  for (double& share : shares) share /= total;
  return shares;
}

t2dAr weightedMean(const std::vector<tClimatologyRun>& aRuns,
                   t2dAr tFootprintNetCdfContent::*aField, const std::vector<double>& aShares) {
  const t2dAr& first = aRuns.front().footprints.*aField;
  // The mean takes the shape of the first run's field, and the other runs' fields are indexed with
  // that shape after the caller has checked them against the same grid.
  t2dAr mean(first.size(), std::vector<double>(first.empty() ? 0 : first.front().size(), 0.0));
  for (std::size_t r = 0; r < aRuns.size(); ++r) {
    const t2dAr& field = aRuns[r].footprints.*aField;
    for (std::size_t i = 0; i < mean.size(); ++i) {
      for (std::size_t j = 0; j < mean[i].size(); ++j) {
        mean[i][j] += aShares[r] * field[i][j];
      }
    }
  }
  return mean;
}

t3DArrayDouble weightedMean(const std::vector<tClimatologyRun>& aRuns,
                            t3DArrayDouble tFootprintNetCdfContent::*aField,
                            const std::vector<double>& aShares) {
  const t3DArrayDouble& first = aRuns.front().footprints.*aField;
  // The shape comes from the first run, and the sum runs over the flat storage, one element per
  // cell.
  t3DArrayDouble mean(first.gridsI(), first.gridsJ(), first.gridsK());
  for (std::size_t r = 0; r < aRuns.size(); ++r) {
    const t3DArrayDouble& field = aRuns[r].footprints.*aField;
    for (std::size_t n = 0; n < mean.size(); ++n) {
      mean.data()[n] += aShares[r] * field.data()[n];
    }
  }
  return mean;
}

}  // namespace

tFootprintNetCdfContent footprintClimatology(const std::vector<tClimatologyRun>& aRuns) {
  // Every later step reads aRuns.front(), so an empty list is refused here.
  if (aRuns.empty()) throw std::invalid_argument("a climatology needs at least one run");
  // Per-cell fields are averaged only if every run has them. One run without fluxFootprintCells
  // drops all three per-cell means and also the check of the vertical widths.
  bool cells = true;
  for (const tClimatologyRun& run : aRuns) {
    cells = cells && !run.footprints.fluxFootprintCells.empty();
  }
  // Weights are checked before the grids, so a bad weight is reported first.
  const std::vector<double> shares = weightShares(aRuns);
  requireOneGrid(aRuns, cells);
  requireOneMeasurement(aRuns);
  const tFootprintNetCdfContent& first = aRuns.front().footprints;
  // The grid is built from the first run's widths, which requireOneGrid has just matched against
  // every run's.
  const tHorizontalGrid grid(first.dx, first.dy);
  for (const tClimatologyRun& run : aRuns) {
    // Rejects any per-column field that does not cover the grid, with the run's file and the field
    // in the message.
    grid.requireCovers(run.footprints.fluxFootprintColumns, run.file + ": the flux footprint");
    grid.requireCovers(run.footprints.concentrationFootprintColumns,
                       run.file + ": the concentration footprint");
    grid.requireCovers(run.footprints.sourceLocationColumns, run.file + ": the source locations");
  }

  tFootprintNetCdfContent content;
  content.dx = first.dx;
  content.dy = first.dy;
  // dz is copied even when the per-cell fields are not averaged.
  content.dz = first.dz;
  using tContent = tFootprintNetCdfContent;
  for (t2dAr tContent::*field :
       {&tContent::fluxFootprintColumns, &tContent::concentrationFootprintColumns,
        &tContent::sourceLocationColumns}) {
    content.*field = weightedMean(aRuns, field, shares);
  }
  for (t3DArrayDouble tContent::*field :
       {&tContent::fluxFootprintCells, &tContent::concentrationFootprintCells,
        &tContent::sourceLocationCells}) {
    // Without cells, the per-cell fields keep their default-constructed state.
    if (cells) content.*field = weightedMean(aRuns, field, shares);
  }
  // These come from the first run alone. requireOneMeasurement has matched the boxes, and the
  // estimators and intervals where both runs name them, but the placement is not compared.
  content.detector = first.detector;
  content.estimator = first.estimator;
  content.outputInterval = first.outputInterval;
  content.placement = first.placement;
  for (const tClimatologyRun& run : aRuns) {
    // members records each run's file, its model time and its raw weight, not its share.
    content.members.push_back({run.file, run.footprints.modelTime, run.weight});
  }
  describeCoverage(content, aRuns);
  const std::optional<double> rotation = first.placement.rotation;
  for (const tClimatologyRun& run : aRuns) {
    content.particlesReleased += run.footprints.particlesReleased;
    // Released particles add up as they are. Arrivals add each run's finiteTotal of its source
    // locations rounded to a whole number, so the sum stays a count rather than a weighted mean.
    content.particlesArrived += std::llround(finiteTotal(run.footprints.sourceLocationColumns));
  }
  const std::string& lastTime = aRuns.back().footprints.modelTime;
  // Follows the order of aRuns, not the order of the times: one model time when the first and last
  // agree, otherwise "first to last".
  content.modelTime =
      first.modelTime == lastTime ? first.modelTime : first.modelTime + " to " + lastTime;
  const auto figuresOf = [&](const t2dAr& aField) {
    tFootprintFigures figures;
    // The statistics use the first run's detector and rotation, and the other figure fields keep
    // their defaults.
    figures.statistics = footprintStatistics(grid, aField, first.detector, rotation);
    return figures;
  };
  // Only the two footprints get statistics, computed on the averaged columns; the source locations
  // get none.
  content.statistics = {
      {"flux_footprint", figuresOf(content.fluxFootprintColumns)},
      {"concentration_footprint", figuresOf(content.concentrationFootprintColumns)}};
  return content;
}

}  // namespace drovelin
