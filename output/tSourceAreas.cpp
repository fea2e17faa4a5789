/*
 * Ranks the cells of a footprint field to answer source-area queries. The constructor rescales the
 * field by a power of two. It makes every cell with a nonzero value a candidate, carrying its
 * smoothed density and its distance to the sensor. It sorts the candidates and stores them in
 * fRanking with cumulative shares of the whole footprint. cellCount is the query the others build
 * on: level sums the areas of the selected prefix, cellsOf marks it on a grid, and outlines turns
 * each reached level into polygons. The ranking is fixed at construction and the queries only read
 * it.
 */
#include "output/tSourceAreas.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace drovelin {

namespace {

// Sums of many shares fall a few units in the last place short of the exact level.
constexpr double kShareTolerance = 1e-9;

// The binomial weights of a cell's smoothing neighbourhood, by offset -1, 0 and +1 along one
// axis; a cell's weight is the product of its two offsets' weights.
constexpr double kSmoothingWeight[3] = {1.0, 2.0, 1.0};

// The density of cell (i, j) smoothed over its neighbourhood: the weighted sum of the values
// over the weighted sum of the areas, of the cells that lie in the grid.
double smoothedDensity(const tHorizontalGrid& aGrid, const t2dAr& aValues, std::int32_t i,
                       std::int32_t j) {
  // Cells without a value hold 0 here and still add their area, so they dilute a neighbour's
  // density.
  double value = 0.0;
  double area = 0.0;
  for (std::int32_t di = -1; di <= 1; ++di) {
    for (std::int32_t dj = -1; dj <= 1; ++dj) {
      const std::int32_t ni = i + di;
      const std::int32_t nj = j + dj;
      if (ni < 0 || ni >= aGrid.columns() || nj < 0 || nj >= aGrid.rows()) continue;
      // Inside the grid the weights are 4 at the centre, 2 at the sides and 1 at the corners,
      // summing to 16. At a grid corner only 4 + 2 + 2 + 1 = 9 remain, and dropping the missing
      // cells from both sums keeps the density comparable.
      const double weight = kSmoothingWeight[di + 1] * kSmoothingWeight[dj + 1];
      value += weight * aValues[ni][nj];
      area += weight * aGrid.cellArea(ni, nj);
    }
  }
  // Dividing by weighted area, not by weight, makes a larger cell with the same value less dense.
  return value / area;
}

}  // namespace

t2dAr scaledFootprintValues(const t2dAr& aField) {
  // Only finite magnitudes count, so an infinity or NaN cannot set the scale.
  double largest = 0.0;
  for (const auto& column : aField) {
    for (double value : column) {
      if (std::isfinite(value)) largest = std::max(largest, std::abs(value));
    }
  }
  // ilogb gives the power of two at or below the largest magnitude. For 12 it gives 3, and 12
  // scales to 1.5. A field with no finite nonzero value keeps exponent 0.
  const int exponent = largest > 0.0 ? std::ilogb(largest) : 0;
  t2dAr values = aField;
  for (auto& column : values) {
    // ldexp multiplies by 2^-exponent exactly, and non-finite values become 0.
    for (double& value : column) value = std::isfinite(value) ? std::ldexp(value, -exponent) : 0.0;
  }
  return values;
}

