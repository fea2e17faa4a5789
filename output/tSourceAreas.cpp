#include "output/tSourceAreas.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace drovelin {

namespace {

// Sums of many shares fall a few units in the last place short of the exact level.
constexpr double kShareTolerance = 1e-9;

}  // namespace

double footprintWeight(double aValue) {
  return std::isfinite(aValue) && aValue > 0.0 ? aValue : 0.0;
}

t2dAr scaledFootprintWeights(const t2dAr& aField) {
  double largest = 0.0;
  for (const auto& column : aField) {
    for (double value : column) largest = std::max(largest, footprintWeight(value));
  }
  const int exponent = largest > 0.0 ? std::ilogb(largest) : 0;
  t2dAr weights = aField;
  for (auto& column : weights) {
    for (double& value : column) value = std::ldexp(footprintWeight(value), -exponent);
  }
  return weights;
}

tSourceAreas::tSourceAreas(const tHorizontalGrid& aGrid, const t2dAr& aField, tPlanePoint aSensor)
    : fColumns(aGrid.columns()), fRows(aGrid.rows()) {
  aGrid.requireCovers(aField, "the footprint field");
  const t2dAr weights = scaledFootprintWeights(aField);
  struct Candidate {
    double density;
    double distance;
    std::int32_t i;
    std::int32_t j;
    double weight;
  };
  std::vector<Candidate> candidates;
  double total = 0.0;
  for (std::int32_t i = 0; i < fColumns; ++i) {
    for (std::int32_t j = 0; j < fRows; ++j) {
      const double weight = weights[i][j];
      if (weight == 0.0) continue;
      const double distance =
          std::hypot(aGrid.centreX(i) - aSensor.x, aGrid.centreY(j) - aSensor.y);
      candidates.push_back({weight / aGrid.cellArea(i, j), distance, i, j, weight});
      total += weight;
    }
  }
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return std::tie(b.density, a.distance, a.i, a.j) < std::tie(a.density, b.distance, b.i, b.j);
  });
  double cumulative = 0.0;
  for (const Candidate& candidate : candidates) {
    cumulative += candidate.weight;
    fRanking.push_back(
        {candidate.i, candidate.j, aGrid.cellArea(candidate.i, candidate.j), cumulative / total});
  }
}

std::size_t tSourceAreas::cellCount(int aPercent) const {
  const double target = aPercent / 100.0 - kShareTolerance;
  const auto reached =
      std::find_if(fRanking.begin(), fRanking.end(),
                   [target](const tRankedCell& aCell) { return aCell.cumulativeShare >= target; });
  // Rounding can leave the last cumulative share a hair below a level of 100 %.
  return reached == fRanking.end() ? fRanking.size()
                                   : static_cast<std::size_t>(reached - fRanking.begin()) + 1;
}

tSourceAreas::tLevel tSourceAreas::level(int aPercent) const {
  tLevel result;
  result.percent = aPercent;
  const std::size_t count = cellCount(aPercent);
  result.cells = static_cast<std::int64_t>(count);
  for (std::size_t n = 0; n < count; ++n) result.area += fRanking[n].area;
  if (count > 0) result.share = fRanking[count - 1].cumulativeShare;
  return result;
}

std::vector<std::vector<bool>> tSourceAreas::cellsOf(int aPercent) const {
  std::vector<std::vector<bool>> cells(static_cast<std::size_t>(fColumns),
                                       std::vector<bool>(static_cast<std::size_t>(fRows), false));
  const std::size_t count = cellCount(aPercent);
  for (std::size_t n = 0; n < count; ++n) cells[fRanking[n].i][fRanking[n].j] = true;
  return cells;
}

std::vector<tSourceAreaOutline> tSourceAreas::outlines(const tHorizontalGrid& aGrid,
                                                       std::span<const int> aPercents) const {
  std::vector<tSourceAreaOutline> result;
  for (int percent : aPercents) {
    result.push_back({percent, level(percent).share, cellOutlines(aGrid, cellsOf(percent))});
  }
  return result;
}

}  // namespace drovelin