tSourceAreas::tSourceAreas(const tHorizontalGrid& aGrid, const t2dAr& aField, tPlanePoint aSensor,
                           std::optional<double> aCapturedShare)
    : fColumns(aGrid.columns()), fRows(aGrid.rows()) {
  // A field that does not cover the grid throws before anything is computed.
  aGrid.requireCovers(aField, "the footprint field");
  const t2dAr values = scaledFootprintValues(aField);
  struct Candidate {
    double density;
    double distance;
    std::int32_t i;
    std::int32_t j;
    double value;
  };
  std::vector<Candidate> candidates;
  double total = 0.0;
  for (std::int32_t i = 0; i < fColumns; ++i) {
    for (std::int32_t j = 0; j < fRows; ++j) {
      const double value = values[i][j];
      // This skips cells that were zero, non-finite, or too small to survive the scaling.
      if (value == 0.0) continue;
      const double distance =
          std::hypot(aGrid.centreX(i) - aSensor.x, aGrid.centreY(j) - aSensor.y);
      candidates.push_back({smoothedDensity(aGrid, values, i, j), distance, i, j, value});
      // Negative values reduce the total, as they reduce every cumulative share below.
      total += value;
    }
  }
  // The negated comparison also catches a NaN total. Returning here leaves fRanking empty, so
  // empty() is true and no level is reached.
  if (!(total > 0.0)) return;
  // With a total of 0.8 and a captured share of 0.8, whole is 1.0. The cumulative shares then stop
  // near 0.8, so the 90 % level is never reached.
  const double whole = total / std::min(aCapturedShare.value_or(1.0), 1.0);
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    // A comes before b when its density is higher. At equal density the one nearer the sensor
    // comes first, then the lower i, then the lower j. Since (i, j) is unique, the order is fully
    // determined.
    return std::tie(b.density, a.distance, a.i, a.j) < std::tie(a.density, b.distance, b.i, b.j);
  });
  double cumulative = 0.0;
  for (const Candidate& candidate : candidates) {
    // Negative cells make the cumulative share fall, so the shares need not rise monotonically
    // along the ranking.
    cumulative += candidate.value;
    fRanking.push_back(
        {candidate.i, candidate.j, aGrid.cellArea(candidate.i, candidate.j), cumulative / whole});
  }
}

std::optional<std::size_t> tSourceAreas::cellCount(int aPercent) const {
  // For 50 the target is 0.5 - 1e-9. The count is the position of the first cell whose cumulative
  // share reaches it, plus one. Later cells are not looked at, even if the share drops below the
  // target again.
  const double target = aPercent / 100.0 - kShareTolerance;
  const auto reached =
      std::find_if(fRanking.begin(), fRanking.end(),
                   [target](const tRankedCell& aCell) { return aCell.cumulativeShare >= target; });
  if (reached == fRanking.end()) return std::nullopt;
  return static_cast<std::size_t>(reached - fRanking.begin()) + 1;
}

tSourceAreas::tLevel tSourceAreas::level(int aPercent) const {
  tLevel result;
  result.percent = aPercent;
  const std::optional<std::size_t> count = cellCount(aPercent);
  if (!count) return result;
  result.reached = true;
  result.cells = static_cast<std::int64_t>(*count);
  for (std::size_t n = 0; n < *count; ++n) result.area += fRanking[n].area;
  // The share is that of the last selected cell, which can exceed percent / 100.
  result.share = fRanking[*count - 1].cumulativeShare;
  return result;
}

std::vector<std::vector<bool>> tSourceAreas::cellsOf(int aPercent) const {
  std::vector<std::vector<bool>> cells(static_cast<std::size_t>(fColumns),
                                       std::vector<bool>(static_cast<std::size_t>(fRows), false));
  // An unreached level marks no cell, so the grid is all false.
  const std::size_t count = cellCount(aPercent).value_or(0);
  for (std::size_t n = 0; n < count; ++n) cells[fRanking[n].i][fRanking[n].j] = true;
  return cells;
}

std::vector<tSourceAreaOutline> tSourceAreas::outlines(const tHorizontalGrid& aGrid,
                                                       std::span<const int> aPercents) const {
  std::vector<tSourceAreaOutline> result;
  for (int percent : aPercents) {
    const tLevel reached = level(percent);
    if (!reached.reached) continue;
    const std::vector<std::vector<bool>> cells = cellsOf(percent);
    bool cut = false;
    for (std::int32_t i = 0; i < fColumns; ++i) {
      for (std::int32_t j = 0; j < fRows; ++j) {
        // In a grid of one column or one row, every cell counts as outermost.
        const bool outermost = i == 0 || j == 0 || i == fColumns - 1 || j == fRows - 1;
        cut = cut || (outermost && cells[i][j]);
      }
    }
    // The polygons are built from the level's cell mask on aGrid.
    result.push_back({percent, reached.share, cellOutlines(aGrid, cells), cut});
  }
  return result;
}

}  // namespace drovelin
